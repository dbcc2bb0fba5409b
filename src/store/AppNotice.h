#pragma once

#include <QString>

// A title and message that the window shows in a sheet. Both are fixed when
// the notice is made.
class AppNotice {
public:
    AppNotice(QString title, QString message)
        : m_title(std::move(title))
        , m_message(std::move(message))
    {
    }

    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] const QString &message() const { return m_message; }
    // Tells one sheet from the next: the title directly followed by the message.
    [[nodiscard]] QString id() const { return m_title + m_message; }

    friend bool operator==(const AppNotice &, const AppNotice &) = default;

private:
    QString m_title;
    QString m_message;
};
