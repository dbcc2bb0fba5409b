/*
 * Builds the people page. With an active team, the page shows a tree: the team node is the root,
 * and the visible member groups branch below it, followed by a member-group list. Without an
 * active team, it shows a panel explaining why, with a refresh button. The screen and the tree
 * both listen to the store's changed signal and remake their widgets. The screen rebuilds only
 * when the active-team state, or the empty texts it shows, differ from what it last built. Node
 * clicks reach the screen through the tree's openTeam and openGroup signals; the screen opens a
 * sheet and, once it closes, returns focus to the matching new node.
 */
#include "people/PersonnelManagementScreen.h"

#include "model/PeopleRules.h"
#include "people/MemberGroupEditor.h"
#include "people/MemberGroupsScreen.h"
#include "people/PeopleWidgets.h"
#include "people/TeamManagementSheet.h"
#include "store/WorkspaceStore.h"
#include "ui/Animation.h"
#include "ui/AnimationEffects.h"
#include "ui/AppButton.h"
#include "ui/ContentUnavailableView.h"
#include "ui/Headings.h"
#include "ui/InteractiveSurface.h"
#include "ui/Palette.h"
#include "ui/Panel.h"
#include "ui/ReadingOrder.h"
#include "ui/TextLink.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Pixel sizes shared by every node and connector of the tree. rowHeight is the fixed height of the
// horizontal group strip, which has to hold a branch connector (18) plus a node of at least 78,
// with room to spare.
struct TreeMetrics {
    int rootMaximumWidth = 360;
    int groupWidth = 216;
    int groupSpacing = 16;
    int rowHeight = 124;
    int trunkHeight = 24;
    int branchHeight = 18;
    int nodeMinimumHeight = 78;
    int nodePadding = 16;
    int tile = 38;
    int tileSymbol = 20;
    qreal radius = 14;
    int emptyHeight = 300;
};

// One shared instance, made on first use and read by every helper below.
const TreeMetrics &treeMetrics()
{
    static const TreeMetrics m;
    return m;
}

// A connector of the tree: a 1-point line in the border colour.
class Connector : public QWidget {
public:
    // A vertical connector gets a fixed 1-by-length size. A horizontal one only gets a fixed
    // height of 1 and takes its width from the layout, so its length argument is not used.
    Connector(Qt::Orientation orientation, int length, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        if (orientation == Qt::Vertical)
            setFixedSize(1, length);
        else
            setFixedHeight(1);
    }

protected:
    // The whole widget is filled, so the line's thickness is the widget's fixed 1-pixel dimension.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::color(PaletteRole::border));
    }
};

// One node: an icon tile, the title over the subtitle, an arrow.
class ArchitectureNode : public QWidget {
public:
    // Mouse events pass through the node to the InteractiveSurface that nodeButton wraps around
    // it, so only the surface handles hover, press and click. The title wraps to at most two lines
    // (twice the line height plus 4 pixels of slack), and the subtitle stays on one line.
    ArchitectureNode(const QString &title, const QString &subtitle, const QString &symbol,
                     bool root, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_root(root)
    {
        const TreeMetrics &m = treeMetrics();
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setMinimumHeight(m.nodeMinimumHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(m.nodePadding, m.nodePadding, m.nodePadding, m.nodePadding);
        row->setSpacing(12);
        auto *tile = new Tile(symbol, this);
        row->addWidget(tile);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(5);
        auto *titleLabel = new PaletteLabel(title, roleColor(PaletteRole::primaryText),
                                            uiFont(14, QFont::DemiBold), TextWrap::wrap, this);
        titleLabel->setMaximumHeight(titleLabel->lineHeight() * 2 + 4);
        texts->addWidget(titleLabel);
        texts->addWidget(new PaletteLabel(subtitle, roleColor(PaletteRole::secondaryText),
                                          uiFont(12), TextWrap::singleLine, this));
        row->addLayout(texts, 1);
        row->addWidget(
            new SymbolView(u"chevron.right"_s, roleColor(PaletteRole::secondaryText), 10, this));
    }

protected:
    // The rect is inset by half a pixel so the 1-pixel antialiased border lands fully inside the
    // widget. The root uses the accent colour at 8% for its fill and 40% for its border; group
    // nodes use the opaque background and border colours.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const qreal r = treeMetrics().radius;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        QColor fill =
            m_root ? Palette::color(PaletteRole::accent) : Palette::color(PaletteRole::background);
        QColor border =
            m_root ? Palette::color(PaletteRole::accent) : Palette::color(PaletteRole::border);
        if (m_root) {
            fill.setAlphaF(0.08f);
            border.setAlphaF(0.4f);
        }
        painter.fillPath(path, fill);
        painter.setPen(QPen(border, 1));
        painter.drawPath(path);
    }

private:
    // A square icon tile of treeMetrics().tile pixels, with its symbol centred on a rounded fill
    // of the accent at 10%.
    class Tile : public QWidget {
    public:
        Tile(const QString &symbol, QWidget *parent)
            : QWidget(parent)
        {
            setFixedSize(treeMetrics().tile, treeMetrics().tile);
            auto *layout = new QVBoxLayout(this);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new SymbolView(symbol, roleColor(PaletteRole::accent),
                                             treeMetrics().tileSymbol, this),
                              0, Qt::AlignCenter);
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QColor fill = Palette::color(PaletteRole::accent);
            fill.setAlphaF(0.1f);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 10, 10);
            painter.fillPath(path, fill);
        }
    };

    bool m_root;
};

