#pragma once

// The "成员" and "报销额度" tabs of the budget editor and the bulk cap sheet.

#include "model/Budget.h"
#include "model/MemberLimit.h"
#include "model/PayeeProfile.h"
#include "ui/SheetDialog.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class AppButton;
class AppCheckbox;
class BudgetAmount;
class MemberLimitRow;
class PaletteLabel;
class TextLink;
class EditorFooter;
class MemberPermissionsPanel;
class ProfileField;
class QVBoxLayout;
class WorkspaceStore;

// Members and administrators of the draft, in the shared permissions panel;
// unknown member ids (people the workspace no longer lists) show below it
// as rows that can only be removed.
class BudgetMembersSettings : public QWidget {
    Q_OBJECT

public:
    BudgetMembersSettings(WorkspaceStore &store, Budget &budget, QList<MemberLimit> &limits,
                          QWidget *parent = nullptr);

    // Opens the people picker over the window; its choice goes to addMembers.
    void openPicker();
    void addMembers(const QList<PayeeProfile> &people);
    void removeMembers(const QSet<QUuid> &ids);
    void setAdministrator(const QUuid &id, bool administrator);
    [[nodiscard]] MemberPermissionsPanel *panel() const { return m_panel; }

signals:
    void edited();

private:
    void refresh();

    WorkspaceStore &m_store;
    Budget &m_budget;
    QList<MemberLimit> &m_limits;
    bool m_editingAdministrators = false;
    QVBoxLayout *m_layout;
    MemberPermissionsPanel *m_panel;
    QVBoxLayout *m_hints;
    QPointer<QWidget> m_content;
};

// The caps of the draft's members, one by one or several at once. Built
// once per showing; its figures, ticks and rows change in place, so that
// typing or ticking keeps the focus where it is.
class BudgetAllowancesSettings : public QWidget {
    Q_OBJECT

public:
    BudgetAllowancesSettings(const WorkspaceStore &store, const Budget &budget,
                             QList<MemberLimit> &limits, bool sharedAcrossBatches,
                             QWidget *parent = nullptr);

    void toggleAll();
    void applyBatchAmount(const Decimal &amount);
    void openBatchSheet();
    [[nodiscard]] const QSet<QUuid> &selectedIDs() const { return m_selected; }
    [[nodiscard]] const QList<MemberLimitRow *> &rows() const { return m_rows; }
    // The figures as shown: total, assigned and (when shown) unassigned.
    [[nodiscard]] QStringList figureTexts() const;
    [[nodiscard]] bool showsOverTotalWarning() const;
    // Shows the draft's total again, after it was edited elsewhere.
    void refreshFigures();

signals:
    void edited();

private:
    void build();
    void refreshSelection();
    void setSelected(const QUuid &id, bool on);

    const WorkspaceStore &m_store;
    const Budget &m_budget;
    QList<MemberLimit> &m_limits;
    bool m_shared;
    QSet<QUuid> m_selected;
    BudgetAmount *m_totalAmount = nullptr;
    BudgetAmount *m_assignedAmount = nullptr;
    BudgetAmount *m_unassignedAmount = nullptr;
    QWidget *m_overTotal = nullptr;
    TextLink *m_all = nullptr;
    PaletteLabel *m_count = nullptr;
    AppButton *m_batch = nullptr;
    QList<MemberLimitRow *> m_rows;
    QList<AppCheckbox *> m_boxes;
};

// "批量设置上限": one amount for the ticked members.
class AllowanceBatchSheet : public SheetDialog {
    Q_OBJECT

public:
    static inline const QString invalidAmount =
        QStringLiteral("请输入有效的非负金额，最多两位小数。");

    AllowanceBatchSheet(int count, std::function<void(Decimal)> apply, QWidget *parent = nullptr);
    [[nodiscard]] ProfileField *amountField() const { return m_amount; }
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }
    void apply();

private:
    std::function<void(Decimal)> m_apply;
    ProfileField *m_amount;
    EditorFooter *m_footer;
};
