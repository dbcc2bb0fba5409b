#pragma once

// The pending join applications the signed-in account may decide, each
// with "拒绝" and "通过". Decisions go to the store as the team action
// "review"; the reply drops the decided row.

#include "model/CloudTeam.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;
class WorkspaceStore;

class JoinApplicationsPanel : public QWidget {
    Q_OBJECT

public:
    static inline const QString rejectFailedMessage = QStringLiteral("处理失败，请重试。");

    explicit JoinApplicationsPanel(WorkspaceStore *store, QWidget *parent = nullptr);

    [[nodiscard]] std::optional<QUuid> busyID() const { return m_busyID; }
    // The panel holds the keyboard while an approval runs; whether it came
    // from a button that showed its ring.
    [[nodiscard]] bool holdsVisibleFocus() const { return hasFocus() && m_focusShows; }
    // "通过": one approval at a time; every row waits meanwhile.
    QCoro::Task<> approve(JoinApplication application);
    // The reject sheet's step: nothing on success, else the text to show.
    QCoro::Task<std::optional<QString>> confirmRejection(JoinApplication application);
    void openRejection(const JoinApplication &application);
    // What assistive technology calls a row's buttons: "通过 <applicant> 的申请"
    // and "拒绝 <applicant> 的申请"; a running approval is called what it
    // shows, "处理中…", and described by the approval it runs.
    [[nodiscard]] static QString approveName(const QString &applicant)
    {
        return QStringLiteral("通过 ") + applicant + QStringLiteral(" 的申请");
    }
    [[nodiscard]] static QString rejectName(const QString &applicant)
    {
        return QStringLiteral("拒绝 ") + applicant + QStringLiteral(" 的申请");
    }
    // "加入团队：…" or "加入成员组：…" of an application.
    [[nodiscard]] static QString targetText(const WorkspaceStore &store,
                                            const JoinApplication &application);

signals:
    // A decision went through: an approval the panel held the keyboard for
    // (it holds it still), or a rejection whose sheet has closed. A row
    // holds nothing but its two decisions, where a second Return would
    // decide the next applicant: the page gives the keyboard a place of its
    // own (the inbox, its queue's tab), for `reason`.
    void decisionMade(Qt::FocusReason reason);

private:
    void rebuild();
    // While an approval runs, the keyboard that rests over its row (on what
    // stands in there) comes back to the panel for the moment the rows are
    // replaced; true when the panel holds it.
    bool holdWhileRebuilt();
    void focusApprovalLater(const QUuid &userID, Qt::FocusReason reason);

    QPointer<WorkspaceStore> m_store;
    std::optional<QUuid> m_busyID;
    bool m_focusShows = false;
    QVBoxLayout *m_layout;
    // Each row's "通过", by applicant: where the keyboard goes back to after
    // a refused approval.
    QHash<QUuid, QPointer<QWidget>> m_approveButtons;
};
