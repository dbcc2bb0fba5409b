#pragma once

// The people page: the team as a small tree above the member-group list, or,
// for an account without an active team, why not and a way to check again.

#include "model/MemberGroup.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QVBoxLayout;
class TextLink;
class WorkspaceStore;

struct PersonnelEmptyTexts {
    QString title;
    QString description;
    friend bool operator==(const PersonnelEmptyTexts &, const PersonnelEmptyTexts &) = default;
};

// The team node above the member-group nodes; a node opens its sheet.
class TeamArchitecture : public QWidget {
    Q_OBJECT

public:
    TeamArchitecture(WorkspaceStore *store, QWidget *parent = nullptr);

    [[nodiscard]] bool isExpanded() const { return m_expanded; }
    // The team's node as the tree shows it now.
    [[nodiscard]] QWidget *teamNode() const { return m_teamNode; }
    void toggleExpanded();

signals:
    void openTeam();
    void openGroup(const MemberGroup &group);
    // The nodes were made again.
    void rebuilt();

private:
    void rebuild();

    QPointer<WorkspaceStore> m_store;
    bool m_expanded = true;
    TextLink *m_toggle;
    QVBoxLayout *m_tree;
    QPointer<QWidget> m_teamNode;
};

class PersonnelManagementScreen : public QWidget {
    Q_OBJECT

public:
    explicit PersonnelManagementScreen(WorkspaceStore *store, QWidget *parent = nullptr);

    // What an account without an active team reads: its own application
    // decides between the waiting and the refused text.
    [[nodiscard]] static PersonnelEmptyTexts emptyTexts(const WorkspaceStore &store);

    void openTeamDetails();
    void openGroup(const MemberGroup &group);
    // "刷新申请状态": one workspace fetch.
    QCoro::Task<> refreshApplicationStatus();

private:
    void rebuild();
    // Once the new widgets show, Tab follows the reading order again: new
    // widgets would otherwise join the window's chain at its end.
    void chainTabOrderLater();

    QPointer<WorkspaceStore> m_store;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    bool m_builtActive = false;
    PersonnelEmptyTexts m_builtTexts;
};