// Wraps a node in a clickable surface with the tree's corner radius and no margins, so the
// surface's hover and press tints follow the node's rounded outline. The layout reparents the node
// into the surface, and callers connect the surface's clicked signal.
InteractiveSurface *nodeButton(ArchitectureNode *node, const QString &help, QWidget *parent)
{
    auto *surface = new InteractiveSurface(treeMetrics().radius, false, parent);
    surface->setToolTip(help);
    auto *layout = new QVBoxLayout(surface);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(node);
    return surface;
}

// How many people allProfiles() lists (one per username, the user among
// them), counted without making and sorting the list.
qsizetype peopleCount(const WorkspaceStore &store)
{
    // A set of usernames drops duplicates, so the user's own username counts once even when the
    // user is also among the members. For example, members u1 and u2 plus the user u3 give 3; if
    // u3 is also a member, the count is still 3.
    QSet<QString> usernames;
    usernames.reserve(store.members().size() + 1);
    for (const PayeeProfile &member : store.members())
        usernames.insert(member.username);
    usernames.insert(store.profile().username);
    return usernames.size();
}

} // namespace

// --- TeamArchitecture ---

TeamArchitecture::TeamArchitecture(WorkspaceStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    // The header row holds the hint text and the expand/collapse link, and m_tree below it is
    // filled only by rebuild. Subscribing to changed keeps counts and groups current; the last
    // line builds the tree once so it exists before the store first changes.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new Panel(u"团队与成员组"_s, this);
    auto *header = new QHBoxLayout;
    header->addWidget(
        peopleSecondaryText(u"点击节点查看详情。团队可以独立使用，成员组用于整理团队内的人员。"_s,
                            12),
        1);
    m_toggle = new TextLink(u"收起成员组"_s, this);
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { toggleExpanded(); });
    header->addWidget(m_toggle);
    panel->addLayout(header);
    m_tree = new QVBoxLayout;
    m_tree->setSpacing(0);
    panel->addLayout(m_tree);
    outer->addWidget(panel);
    if (m_store)
        connect(m_store, &WorkspaceStore::changed, this, [this] { rebuild(); });
    rebuild();
}

// Flips the expanded flag and rebuilds the tree. The announcement of the change is left to
// rebuild's rebuilt signal.
void TeamArchitecture::toggleExpanded()
{
    // The tree changes at once; the member groups fade in or out under the
    // team's node.
    m_expanded = !m_expanded;
    // Collects every widget in m_tree except the first, which is the team's node. The spacing item
    // added before the root has no widget and is skipped, so the first widget found is the root.
    const auto branches = [this] {
        QList<QWidget *> widgets;
        for (int i = 0; i < m_tree->count(); ++i) {
            if (QWidget *widget = m_tree->itemAt(i)->widget())
                widgets.append(widget);
        }
        // The team's node stays.
        if (!widgets.isEmpty())
            widgets.removeFirst();
        return widgets;
    };
    // Order matters here. On collapse, the old branch widgets are collected and fading starts
    // before rebuild clears them from the layout. On expand, the new branches exist only after
    // rebuild, so they are collected and faded in afterwards.
    if (!m_expanded) {
        for (QWidget *branch : branches())
            Motion::fadeOut(branch, MotionCurve::selection());
    }
    rebuild();
    if (m_expanded) {
        for (QWidget *branch : branches())
            Motion::fadeIn(branch, MotionCurve::selection());
    }
}

