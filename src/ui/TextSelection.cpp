/*
 * Attaches to a PaletteLabel as a child object and event filter, turning drags, double clicks,
 * keys and the context menu into a character range over the label's shown text, painted as a
 * tinted band before the label paints its text. Positions come from laying the shown text out
 * again with QTextLayout in the label's contents rectangle, font and wrap mode. The shown text is
 * remembered with the range; once the label shows another text, the range is dropped.
 */
#include "ui/TextSelection.h"

#include "ui/Palette.h"
#include "ui/PaletteLabel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {
// Alpha of the accent tint behind selected characters.
constexpr qreal selectionOpacity = 0.28;
} // namespace

TextSelection::TextSelection(PaletteLabel *label)
    : QObject(label)
    , m_label(label)
{
    // of() finds the helper by this object name among the label's direct children.
    setObjectName(QStringLiteral("TextSelection"));
    label->installEventFilter(this);
    label->setCursor(Qt::IBeamCursor);
    // A click gives it the focus the copy key needs; Tab passes it by.
    label->setFocusPolicy(Qt::ClickFocus);
}

TextSelection *TextSelection::of(const QWidget *label)
{
    if (!label)
        return nullptr;
    return label->findChild<TextSelection *>(QStringLiteral("TextSelection"),
                                             Qt::FindDirectChildrenOnly);
}

QString TextSelection::selectedText() const
{
    if (!m_label || m_anchor == m_position)
        return {};
    const QString shown = m_label->shownText();
    // A range taken over another shown text would point at other characters, so nothing is
    // returned.
    if (shown != m_shownText)
        return {};
    const int start = std::min(m_anchor, m_position);
    const int length = std::abs(m_anchor - m_position);
    // With the whole shown text selected, the label's full text is returned instead, so copying a
    // line shown cut short gives what the label really holds.
    if (start == 0 && length >= shown.size())
        return m_label->text();
    return shown.mid(start, length);
}

void TextSelection::selectAll()
{
    if (!m_label)
        return;
    m_shownText = m_label->shownText();
    m_anchor = 0;
    m_position = int(m_shownText.size());
    m_label->update();
}

void TextSelection::clear()
{
    if (m_anchor == m_position)
        return;
    m_anchor = m_position = 0;
    if (m_label)
        m_label->update();
}

void TextSelection::copy() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TextSelection::layOut(QTextLayout &layout) const
{
    const QRect area = m_label->contentsRect();
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(m_label->wrap() == TextWrap::wrap ? QTextOption::WordWrap
                                                         : QTextOption::NoWrap);
    layout.setText(m_label->shownText());
    layout.setFont(m_label->font());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Each line gets the full contents width and is stacked right below the one before, from y
        // 0 relative to the contents rectangle.
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

int TextSelection::positionAt(const QPoint &point) const
{
    QTextLayout layout;
    layOut(layout);
    // An empty text has no lines; position 0 is the only place.
    if (layout.lineCount() == 0)
        return 0;
    const QPointF inside = point - m_label->contentsRect().topLeft();
    // The first line whose bottom lies below the point is taken; a point below every line falls to
    // the last line, and xToCursor then gives the nearest position in it.
    QTextLine line = layout.lineAt(0);
    for (int i = 0; i < layout.lineCount(); ++i) {
        line = layout.lineAt(i);
        if (inside.y() < line.y() + line.height())
            break;
    }
    return line.xToCursor(inside.x());
}

void TextSelection::paintSelection()
{
    // The shown text may have changed (a new text, a cut at a new width):
    // a selection made in another text is dropped.
    const QString shown = m_label->shownText();
    if (shown != m_shownText) {
        m_shownText = shown;
        m_anchor = m_position = 0;
    }
    if (m_anchor == m_position)
        return;
    QTextLayout layout;
    layOut(layout);
    const int start = std::min(m_anchor, m_position);
    const int end = std::max(m_anchor, m_position);
    QPainter painter(m_label);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::tint(PaletteRole::accent, selectionOpacity));
    const QPointF origin = m_label->contentsRect().topLeft();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Each line paints only its share of the range: a range 3 to 10 over lines holding 0 to 6
        // and 6 to 12 paints 3 to 6 on the first and 6 to 10 on the second.
        const int from = std::max(start, line.textStart());
        const int to = std::min(end, line.textStart() + line.textLength());
        if (from >= to)
            continue;
        const qreal left = line.cursorToX(from);
        const qreal right = line.cursorToX(to);
        painter.drawRect(
            QRectF(origin.x() + left, origin.y() + line.y(), right - left, line.height()));
    }
}

void TextSelection::showMenu(const QPoint &globalPos)
{
    // The menu runs modally inside exec, with copy disabled while nothing is selected; the focus
    // loss it causes carries the popup reason, which FocusOut keeps from clearing the selection.
    QMenu menu(m_label);
    QAction *copyAction = menu.addAction(QStringLiteral("复制"), this, &TextSelection::copy);
    copyAction->setEnabled(!selectedText().isEmpty());
    menu.addAction(QStringLiteral("全选"), this, &TextSelection::selectAll);
    menu.exec(globalPos);
}

bool TextSelection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_label)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        // Behind the text, which the label paints next.
        paintSelection();
        return false;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // A press starts from the current shown text; with Shift the anchor stays, extending the
        // earlier range.
        m_shownText = m_label->shownText();
        m_position = positionAt(mouse->position().toPoint());
        if (!(mouse->modifiers() & Qt::ShiftModifier))
            m_anchor = m_position;
        m_label->setFocus(Qt::MouseFocusReason);
        m_label->update();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a move with the left button held moves the end of the range.
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        m_position = positionAt(mouse->position().toPoint());
        m_label->update();
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The left release is swallowed like the press it ends.
        return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    case QEvent::MouseButtonDblClick:
        // A name, a number or an amount is taken whole.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        selectAll();
        return true;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy)) {
            copy();
            return true;
        }
        if (key->matches(QKeySequence::SelectAll)) {
            selectAll();
            return true;
        }
        return false;
    }
    case QEvent::ContextMenu:
        showMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    case QEvent::FocusOut:
        // The selection stays while its own context menu is open.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            clear();
        return false;
    default:
        return false;
    }
}

void makeTextsSelectable(QWidget *root)
{
    if (!root)
        return;
    // findChildren searches the whole subtree; root goes first when it is a label itself.
    QList<PaletteLabel *> labels = root->findChildren<PaletteLabel *>();
    if (auto *label = qobject_cast<PaletteLabel *>(root))
        labels.prepend(label);
    for (PaletteLabel *label : std::as_const(labels))
        if (!TextSelection::of(label))
            new TextSelection(label);
}
