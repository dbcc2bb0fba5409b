/*
 * A sheet for choosing people to add to a member list, either person by person or by importing
 * whole member groups. The chosen account IDs live in m_selected, and every control changes them
 * only through setSelected. Every change of selection, search, tab, expansion or store contents
 * ends in rebuild. Person mode feeds a PersonSelectionModel shown in a list view, while group mode
 * rebuilds a column of group cards, each a RowBackdrop holding a GroupHeaderLine and, when
 * expanded, person rows. Confirming passes the selection to PeopleSelection::confirm: an error
 * stays on the footer, and otherwise the sheet is accepted and the chosen profiles go to the add
 * callback.
 */
#include "people/PeoplePicker.h"

#include "model/PeopleRules.h"
#include "people/PeopleWidgets.h"
#include "people/PersonSelectionList.h"
#include "store/WorkspaceStore.h"
#include "ui/ContentUnavailableView.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/InteractiveSurface.h"
#include "ui/MemberIdentity.h"
#include "ui/Palette.h"
#include "ui/ScrollablePage.h"
#include "ui/SectionTabs.h"
#include "ui/Shapes.h"
#include "ui/SheetActionBar.h"
#include "ui/TextLink.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Pixel sizes shared by the sheet's person rows, group cards and empty states.
struct PickerMetrics {
    int padding = 24;
    // The accent wash of a selected person row and of a group's header line
    // under the pointer.
    qreal highlightOpacity = 0.06;
    int spacing = 14;
    int rowSpacing = 12;
    int rowMinimumHeight = 40;
    int rowPadding = 8;
    int groupHeaderHeight = 36;
    // The minimum height of both empty-state views.
    int emptyHeight = 180;
    qreal rowRadius = 10;
};

const PickerMetrics &pickerMetrics()
{
    // A function-local static, so there is one instance, built on first use.
    static const PickerMetrics m;
    return m;
}

// A rounded backdrop: the accent wash of a selected row, or the card of a
// group.
class RowBackdrop : public QWidget {
public:
    // clear paints nothing; selected paints only the accent wash; card paints a surface fill with
    // a one-point border.
    enum class Look { clear, selected, card };
    explicit RowBackdrop(Look look, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_look(look)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_look == Look::clear)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const qreal r = pickerMetrics().rowRadius;
        // The rectangle is inset by half a point so the one-point border falls on pixel centres
        // and is not cut off at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        if (m_look == Look::selected) {
            painter.fillPath(path,
                             Palette::tint(PaletteRole::accent, pickerMetrics().highlightOpacity));
            return;
        }
        painter.fillPath(path, Palette::color(PaletteRole::surface));
        painter.setPen(QPen(Palette::color(PaletteRole::border), 1));
        painter.drawPath(path);
    }

private:
    Look m_look;
};

// The top line of a group's card, holding its check box and its expand
// button: washed with the accent while the pointer is anywhere on it, cut
// to the card's rounded corners.
class GroupHeaderLine : public QWidget {
public:
    // The line keeps no hover state of its own. It reports enter and leave to the picker, which
    // decides which line is highlighted.
    GroupHeaderLine(const QUuid &groupID, std::function<void(bool)> hovered, QWidget *card)
        : QWidget(card)
        , m_groupID(groupID)
        , m_hovered(std::move(hovered))
    {
    }

