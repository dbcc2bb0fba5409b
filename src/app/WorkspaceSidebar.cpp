#include "app/WorkspaceSidebar.h"

#include "app/SidebarTeamSwitcher.h"
#include "app/VestranoApp.h"
#include "app/WorkspaceWindowRules.h"
#include "model/PeopleRules.h"
#include "ui/DisabledFocus.h"
#include "ui/InteractiveSurface.h"
#include "ui/MemberAvatar.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/ScrollablePage.h"
#include "ui/SidebarRow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The brand mark from the resources, scaled to fit its square.
class BrandMarkView : public QWidget {
public:
    BrandMarkView(int side, QWidget *parent)
        : QWidget(parent)
    {
        ensureAppResources();
        m_renderer.load(VestranoAppDelegate::brandMarkPath());
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_renderer.isValid())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Scaled to fit, its proportions kept.
        const QSizeF natural = m_renderer.defaultSize();
        const qreal scale = std::min(width() / natural.width(), height() / natural.height());
        const QSizeF size = natural * scale;
        const QRectF box((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                         size.height());
        m_renderer.render(&painter, box);
    }

private:
    QSvgRenderer m_renderer;
};

QWidget *transparentContainer(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setAutoFillBackground(false);
    return widget;
}
} // namespace

WorkspaceSidebar::WorkspaceSidebar(QWidget *parent)
    : QWidget(parent)
{
    const WorkspaceSidebarMetrics &m = metrics();
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(buildHeader());

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // No stop of the Tab key: it shows no focus of its own; its rows do.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    ScrollablePage::styleScrollBar(m_scroll->verticalScrollBar());
    connect(Appearance::instance(), &Appearance::changed, m_scroll,
            [bar = m_scroll->verticalScrollBar()] { ScrollablePage::styleScrollBar(bar); });
    m_list = transparentContainer(m_scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(m.listHorizontalPadding, m.listTopPadding,
                                     m.listHorizontalPadding, m.listBottomPadding);
    m_listLayout->setSpacing(m.rowSpacing);
    m_listLayout->addStretch();
    m_scroll->setWidget(m_list);
    // The scroll area fills its widget by default; the sidebar colour shows instead.
    m_list->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);
    m_scroll->installEventFilter(this);

    auto *footerDivider = transparentContainer(this);
    auto *dividerLayout = new QVBoxLayout(footerDivider);
    dividerLayout->setContentsMargins(m.footerDividerHorizontalPadding, 0,
                                      m.footerDividerHorizontalPadding, 0);
    dividerLayout->addWidget(new Divider(footerDivider));
    layout->addWidget(footerDivider);

    layout->addWidget(buildProfileRow());

    updateProfile();
    rebuildRows();
}

const WorkspaceSidebarMetrics &WorkspaceSidebar::metrics()
{
    static const WorkspaceSidebarMetrics m;
    return m;
}

QString WorkspaceSidebar::versionText()
{
    static const QString version = [] {
        const QString named = QCoreApplication::applicationVersion();
        return named.isEmpty() ? QStringLiteral("1.0.0") : named;
    }();
    return version;
}

QWidget *WorkspaceSidebar::buildHeader()
{
    const WorkspaceSidebarMetrics &m = metrics();
    auto *header = transparentContainer(this);
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, m.headerBottomPadding);
    layout->setSpacing(m.headerSpacing);

    auto *brand = transparentContainer(header);
    auto *brandLayout = new QHBoxLayout(brand);
    brandLayout->setContentsMargins(m.brandHorizontalPadding, m.brandTopPadding,
                                    m.brandHorizontalPadding, 0);
    brandLayout->setSpacing(m.brandSpacing);
    brandLayout->addWidget(new BrandMarkView(m.brandMarkSize, brand), 0, Qt::AlignVCenter);

    auto *names = transparentContainer(brand);
    auto *namesLayout = new QVBoxLayout(names);
    namesLayout->setContentsMargins(0, 0, 0, 0);
    namesLayout->setSpacing(m.productNameSpacing);
    auto *product = new PaletteLabel(
        QStringLiteral("Vestrano"), roleColor(PaletteRole::primaryText),
        uiFont(m.productNamePixelSize, QFont::DemiBold), TextWrap::singleLine, names);
    namesLayout->addWidget(product);
    QFont versionFont = uiFont(m.versionPixelSize);
    versionFont.setLetterSpacing(QFont::AbsoluteSpacing, m.versionTracking);
    auto *version =
        new PaletteLabel(QStringLiteral("v") + versionText(), roleColor(PaletteRole::secondaryText),
                         versionFont, TextWrap::singleLine, names);
    version->setObjectName(QStringLiteral("versionLabel"));
    version->setAccessibleName(QStringLiteral("版本 ") + versionText());
    namesLayout->addWidget(version);
    brandLayout->addWidget(names, 0, Qt::AlignVCenter);
    brandLayout->addStretch();
    layout->addWidget(brand);

    auto *switcherBox = transparentContainer(header);
    auto *switcherLayout = new QHBoxLayout(switcherBox);
    switcherLayout->setContentsMargins(m.switcherHorizontalPadding, 0, m.switcherHorizontalPadding,
                                       0);
    m_switcher = new SidebarTeamSwitcher(switcherBox);
    switcherLayout->addWidget(m_switcher);
    connect(m_switcher, &SidebarTeamSwitcher::select, this, &WorkspaceSidebar::selectTeam);
    connect(m_switcher, &SidebarTeamSwitcher::create, this, &WorkspaceSidebar::createTeam);
    connect(m_switcher, &SidebarTeamSwitcher::apply, this, &WorkspaceSidebar::applyToTeam);
    layout->addWidget(switcherBox);
    return header;
}