// The toggle's text and chevron are set before the store check, so they are right even when there
// is no store. clearLayoutLater empties m_tree. The scope guard does not cover the no-store
// return, which comes before it, so no rebuilt is emitted then.
void TeamArchitecture::rebuild()
{
    const TreeMetrics &m = treeMetrics();
    m_toggle->setText(m_expanded ? u"收起成员组"_s : u"展开成员组"_s);
    m_toggle->setSymbol(m_expanded ? u"chevron.up"_s : u"chevron.down"_s);
    clearLayoutLater(m_tree);
    if (!m_store)
        return;
    // Every way out of here has made new nodes.
    const auto announce = qScopeGuard([this] { emit rebuilt(); });
    const WorkspaceStore &store = *m_store;
    // The subtitle joins the de-duplicated people count with the user's role, chosen by
    // canManageTeam. m_teamNode is a QPointer, so it turns null once a later rebuild deletes this
    // node, and focus lookups then see nothing rather than a stale widget.
    auto *root = nodeButton(
        new ArchitectureNode(store.teamDisplayName(),
                             QString::number(peopleCount(store)) + u" 位成员，"_s +
                                 (store.canManageTeam() ? u"团队管理员"_s : u"团队成员"_s),
                             u"building.2"_s, true),
        u"查看团队、成员及管理员"_s, nullptr);
    root->setAccessibleName(store.teamDisplayName());
    m_teamNode = root;
    // Equal minimum and maximum widths pin the root at rootMaximumWidth, 360 pixels, whatever the
    // panel's width.
    root->setMaximumWidth(m.rootMaximumWidth);
    root->setMinimumWidth(m.rootMaximumWidth);
    connect(root, &QAbstractButton::clicked, this, [this] { emit openTeam(); });
    m_tree->addSpacing(8);
    m_tree->addWidget(root, 0, Qt::AlignHCenter);
    // When collapsed, the tree ends at the team's node, with no trunk or groups.
    if (!m_expanded)
        return;
    m_tree->addWidget(new Connector(Qt::Vertical, m.trunkHeight), 0, Qt::AlignHCenter);
    // Only groups the store reports as visible get nodes. With none, a note replaces the strip,
    // and the trunk connector above it is still shown.
    const QList<MemberGroup> groups = store.visibleMemberGroups();
    if (groups.isEmpty()) {
        auto *label = new SymbolLabel({.symbol = u"person.3"_s,
                                       .text = u"暂未建立成员组，可直接使用全团队成员"_s,
                                       .color = roleColor(PaletteRole::secondaryText),
                                       .font = uiFont(13)});
        label->setContentsMargins(16, 16, 16, 16);
        m_tree->addWidget(label, 0, Qt::AlignHCenter);
        return;
    }
    // The group nodes sit in a strip that scrolls only horizontally and has a fixed height of
    // rowHeight. widgetResizable lets the strip take the viewport's width, so narrow content can
    // be centred.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(m.rowHeight);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip is no stop of its own: Tab goes from node to node, and the
    // strip scrolls to the node that takes the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto *stripColumn = new QVBoxLayout(strip);
    stripColumn->setContentsMargins(0, 0, 0, 4);
    stripColumn->setSpacing(0);
    auto *inner = new QWidget(strip);
    auto *innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 0, 0, 0);
    innerColumn->setSpacing(0);
    // With two or more groups, a horizontal bar joins the branches. Its side margins are half a
    // group width, so it runs from the centre of the first node to the centre of the last, where
    // each branch's vertical connector sits. With a single group, the trunk leads straight into
    // its one branch.
    if (groups.size() >= 2) {
        auto *line = new QHBoxLayout;
        const int inset = m.groupWidth / 2;
        line->setContentsMargins(inset, 0, inset, 0);
        line->addWidget(new Connector(Qt::Horizontal, 0));
        innerColumn->addLayout(line);
    }
    auto *nodes = new QHBoxLayout;
    nodes->setSpacing(m.groupSpacing);
    // Each branch is a short vertical connector above the group's node, with a stretch keeping the
    // node at the top. markGroupControl tags the node with the group's id so openGroup can find
    // its position later. The click lambda captures the group by value, so it emits the group as
    // it was when the node was built.
    for (const MemberGroup &group : groups) {
        auto *branch = new QVBoxLayout;
        branch->setSpacing(0);
        branch->addWidget(new Connector(Qt::Vertical, m.branchHeight), 0, Qt::AlignHCenter);
        auto *node =
            nodeButton(new ArchitectureNode(
                           group.name, QString::number(allMemberIDs(group).size()) + u" 位成员"_s,
                           u"person.2"_s, false),
                       u"查看成员组 "_s + group.name, nullptr);
        node->setAccessibleName(group.name);
        markGroupControl(node, group.id);
        node->setFixedWidth(m.groupWidth);
        connect(node, &QAbstractButton::clicked, this, [this, group] { emit openGroup(group); });
        branch->addWidget(node);
        branch->addStretch(1);
        nodes->addLayout(branch);
    }
    innerColumn->addLayout(nodes);
    // inner is centred in the strip. When the nodes are narrower than the view, they stay under
    // the trunk; when wider, the scroll area scrolls sideways.
    stripColumn->addWidget(inner, 0, Qt::AlignHCenter);
    scroll->setWidget(strip);
    // The scroll area fills the widget it is given; the panel shows through.
    strip->setAutoFillBackground(false);
    m_tree->addWidget(scroll);
}