    [[nodiscard]] const QUuid &groupID() const { return m_groupID; }
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted)
    {
        // Unchanged state returns early, so the picker's sweep over all headers repaints only the
        // ones that change.
        if (m_highlighted == highlighted)
            return;
        m_highlighted = highlighted;
        update();
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        QWidget::enterEvent(event);
        m_hovered(true);
    }

    void leaveEvent(QEvent *event) override
    {
        QWidget::leaveEvent(event);
        m_hovered(false);
    }

    void paintEvent(QPaintEvent *) override
    {
        // Nothing is painted unless the line is highlighted; without a parent card there is no
        // shape to follow.
        if (!m_highlighted || !parentWidget())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(rect());
        // The card's inside, within its one-point outline.
        const qreal r = pickerMetrics().rowRadius;
        // The card's rectangle is moved into this line's coordinates, so the wash's rounded top
        // corners match the card's. Example: a 300 by 200 card with the line at (1, 1) gives an
        // inside of (0, 0, 298, 198) here, and the clip cuts it to the line's height. The radius
        // is one less because the rectangle sits one point in.
        const QRectF inside =
            QRectF(parentWidget()->rect()).adjusted(1, 1, -1, -1).translated(-QPointF(pos()));
        QPainterPath path;
        path.addRoundedRect(inside, r - 1, r - 1);
        painter.fillPath(path,
                         Palette::tint(PaletteRole::accent, pickerMetrics().highlightOpacity));
    }

private:
    QUuid m_groupID;
    std::function<void(bool)> m_hovered;
    bool m_highlighted = false;
};

// The button that opens or closes a group: plain, no surface of its own
// (the header line around it shows the pointer), only its keyboard ring.
class GroupExpandButton : public PaintedButton {
public:
    using PaintedButton::PaintedButton;

protected:
    [[nodiscard]] bool showsFocusItself() const override { return true; }
    void paintEvent(QPaintEvent *) override
    {
        // Only the keyboard focus ring is drawn; without visible focus the button paints nothing
        // apart from its children.
        if (!hasVisibleFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal width = InteractiveSurface::metrics().focusBorderWidth;
        painter.setPen(QPen(Palette::accent(), width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Shapes::innerStroke(QRectF(rect()), expandRingRadius, width));
    }

private:
    static constexpr qreal expandRingRadius = 6;
};

} // namespace

PeoplePicker::PeoplePicker(WorkspaceStore *store, PickerSetup setup,
                           std::function<void(QList<PayeeProfile>)> add, QWidget *parent)
    : SheetDialog(parent)
    , m_store(store)
    , m_setup(std::move(setup))
    , m_add(std::move(add))
    , m_selected(PeopleSelection::initialSelection(m_setup))
{
    const PickerMetrics &m = pickerMetrics();
    const bool editing = m_setup.editsExisting;
    // The sheet has a fixed size, and the list area takes the spare height through stretch 1
    // below.
    setFixedSize(sheetWidth, sheetHeight);
    setAccessibleName(editing ? u"选择成员"_s : u"添加成员"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    EditorHeaderArguments header;
    header.title = editing ? u"选择成员"_s : u"添加成员"_s;
    layout->addWidget(new EditorHeader(header, this));

    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    column->setSpacing(m.spacing);
    if (m_setup.allowsGroups) {
        // Tab 0 is by group and tab 1 is by person. The source is the tab index plus one, and
        // setImportSource subtracts one when syncing the tabs.
        m_tabs = new SectionTabs({u"按成员组添加"_s, u"按人员添加"_s}, 0, body);
        connect(m_tabs, &SectionTabs::currentIndexChanged, this,
                [this](int index) { setImportSource(index + 1); });
        column->addWidget(new FormField(u"添加方式"_s, m_tabs, body));
    }
    m_search = new UniformTextField(body);
    m_search->setAccessibleName(u"搜索"_s);
    // Every keystroke re-filters the list; setSearch goes through the same path by setting the
    // text.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_searchText = text;
        rebuild();
    });
    column->addWidget(m_search);

    m_personBulk = new TextLink(u"全选"_s, body);
    // Toggles all candidates among the people the current search shows, leaving out those the
    // setup excludes; PeopleSelection::toggled decides whether to add or remove them.
    connect(m_personBulk, &QAbstractButton::clicked, this, [this] {
        if (!m_store)
            return;
        const auto shown = PeopleSelection::filterPeople(m_store->allProfiles(), m_searchText);
        setSelected(PeopleSelection::toggled(
            PeopleSelection::peopleCandidates(shown, PeopleSelection::excluded(m_setup)),
            m_selected));
    });
    column->addWidget(m_personBulk, 0, Qt::AlignLeft);

