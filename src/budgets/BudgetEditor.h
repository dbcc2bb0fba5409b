#pragma once

#include "budgets/BudgetDrafts.h"
#include "ui/SheetDialog.h"

#include <QPointer>

class EditorFooter;
class EditorHeader;
class EditorTabs;
class OptionalAmountField;
class AmountField;
class ProfileField;
class FormField;
class QScrollArea;
class QVBoxLayout;
class WorkspaceStore;

// The sheet that creates a single or batched budget or edits one. It works
// on a copy of the budget and its caps, checks them only when the primary
// button is pressed, and hands them to the store in one operation.
class BudgetEditor : public SheetDialog {
    Q_OBJECT

public:
    BudgetEditor(WorkspaceStore *store, Budget draft, bool batched, QWidget *parent = nullptr);

    [[nodiscard]] const Budget &draft() const { return m_draft; }
    [[nodiscard]] const QList<MemberLimit> &limits() const { return m_limits; }
    [[nodiscard]] QList<BatchPlan> &batches() { return m_batches; }
    [[nodiscard]] BudgetSettingsTab tab() const { return m_tab; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] bool showsErrors() const { return m_showsErrors; }
    [[nodiscard]] bool isEditing() const;
    [[nodiscard]] QList<BudgetSettingsTab> tabs() const;
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }

    void setTab(BudgetSettingsTab tab);
    // The footer's primary action.
    void save();

private:
    void buildTab();
    QWidget *buildBasic();
    void refreshHeader();
    void refreshFieldErrors();
    void setBusy(bool busy);
    void setError(const QString &error);
    QCoro::Task<> runSave();

    QPointer<WorkspaceStore> m_store;
    bool m_batched;
    Budget m_draft;
    Decimal m_savedTotal;
    // The total as typed, kept while the basic tab is not shown.
    std::optional<QString> m_totalText;
    QList<MemberLimit> m_limits;
    BudgetSettingsTab m_tab = BudgetSettingsTab::basic;
    QList<BatchPlan> m_batches;
    QString m_error;
    bool m_busy = false;
    bool m_showsErrors = false;

    QVBoxLayout *m_layout;
    QPointer<QWidget> m_header;
    EditorTabs *m_tabs;
    QScrollArea *m_scroll;
    EditorFooter *m_footer;
    QPointer<ProfileField> m_nameField;
    QPointer<QWidget> m_totalField;
    QPointer<FormField> m_earliestField;
    QPointer<QWidget> m_olderHint;
    QPointer<QWidget> m_olderHintHolder;
};
