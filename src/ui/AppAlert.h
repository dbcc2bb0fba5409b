#pragma once

#include "ui/AppButton.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class PaletteLabel;

// One button of an alert. `role` cancel answers Escape; destructive is drawn
// as danger. The first button that is neither cancel nor destructive is the
// default button, which the alert opens on; with none, the first button is.
// Return presses the button the keyboard is on, and the default only while
// the keyboard is on no button. The buttons stand in the order given, from
// the leading end to the trailing end, and Tab walks them in that order.
struct AppAlertButton {
    QString text;
    ButtonRole role = ButtonRole::none;
    std::function<void()> action;
};

struct AppAlertArguments {
    QString title;
    QString message;
    // At least one; an alert given none gets a single "确定".
    QList<AppAlertButton> buttons;
};

struct AppAlertMetrics {
    int minimumWidth = 260;
    int maximumWidth = 420;
    int padding = 20;
    int spacing = 10;
    int buttonSpacing = 8;
    int titlePixelSize = 14;
    int messagePixelSize = 13;
};

// The app's own alert: a title, a plain-text message and its buttons, in the
// palette of the current appearance, window-modal over `parent` and sized to
// its text. Opened with open(), deleted when it closes; a button runs its
// action after the alert has closed. Titles and messages are never read as
// markup. The alert's accessible name is its title.
class AppAlert : public QDialog {
    Q_OBJECT

public:
    // Builds and opens an alert over `parent` (its window is the one
    // blocked). Returns the open alert; it deletes itself when closed.
    static AppAlert *present(QWidget *parent, AppAlertArguments arguments);

    [[nodiscard]] static const AppAlertMetrics &metrics();

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString message() const { return m_message; }
    // Replaces the message of an open alert (the alert resizes to it).
    void setMessage(const QString &message);
    // The buttons in the order given, which is the order they stand in.
    [[nodiscard]] QList<AppButton *> buttons() const { return m_buttons; }
    // Presses the button with this text, as a click would. False when there is
    // no such button.
    bool press(const QString &text);

    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    AppAlert(QWidget *parent, AppAlertArguments arguments);
    // The button the alert opens on and a Return from nowhere presses; -1
    // when there are no buttons.
    [[nodiscard]] static int defaultIndex(const QList<AppAlertButton> &buttons);
    void finish(int index);
    void fitWidth();

    QString m_title;
    QString m_message;
    QList<AppAlertButton> m_specs;
    QList<AppButton *> m_buttons;
    PaletteLabel *m_titleLabel = nullptr;
    PaletteLabel *m_messageLabel = nullptr;
    bool m_finished = false;
};
