/*
 * Builds the widgets that present a budget as a card or a tile: the status label, the corner with
 * its arrow or its animated tag, the selection highlight, the tile itself and the two-column tile
 * grid. budgetStatus() picks the status text, symbol and colour from a budget, and both the status
 * label and the spoken description of a tile are built from it. A tile puts a CardCorner in its
 * header; the corner decides between the arrow, an explicit tag and the "新" tag, and it animates
 * tags in and out. A tile that can open is wrapped in an InteractiveSurface that takes every
 * click, and the tile paints its face under that surface. The header and page-heading helpers at
 * the end of the file reuse the label and the corner outside the tile.
 */
#include "budgets/BudgetCards.h"

#include "model/BudgetRules.h"
#include "store/WorkspaceStore.h"
#include "ui/EditorHeader.h"
#include "ui/InteractiveSurface.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"
#include "ui/WidgetAccessibility.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

#include <algorithm>

// The checks run in a fixed order, so an archived budget reads "已归档" even when it is still open. A
// closed budget counts as ended early only when endedEarlyAt is earlier than its deadline;
// otherwise it reads "已截止".
BudgetStatus budgetStatus(const Budget &budget)
{
    const QString lock = QStringLiteral("lock");
    if (budget.archived.value_or(false))
        return {QStringLiteral("已归档"), lock, PaletteRole::secondaryText};
    if (!isClosed(budget))
        return {QStringLiteral("接受申请中"), QStringLiteral("checkmark.circle"),
                PaletteRole::accent};
    if (budget.endedEarlyAt && *budget.endedEarlyAt < budget.deadline)
        return {QStringLiteral("已提前结束"), lock, PaletteRole::secondaryText};
    return {QStringLiteral("已截止"), lock, PaletteRole::secondaryText};
}

QString budgetCardDescription(const Budget &budget, const std::optional<QString> &tag)
{
    // The result reads as status, then deadline text. A non-empty tag is put in front, giving tag,
    // status, deadline with the same full-width comma between each part.
    QString description = budgetStatus(budget).text + QStringLiteral("，") + deadlineText(budget);
    if (tag && !tag->isEmpty())
        description.prepend(*tag + QStringLiteral("，"));
    return description;
}

namespace {
// Converts a status into the symbol, text, colour and single-line font of a SymbolLabel.
SymbolLabelParts statusLook(const BudgetStatus &status)
{
    SymbolLabelParts look;
    look.symbol = status.symbol;
    look.text = status.text;
    look.color = roleColor(status.color);
    look.font = uiFont(BudgetStatusLabel::metrics().fontPixelSize);
    look.wrap = TextWrap::singleLine;
    return look;
}
} // namespace

BudgetStatusLabel::BudgetStatusLabel(const Budget &budget, QWidget *parent)
    : SymbolLabel(statusLook(budgetStatus(budget)), parent)
    , m_status(budgetStatus(budget))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

const BudgetStatusLabelMetrics &BudgetStatusLabel::metrics()
{
    static const BudgetStatusLabelMetrics m;
    return m;
}

