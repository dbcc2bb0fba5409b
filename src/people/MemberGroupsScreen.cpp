/*
 * Shows the member groups the store makes visible as a searchable list of cards. It opens the
 * member group sheet for a card, or for a new group. Every store change and every edit of the
 * search text rebuilds the whole list and then emits rebuilt. Each card is tagged with its group's
 * ID, so that when a sheet closes the keyboard can go back to that group's row or to the row now
 * in its place.
 */
#include "people/MemberGroupsScreen.h"

#include "model/PeopleRules.h"
#include "people/MemberGroupEditor.h"
#include "people/PeopleSelection.h"
#include "people/PeopleWidgets.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/ContentUnavailableView.h"
#include "ui/FormField.h"
#include "ui/InteractiveSurface.h"
#include "ui/Panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int emptyMinimumHeight = 300;
constexpr int searchWidth = 280;
} // namespace

MemberGroupsScreen::MemberGroupsScreen(WorkspaceStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *header = new QHBoxLayout;
    m_search = new UniformTextField(this);
    m_search->setPlaceholderText(u"搜索成员组"_s);
    m_search->setAccessibleName(u"搜索成员组"_s);
    m_search->setFixedWidth(searchWidth);
    // Each keystroke rebuilds the list with the current text.
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuild(); });
    header->addWidget(m_search);
    header->addStretch(1);
    auto *create = new AppButton(u"新建成员组"_s, AppButtonStyle{AppButtonKind::primary}, this);
    create->setSymbol(u"plus"_s);
    connect(create, &QAbstractButton::clicked, this, [this] { createGroup(); });
    header->addWidget(create);
    // Kept for openEditor, which passes it as the fallback focus target.
    m_create = create;
    layout->addLayout(header);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(10);
    layout->addLayout(m_rows);
    // Any store change rebuilds the list, so saves and deletions from an open sheet appear without
    // further calls.
    if (m_store)
        connect(m_store, &WorkspaceStore::changed, this, [this] { rebuild(); });
    rebuild();
}

QList<MemberGroup> MemberGroupsScreen::filteredGroups(const WorkspaceStore &store,
                                                      const QString &search)
{
    // Keeps the store's order of visible groups. Whether a name matches the search is left to
    // PeopleSelection::matches.
    QList<MemberGroup> kept;
    for (const MemberGroup &group : store.visibleMemberGroups())
        if (PeopleSelection::matches(group.name, search))
            kept.append(group);
    return kept;
}

void MemberGroupsScreen::openEditor(const MemberGroup &group)
{
    // The list is made again when the group is saved or deleted: the focus
    // then goes to the group's new row, the row now in its place, or, for a
    // new group that was not saved, back to "新建成员组".
    const qsizetype index = groupControlIndex(groupControls(this), group.id);
    auto *editor = MemberGroupEditor::present(m_store, group, this);
    refocusAfterSheet(editor, this, [this, id = group.id, index] {
        return groupControlAfterSheet(this, id, index, m_create);
    });
}

void MemberGroupsScreen::createGroup()
{
    // Without a store nothing opens, since a new group needs the current account as its owner.
    if (m_store)
        openEditor(MemberGroupEditor::newGroup(*m_store));
}

void MemberGroupsScreen::rebuild()
{
    clearLayoutLater(m_rows);
    // Without a store the list stays empty and rebuilt is not emitted.
    if (!m_store)
        return;
    const QString search = m_search->text();
    const QList<MemberGroup> groups = filteredGroups(*m_store, search);
    if (groups.isEmpty()) {
        auto *empty = new ContentUnavailableView(
            search.isEmpty() ? u"暂无成员组"_s : u"没有匹配的成员组"_s, u"person.2"_s,
            u"将常用人员整理成组，创建预算时可批量导入。"_s, this);
        empty->setMinimumHeight(emptyMinimumHeight);
        m_rows->addWidget(empty);
        emit rebuilt();
        return;
    }
    const QUuid me = m_store->profile().accountID;
    for (const MemberGroup &group : groups) {
        auto *surface = new InteractiveSurface(16, false, this);
        surface->setAccessibleName(group.name);
        // This tag lets groupControls find the card by its group ID after a sheet closes.
        markGroupControl(surface, group.id);
        auto *surfaceLayout = new QVBoxLayout(surface);
        surfaceLayout->setContentsMargins(0, 0, 0, 0);
        auto *card = new Panel(QString(), surface);
        // The card lets mouse events through, so clicks land on the surface behind it.
        card->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        line->addWidget(new SymbolView(u"person.2"_s, roleColor(PaletteRole::accent), 20, card));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(new PaletteLabel(group.name, roleColor(PaletteRole::primaryText),
                                          uiFont(13, QFont::DemiBold), TextWrap::singleLine, card));
        // The count uses allMemberIDs, the same set the editor checks its member list against.
        texts->addWidget(peopleSecondaryText(
            QString::number(allMemberIDs(group).size()) + u" 位成员"_s, 11, card));
        line->addLayout(texts, 1);
        line->addWidget(peopleSecondaryText(
            effectiveAdministratorIDs(group).contains(me) ? u"管理员"_s : u"成员"_s, 11, card));
        line->addWidget(new SurfaceArrow(u"chevron.right"_s, card));
        card->addLayout(line);
        surfaceLayout->addWidget(card);
        // The group is captured as this rebuild saw it. A store change rebuilds the row, so a
        // click opens the latest copy.
        connect(surface, &QAbstractButton::clicked, this, [this, group] { openEditor(group); });
        m_rows->addWidget(surface);
    }
    emit rebuilt();
}
