#pragma once

#include "ui/SheetDialog.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class EditorFooter;
class PaletteLabel;
class QLabel;
class SymbolLabel;
class UniformTextField;

struct DestructiveConfirmationMetrics {
    int sheetWidth = 600;
    int spacing = 18;
    int padding = 24;
    int messagePixelSize = 13;
    int expectedTextPixelSize = 12;
};

// A red warning line over an explanation.
class DestructiveActionNotice : public QWidget {
    Q_OBJECT

public:
    DestructiveActionNotice(const QString &warning, const QString &message,
                            QWidget *parent = nullptr);

    [[nodiscard]] SymbolLabel *warningLine() const { return m_warning; }
    [[nodiscard]] PaletteLabel *messageLabel() const { return m_message; }

private:
    SymbolLabel *m_warning;
    PaletteLabel *m_message;
};

// The prompt, the text to type (selectable, so it can be copied) and the
// field to type it in, read out by the prompt.
class ConfirmationTextField : public QWidget {
    Q_OBJECT

public:
    ConfirmationTextField(const QString &prompt, const QString &expectedText,
                          const QString &placeholder, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const;
    void setText(const QString &text);
    [[nodiscard]] UniformTextField *field() const { return m_field; }
    [[nodiscard]] QLabel *expectedLabel() const { return m_expected; }

signals:
    void textChanged(const QString &text);

private:
    QLabel *m_expected;
    UniformTextField *m_field;
};

struct DestructiveConfirmationArguments {
    QString title;
    QString warning;
    QString message;
    // What the user must type exactly; none asks for no typing.
    std::optional<QString> confirmationText;
    QString confirmationPrompt;
    QString confirmationPlaceholder;
    QString buttonTitle;
    // Runs after a successful action, once the sheet has been dismissed.
    std::function<void()> completed;
    // The action, given the typed text: nothing means success, a text is the
    // failure to show (an empty one keeps the sheet open without words). It
    // runs on the GUI thread and must not throw.
    std::function<QCoro::Task<std::optional<QString>>(QString confirmation)> confirm;
};

// The one sheet that confirms and runs an irreversible action: a heading, a
// red warning, optionally a field where a given text must be typed exactly,
// and "取消" with the red action button. It runs the action itself, at most
// once at a time, stays open showing a failure, and cannot be dismissed while
// the action runs.
class DestructiveConfirmationSheet : public SheetDialog {
    Q_OBJECT

public:
    static inline const QString mismatchMessage =
        QStringLiteral("确认文字不匹配，请完整输入上方显示的内容。");

    explicit DestructiveConfirmationSheet(DestructiveConfirmationArguments arguments,
                                          QWidget *parent = nullptr);

    // Makes the sheet over `parent`'s window and opens it (window-modal,
    // without a nested event loop). It deletes itself when closed.
    static DestructiveConfirmationSheet *present(DestructiveConfirmationArguments arguments,
                                                 QWidget *parent);

    [[nodiscard]] static const DestructiveConfirmationMetrics &metrics();

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] QString confirmation() const;
    [[nodiscard]] ConfirmationTextField *confirmationField() const { return m_field; }
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }

    // The action button's step; what a click on it does.
    void run();

private:
    QCoro::Task<> runAction(QString confirmation);
    void setBusy(bool busy);
    void setError(const QString &error);

    DestructiveConfirmationArguments m_arguments;
    ConfirmationTextField *m_field = nullptr;
    EditorFooter *m_footer = nullptr;
    bool m_busy = false;
    QString m_error;
};
