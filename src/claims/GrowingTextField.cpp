/*
 * Wraps a frameless, transparent QPlainTextEdit in a widget that paints the shared input-field
 * surface. The widget fixes its own height to the text's laid-out line count, clamped between the
 * minimum and maximum lines. Every text change runs refreshHeight, which takes the fixed height
 * from sizeHint and turns the vertical scroll bar on only when the text has more lines than the
 * maximum. The editor is the focus proxy, and its text colours follow the palette on enable and
 * palette changes.
 */
#include "claims/GrowingTextField.h"

#include "ui/FormField.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

GrowingTextField::GrowingTextField(int minimumLines, int maximumLines, QWidget *parent)
    : QWidget(parent)
    , m_editor(new QPlainTextEdit(this))
    , m_minimumLines(std::max(1, minimumLines))
    , m_maximumLines(std::max(minimumLines, maximumLines))
{
    // The margins are the field padding less four pixels on each side, and sizeHint adds them back
    // into the height.
    const InputFieldMetrics &m = InputFieldSurface::metrics();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(m.paddingX - 4, m.paddingY - 4, m.paddingX - 4, m.paddingY - 4);
    layout->addWidget(m_editor);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(uiFont(m.fontPixelSize));
    m_editor->setTabChangesFocus(true);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The field grows with its text; it scrolls only past its last line.
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // Focus given to the field goes straight to the editor, so tabbing and focus requests land in
    // the text.
    setFocusProxy(m_editor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is refreshed before the signal, so listeners already see the field at its new
    // size.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        refreshHeight();
        emit textChanged(text());
    });
    refreshHeight();
}

QString GrowingTextField::text() const
{
    return m_editor->toPlainText();
}

void GrowingTextField::setText(const QString &text)
{
    // Equal text is left alone, because setPlainText would reset the cursor and undo history and
    // emit textChanged again.
    if (text != this->text())
        m_editor->setPlainText(text);
}

void GrowingTextField::setPlaceholderText(const QString &text)
{
    m_editor->setPlaceholderText(text);
    // The placeholder doubles as the editor's accessible name only when the field itself has none.
    if (accessibleName().isEmpty())
        m_editor->setAccessibleName(text);
}

int GrowingTextField::textLines() const
{
    int lines = 0;
    const QTextDocument *document = m_editor->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return lines;
}

int GrowingTextField::visibleLines() const
{
    return std::clamp(textLines(), m_minimumLines, m_maximumLines);
}

QSize GrowingTextField::sizeHint() const
{
    const InputFieldMetrics &m = InputFieldSurface::metrics();
    const int line = QFontMetrics(m_editor->font()).lineSpacing();
    const QMargins margins = layout()->contentsMargins();
    const int editorFrame = 2 * int(m_editor->document()->documentMargin());
    // Example: 3 visible lines at 20 px spacing, a document margin of 4 (8 for top and bottom) and
    // layout margins of 8 above and below give 60 + 8 + 16 = 84, raised to the field's minimum
    // height if that is larger.
    const int height = visibleLines() * line + editorFrame + margins.top() + margins.bottom();
    return {200, std::max(height, m.minimumHeight)};
}

void GrowingTextField::refreshHeight()
{
    // A fixed height, not just a hint, makes the layout give the field exactly the lines its text
    // needs.
    setFixedHeight(sizeHint().height());
    updateGeometry();
    // Text that fits shows no scroll bar, not even an empty field's, whose
    // placeholder the editor measures a shade taller than its one line.
    const bool overflows = textLines() > m_maximumLines;
    m_editor->setVerticalScrollBarPolicy(overflows ? Qt::ScrollBarAsNeeded
                                                   : Qt::ScrollBarAlwaysOff);
    // Scrolled back to the top, so text that now fits is not left partly out of view.
    if (!overflows)
        m_editor->verticalScrollBar()->setValue(0);
}

void GrowingTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The surface covers the whole widget, and the transparent editor's text is drawn on top of
    // it.
    InputFieldSurface::paint(painter, QRectF(rect()), !isEnabled(),
                             InputFieldSurface::fieldHasError(this));
}

void GrowingTextField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only these events re-apply the text and placeholder colours, which the editor keeps in its
    // own palette.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        QPalette palette = m_editor->palette();
        palette.setColor(QPalette::Text, Palette::primaryText());
        palette.setColor(QPalette::PlaceholderText, Palette::secondaryText());
        m_editor->setPalette(palette);
    }
}