CardTag::CardTag(Kind kind, const QString &text, ColorSource color, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_text(text)
    , m_color(std::move(color))
{
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(text);
    // A tag is decoration only; mouse events pass through it to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

const CardTagMetrics &CardTag::metrics()
{
    static const CardTagMetrics m;
    return m;
}

CardTag *makeDoneTag(const QString &text, ColorSource color, QWidget *parent)
{
    return new CardTag(CardTag::Kind::done, text, std::move(color), parent);
}

CardTag *makeNewTag(const QString &text, QWidget *parent)
{
    return new CardTag(CardTag::Kind::fresh, text, roleColor(PaletteRole::accent), parent);
}

QFont CardTag::textFont() const
{
    return uiFont(metrics().textPixelSize, QFont::Bold);
}

QFont CardTag::symbolFont() const
{
    // The done tag draws its checkmark in a heavier weight than the sparkle of the new tag.
    return uiFont(metrics().symbolPixelSize, m_kind == Kind::done ? QFont::Black : QFont::Bold);
}

void CardTag::setPresence(qreal presence)
{
    m_presence = presence;
    update();
}

QSize CardTag::sizeHint() const
{
    const CardTagMetrics &m = metrics();
    const int textWidth = QFontMetrics(textFont()).horizontalAdvance(m_text);
    // Width is the padding on both sides, plus the symbol box, the gap and the text's advance.
    // Height is fixed by the metrics.
    return {2 * m.horizontalPadding + symbolExtent(m.symbolPixelSize) + m.spacing + textWidth,
            m.height};
}

void CardTag::paintEvent(QPaintEvent *)
{
    const CardTagMetrics &m = metrics();
    // At zero presence, whether the tag has not grown in yet or has fully faded, nothing at all is
    // painted.
    if (m_presence <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_presence);
    // Scaling about the centre grows the tag from enteringScale up to full size as presence rises.
    // For instance, with an entering scale of 0.8, a presence of 0.5 gives 0.8 + 0.2 × 0.5 = 0.9.
    const qreal scale = m.enteringScale + (1 - m.enteringScale) * m_presence;
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    // The capsule is drawn at the tag's own preferred size, with a corner radius of half the
    // height so the ends are fully round.
    const QRectF capsule(QPointF(0, 0), QSizeF(sizeHint()));
    const QPainterPath shape = Shapes::continuousRoundedRect(capsule, capsule.height() / 2);
    const QColor color = m_color();
    QColor ink;
    // A done tag is a solid capsule with white ink. A new tag is a translucent fill with a thin
    // inner stroke, and its ink is the colour itself.
    if (m_kind == Kind::done) {
        painter.fillPath(shape, color);
        ink = Palette::systemWhite();
    } else {
        painter.fillPath(shape, Palette::withOpacity(color, m.newFillOpacity));
        painter.setPen(QPen(Palette::withOpacity(color, m.newStrokeOpacity), m.strokeWidth));
        painter.drawPath(Shapes::innerStroke(capsule, capsule.height() / 2, m.strokeWidth));
        ink = color;
    }
    const int extent = symbolExtent(m.symbolPixelSize);
    qreal x = m.horizontalPadding;
    Symbol::paint(&painter, QRectF(x, (capsule.height() - extent) / 2, extent, extent),
                  m_kind == Kind::done ? QStringLiteral("checkmark") : QStringLiteral("sparkle"),
                  ink);
    x += extent + m.spacing;
    painter.setFont(textFont());
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, capsule.width() - x, capsule.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

CardCorner::CardCorner(std::optional<QString> tag, ColorSource color, bool showsArrow, bool isNew,
                       QWidget *parent)
    : QWidget(parent)
    , m_tag(std::move(tag))
    , m_color(std::move(color))
    , m_showsArrow(showsArrow)
    , m_isNew(isNew)
    , m_arrow(new SurfaceArrow(QStringLiteral("arrow.right"), this))
    , m_presence(this, MotionCurve::selection(), 1)
{
    m_arrow->setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_presence.setOnStep([this] {
        if (m_tagWidget)
            m_tagWidget->setPresence(m_presence.value());
    });
    // Builds the initial arrow and tag state.
    refresh();
}

void CardCorner::setTag(std::optional<QString> tag)
{
    // Setting the same tag again does nothing, so the tag does not replay its entrance.
    if (tag == m_tag)
        return;
    m_tag = std::move(tag);
    refresh();
}

void CardCorner::setNew(bool isNew)
{
    if (isNew == m_isNew)
        return;
    m_isNew = isNew;
    refresh();
}

bool CardCorner::isArrowShown() const
{
    // The arrow appears only when the caller asks for one and no tag, either explicit or new,
    // claims the corner.
    return m_showsArrow && !m_isNew && !m_tag;
}

std::optional<QString> CardCorner::tagText() const
{
    // An explicit tag wins over the new marker.
    return m_tag ? m_tag : (m_isNew ? std::optional(QStringLiteral("新")) : std::nullopt);
}

void CardCorner::refresh()
{
    m_arrow->setVisible(isArrowShown());

    // An explicit tag gets the filled done look; the "新" marker gets the outlined look.
    const CardTag::Kind kind = m_tag ? CardTag::Kind::done : CardTag::Kind::fresh;
    const std::optional<QString> text = tagText();
    // The tag widget is kept only if both its kind and its text match. Any change, including
    // losing the text, retires the old one.
    const bool same =
        m_tagWidget && text && m_tagWidget->kind() == kind && m_tagWidget->text() == *text;
    if (!same) {
        if (m_tagWidget) {
            // The old tag fades and shrinks away on its own.
            CardTag *leaving = m_tagWidget;
            // The fade is parented to the leaving tag, so it is destroyed with it. The old tag
            // then deletes itself once the fade reaches 0.
            auto *fade = new Animation(leaving, MotionCurve::selection(), 1);
            fade->setOnStep([leaving, fade] {
                leaving->setPresence(fade->value());
                if (fade->value() <= 0)
                    leaving->deleteLater();
            });
            fade->setTarget(0);
            // With reduced motion, or when no fade is running after the target is set, the step
            // that would delete the tag may never come, so deletion is scheduled here.
            if (Animations::reducedMotion() || !fade->isRunning())
                leaving->deleteLater();
            m_tagWidget = nullptr;
        }
        if (text) {
            m_tagWidget = kind == CardTag::Kind::done ? makeDoneTag(*text, m_color, this)
                                                      : makeNewTag(*text, this);
            // A new tag starts invisible and grows to presence 1.
            m_tagWidget->setPresence(0);
            m_tagWidget->show();
            m_presence.jumpTo(0);
            m_presence.setTarget(1);
            // Pushes the current value right away, so the tag does not depend on a first animation
            // step to match the animation.
            m_tagWidget->setPresence(m_presence.value());
        }
    }
    updateGeometry();
    place();
}

QSize CardCorner::sizeHint() const
{
    // The arrow keeps its space even when hidden.
    QSize size = m_arrow->sizeHint();
    if (m_tagWidget)
        size = size.expandedTo(m_tagWidget->sizeHint());
    return size;
}

void CardCorner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void CardCorner::place()
{
    const QSize arrow = m_arrow->sizeHint();
    m_arrow->setGeometry(width() - arrow.width(), (height() - arrow.height()) / 2, arrow.width(),
                         arrow.height());
    // Every direct CardTag child is placed, including ones still fading out, so an outgoing tag
    // stays right-aligned and vertically centred while it fades.
    for (CardTag *tag : findChildren<CardTag *>(Qt::FindDirectChildrenOnly)) {
        const QSize size = tag->sizeHint();
        tag->setGeometry(width() - size.width(), (height() - size.height()) / 2, size.width(),
                         size.height());
    }
}

SelectionHighlight::SelectionHighlight(qreal cornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_radius(cornerRadius)
    , m_opacity(this, MotionCurve::selection(), 0)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent) {
        // Watching the parent lets the overlay follow the parent's size later on.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    // Raised so the overlay draws above the siblings that were created before it.
    raise();
}

const SelectionHighlightMetrics &SelectionHighlight::metrics()
{
    static const SelectionHighlightMetrics m;
    return m;
}

void SelectionHighlight::setSelected(bool selected)
{
    m_selected = selected;
    m_opacity.setTarget(selected ? 1 : 0);
    update();
}

void SelectionHighlight::setSurface(InteractiveSurface *surface)
{
    // The previous surface is disconnected so that its interaction changes no longer trigger
    // repaints here.
    if (m_surface)
        disconnect(m_surface, nullptr, this, nullptr);
    m_surface = surface;
    if (surface)
        connect(surface, &PaintedButton::interactionChanged, this, qOverload<>(&QWidget::update));
    update();
}

bool SelectionHighlight::showsFocus() const
{
    return m_selected && m_surface && m_surface->hasVisibleFocus();
}

bool SelectionHighlight::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // Raised again on each resize so the overlay stays on top of its siblings.
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void SelectionHighlight::paintEvent(QPaintEvent *)
{
    const qreal opacity = m_opacity.value();
    if (opacity <= 0)
        return;
    const SelectionHighlightMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    const QRectF box(rect());
    painter.fillPath(Shapes::continuousRoundedRect(box, m_radius),
                     Palette::tint(PaletteRole::accent, m.fillOpacity));
    painter.setPen(QPen(Palette::tint(PaletteRole::accent, m.borderOpacity), m.borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Shapes::innerStroke(box, m_radius, m.borderWidth));
    if (showsFocus()) {
        // The focus ring sits inside the border, separated from it by focusGap, and its radius
        // shrinks by the same inset but never below zero.
        const qreal inset = m.borderWidth + m.focusGap;
        painter.setPen(QPen(Palette::accent(), m.focusWidth));
        painter.drawPath(Shapes::innerStroke(box.adjusted(inset, inset, -inset, -inset),
                                             std::max(0.0, m_radius - inset), m.focusWidth));
    }
}

BudgetTile::BudgetTile(BudgetTileArguments arguments, QWidget *parent)
    : QWidget(parent)
    , m_arguments(std::move(arguments))
{
    const BudgetTileMetrics &m = metrics();
    const BudgetTileArguments &a = m_arguments;

    // The content sits straight on the tile (or on its button), which paints
    // the face under it: a tile is built often, so it holds no more widgets
    // than it shows.
    QWidget *holder = this;
    // Only an openable tile gets a button. The button fills the tile and becomes the holder of the
    // content.
    if (a.open) {
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        m_button = new InteractiveSurface(m.cornerRadius, true, this);
        m_button->setAccessibleName(a.name);
        connect(m_button, &QAbstractButton::clicked, this, [this] { m_arguments.open(); });
        outer->addWidget(m_button);
        holder = m_button;
    }
    if (m_button)
        m_button->installEventFilter(this);

    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    column->setSpacing(m.spacing);
    auto *header = new QHBoxLayout;
    header->addWidget(new BudgetLabel(a.name, m.namePixelSize, holder), 1, Qt::AlignVCenter);
    m_corner = new CardCorner(a.tag, roleColor(PaletteRole::accent), bool(a.open), a.isNew, holder);
    header->addWidget(m_corner, 0, Qt::AlignVCenter);
    column->addLayout(header);
    // The tile is one button: what its corner, status and deadline say is
    // heard with its name.
    if (m_button)
        m_button->setAccessibleDescription(
            a.showsSchedule ? budgetCardDescription(a.budget, m_corner->tagText())
                            : m_corner->tagText().value_or(QString()));
    if (a.showsSchedule)
        column->addWidget(new BudgetStatusLabel(a.budget, holder), 0, Qt::AlignLeft);
    if (a.detail) {
        QWidget *detail = a.detail(holder);
        if (detail) {
            detail->setFont(uiFont(m.detailPixelSize, QFont::Medium));
            column->addWidget(detail);
        }
    }
    // The stretch pushes the deadline text to the bottom of the tile.
    column->addStretch(1);
    if (a.showsSchedule)
        column->addWidget(new PaletteLabel(deadlineText(a.budget),
                                           roleColor(PaletteRole::secondaryText),
                                           uiFont(m.schedulePixelSize), TextWrap::wrap, holder));
    // Clicks anywhere on a tile that opens reach its button.
    if (m_button)
        for (QWidget *child : m_button->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Only a new tile wears the highlight; it never becomes new later.
    if (a.isNew) {
        m_highlight = new SelectionHighlight(m.cornerRadius, this);
        // A tile without a button passes null here, so it shows the highlight without any focus
        // ring.
        m_highlight->setSurface(m_button);
        m_highlight->setSelected(true);
    }
}

void BudgetTile::paintFace(QWidget *face)
{
    // A translucent page-coloured card with a border, under the content.
    const BudgetTileMetrics &m = metrics();
    QPainter painter(face);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::paintFace(painter, QRectF(face->rect()), m.cornerRadius,
                      Palette::tint(PaletteRole::background, m.fillOpacity), Palette::border(),
                      m.borderWidth);
}

void BudgetTile::paintEvent(QPaintEvent *)
{
    // An openable tile paints its face through the button's filter instead, so it is not painted
    // twice.
    if (!m_button)
        paintFace(this);
}

bool BudgetTile::eventFilter(QObject *watched, QEvent *event)
{
    // The button paints nothing of its own before its content.
    if (watched == m_button && event->type() == QEvent::Paint)
        paintFace(m_button);
    return QWidget::eventFilter(watched, event);
}

const BudgetTileMetrics &BudgetTile::metrics()
{
    static const BudgetTileMetrics m;
    return m;
}

BudgetTileGrid::BudgetTileGrid(const QList<Budget> &budgets, const TileBuilder &tile,
                               QWidget *parent)
    : QWidget(parent)
{
    const BudgetTileGridMetrics &m = metrics();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spacing);
    // Budgets are taken in pairs, so five budgets make three rows, the last of which holds one
    // tile and a filler.
    for (qsizetype i = 0; i < budgets.size(); i += 2) {
        auto *row = new QWidget(this);
        // Each row is as tall as its taller tile and no taller.
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *cells = new QHBoxLayout(row);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(m.spacing);
        cells->addWidget(tile(budgets.at(i), row), 1);
        if (i + 1 < budgets.size()) {
            cells->addWidget(tile(budgets.at(i + 1), row), 1);
        } else {
            auto *filler = new QWidget(row);
            // The filler takes half the row's width but contributes no height, so a lone last tile
            // gets half the width at its own height.
            filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
            filler->setMaximumHeight(0);
            cells->addWidget(filler, 1);
        }
        column->addWidget(row);
        // Counts the rows that have been built.
        ++m_rows;
    }
}

const BudgetTileGridMetrics &BudgetTileGrid::metrics()
{
    static const BudgetTileGridMetrics m;
    return m;
}

BudgetCardHeader::BudgetCardHeader(const Budget &budget, std::optional<QString> tag, bool isNew,
                                   QWidget *parent)
    : QWidget(parent)
{
    const BudgetCardHeaderMetrics &m = metrics();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m.spacing);
    row->addWidget(new BudgetLabel(budget.name, m.namePixelSize, this), 0, Qt::AlignVCenter);
    row->addWidget(new BudgetStatusLabel(budget, this), 0, Qt::AlignVCenter);
    row->addStretch(1);
    // A card header always asks for the arrow; the corner hides it whenever a tag or the new
    // marker is present.
    m_corner = new CardCorner(std::move(tag), roleColor(PaletteRole::accent), true, isNew, this);
    row->addWidget(m_corner, 0, Qt::AlignVCenter);
}

const BudgetCardHeaderMetrics &BudgetCardHeader::metrics()
{
    static const BudgetCardHeaderMetrics m;
    return m;
}

BudgetGroupHeader::BudgetGroupHeader(const QString &name, std::optional<QString> tag,
                                     bool showsArrow, QWidget *parent)
    : QWidget(parent)
{
    // A group header shares the card header's spacing and name size but is tinted with the group
    // colour and never marked new.
    const BudgetCardHeaderMetrics &m = BudgetCardHeader::metrics();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m.spacing);
    row->addWidget(new BudgetGroupLabel(name, m.namePixelSize, this), 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_corner =
        new CardCorner(std::move(tag), roleColor(PaletteRole::groupTint), showsArrow, false, this);
    row->addWidget(m_corner, 0, Qt::AlignVCenter);
}

std::pair<QString, QList<HeadingNote>> budgetHeadingTitle(const Budget &budget,
                                                          const WorkspaceStore &store)
{
    const std::optional<BudgetGroup> group = store.groupContainingBudget(budget.id);
    if (!group)
        return {budget.name, {}};
    // A budget that belongs to a group is titled by its short name within the group, with a link
    // note that carries the group's name.
    return {EditorHeader::budgetShortName(budget, group),
            {HeadingNote{QStringLiteral("link"), group->name, roleColor(PaletteRole::groupTint)}}};
}

PageHeadingArguments batchPageHeading(const QString &pageTitle, std::function<void()> back,
                                      const std::optional<Budget> &batch,
                                      const WorkspaceStore &store)
{
    PageHeadingArguments arguments;
    // The back button is always labelled with the page title.
    arguments.backTitle = pageTitle;
    arguments.back = std::move(back);
    // With a batch, the heading shows that batch's own title, in the budget style. Without one, it
    // falls back to the page title.
    if (batch) {
        auto [title, notes] = budgetHeadingTitle(*batch, store);
        arguments.title = title;
        arguments.notes = notes;
        arguments.titleStyle = HeadingTitleStyle::budget;
    } else {
        arguments.title = pageTitle;
    }
    return arguments;
}