QWidget *WorkspaceSidebar::buildProfileRow()
{
    const WorkspaceSidebarMetrics &m = metrics();
    auto *box = transparentContainer(this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(m.profileOuterPadding, m.profileOuterPadding,
                                  m.profileOuterPadding, m.profileOuterPadding);

    m_profileRow = new InteractiveSurface(m.profileCornerRadius, false, box);
    auto *content = transparentContainer(m_profileRow);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(m.profileInnerPadding, m.profileInnerPadding, m.profileInnerPadding,
                               m.profileInnerPadding);
    layout->setSpacing(m.profileSpacing);
    m_avatar = new MemberAvatar(m_state.profile, m.avatarSize, content);
    layout->addWidget(m_avatar);
    m_profileName = new PaletteLabel(QString(), roleColor(PaletteRole::primaryText),
                                     uiFont(m.profileNamePixelSize, QFont::Medium),
                                     TextWrap::singleLine, content);
    layout->addWidget(m_profileName, 1);
    layout->addWidget(new SymbolView(QStringLiteral("chevron.up.chevron.down"),
                                     roleColor(PaletteRole::secondaryText), m.profileChevronSize,
                                     content));
    auto *surfaceLayout = new QVBoxLayout(m_profileRow);
    surfaceLayout->setContentsMargins(0, 0, 0, 0);
    surfaceLayout->addWidget(content);
    connect(m_profileRow, &QAbstractButton::clicked, this, &WorkspaceSidebar::editProfile);
    boxLayout->addWidget(m_profileRow);
    return box;
}

void WorkspaceSidebar::setState(const State &state)
{
    const bool pagesChanged = !m_rowsBuilt || state.pages != m_state.pages;
    const bool profileChanged = state.profile != m_state.profile;
    m_state = state;
    if (pagesChanged)
        rebuildRows();
    else
        updateRows();
    if (profileChanged)
        updateProfile();
    m_switcher->setState({.name = state.teamName,
                          .teamID = state.teamID,
                          .teams = state.teams,
                          .switching = state.switchingTeam,
                          .enabled = state.canSelectTeam});
    DisabledFocus::setPartEnabled(m_list, !state.switchingTeam);
}

void WorkspaceSidebar::rebuildRows()
{
    const WorkspaceSidebarMetrics &m = metrics();
    m_rowsBuilt = true;
    // Everything but the closing stretch goes.
    while (m_listLayout->count() > 1) {
        QLayoutItem *item = m_listLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_rows.clear();
    m_fitted.reset();
    m_dividedPages.clear();
    m_dividerLayouts.clear();

    int at = 0;
    for (qsizetype i = 0; i < m_state.pages.size(); ++i) {
        const WorkspacePage page = m_state.pages.at(i);
        if (WorkspaceWindowRules::startsSection(m_state.pages, i)) {
            auto *divider = transparentContainer(m_list);
            auto *dividerLayout = new QVBoxLayout(divider);
            dividerLayout->setContentsMargins(0, m.sectionDividerPadding, 0,
                                              m.sectionDividerPadding);
            dividerLayout->addWidget(new Divider(divider));
            divider->setObjectName(QStringLiteral("sectionDivider"));
            m_dividerLayouts.append(dividerLayout);
            m_listLayout->insertWidget(at++, divider);
            m_dividedPages.append(page);
        }
        auto *row = new SidebarRow(workspacePageSymbol(page), workspacePageTitle(page), m_list);
        connect(row, &QAbstractButton::clicked, this, [this, row, page] {
            takeKeyboardAlong(row);
            emit pageChosen(page);
        });
        m_listLayout->insertWidget(at++, row);
        m_rows.insert(page, row);
    }
    chainTabOrder();
    updateRows();
}

void WorkspaceSidebar::takeKeyboardAlong(SidebarRow *row)
{
    // Rows, like the desktop's buttons, take no focus from a click; yet a
    // click makes its row the current one, as in any list. The keyboard
    // resting elsewhere in the sidebar (a row chosen with Return, say) comes
    // along to it, without a ring: else the row left keeps its ring beside
    // the one now selected, and Space would choose that page again. Focus
    // in the page is the window's to place once the page changes.
    QWidget *focused = window()->focusWidget();
    if (!focused || focused == row || !isAncestorOf(focused))
        return;
    row->setFocus(Qt::MouseFocusReason);
}

void WorkspaceSidebar::chainTabOrder()
{
    // New rows join the end of the window's Tab chain, after the detail
    // column; Tab reads the sidebar from the top: the switcher, the rows,
    // then the profile row at the bottom.
    QWidget *previous = m_switcher;
    for (WorkspacePage page : std::as_const(m_state.pages)) {
        if (SidebarRow *row = m_rows.value(page, nullptr)) {
            QWidget::setTabOrder(previous, row);
            previous = row;
        }
    }
    QWidget::setTabOrder(previous, m_profileRow);
}

void WorkspaceSidebar::layOutRows(bool compact, int rowSpacing, int dividerPadding)
{
    m_compact = compact;
    for (SidebarRow *row : std::as_const(m_rows))
        row->setCompact(compact);
    m_listLayout->setSpacing(rowSpacing);
    for (QVBoxLayout *dividerLayout : std::as_const(m_dividerLayouts))
        dividerLayout->setContentsMargins(0, dividerPadding, 0, dividerPadding);
    m_listLayout->invalidate();
}

int WorkspaceSidebar::listHeight() const
{
    // Summed from the rows themselves: the layout's own measure lags behind
    // rows that have just changed size (or are not shown yet), and the fit
    // would squeeze the gaps for room the rows no longer take, or keep full
    // rows that no longer fit.
    const QMargins margins = m_listLayout->contentsMargins();
    int height = margins.top() + margins.bottom();
    int items = 0;
    for (SidebarRow *row : std::as_const(m_rows)) {
        height += row->sizeHint().height();
        ++items;
    }
    for (QVBoxLayout *dividerLayout : std::as_const(m_dividerLayouts)) {
        const QMargins padding = dividerLayout->contentsMargins();
        height += padding.top() + padding.bottom() + 1;
        ++items;
    }
    return height + std::max(0, items - 1) * m_listLayout->spacing();
}

void WorkspaceSidebar::fitRows()
{
    const WorkspaceSidebarMetrics &m = metrics();
    const int available = m_scroll->contentsRect().height();
    // The window's state comes again and again unchanged: rows that were
    // fitted to the same room and badges are left as they are.
    QList<WorkspacePage> badged;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (it.value()->showsBadge())
            badged.append(it.key());
    }
    const FitKey key{available, m_state.pages, badged};
    if (m_fitted && *m_fitted == key)
        return;
    m_fitted = key;
    // Full size where every row fits so.
    layOutRows(false, m.rowSpacing, m.sectionDividerPadding);
    if (available <= 0 || listHeight() <= available)
        return;
    // Else the rows close up; where even that leaves the list a little too
    // tall (a few pixels at the window's least height, with badges or a
    // larger font), the gaps close further rather than a scroll bar coming
    // for them: first around the dividers, then between the rows.
    int spacing = m.compactRowSpacing;
    int padding = m.compactSectionDividerPadding;
    layOutRows(true, spacing, padding);
    while (listHeight() > available && (padding > 0 || spacing > 0)) {
        if (padding > 0)
            --padding;
        else
            --spacing;
        layOutRows(true, spacing, padding);
    }
    // Room the closed-up rows leave goes back to the gaps, as far as it
    // reaches: first around the dividers, then between the rows, never past
    // their full size. No room stands empty under the list while the
    // sections run together.
    const auto fits = [this, available](int rowSpacing, int dividerPadding) {
        layOutRows(true, rowSpacing, dividerPadding);
        return listHeight() <= available;
    };
    while (padding < m.sectionDividerPadding && fits(spacing, padding + 1))
        ++padding;
    while (spacing < m.rowSpacing && fits(spacing + 1, padding))
        ++spacing;
    layOutRows(true, spacing, padding);
}

bool WorkspaceSidebar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll && event->type() == QEvent::Resize)
        fitRows();
    return QWidget::eventFilter(watched, event);
}

