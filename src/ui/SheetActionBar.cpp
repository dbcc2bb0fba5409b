/*
 * Builds a sheet's bottom bar: a divider over a padded row on the surface colour, whose layout
 * holds a hidden error label first and then whatever callers append. EditorFooter fills that row
 * from its arguments with optional leading and destructive buttons, a stretch, then cancel and
 * confirm, and adds a window-wide Escape shortcut. The footer keeps the arguments as its state.
 * setBusy and setButtonTitle rewrite them and call refresh, which retitles the confirm button and
 * switches the footer and Escape on or off with the busy flag.
 */
#include "ui/SheetActionBar.h"

#include "ui/DisabledFocus.h"
#include "ui/PaletteLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Against the content's stretch of 1, the error takes nearly all spare room.
constexpr int errorStretch = 1000;

// The row's background; the divider above it keeps the page colour.
class BarRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::surface());
    }
};
} // namespace

SheetActionBar::SheetActionBar(QWidget *parent)
    : QWidget(parent)
{
    const SheetActionBarMetrics &m = metrics();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Zero margins on the column keep the divider full width; only the row below it carries
    // padding.
    column->addWidget(new Divider(this));

    m_row = new BarRow(this);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(m.paddingX, m.paddingY, m.paddingX, m.paddingY);
    m_rowLayout->setSpacing(m.spacing);
    column->addWidget(m_row);

    SymbolLabelParts parts;
    parts.symbol = QStringLiteral("exclamationmark.circle");
    parts.color = systemRedColor();
    parts.font = uiFont(m.errorPixelSize);
    parts.spacing = m.errorSymbolSpacing;
    m_error = new SymbolLabel(parts, m_row);
    // Gives way to the buttons: it may shrink to its narrowest piece and
    // takes only what the buttons leave.
    QSizePolicy policy = m_error->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    m_error->setSizePolicy(policy);
    m_error->setVisible(false);
    m_rowLayout->addWidget(m_error, errorStretch, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

const SheetActionBarMetrics &SheetActionBar::metrics()
{
    static const SheetActionBarMetrics m;
    return m;
}

void SheetActionBar::setError(const QString &error)
{
    m_errorText = error;
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}

void SheetActionBar::addWidget(QWidget *widget)
{
    // Callers' widgets join the row at stretch 0, keeping their natural width, after the error
    // line and any earlier additions.
    widget->setParent(m_row);
    m_rowLayout->addWidget(widget, 0, Qt::AlignVCenter);
}

void SheetActionBar::addStretch()
{
    // Takes the spare width the error line leaves, pushing later widgets to the right.
    m_rowLayout->addStretch(1);
}

void SheetActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::surface());
}

EditorFooter::EditorFooter(EditorFooterArguments arguments, QWidget *parent)
    : SheetActionBar(parent)
    , m_arguments(std::move(arguments))
{
    const EditorFooterArguments &a = m_arguments;
    if (a.leadingTitle && a.leadingAction) {
        m_leading = new AppButton(*a.leadingTitle, {AppButtonKind::secondary});
        connect(m_leading, &QAbstractButton::clicked, this,
                [this] { m_arguments.leadingAction(); });
        addWidget(m_leading);
    }
    if (a.destructiveTitle && a.destructive) {
        m_destructive = new AppButton(*a.destructiveTitle, {AppButtonKind::danger});
        m_destructive->setRole(ButtonRole::destructive);
        connect(m_destructive, &QAbstractButton::clicked, this,
                [this] { m_arguments.destructive(); });
        addWidget(m_destructive);
    }
    addStretch();
    m_cancel = new AppButton(cancelTitle, {AppButtonKind::secondary});
    m_cancel->setRole(ButtonRole::cancel);
    connect(m_cancel, &QAbstractButton::clicked, this, &EditorFooter::runCancel);
    addWidget(m_cancel);
    m_confirm = new AppButton(a.buttonTitle, {a.primaryKind});
    connect(m_confirm, &QAbstractButton::clicked, this, [this] {
        // A click while busy, or with no save callback, does nothing.
        if (!m_arguments.busy && m_arguments.save)
            m_arguments.save();
    });
    addWidget(m_confirm);

    // Escape anywhere in the window cancels, unless the footer is busy.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Window context: Escape fires from any focused widget in the footer's window, not only from
    // inside the footer.
    m_escape->setContext(Qt::WindowShortcut);
    connect(m_escape, &QShortcut::activated, this, &EditorFooter::runCancel);

    // Runs after all buttons exist, so refresh sets the confirm title and busy state on the
    // finished footer.
    setError(a.error);
    refresh();
}

void EditorFooter::setBusy(bool busy)
{
    m_arguments.busy = busy;
    refresh();
}

void EditorFooter::setButtonTitle(const QString &title)
{
    m_arguments.buttonTitle = title;
    refresh();
}

void EditorFooter::runCancel()
{
    // Shared by the cancel button and Escape; a disabled or busy footer ignores both.
    if (m_arguments.busy || !isEnabled())
        return;
    if (m_arguments.cancel)
        m_arguments.cancel();
}

void EditorFooter::refresh()
{
    m_confirm->setText(m_arguments.busy ? busyTitle : m_arguments.buttonTitle);
    // The busy title can differ in width from the normal one, so the layout measures the button
    // again.
    m_confirm->updateGeometry();
    DisabledFocus::setPartEnabled(this, !m_arguments.busy);
    m_escape->setEnabled(!m_arguments.busy);
}
