/*
 * Builds the sheet that confirms an irreversible action and runs that action. The sheet stacks a
 * header, a red warning notice, an optional field whose text must match a given string exactly,
 * and a footer with cancel and a danger button. A click on the danger button calls run, which
 * checks the typed text, sets the sheet busy and starts runAction detached. runAction awaits the
 * caller's confirm coroutine and then either shows the returned failure and clears busy, or
 * accepts the sheet and calls completed. setBusy and setError both drive the footer, and each
 * error change refits the sheet's height at the fixed width.
 */
#include "ui/DestructiveConfirmationSheet.h"

#include "model/DetachedTask.h"
#include "ui/DisabledFocus.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/PaletteLabel.h"
#include "ui/SheetActionBar.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

DestructiveActionNotice::DestructiveActionNotice(const QString &warning, const QString &message,
                                                 QWidget *parent)
    : QWidget(parent)
{
    const DestructiveConfirmationMetrics &m = DestructiveConfirmationSheet::metrics();
    SymbolLabelParts parts;
    parts.symbol = QStringLiteral("exclamationmark.triangle");
    parts.text = warning;
    parts.color = systemRedColor();
    parts.font = uiFont(textStyles().headline, QFont::DemiBold);
    m_warning = new SymbolLabel(parts, this);
    m_message = new PaletteLabel(message, roleColor(PaletteRole::secondaryText),
                                 uiFont(m.messagePixelSize), TextWrap::wrap, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spacing);
    column->addWidget(m_warning);
    column->addWidget(m_message);
}

ConfirmationTextField::ConfirmationTextField(const QString &prompt, const QString &expectedText,
                                             const QString &placeholder, QWidget *parent)
    : QWidget(parent)
{
    const DestructiveConfirmationMetrics &m = DestructiveConfirmationSheet::metrics();
    auto *promptLabel = new PaletteLabel(prompt, roleColor(PaletteRole::primaryText),
                                         uiFont(textStyles().body), TextWrap::wrap, this);

    m_expected = new QLabel(this);
    // Shown as given, never read as markup; selectable so it can be copied.
    m_expected->setTextFormat(Qt::PlainText);
    m_expected->setText(expectedText);
    m_expected->setWordWrap(true);
    m_expected->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The expected text uses the system fixed-width font, resized to expectedTextPixelSize (12 by
    // default).
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(m.expectedTextPixelSize);
    m_expected->setFont(mono);
    // The accessible name is the expected text itself, so assistive technology reads out what must
    // be typed.
    m_expected->setAccessibleName(expectedText);
    QPalette colors = m_expected->palette();
    colors.setColor(QPalette::WindowText, Palette::primaryText());
    m_expected->setPalette(colors);

    m_field = new UniformTextField(this);
    m_field->setPlaceholderText(placeholder);
    m_field->setAccessibleName(prompt);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spacing);
    column->addWidget(promptLabel);
    column->addWidget(m_expected);
    column->addWidget(m_field);
    connect(m_field, &QLineEdit::textChanged, this, &ConfirmationTextField::textChanged);
    // The label's palette is set by hand, so it is set again on each appearance change. The label
    // is the connection's context, so the connection ends when the label is destroyed.
    connect(Appearance::instance(), &Appearance::changed, m_expected, [label = m_expected] {
        QPalette refreshed = label->palette();
        refreshed.setColor(QPalette::WindowText, Palette::primaryText());
        label->setPalette(refreshed);
    });
}

QString ConfirmationTextField::text() const
{
    return m_field->text();
}

void ConfirmationTextField::setText(const QString &text)
{
    m_field->setText(text);
}

