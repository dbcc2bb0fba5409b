/*
 * Edits the planned batches of a batched budget directly in a list that the caller owns and holds
 * by reference; every change writes into that list and then emits edited(). The whole panel is
 * rebuilt whenever the mode or the number of rows changes. Rebuilds triggered by a button's click
 * are queued with a zero timer, so they run only after the click has returned. In removal mode,
 * ticked batch ids collect in m_selected, and refreshSelection() keeps the count label, the remove
 * button and the check boxes in step with that set. Actual removal happens only after the
 * destructive confirmation sheet reports back.
 */
#include "budgets/BatchPlansEditor.h"

#include "budgets/BudgetFormControls.h"
#include "model/Formatters.h"
#include "ui/AppButton.h"
#include "ui/AppCalendarPanel.h"
#include "ui/AppDatePicker.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/FormField.h"
#include "ui/Panel.h"
#include "ui/ProfileFields.h"
#include "ui/TextLink.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Pixel spacings for the tool row, for each batch row and for the two-column date grid.
struct BatchPlansMetrics {
    int toolSpacing = 10;
    int rowSpacing = 12;
    int rowPaddingY = 4;
    int columnSpacing = 20;
    int gridRowSpacing = 16;
};

const BatchPlansMetrics &batchPlansMetrics()
{
    static const BatchPlansMetrics m;
    return m;
}

// A name made only of spaces counts as missing. The error is held back until showsErrors is set,
// so a fresh form does not start out red.
std::optional<QString> nameErrorOf(const BatchPlan &plan, bool showsErrors)
{
    if (showsErrors && plan.name.trimmed().isEmpty())
        return BudgetDrafts::batchNameMissing;
    return std::nullopt;
}

// Unlike the name check, this one ignores showsErrors: an earliest document date after the
// deadline is flagged at once.
std::optional<QString> dateErrorOf(const BatchPlan &plan)
{
    if (plan.earliestDocumentDate > plan.deadline)
        return BudgetDrafts::datesInverted;
    return std::nullopt;
}
} // namespace

BatchPlansEditor::BatchPlansEditor(QList<BatchPlan> &batches, bool showsErrors, QWidget *parent)
    : QWidget(parent)
    , m_batches(batches)
    , m_showsErrors(showsErrors)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The constructor rebuilds synchronously, since no click handler is running yet.
    rebuild();
}

