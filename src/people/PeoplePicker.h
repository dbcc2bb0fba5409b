#pragma once

// The sheet in which a user chooses team members for a list another screen
// holds: by member group or by person. It hands the chosen people back and
// changes nothing in the workspace.

#include "people/PeopleSelection.h"
#include "ui/SheetDialog.h"

#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class EditorFooter;
class PaletteLabel;
class PersonSelectionModel;
class QListView;
class QStackedWidget;
class TextLink;
class QScrollArea;
class QVBoxLayout;
class SectionTabs;
class UniformTextField;
class WorkspaceStore;

class PeoplePicker : public SheetDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 680;
    static constexpr int sheetHeight = 700;
    enum ImportSource { byGroup = 1, byPerson = 2 };

    PeoplePicker(WorkspaceStore *store, PickerSetup setup,
                 std::function<void(QList<PayeeProfile>)> add, QWidget *parent = nullptr);
    static PeoplePicker *present(WorkspaceStore *store, PickerSetup setup,
                                 std::function<void(QList<PayeeProfile>)> add, QWidget *parent);

    [[nodiscard]] const QSet<QUuid> &selected() const { return m_selected; }
    [[nodiscard]] bool isGroupMode() const;
    [[nodiscard]] QString summaryText() const;
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }
    [[nodiscard]] UniformTextField *searchField() const { return m_search; }
    // The person list of person mode.
    [[nodiscard]] QListView *personList() const { return m_personList; }
    // The group whose header line the pointer is on, highlighted; none while
    // the pointer is on no group's header.
    [[nodiscard]] std::optional<QUuid> hoveredGroupID() const { return m_hoveredGroupID; }

    void setImportSource(int source);
    void setSearch(const QString &search);
    void toggleExpanded(const QUuid &groupID);
    // The footer's primary action.
    void validateSelection();

private:
    void rebuild();
    void rebuildGroups();
    void refreshPeople();
    void setSelected(QSet<QUuid> selected);
    // The pointer entered or left the header line of group `id`: leaving
    // clears the hovered group only while it still names that group.
    void groupHeaderHovered(const QUuid &id, bool entered);
    QWidget *personRow(const PayeeProfile &person);
    QWidget *groupRow(const MemberGroup &group, const QList<PayeeProfile> &people);

    QPointer<WorkspaceStore> m_store;
    PickerSetup m_setup;
    std::function<void(QList<PayeeProfile>)> m_add;
    QSet<QUuid> m_expandedGroups;
    std::optional<QUuid> m_hoveredGroupID;
    int m_importSource = byGroup;
    QSet<QUuid> m_selected;
    QString m_searchText;

    SectionTabs *m_tabs = nullptr;
    UniformTextField *m_search;
    QStackedWidget *m_stack;
    QVBoxLayout *m_list;
    TextLink *m_personBulk;
    QListView *m_personList;
    PersonSelectionModel *m_personModel;
    QWidget *m_noPeople;
    PaletteLabel *m_summary;
    EditorFooter *m_footer;
};
