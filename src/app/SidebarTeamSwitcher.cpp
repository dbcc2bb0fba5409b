/*
 * Paints the sidebar's team drop-down by hand and turns its state into a popup menu. setState is
 * the way in: a changed State updates the busy and enabled handling, the spinner, the tooltip, the
 * accessible name, the geometry and the paint. A click builds a fresh menu from the state's team
 * list and opens it without blocking; the menu is forgotten when it is destroyed. Its actions only
 * emit select, create or apply. Painting and the size hints share one set of metrics: an icon
 * frame at the left (the team symbol, or the spinner while switching), the elided name, and a
 * chevron at the right.
 */
#include "app/SidebarTeamSwitcher.h"

#include "ui/DisabledFocus.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QMenu>
#include <QPainter>

namespace {
QString escapedForMenu(QString text)
{
    // Qt reads a single "&" in a menu text as the mark of a shortcut letter. Doubling it shows it
    // literally, so "R&D" reads as "R&D" rather than "RD" with an underlined D.
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
} // namespace

SidebarTeamSwitcher::SidebarTeamSwitcher(QWidget *parent)
    : PaintedButton(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spinner = new ProgressSpinner(ProgressSpinner::Size::small, this);
    m_spinner->hide();
    connect(this, &QAbstractButton::clicked, this, &SidebarTeamSwitcher::showMenu);
    applyState();
}

const SidebarTeamSwitcherMetrics &SidebarTeamSwitcher::metrics()
{
    static const SidebarTeamSwitcherMetrics m;
    return m;
}

void SidebarTeamSwitcher::setState(const State &state)
{
    // State has a defaulted ==, which compares the team list too, so an equal state skips all the
    // tooltip, geometry and repaint work.
    if (m_state == state)
        return;
    m_state = state;
    applyState();
}

void SidebarTeamSwitcher::applyState()
{
    DisabledFocus::setBusyEnabled(this, m_state.switching, m_state.enabled);
    m_spinner->setVisible(m_state.switching);
    setToolTip(QStringLiteral("当前团队：") + m_state.name +
               QStringLiteral("；切换后将显示对应团队的预算与报销。"));
    setAccessibleName(QStringLiteral("切换团队，当前团队：") + m_state.name);
    // A menu that is still open when the button becomes disabled is closed, so no choice can be
    // made from it.
    if (!isEnabled() && m_menu)
        m_menu->close();
    // The face text changes length with the state, so the size hint changes with it.
    updateGeometry();
    update();
}

QString SidebarTeamSwitcher::faceText() const
{
    return m_state.switching ? QStringLiteral("正在切换…") : m_state.name;
}

QString SidebarTeamSwitcher::menuTitle(const CloudTeamSummary &team)
{
    QString title = escapedForMenu(team.name);
    if (team.status == QLatin1String("pending"))
        title += QStringLiteral("（待加入）");
    else if (team.status == QLatin1String("rejected"))
        title += QStringLiteral("（未加入）");
    return title;
}

QMenu *SidebarTeamSwitcher::buildMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (const CloudTeamSummary &team : m_state.teams) {
        QAction *action = menu->addAction(menuTitle(team));
        // The current team is found by id; with no teamID no entry counts as current, and each
        // entry can be chosen.
        const bool current = m_state.teamID && *m_state.teamID == team.id;
        if (current) {
            action->setIcon(Symbol::icon(QStringLiteral("checkmark"), &Palette::primaryText));
            // The current team gets a checkmark and no connection, so choosing it can never emit
            // select.
            action->setEnabled(false);
        } else {
            // The id is copied into the lambda, so the action still emits the right team if the
            // state and its list are replaced while the menu is open.
            const QString id = team.id;
            connect(action, &QAction::triggered, this, [this, id] { emit select(id); });
        }
    }
    // The separator goes only between the teams and the two fixed actions; with no teams the menu
    // starts at "创建团队".
    if (!m_state.teams.isEmpty())
        menu->addSeparator();
    QAction *create = menu->addAction(Symbol::icon(QStringLiteral("plus"), &Palette::primaryText),
                                      QStringLiteral("创建团队"));
    connect(create, &QAction::triggered, this, &SidebarTeamSwitcher::create);
    QAction *apply = menu->addAction(Symbol::icon(QStringLiteral("ticket"), &Palette::primaryText),
                                     QStringLiteral("输入邀请码"));
    connect(apply, &QAction::triggered, this, &SidebarTeamSwitcher::apply);
    return menu;
}