    // The page order matters. Page 0 is the group scroll area, which rebuildGroups selects by
    // index; it is followed by the person list and the no-match view.
    m_stack = new QStackedWidget(body);
    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollablePage::styleScrollBar(scroll->verticalScrollBar());
    auto *listWidget = new QWidget;
    m_list = new QVBoxLayout(listWidget);
    m_list->setContentsMargins(0, 0, 4, 0);
    m_list->setSpacing(8);
    m_list->setAlignment(Qt::AlignTop);
    scroll->setWidget(listWidget);
    // The scroll area fills the widget it is given; the sheet shows through.
    listWidget->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_stack->addWidget(scroll);

    // The model gets a predicate that asks the setup whether a person has already joined.
    m_personModel = new PersonSelectionModel(
        [this](const QUuid &id) { return PeopleSelection::joined(m_setup, id); }, this);
    auto *personList = new PersonSelectionView(m_stack);
    m_personList = personList;
    m_personList->setAccessibleName(u"成员列表"_s);
    m_personList->setModel(m_personModel);
    m_personList->setItemDelegate(new PersonSelectionDelegate(m_personList));
    m_personList->setUniformItemSizes(true);
    m_personList->setFrameShape(QFrame::NoFrame);
    m_personList->setSelectionMode(QAbstractItemView::NoSelection);
    m_personList->setMouseTracking(true);
    m_personList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_personList->viewport()->setAutoFillBackground(false);
    ScrollablePage::styleScrollBar(m_personList->verticalScrollBar());
    // A toggle in the list uses the same rule as a click on a person row in group mode.
    connect(personList, &PersonSelectionView::toggleRequested, this, [this](const QUuid &id) {
        setSelected(PeopleSelection::toggledPerson(m_setup, id, m_selected));
    });
    m_stack->addWidget(m_personList);
    auto *noPeople = new ContentUnavailableView(u"没有匹配的成员"_s, u"person.crop.circle"_s,
                                                QString(), m_stack);
    noPeople->setMinimumHeight(pickerMetrics().emptyHeight);
    m_noPeople = noPeople;
    m_stack->addWidget(m_noPeople);
    column->addWidget(m_stack, 1);

    m_summary = new PaletteLabel(QString(), roleColor(PaletteRole::primaryText),
                                 uiFont(13, QFont::Medium), TextWrap::wrap, body);
    // Unnamed, it is read as what it says.
    column->addWidget(m_summary);
    // The note under the summary appears only when groups are offered, worded either for editing
    // an existing list or for adding.
    if (m_setup.allowsGroups)
        column->addWidget(peopleSecondaryText(
            editing
                ? u"取消勾选即可移除，确认后返回设置页保存。导入的名单不随成员组自动同步。"_s
                : u"导入当前名单，成员组后续变更不会自动同步。重复人员自动合并，已加入的成员不会再次添加。"_s,
            11, body));
    layout->addWidget(body, 1);

    EditorFooterArguments footer;
    footer.buttonTitle = editing ? u"确认名单"_s : u"添加所选成员"_s;
    footer.cancel = [this] {
        reject();
    };
    // Save validates instead of accepting, so the sheet stays open on an error.
    footer.save = [this] {
        validateSelection();
    };
    m_footer = new EditorFooter(footer, this);
    layout->addWidget(m_footer);

    // Any store change redraws the current mode; without a store nothing is connected and both
    // modes stay empty.
    if (m_store)
        connect(m_store, &WorkspaceStore::changed, this, [this] { rebuild(); });
    rebuild();
}

PeoplePicker *PeoplePicker::present(WorkspaceStore *store, PickerSetup setup,
                                    std::function<void(QList<PayeeProfile>)> add, QWidget *parent)
{
    auto *picker = new PeoplePicker(store, std::move(setup), std::move(add), parent);
    // open() returns at once; the result arrives later through the add callback.
    picker->open();
    return picker;
}

