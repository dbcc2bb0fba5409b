#pragma once

// The member groups the current account may see, with a search and
// "新建成员组"; a row opens the group's editor.

#include "model/MemberGroup.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class UniformTextField;
class WorkspaceStore;

class MemberGroupsScreen : public QWidget {
    Q_OBJECT

public:
    explicit MemberGroupsScreen(WorkspaceStore *store, QWidget *parent = nullptr);

    // The visible groups whose names contain the search text as typed.
    [[nodiscard]] static QList<MemberGroup> filteredGroups(const WorkspaceStore &store,
                                                           const QString &search);
    [[nodiscard]] UniformTextField *searchField() const { return m_search; }
    void openEditor(const MemberGroup &group);
    void createGroup();

signals:
    // The rows were made again.
    void rebuilt();

private:
    void rebuild();

    QPointer<WorkspaceStore> m_store;
    UniformTextField *m_search;
    QWidget *m_create;
    QVBoxLayout *m_rows;
};
