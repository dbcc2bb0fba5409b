#pragma once

#include "budgets/BudgetDrafts.h"
#include "claims/ClaimAllowance.h"
#include "ui/AnimationEffects.h"
#include "ui/SheetDialog.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class AmountField;
class PaletteLabel;
class EditorFooter;
class EditorTabs;
class FieldErrorText;
class ProfileField;
class QScrollArea;
class QVBoxLayout;
class WorkspaceStore;

// The caps of a group's members: add from the workspace's people, edit one
// by one, remove several at once after a confirmation.
class MemberLimitsEditor : public QWidget {
    Q_OBJECT

public:
    using Usage = std::function<std::pair<Decimal, Decimal>(const QString &username)>;

    MemberLimitsEditor(WorkspaceStore &store, QList<MemberLimit> &limits, Usage usage,
                       QWidget *parent = nullptr);

    // Opens the people picker over the window; its choice goes to addMembers.
    void openPicker();
    void addMembers(const QList<PayeeProfile> &people);
    void setManaging(bool managing);
    void removeSelected();
    [[nodiscard]] bool isManaging() const { return m_managing; }
    [[nodiscard]] const QSet<QUuid> &selectedIDs() const { return m_selected; }

signals:
    void edited();

private:
    void rebuild();
    void refreshSelectionTools();
    void confirmRemoval();

    WorkspaceStore &m_store;
    QList<MemberLimit> &m_limits;
    Usage m_usage;
    bool m_managing = false;
    QSet<QUuid> m_selected;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    QPointer<PaletteLabel> m_selectedCount;
    QPointer<QWidget> m_removeSelected;
    MotionKey<bool> m_managingLook;
};

// The sheet that creates or edits a budget group.
class BudgetGroupEditor : public SheetDialog {
    Q_OBJECT

public:
    BudgetGroupEditor(WorkspaceStore *store, BudgetGroup draft, QWidget *parent = nullptr);

    [[nodiscard]] const BudgetGroup &draft() const { return m_draft; }
    [[nodiscard]] GroupSettingsTab tab() const { return m_tab; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] bool isNew() const;
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }
    [[nodiscard]] std::pair<Decimal, Decimal> memberUsage(const QString &username) const;

    void setTab(GroupSettingsTab tab);
    void save();

private:
    void buildTab();
    void refreshHeader();
    void refreshFieldErrors();
    void setBusy(bool busy);
    void setError(const QString &error);
    [[nodiscard]] ClaimAllowanceSummaryArguments usageArguments() const;
    void refreshUsage();
    QCoro::Task<> runSave();

    QPointer<WorkspaceStore> m_store;
    BudgetGroup m_draft;
    // The total as typed, kept while the basic tab is not shown.
    QString m_totalText;
    // The last total typed that reads as an amount, for the usage bar.
    Decimal m_barTotal;
    GroupSettingsTab m_tab = GroupSettingsTab::basic;
    QString m_error;
    bool m_busy = false;
    bool m_showsErrors = false;

    QVBoxLayout *m_layout;
    QPointer<QWidget> m_header;
    EditorTabs *m_tabs;
    QScrollArea *m_scroll;
    EditorFooter *m_footer;
    QPointer<ProfileField> m_nameField;
    QPointer<AmountField> m_totalField;
    QPointer<QWidget> m_belowApproved;
    QPointer<ClaimAllowanceSummary> m_usage;
    // The budget whose tile gets the focus back when the grid is redrawn.
    std::optional<QUuid> m_focusBudget;
};