bool PeoplePicker::isGroupMode() const
{
    // Without allowsGroups the picker is always in person mode, whatever m_importSource holds.
    return m_setup.allowsGroups && m_importSource == byGroup;
}

QString PeoplePicker::summaryText() const
{
    return PeopleSelection::summary(m_setup, m_selected);
}

void PeoplePicker::setImportSource(int source)
{
    m_importSource = source;
    // m_tabs exists only when groups are allowed.
    if (m_tabs)
        m_tabs->setCurrentIndex(source - 1);
    rebuild();
}

void PeoplePicker::setSearch(const QString &search)
{
    m_search->setText(search);
}

void PeoplePicker::toggleExpanded(const QUuid &groupID)
{
    // Expanded groups are kept by ID, so they stay open across rebuilds and searches.
    if (m_expandedGroups.contains(groupID))
        m_expandedGroups.remove(groupID);
    else
        m_expandedGroups.insert(groupID);
    rebuild();
}

void PeoplePicker::setSelected(QSet<QUuid> selected)
{
    // The single path for selection changes. It always rebuilds, so the summary, the ticks and the
    // bulk links follow.
    m_selected = std::move(selected);
    rebuild();
}

void PeoplePicker::groupHeaderHovered(const QUuid &id, bool entered)
{
    // A leave from a header other than the highlighted one is ignored: if B's enter arrives before
    // A's leave, B stays highlighted.
    if (entered)
        m_hoveredGroupID = id;
    else if (m_hoveredGroupID == id)
        m_hoveredGroupID.reset();
    else
        return;
    // The header lines carry no meta object of their own to be found by.
    const auto widgets = m_list->parentWidget()->findChildren<QWidget *>();
    // The highlight is updated in place on the existing header lines, with no rebuild.
    for (QWidget *widget : widgets) {
        if (auto *header = dynamic_cast<GroupHeaderLine *>(widget))
            header->setHighlighted(m_hoveredGroupID == header->groupID());
    }
}

void PeoplePicker::validateSelection()
{
    if (!m_store)
        return;
    // confirm checks the selection against all profiles; on an error the message goes to the
    // footer and the sheet stays open.
    const auto result = PeopleSelection::confirm(m_setup, m_store->allProfiles(), m_selected);
    if (result.error) {
        m_footer->setError(*result.error);
        return;
    }
    // The callback is copied before accept() and called after it, so it runs once the sheet has
    // been accepted.
    const auto add = m_add;
    accept();
    if (add)
        add(result.chosen);
}

QWidget *PeoplePicker::personRow(const PayeeProfile &person)
{
    const PickerMetrics &m = pickerMetrics();
    const QUuid id = person.accountID;
    // A joined person is shown ticked but disabled and marked 已加入. Only a person who is selected
    // and not yet joined gets the accent wash.
    const bool joined = PeopleSelection::joined(m_setup, id);
    const bool selected = m_selected.contains(id);
    auto *surface = new InteractiveSurface(m.rowRadius);
    surface->setAccessibleName(fullName(person));
    surface->setSelected(selected || joined);
    surface->setEnabled(!joined);
    auto *surfaceLayout = new QVBoxLayout(surface);
    surfaceLayout->setContentsMargins(0, 0, 0, 0);
    auto *backdrop = new RowBackdrop(
        selected && !joined ? RowBackdrop::Look::selected : RowBackdrop::Look::clear, surface);
    // The backdrop and its contents let clicks through to the surface, which is the button.
    backdrop->setAttribute(Qt::WA_TransparentForMouseEvents);
    surfaceLayout->addWidget(backdrop);
    auto *row = new QHBoxLayout(backdrop);
    row->setContentsMargins(m.rowPadding, m.rowPadding / 2, m.rowPadding, m.rowPadding / 2);
    row->setSpacing(m.rowSpacing);
    row->addWidget(new MemberSelectionIndicator(joined || selected, false,
                                                roleColor(PaletteRole::accent), backdrop));
    row->addWidget(new MemberIdentity(person, backdrop), 1);
    if (joined)
        row->addWidget(peopleSecondaryText(u"已加入"_s, 11, backdrop));
    backdrop->setMinimumHeight(m.rowMinimumHeight);
    connect(surface, &QAbstractButton::clicked, this,
            [this, id] { setSelected(PeopleSelection::toggledPerson(m_setup, id, m_selected)); });
    return surface;
}

