#pragma once

#include <QWidget>

class AppButton;

struct ContentUnavailableMetrics {
    int symbolSize = 44;
    int titlePixelSize = 20;
    int descriptionPixelSize = 13;
    int spacing = 10;
    int actionSpacing = 16;
    int padding = 40;
    int maximumTextWidth = 420;
};

// Stands in for content that cannot be shown: a large symbol, a title, an
// optional description and optional action buttons, centred.
class ContentUnavailableView : public QWidget {
    Q_OBJECT

public:
    ContentUnavailableView(const QString &title, const QString &symbol,
                           const QString &description = QString(), QWidget *parent = nullptr);

    [[nodiscard]] static const ContentUnavailableMetrics &metrics();

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString description() const { return m_description; }

    // Adds a button under the texts and returns it (secondary look).
    AppButton *addAction(const QString &title);

private:
    QString m_title;
    QString m_description;
    QWidget *m_actions = nullptr;
};