void SidebarTeamSwitcher::showMenu()
{
    // A second click while the menu is open is ignored. m_menu is reset only by the destroyed
    // connection below, which fires because WA_DeleteOnClose deletes the menu when it closes.
    if (!isEnabled() || m_menu)
        return;
    m_menu = buildMenu(this);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu is at least as wide as the button and opens below it, at its lower-left corner.
    m_menu->setMinimumWidth(width());
    connect(m_menu, &QObject::destroyed, this, [this] { m_menu = nullptr; });
    // Opens without a nested event loop; the choice arrives through the
    // actions' signals.
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

QFont SidebarTeamSwitcher::nameFont() const
{
    QFont f = font();
    f.setPixelSize(metrics().namePixelSize);
    f.setWeight(QFont::Medium);
    return f;
}

QSize SidebarTeamSwitcher::sizeHint() const
{
    const SidebarTeamSwitcherMetrics &m = metrics();
    const QFontMetrics fm(nameFont());
    // A worked example with the default metrics: the height is max(22, font height) + 24, so any
    // font line up to 22 pixels gives 46. The width adds 24 padding, 22 icon frame, 20 spacing and
    // 10 chevron, 76 pixels in all, to the text's advance.
    const int content = std::max(m.iconFrame, fm.height());
    return {2 * m.padding + m.iconFrame + 2 * m.spacing + fm.horizontalAdvance(faceText()) +
                m.chevronSize,
            content + 2 * m.padding};
}

QSize SidebarTeamSwitcher::minimumSizeHint() const
{
    // The name gives way (cut at its end); symbol and chevron stay.
    const SidebarTeamSwitcherMetrics &m = metrics();
    // With the default metrics this is the same 76-pixel sum without the text.
    return {2 * m.padding + m.iconFrame + 2 * m.spacing + m.chevronSize, sizeHint().height()};
}

QPainterPath SidebarTeamSwitcher::hitShape() const
{
    // Uses the same rounded shape and radius as the face filled in paintEvent.
    return Shapes::continuousRoundedRect(QRectF(rect()), metrics().cornerRadius);
}

void SidebarTeamSwitcher::resizeEvent(QResizeEvent *event)
{
    PaintedButton::resizeEvent(event);
    // The spinner's position depends on the button's height, so it is placed again on each resize.
    layoutSpinner();
}

void SidebarTeamSwitcher::layoutSpinner()
{
    const SidebarTeamSwitcherMetrics &m = metrics();
    const QSize size = m_spinner->sizeHint();
    // The spinner is centred across the icon frame (12 to 34 by default) and down the button, in
    // the place where the team symbol is painted.
    m_spinner->move(m.padding + (m.iconFrame - size.width()) / 2, (height() - size.height()) / 2);
}

void SidebarTeamSwitcher::paintEvent(QPaintEvent *)
{
    const SidebarTeamSwitcherMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // While disabled, the whole face is drawn at 0.4 opacity: outline, symbols and text.
    if (!isEnabled())
        painter.setOpacity(m.disabledOpacity);

    const QRectF face(rect());
    painter.fillPath(Shapes::continuousRoundedRect(face, m.cornerRadius), Palette::surface());
    // The border takes the accent colour only while hasVisibleFocus holds.
    painter.setPen(QPen(hasVisibleFocus() ? Palette::accent() : Palette::border(), m.borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Shapes::innerStroke(face, m.cornerRadius, m.borderWidth));

    const qreal midY = face.center().y();
    // While switching, the symbol is left out so that the spinner child shows in its place.
    if (!m_state.switching) {
        const QRectF icon(m.padding + (m.iconFrame - m.teamSymbolSize) / 2.0,
                          midY - m.teamSymbolSize / 2.0, m.teamSymbolSize, m.teamSymbolSize);
        Symbol::paint(&painter, icon, QStringLiteral("building.2"), Palette::accent());
    }

    const qreal chevronLeft = width() - m.padding - m.chevronSize;
    Symbol::paint(&painter,
                  QRectF(chevronLeft, midY - m.chevronSize / 2.0, m.chevronSize, m.chevronSize),
                  QStringLiteral("chevron.down"), Palette::secondaryText());

    const int textLeft = m.padding + m.iconFrame + m.spacing;
    // The text starts at 44 (12 + 22 + 10) and ends 10 pixels before the chevron. At 200 pixels
    // wide, chevronLeft is 178 and the width is 178 − 10 − 44 = 124; a narrower button clamps it
    // at zero.
    const int textWidth = std::max(0, int(chevronLeft) - m.spacing - textLeft);
    painter.setFont(nameFont());
    painter.setPen(Palette::primaryText());
    // The name is cut with an ellipsis at its end to fit that width, which is what lets
    // minimumSizeHint leave the text out.
    const QString shown =
        QFontMetrics(nameFont()).elidedText(faceText(), Qt::ElideRight, textWidth);
    painter.drawText(QRect(textLeft, 0, textWidth, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