DestructiveConfirmationSheet::DestructiveConfirmationSheet(
    DestructiveConfirmationArguments arguments, QWidget *parent)
    : SheetDialog(parent)
    , m_arguments(std::move(arguments))
{
    const DestructiveConfirmationMetrics &m = metrics();
    setWindowTitle(m_arguments.title);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The sheet sizes itself to its content at its fixed width (fitHeight);
    // the layout's own minimum would be the height at the narrowest width.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    EditorHeaderArguments header;
    header.title = m_arguments.title;
    column->addWidget(new EditorHeader(header, this));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    body->setSpacing(m.spacing);
    body->addWidget(new DestructiveActionNotice(m_arguments.warning, m_arguments.message, this));
    // Without a confirmation text no field is made: m_field stays null, confirmation() returns an
    // empty string, and run skips the match check.
    if (m_arguments.confirmationText) {
        m_field =
            new ConfirmationTextField(m_arguments.confirmationPrompt, *m_arguments.confirmationText,
                                      m_arguments.confirmationPlaceholder, this);
        body->addWidget(m_field);
    }
    column->addLayout(body);
    // The stretch takes any extra height, which keeps the footer at the bottom.
    column->addStretch(1);

    EditorFooterArguments footer;
    footer.buttonTitle = m_arguments.buttonTitle;
    footer.primaryKind = AppButtonKind::danger;
    // Cancel rejects at once; the danger button goes through run, so a click while the action is
    // busy does nothing.
    footer.cancel = [this] {
        reject();
    };
    footer.save = [this] {
        run();
    };
    m_footer = new EditorFooter(std::move(footer), this);
    column->addWidget(m_footer);
    fitHeightToContent(metrics().sheetWidth);
}

DestructiveConfirmationSheet *
DestructiveConfirmationSheet::present(DestructiveConfirmationArguments arguments, QWidget *parent)
{
    auto *sheet =
        new DestructiveConfirmationSheet(std::move(arguments), parent ? parent->window() : nullptr);
    sheet->open();
    return sheet;
}

const DestructiveConfirmationMetrics &DestructiveConfirmationSheet::metrics()
{
    // The metrics are built on the first call and shared by every sheet and its parts afterwards.
    static const DestructiveConfirmationMetrics m;
    return m;
}

QString DestructiveConfirmationSheet::confirmation() const
{
    return m_field ? m_field->text() : QString();
}

void DestructiveConfirmationSheet::run()
{
    if (m_busy)
        return;
    const QString typed = confirmation();
    // Exact equality: no trimming, letter case counts.
    if (m_arguments.confirmationText && typed != *m_arguments.confirmationText) {
        // For example, with an expected text of "abc", typing "abc " or "ABC" shows the mismatch
        // message and leaves the sheet idle.
        setError(mismatchMessage);
        return;
    }
    // Clears an earlier error before going busy.
    setError(QString());
    setBusy(true);
    // The typed text is passed by value, so the coroutine keeps its own copy.
    startDetached(this, &DestructiveConfirmationSheet::runAction, typed);
}

QCoro::Task<> DestructiveConfirmationSheet::runAction(QString confirmation)
{
    // The QPointer shows, after the await, whether the sheet was deleted while confirm ran.
    QPointer<DestructiveConfirmationSheet> self(this);
    // Held by the coroutine: the sheet may be gone when the action returns.
    const auto confirm = m_arguments.confirm;
    const auto completed = m_arguments.completed;
    std::optional<QString> failure;
    if (confirm)
        failure = co_await confirm(confirmation);
    if (!self)
        co_return;
    // An empty failure string still counts as a failure: the sheet stays open, busy is cleared,
    // and the user can try again.
    if (failure) {
        setError(*failure);
        setBusy(false);
        co_return;
    }
    // Dismissed first, then the caller hears of it; busy stays on to the end.
    accept();
    if (completed)
        completed();
}

void DestructiveConfirmationSheet::setBusy(bool busy)
{
    m_busy = busy;
    // While busy, the sheet cannot be dismissed and the field stays disabled as a busy part.
    setDismissible(!busy);
    m_footer->setBusy(busy);
    if (m_field)
        DisabledFocus::setPartEnabled(m_field, !busy);
}

void DestructiveConfirmationSheet::setError(const QString &error)
{
    m_error = error;
    m_footer->setError(error);
    // The error text can change the footer's height, so the sheet is refitted on every change,
    // including when the error is cleared.
    fitHeightToContent(metrics().sheetWidth);
}
