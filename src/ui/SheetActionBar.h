#pragma once

#include "ui/AppButton.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QShortcut;
class SymbolLabel;

struct SheetActionBarMetrics {
    int spacing = 12;
    int paddingX = 24;
    int paddingY = 16;
    int errorPixelSize = 12;
    int errorSymbolSpacing = 6;
};

// The bottom bar of a sheet: a divider, then one row on the surface colour
// with an optional red error line at the left and the sheet's buttons. The
// error gives way to the buttons, which keep their natural size.
class SheetActionBar : public QWidget {
    Q_OBJECT

public:
    explicit SheetActionBar(QWidget *parent = nullptr);

    [[nodiscard]] static const SheetActionBarMetrics &metrics();

    [[nodiscard]] QString error() const { return m_errorText; }
    // Empty means no error.
    void setError(const QString &error);
    [[nodiscard]] SymbolLabel *errorLine() const { return m_error; }

    // Content of the row, after the error line, left to right.
    void addWidget(QWidget *widget);
    void addStretch();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_row;
    QHBoxLayout *m_rowLayout;
    SymbolLabel *m_error;
    QString m_errorText;
};

struct EditorFooterArguments {
    QString error;
    bool busy = false;
    QString buttonTitle;
    // Each optional action is shown only with both its title and its action.
    std::optional<QString> leadingTitle;
    std::function<void()> leadingAction;
    std::optional<QString> destructiveTitle;
    std::function<void()> destructive;
    AppButtonKind primaryKind = AppButtonKind::primary;
    std::function<void()> cancel;
    std::function<void()> save;
};

// The footer of editor sheets: optional extra and destructive actions at the
// left, then "取消" (also the Escape key) and the confirm button, which reads
// "处理中…" while busy. While busy the whole footer is disabled, Escape
// included; the editor owns the busy flag.
class EditorFooter : public SheetActionBar {
    Q_OBJECT

public:
    explicit EditorFooter(EditorFooterArguments arguments, QWidget *parent = nullptr);

    static inline const QString cancelTitle = QStringLiteral("取消");
    static inline const QString busyTitle = QStringLiteral("处理中…");

    [[nodiscard]] bool isBusy() const { return m_arguments.busy; }
    void setBusy(bool busy);
    void setButtonTitle(const QString &title);

    [[nodiscard]] AppButton *cancelButton() const { return m_cancel; }
    [[nodiscard]] AppButton *confirmButton() const { return m_confirm; }
    [[nodiscard]] AppButton *leadingButton() const { return m_leading; }
    [[nodiscard]] AppButton *destructiveButton() const { return m_destructive; }

private:
    void runCancel();
    void refresh();

    EditorFooterArguments m_arguments;
    AppButton *m_leading = nullptr;
    AppButton *m_destructive = nullptr;
    AppButton *m_cancel = nullptr;
    AppButton *m_confirm = nullptr;
    QShortcut *m_escape = nullptr;
};