void WorkspaceSidebar::updateRows()
{
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const WorkspacePage page = it.key();
        SidebarRow *row = it.value();
        row->setSelected(m_state.page && *m_state.page == page);
        const QString suffix = page == WorkspacePage::notifications ? QStringLiteral(" 条未读")
                                                                    : QStringLiteral(" 项待处理");
        row->setBadge(m_state.badges.value(page, 0), suffix);
    }
    // A badge can make its row taller.
    fitRows();
}

void WorkspaceSidebar::updateProfile()
{
    const PayeeProfile &profile = m_state.profile;
    const QString name = fullName(profile);
    m_avatar->setProfile(profile);
    m_profileName->setText(name);
    m_profileRow->setToolTip(QStringLiteral("编辑个人资料（@") + profile.username +
                             QStringLiteral("）"));
    m_profileRow->setAccessibleName(QStringLiteral("编辑 ") + name + QStringLiteral(" 的个人资料"));
}

SidebarRow *WorkspaceSidebar::row(WorkspacePage page) const
{
    return m_rows.value(page, nullptr);
}

int WorkspaceSidebar::sectionDividerCount() const
{
    return int(m_dividedPages.size());
}

QList<WorkspacePage> WorkspaceSidebar::pagesAfterDividers() const
{
    return m_dividedPages;
}

void WorkspaceSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::sidebarBackground());
}