void BatchPlansEditor::addBatch()
{
    // The new plan is appended to the caller's list first, then edited() reports it; the row
    // itself appears on the queued rebuild.
    m_batches.append(BudgetDrafts::nextBatch(m_batches));
    emit edited();
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void BatchPlansEditor::setRemoving(bool removing)
{
    m_removing = removing;
    // Each entry into or exit from removal mode starts with nothing ticked.
    m_selected.clear();
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

bool BatchPlansEditor::selectionIsFull() const
{
    // Full means that removing the selection would leave fewer than three batches. With 5 batches
    // and 2 ticked, 3 remain, so one more box may be ticked; after that 2 remain and every
    // unticked box is blocked. In this way at least two batches always survive.
    return m_batches.size() - m_selected.size() < 3;
}

void BatchPlansEditor::removeSelectedBatches()
{
    m_batches.removeIf([this](const BatchPlan &plan) { return m_selected.contains(plan.id); });
    emit edited();
    // Leaving removal mode clears the selection and queues a rebuild that shows the shortened
    // list.
    setRemoving(false);
}

void BatchPlansEditor::confirmRemoval()
{
    DestructiveConfirmationArguments a;
    a.title = u"移除 "_s + QString::number(m_selected.size()) + u" 个批次"_s;
    a.warning = u"所选批次将不会创建"_s;
    a.message = u"移除后可以重新添加批次。保存预算后才会创建各批次。"_s;
    a.confirmationPrompt = u"请输入以下名称确认："_s;
    a.confirmationPlaceholder = u"完整输入名称"_s;
    a.buttonTitle = u"移除批次"_s;
    // Nothing further happens once the sheet closes.
    a.completed = [] {
    };
    a.confirm =
        [self = QPointer<BatchPlansEditor>(this)](QString) -> QCoro::Task<std::optional<QString>> {
        if (self)
            self->removeSelectedBatches();
        co_return std::nullopt;
    };
    DestructiveConfirmationSheet::present(std::move(a), this);
}

void BatchPlansEditor::rebuild()
{
    const BatchPlansMetrics &m = batchPlansMetrics();
    // The handover is taken from the outgoing content before m_content is pointed at the new
    // panel.
    const MotionHandover handover(m_content);
    // These pointers are reset before anything is built, so that refreshSelection() never reaches
    // widgets that belong to the panel being replaced.
    m_selectedCount = nullptr;
    m_removeSelected = nullptr;
    m_controls.clear();
    auto *panel = new Panel(u"批次"_s, this);
    m_content = panel;

    auto *tools = new QHBoxLayout;
    tools->setSpacing(m.toolSpacing);
    // Entering or leaving removal cross-fades the left item and the check boxes.
    m_removingLook.build(m_removing);
    if (m_removing) {
        auto *count = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText), uiFont(13),
                                       TextWrap::singleLine, panel);
        m_selectedCount = count;
        tools->addWidget(count);
        m_removingLook.show(count);
        tools->addStretch(1);
        auto *cancel = new TextLink(u"取消选择"_s, panel);
        cancel->setAccessibleName(u"取消选择"_s);
        connect(cancel, &QAbstractButton::clicked, this, [this] { setRemoving(false); });
        tools->addWidget(cancel);
        auto *remove = new AppButton(u"移除所选批次"_s, {AppButtonKind::danger, false}, panel);
        remove->setRole(ButtonRole::destructive);
        remove->setAccessibleName(u"移除所选批次"_s);
        m_removeSelected = remove;
        connect(remove, &QAbstractButton::clicked, this, [this] { confirmRemoval(); });
        tools->addWidget(remove);
    } else {
        auto *add = new AppButton(u"添加批次"_s, panel);
        add->setSymbol(u"plus"_s);
        add->setAccessibleName(u"添加批次"_s);
        connect(add, &QAbstractButton::clicked, this, [this] { addBatch(); });
        tools->addWidget(add);
        m_removingLook.show(add);
        tools->addStretch(1);
        auto *remove = new AppButton(u"移除批次"_s, panel);
        remove->setAccessibleName(u"移除批次"_s);
        // Removal only makes sense with three or more batches; below that, the button is disabled
        // and its tooltip gives the keep-two rule.
        remove->setEnabled(m_batches.size() >= 3);
        remove->setToolTip(m_batches.size() >= 3 ? QString() : keepTwo);
        connect(remove, &QAbstractButton::clicked, this, [this] { setRemoving(true); });
        tools->addWidget(remove);
    }
    auto *toolRow = new QWidget(panel);
    toolRow->setLayout(tools);
    tools->setContentsMargins(0, 0, 0, 0);
    // The row keeps at least 36 pixels of height, whichever controls it holds in the current mode.
    toolRow->setMinimumHeight(36);
    panel->addWidget(toolRow);

    for (qsizetype i = 0; i < m_batches.size(); ++i) {
        // The lambdas below capture the batch id rather than the row index or this copy, so each
        // handler finds its own entry even after the list has changed.
        const BatchPlan plan = m_batches[i];
        auto *row = new QWidget(panel);
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, m.rowPaddingY, 0, m.rowPaddingY);
        rowLayout->setSpacing(m.rowSpacing);

        auto *nameRow = new QHBoxLayout;
        auto *name =
            new ProfileField(u"批次名称"_s, plan.name, true, nameErrorOf(plan, m_showsErrors), row);
        name->textField()->setAccessibleName(u"批次名称"_s);
        connect(name, &ProfileField::textChanged, this,
                [this, id = plan.id, name](const QString &text) {
                    // Only the entry with a matching id is updated, and its name error is
                    // recomputed from the new text.
                    for (BatchPlan &entry : m_batches) {
                        if (entry.id == id) {
                            entry.name = text;
                            name->setError(nameErrorOf(entry, m_showsErrors));
                        }
                    }
                    emit edited();
                });
        nameRow->addWidget(name, 1);
        if (m_removing) {
            auto *control = new MemberSelectionControl(u"选择移除 "_s + plan.name, systemRedColor(),
                                                       m_selected.contains(plan.id), row);
            // Each box is recorded with its id, so refreshSelection() can block or unblock it
            // later without a rebuild.
            m_controls.append({plan.id, control});
            // Ticking changes the other boxes and the tool row where they
            // stand, so the focus stays on the box.
            connect(control, &QAbstractButton::toggled, this, [this, id = plan.id](bool on) {
                if (on)
                    m_selected.insert(id);
                else
                    m_selected.remove(id);
                refreshSelection();
            });
            nameRow->addWidget(control, 0, Qt::AlignTop | Qt::AlignRight);
            m_removingLook.show(control);
        }
        rowLayout->addLayout(nameRow);

        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(m.columnSpacing);
        grid->setVerticalSpacing(m.gridRowSpacing);
        auto *earliest = new AppDatePicker(u"最早单据日期"_s, plan.earliestDocumentDate);
        earliest->setAccessibleName(u"最早单据日期"_s);
        auto *earliestField = new FormField(u"最早单据日期"_s, earliest, row);
        earliestField->setError(dateErrorOf(plan));
        auto *deadline = new AppDatePicker(u"提交截止时间"_s, plan.deadline, std::nullopt, true);
        deadline->setAccessibleName(u"提交截止时间"_s);
        auto *deadlineField = new FormField(u"提交截止时间"_s, deadline, row);
        // This is shared by both pickers; whichever side is absent stays unchanged. The earliest
        // date is moved to the start of its Hong Kong day, while the deadline is stored as picked.
        // The inverted-dates error is then checked again on the earliest field.
        auto updateDates = [this, id = plan.id, earliestField](std::optional<Date> start,
                                                               std::optional<Date> end) {
            for (BatchPlan &entry : m_batches) {
                if (entry.id != id)
                    continue;
                if (start)
                    entry.earliestDocumentDate = startOfHongKongDay(hongKongDay(*start));
                if (end)
                    entry.deadline = *end;
                earliestField->setError(dateErrorOf(entry));
            }
            emit edited();
        };
        connect(earliest, &AppDatePicker::selectionChanged, this,
                [updateDates](const Date &date) { updateDates(date, std::nullopt); });
        connect(deadline, &AppDatePicker::selectionChanged, this,
                [updateDates](const Date &date) { updateDates(std::nullopt, date); });
        grid->addWidget(earliestField, 0, 0, Qt::AlignTop);
        grid->addWidget(deadlineField, 0, 1, Qt::AlignTop);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        rowLayout->addLayout(grid);
        panel->addWidget(row);
        // A divider goes between rows only, never after the last one.
        if (i + 1 < m_batches.size())
            panel->addWidget(new Divider(panel));
    }
    panel->addWidget(new FormHint(
        u"每个批次是一个报销入口，成员进入某一批才能在该批报销。各批日期互不影响，创建后也可以在各自的预算设置中修改。"_s,
        false, panel));
    m_layout->addWidget(panel);
    // Sets the count text and the enabled state of the boxes and the remove button for the new
    // panel.
    refreshSelection();
}

void BatchPlansEditor::refreshSelection()
{
    // The label and the button exist only in removal mode, so both are checked for null.
    if (m_selectedCount)
        m_selectedCount->setText(u"已选择 "_s + QString::number(m_selected.size()) + u" 个批次"_s);
    if (m_removeSelected)
        m_removeSelected->setEnabled(!m_selected.isEmpty());
    for (const auto &[id, control] : std::as_const(m_controls)) {
        if (!control)
            continue;
        // Ticked boxes always stay enabled so they can be unticked. Unticked boxes are blocked
        // only once the selection is full.
        const bool blocked = !m_selected.contains(id) && selectionIsFull();
        control->setEnabled(!blocked);
        control->setToolTip(blocked ? keepTwo : QString());
    }
}