// --- PersonnelManagementScreen ---

PersonnelManagementScreen::PersonnelManagementScreen(WorkspaceStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_layout(new QVBoxLayout(this))
{
    // The change handler rebuilds only when the active-team state flips, or when, without an
    // active team, the empty texts differ from the ones shown. With an active team, the tree and
    // the group list update themselves from the same signal, so remaking the whole page is not
    // needed.
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (m_store)
        connect(m_store, &WorkspaceStore::changed, this, [this] {
            if (!m_store)
                return;
            const bool active = m_store->hasActiveTeam();
            if (active != m_builtActive || (!active && emptyTexts(*m_store) != m_builtTexts))
                rebuild();
        });
    rebuild();
}

// The title depends only on the current team's membership status: "pending" or "rejected" choose
// the waiting title, and any other status or no team choose the not-joined title. The rejected
// description wins when either the status is "rejected" or the user's own application is. Only the
// first application carrying the user's account ID is read. Example: status "pending" with an own
// application "rejected" gives the waiting title with the rejected description.
PersonnelEmptyTexts PersonnelManagementScreen::emptyTexts(const WorkspaceStore &store)
{
    const QString rejected = u"申请未通过或已被移出团队，可通过新的邀请码重新申请。"_s;
    const std::optional<CloudTeam> &team = store.team();
    // Only the current team speaks here: a personal space, and a team that
    // is merely listed in the team menu, read as "not in a team".
    const QString status = team ? team->membershipStatus : QString();
    PersonnelEmptyTexts texts;
    texts.title =
        (status == u"pending"_s || status == u"rejected"_s) ? u"等待入组审核"_s : u"尚未加入团队"_s;
    bool ownApplicationRejected = false;
    if (team)
        for (const JoinApplication &application : team->applications)
            if (application.userID == store.profile().accountID) {
                ownApplicationRejected = application.status == u"rejected"_s;
                break;
            }
    if (status == u"rejected"_s || ownApplicationRejected)
        texts.description = rejected;
    else if (status == u"pending"_s)
        texts.description = u"管理员通过申请后，你将可以访问获授权的预算和成员组。"_s;
    else
        texts.description =
            u"请使用左侧栏的团队菜单创建团队、输入邀请码申请加入，或切换到已有团队。"_s;
    return texts;
}

// The lookup runs only after the sheet closes and searches the current m_content then. It returns
// null when the page no longer shows a tree, such as when the team went away while the sheet was
// open.
void PersonnelManagementScreen::openTeamDetails()
{
    // The tree is made again when the team changes: the focus goes back to
    // the team's new node.
    auto *sheet = TeamManagementSheet::present(m_store, this);
    refocusAfterSheet(sheet, this, [this]() -> QWidget * {
        auto *tree = m_content ? m_content->findChild<TeamArchitecture *>() : nullptr;
        return tree ? tree->teamNode() : nullptr;
    });
}

// The group's position among the tree's group controls is taken before the editor opens. After a
// deletion the id no longer finds a node, and this saved index is what picks the node now in its
// place.
void PersonnelManagementScreen::openGroup(const MemberGroup &group)
{
    // The group's new node after a save, the node now in its place after a
    // deletion, else the team's node.
    auto *tree = m_content ? m_content->findChild<TeamArchitecture *>() : nullptr;
    const qsizetype index = groupControlIndex(groupControls(tree), group.id);
    auto *editor = MemberGroupEditor::present(m_store, group, this);
    refocusAfterSheet(editor, this, [this, id = group.id, index]() -> QWidget * {
        auto *now = m_content ? m_content->findChild<TeamArchitecture *>() : nullptr;
        return now ? groupControlAfterSheet(now, id, index, now->teamNode()) : nullptr;
    });
}

// The store is held in a QPointer because the coroutine resumes after the fetch, when the store
// may be gone. Nothing follows the await: the store's changed signal decides whether the page
// rebuilds.
QCoro::Task<> PersonnelManagementScreen::refreshApplicationStatus()
{
    QPointer<WorkspaceStore> store = m_store;
    if (store)
        co_await store->refresh();
}

// The old content is hidden at once so it leaves the view now, and deleted later so it is not
// destroyed during the event being handled. m_builtActive and m_builtTexts record what this build
// showed, for the constructor's change handler to compare against. Without a store, the content
// stays empty.
void PersonnelManagementScreen::rebuild()
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    m_builtActive = m_store && m_store->hasActiveTeam();
    if (!m_store) {
        m_layout->addWidget(m_content);
        return;
    }
    if (!m_builtActive) {
        const PersonnelEmptyTexts texts = emptyTexts(*m_store);
        m_builtTexts = texts;
        auto *panel = new Panel(QString(), m_content);
        auto *empty = new ContentUnavailableView(texts.title, u"person.crop.circle.badge.clock"_s,
                                                 texts.description, panel);
        // The empty view's minimum is emptyHeight less 80, that is 220 pixels.
        empty->setMinimumHeight(treeMetrics().emptyHeight - 80);
        panel->addWidget(empty);
        auto *refresh = new AppButton(u"刷新申请状态"_s, panel);
        refresh->setSymbol(u"arrow.clockwise"_s);
        connect(refresh, &QAbstractButton::clicked, this, [this] { refreshApplicationStatus(); });
        panel->addWidget(refresh, 0);
        panel->contentLayout()->setAlignment(refresh, Qt::AlignLeft);
        column->addWidget(panel);
    } else {
        // The tree and the group list each emit rebuilt after remaking their own widgets, apart
        // from this method. Each of those rebuilds asks again for the reading Tab order, so their
        // new widgets also follow it.
        auto *tree = new TeamArchitecture(m_store, m_content);
        connect(tree, &TeamArchitecture::openTeam, this, [this] { openTeamDetails(); });
        connect(tree, &TeamArchitecture::openGroup, this,
                [this](const MemberGroup &group) { openGroup(group); });
        connect(tree, &TeamArchitecture::rebuilt, this, [this] { chainTabOrderLater(); });
        column->addWidget(tree);
        column->addWidget(new SectionHeading(u"成员组"_s, m_content));
        auto *groups = new MemberGroupsScreen(m_store, m_content);
        connect(groups, &MemberGroupsScreen::rebuilt, this, [this] { chainTabOrderLater(); });
        column->addWidget(groups);
    }
    column->addStretch(1);
    m_layout->addWidget(m_content);
    chainTabOrderLater();
}

// The QPointer copy lets a queued call that arrives after the screen is destroyed do nothing.
// Several requests within one turn each apply the order in turn, and the last one sees the final
// widgets.
void PersonnelManagementScreen::chainTabOrderLater()
{
    // Queued behind the showing of the widgets just made. Every rebuild asks
    // again: one made within the same turn replaces widgets that an earlier
    // request would no longer find shown.
    QPointer<PersonnelManagementScreen> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                applyReadingTabOrder(self);
        },
        Qt::QueuedConnection);
}