QWidget *PeoplePicker::groupRow(const MemberGroup &group, const QList<PayeeProfile> &people)
{
    const PickerMetrics &m = pickerMetrics();
    const QSet<QUuid> excludedIDs = PeopleSelection::excluded(m_setup);
    // candidates are the group's members that can still be chosen, while members is everyone in
    // the group. The count shows members; the tick and whether the box is enabled follow
    // candidates.
    const QSet<QUuid> candidates = PeopleSelection::groupCandidates(group, people, excludedIDs);
    const QList<PayeeProfile> members = PeopleSelection::groupPeople(group, people);
    const bool expanded = m_expandedGroups.contains(group.id);
    const SelectionTick tick = PeopleSelection::tick(candidates, m_selected);

    auto *card = new RowBackdrop(RowBackdrop::Look::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    const QUuid id = group.id;
    auto *headerLine = new GroupHeaderLine(
        id, [this, id](bool entered) { groupHeaderHovered(id, entered); }, card);
    headerLine->setHighlighted(m_hoveredGroupID == id);
    auto *header = new QHBoxLayout(headerLine);
    header->setContentsMargins(10, 0, 10, 0);
    header->setSpacing(8);
    auto *box = new InteractiveSurface(4);
    box->setAccessibleName(u"选择成员组 "_s + group.name);
    // With no candidates, for example when every member is excluded by the setup, there is nothing
    // to tick and the box is disabled.
    box->setEnabled(!candidates.isEmpty());
    box->setSelected(tick == SelectionTick::ticked);
    auto *boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto *indicator =
        new MemberSelectionIndicator(tick == SelectionTick::ticked, tick == SelectionTick::mixed,
                                     roleColor(PaletteRole::accent), box);
    indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    boxLayout->addWidget(indicator);
    connect(box, &QAbstractButton::clicked, this,
            [this, candidates] { setSelected(PeopleSelection::toggled(candidates, m_selected)); });
    header->addWidget(box);

    auto *expand = new GroupExpandButton;
    expand->setAccessibleName((expanded ? u"收起 "_s : u"展开 "_s) + group.name);
    expand->setMinimumHeight(m.groupHeaderHeight);
    auto *expandRow = new QHBoxLayout(expand);
    expandRow->setContentsMargins(4, 0, 4, 0);
    expandRow->setSpacing(12);
    auto *name = new PaletteLabel(group.name, roleColor(PaletteRole::primaryText),
                                  uiFont(13, QFont::Medium), TextWrap::singleLine, expand);
    // The labels inside the expand button let clicks through, so a press on the name or the count
    // opens or closes the group.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    expandRow->addWidget(name, 1, Qt::AlignVCenter);
    auto *count = new PaletteLabel(QString::number(members.size()) + u" 人"_s,
                                   roleColor(PaletteRole::secondaryText), uiFont(13),
                                   TextWrap::singleLine, expand);
    count->setAttribute(Qt::WA_TransparentForMouseEvents);
    expandRow->addWidget(count, 0, Qt::AlignVCenter);
    auto *chevron = new SymbolView(expanded ? u"chevron.down"_s : u"chevron.right"_s,
                                   roleColor(PaletteRole::secondaryText), 11, expand);
    chevron->setBoxSize({16, 16});
    expandRow->addWidget(chevron);
    connect(expand, &QAbstractButton::clicked, this, [this, id] { toggleExpanded(id); });
    header->addWidget(expand, 1);
    column->addWidget(headerLine);
    if (expanded) {
        column->addWidget(new Divider(card));
        auto *inner = new QVBoxLayout;
        inner->setContentsMargins(8, 6, 8, 6);
        inner->setSpacing(2);
        // Expanded members reuse personRow, so each can be ticked on its own, and joined members
        // look as they do in person mode.
        for (const PayeeProfile &person : members)
            inner->addWidget(personRow(person));
        column->addLayout(inner);
    }
    return card;
}

void PeoplePicker::rebuild()
{
    const bool groupMode = isGroupMode();
    m_search->setPlaceholderText(groupMode ? u"搜索组名、姓名或用户名"_s : u"搜索姓名或用户名"_s);
    m_summary->setText(summaryText());
    // The person bulk link belongs to person mode; group mode builds its own link inside the list.
    m_personBulk->setVisible(!groupMode);
    if (groupMode)
        rebuildGroups();
    else
        refreshPeople();
}

void PeoplePicker::refreshPeople()
{
    if (!m_store)
        return;
    const QList<PayeeProfile> shown =
        PeopleSelection::filterPeople(m_store->allProfiles(), m_searchText);
    // A new list resets the view; a tick only repaints its row.
    if (shown != m_personModel->people())
        m_personModel->setPeople(shown);
    // Ticks are set after the people, so a freshly reset list also shows the current selection.
    m_personModel->setSelected(m_selected);
    const QSet<QUuid> all =
        PeopleSelection::peopleCandidates(shown, PeopleSelection::excluded(m_setup));
    // QSet::contains with a set asks whether every candidate is selected. Example: 3 candidates
    // with 2 selected shows 全选, and all 3 selected shows 取消全选. With no candidates the link shows
    // 全选 and is disabled.
    const bool allSelected = !all.isEmpty() && m_selected.contains(all);
    m_personBulk->setText(allSelected ? u"取消全选"_s : u"全选"_s);
    m_personBulk->setEnabled(!all.isEmpty());
    m_stack->setCurrentWidget(shown.isEmpty() ? m_noPeople : m_personList);
}

void PeoplePicker::rebuildGroups()
{
    // Page 0 is the group scroll area. The old cards are cleared before the store check, so a
    // missing store leaves the page empty.
    m_stack->setCurrentIndex(0);
    clearLayoutLater(m_list);
    if (!m_store)
        return;
    const QList<PayeeProfile> people = m_store->allProfiles();
    const QSet<QUuid> excludedIDs = PeopleSelection::excluded(m_setup);
    QWidget *listParent = m_list->parentWidget();
    const QList<MemberGroup> groups =
        PeopleSelection::filterGroups(m_store->visibleMemberGroups(), people, m_searchText);
    // The bulk link covers the candidates of every group the search shows, and it is disabled when
    // there are none.
    const QSet<QUuid> all = PeopleSelection::allGroupsCandidates(groups, people, excludedIDs);
    const bool allSelected = !all.isEmpty() && m_selected.contains(all);
    auto *bulk =
        new TextLink(allSelected ? u"取消选择所有成员组"_s : u"选择所有成员组"_s, listParent);
    bulk->setEnabled(!all.isEmpty());
    connect(bulk, &QAbstractButton::clicked, this,
            [this, all] { setSelected(PeopleSelection::toggled(all, m_selected)); });
    m_list->addWidget(bulk, 0, Qt::AlignLeft);
    // The empty state appears under the bulk link, which stays in place, disabled.
    if (groups.isEmpty()) {
        auto *empty = new ContentUnavailableView(
            u"暂无可导入的成员组"_s, u"person.2"_s,
            u"可在人员管理中创建成员组，或切换到按人员添加。"_s, listParent);
        empty->setMinimumHeight(pickerMetrics().emptyHeight);
        m_list->addWidget(empty);
    }
    // Cards are created without parents; addWidget reparents them into the list's widget.
    for (const MemberGroup &group : groups)
        m_list->addWidget(groupRow(group, people));
}
