/*
 * Shows one budget batch's report: a panel of amounts with an editable report cap, a selectable
 * list of the claims to report, export and re-download buttons, and the report and transfer step
 * panels. Every store change goes through refresh(), which builds a Scan snapshot of the batch,
 * reconciles the selection with what is listed, redraws each part and drops the snapshot. While
 * the snapshot is set, the derived getters read it instead of walking the store again. Text keys
 * (figures, pending notice, rows) keep unchanged widgets from being rebuilt, and m_stateChanging
 * animates whatever changes when the report's state differs from the last one drawn. Store actions
 * run as coroutines through perform() or QPointer-guarded lambdas, so a tab destroyed mid-await is
 * never touched.
 */
#include "reporting/BatchReportTab.h"

#include "budgets/BudgetFormControls.h"
#include "claims/ClaimAllowance.h"
#include "claims/ClaimDetails.h"
#include "claims/ClaimRowDelegate.h"
#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "packaging/AmountMatch.h"
#include "packaging/ReportPackage.h"
#include "payouts/PayoutFigures.h"
#include "reporting/AmountMatchSheet.h"
#include "reporting/ReportPackageSheet.h"
#include "reporting/ReportStepPanels.h"
#include "reporting/TransferToPayoutSheet.h"
#include "store/WorkspaceStore.h"
#include "ui/AnimationEffects.h"
#include "ui/AppButton.h"
#include "ui/ChoiceMenu.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/DisabledFocus.h"
#include "ui/FormField.h"
#include "ui/Headings.h"
#include "ui/PaintedButton.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/PrefixedTextField.h"
#include "ui/ReadingOrder.h"
#include "ui/TextLink.h"

#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A claim list that is as tall as its rows, for lists inside a scrolling page.
class FittedClaimList : public ClaimListView {
public:
    // The scroll bar is off and the vertical policy is fixed, so the list is exactly as tall as
    // fit() makes it and the surrounding page does the scrolling.
    explicit FittedClaimList(QWidget *parent)
        : ClaimListView(parent)
    {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Sums every row's size hint and adds the frame on both edges. With no model or no rows, only
    // the two frame widths remain. refreshClaims calls this after each model change, because
    // nothing else resizes the list when its rows change.
    void fit()
    {
        int height = 0;
        if (model())
            for (int row = 0; row < model()->rowCount(); ++row)
                height += sizeHintForRow(row);
        setFixedHeight(height + 2 * frameWidth());
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        ClaimListView::resizeEvent(event);
        // Only a width change refits. The setFixedHeight() in fit() itself sends a resize with the
        // old width, so refitting on height changes would only repeat the work it just did.
        if (event->oldSize().width() != event->size().width())
            fit();
    }
};

// Changes of the report's state move the tab's controls as they move the
// step panels.
MotionCurve reportStateMotion()
{
    // Borrows the step panels' state-change duration, so the tab's fades and cross-fades run in
    // step with those panels.
    return MotionCurve::easeInOut(StepPanel::stateChangeMs);
}

// Both lists use these options: payee, receipt and document date, in compact rows, with submission
// and budget hidden.
ClaimRowOptions rowOptions()
{
    ClaimRowOptions options;
    options.showsPayee = true;
    options.showsSubmission = false;
    options.showsBudget = false;
    options.compact = true;
    options.receipt = true;
    options.showsDocumentDate = true;
    return options;
}

// Gives the short label a row shows for a claim that is not approved; an approved claim gets no
// warning. The return after the switch covers a value outside the listed enumerators.
std::optional<QString> codeWarning(ClaimStatus status)
{
    switch (status) {
    case ClaimStatus::draft:
        return u"草稿"_s;
    case ClaimStatus::submitted:
        return u"审核中"_s;
    case ClaimStatus::changesRequested:
        return u"待补件"_s;
    case ClaimStatus::approved:
        return std::nullopt;
    case ClaimStatus::rejected:
        return u"未通过"_s;
    }
    return std::nullopt;
}

// Claim id to code, the first entry of an id counting.
QHash<QUuid, QString> codesOf(const QList<ReportEntry> &entries)
{
    // When an id appears in several entries, the first one keeps its code; for example entries
    // (A,"01"), (A,"02") give A → "01".
    QHash<QUuid, QString> codes;
    for (const ReportEntry &entry : entries)
        if (!codes.contains(entry.claimID))
            codes.insert(entry.claimID, entry.code);
    return codes;
}

// Keeps the claims' order, which reconcile relies on when it compares listed ids with the previous
// list.
QList<QUuid> idsOf(const QList<Claim> &claims)
{
    QList<QUuid> ids;
    ids.reserve(claims.size());
    for (const Claim &claim : claims)
        ids.append(claim.id);
    return ids;
}

// Joins each claim's id, status text and HKD amount in order. Two lists get the same key only if
// those three match claim by claim, so a change to any other field of a claim does not reload the
// model.
QString claimsKey(const QList<Claim> &claims)
{
    QString key;
    for (const Claim &claim : claims)
        key += claim.id.toString() + claimStatusText(claim.status) + claim.hkdAmount().toString();
    return key;
}

} // namespace

// A snapshot that refresh() builds first and resets last. While it is set, budget(),
// approvedClaims(), versionClaims(), reviewCount() and changesCount() answer from it. `version`
// holds the claims of the report's last version and `review` / `changes` count the submitted and
// changes-requested claims.
struct BatchReportTab::Scan {
    std::optional<Budget> budget;
    QList<Claim> approved;
    QList<Claim> version;
    int review = 0;
    int changes = 0;
};

BatchReportTab::BatchReportTab(WorkspaceStore *store, const QUuid &budgetID,
                               std::optional<QUuid> initialClaimID, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_budgetID(budgetID)
    , m_initialClaimID(initialClaimID)
{
    // One shared metrics object sizes every spacing and font below.
    const BatchReportTabMetrics &m = metrics();
    setAccessibleName(u"上报"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spacing);

    // --- "上报金额" ---
    auto *amounts = new Panel(u"上报金额"_s, this);
    // The figures row's contents are torn down and rebuilt by refreshAmounts whenever the figures
    // key changes; the row widget itself stays.
    m_figuresRow = new QWidget(amounts);
    m_figures = new QHBoxLayout(m_figuresRow);
    m_figures->setContentsMargins(0, 0, 0, 0);
    m_figures->setSpacing(m.figureSpacing);
    amounts->addWidget(m_figuresRow);
    // Starts with default arguments; refreshAmounts replaces them on the first refresh.
    m_bar = new ClaimAllowanceSummary(ClaimAllowanceSummaryArguments{}, amounts);
    amounts->addWidget(m_bar);
    auto *capRow = new QHBoxLayout;
    capRow->setSpacing(m.capRowSpacing);
    m_explanation = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText),
                                     uiFont(m.captionPixelSize), TextWrap::wrap, amounts);
    capRow->addWidget(m_explanation, 1, Qt::AlignVCenter);
    capRow->addSpacing(m.capGapMinimum);
    capRow->addWidget(new PaletteLabel(u"自定义上限"_s, roleColor(PaletteRole::primaryText),
                                       uiFont(m.capLabelPixelSize, QFont::Medium),
                                       TextWrap::singleLine, amounts),
                      0, Qt::AlignVCenter);
    m_capField = new PrefixedTextField(u"HK$"_s, amounts);
    m_capField->setFixedWidth(m.capFieldWidth);
    m_capField->lineEdit()->setAccessibleName(u"自定义上限（港币）"_s);
    // An opacity animation that starts at 1 (fully shown). Each step calls applyCapDim, which
    // moves the value onto the field's opacity effect.
    m_capDim = new Animation(m_capField, reportStateMotion(), 1);
    m_capDim->setOnStep([this] { applyCapDim(); });
    capRow->addWidget(m_capField, 0, Qt::AlignVCenter);
    m_resetCap = new TextLink(u"恢复默认"_s, amounts);
    capRow->addWidget(m_resetCap, 0, Qt::AlignVCenter);
    amounts->addLayout(capRow);
    // Starts without a message; refreshAmounts shows capError while the typed cap cannot be
    // parsed.
    m_capErrorLine = new FieldErrorText(std::nullopt, amounts);
    amounts->addWidget(m_capErrorLine);
    column->addWidget(amounts);

    // --- the claims ---
    m_claimsPanel = new Panel(u"上报单据（0 / 0）"_s, this);
    // Holds at most the one pending notice; refreshClaims empties it and adds a fresh notice when
    // the pending text or counts change.
    m_pendingSlot = new QVBoxLayout;
    m_pendingSlot->setContentsMargins(0, 0, 0, 0);
    m_claimsPanel->addLayout(m_pendingSlot);
    m_empty = new PaletteLabel(u"没有已通过的报销单。"_s, roleColor(PaletteRole::secondaryText),
                               uiFont(m.emptyPixelSize), TextWrap::wrap, m_claimsPanel);
    m_claimsPanel->addWidget(m_empty);

    m_toolbar = new QWidget(m_claimsPanel);
    auto *toolbar = new QHBoxLayout(m_toolbar);
    toolbar->setContentsMargins(0, 0, 0, 0);
    toolbar->setSpacing(m.toolbarSpacing);
    m_toggleAll = new TextLink(u"全选"_s, m_toolbar);
    toolbar->addWidget(m_toggleAll, 0, Qt::AlignVCenter);
    toolbar->addStretch(1);
    // Gets the batch as it is at construction, or an empty Budget when the batch is not found;
    // refresh() passes the current batch through setBudget each time.
    m_find = new FindClaimField(
        store, budget().value_or(Budget{}), [this](const Claim &claim) { openClaim(claim); },
        m_toolbar);
    toolbar->addWidget(m_find, 0, Qt::AlignVCenter);
    m_more = new TextLink(u"更多挑选方式…"_s, m_toolbar);
    toolbar->addWidget(m_more, 0, Qt::AlignVCenter);
    m_autoPick =
        new AppButton(u"自动挑选"_s, AppButtonStyle{AppButtonKind::primary, false}, m_toolbar);
    m_autoPick->setSymbol(u"wand.and.stars"_s);
    toolbar->addWidget(m_autoPick, 0, Qt::AlignVCenter);
    m_claimsPanel->addWidget(m_toolbar);

    // Shows m_message (auto-pick limits, export planning errors) and is hidden while the message
    // is empty.
    m_messageLine = new PaletteLabel(
        QString(), [] { return Palette::systemOrange(); }, uiFont(m.captionPixelSize),
        TextWrap::wrap, m_claimsPanel);
    m_claimsPanel->addWidget(m_messageLine);

    // Both models are children of the tab, so they live as long as it does, independent of the
    // list views.
    m_model = new ClaimListModel(store, rowOptions(), this);
    auto *list = new FittedClaimList(m_claimsPanel);
    list->setAccessibleName(u"上报单据"_s);
    list->setClaimModel(m_model);
    // m_list is later static_cast to FittedClaimList for fit(), so it must always hold a
    // FittedClaimList; the same holds for m_unreportedList.
    m_list = list;
    m_claimsPanel->addWidget(m_list);

    m_exportRow = new QWidget(m_claimsPanel);
    auto *exportRow = new QHBoxLayout(m_exportRow);
    exportRow->setContentsMargins(0, 0, 0, 0);
    SymbolLabelParts warning;
    warning.symbol = u"exclamationmark.circle"_s;
    warning.color = [] {
        return Palette::systemOrange();
    };
    warning.font = uiFont(m.calloutPixelSize);
    // exportWarning() reports this label's text only while it is visible; a hidden label may still
    // hold an old warning.
    m_warning = new SymbolLabel(warning, m_exportRow);
    exportRow->addWidget(m_warning, 1, Qt::AlignTop);
    exportRow->addStretch(0);
    m_export =
        new AppButton(u"导出报销包"_s, AppButtonStyle{AppButtonKind::primary, false}, m_exportRow);
    m_export->setSymbol(u"shippingbox"_s);
    exportRow->addWidget(m_export, 0, Qt::AlignTop);
    // Shown only in the reported state, in place of the export button.
    m_redownload = new AppButton(u"重新下载报销包"_s, m_exportRow);
    m_redownload->setSymbol(u"arrow.down.doc"_s);
    exportRow->addWidget(m_redownload, 0, Qt::AlignTop);
    m_claimsPanel->addWidget(m_exportRow);

    // Lists, in the reported state, approved claims that are not part of the last report version;
    // it is shown only when there are some.
    m_unreported = new QWidget(m_claimsPanel);
    auto *unreported = new QVBoxLayout(m_unreported);
    unreported->setContentsMargins(0, m.unreportedSpacing, 0, 0);
    auto *header = new QHBoxLayout;
    header->setSpacing(m.unreportedHeaderSpacing);
    m_unreportedTitle = new PaletteLabel(QString(), roleColor(PaletteRole::primaryText),
                                         uiFont(m.unreportedTitlePixelSize, QFont::DemiBold),
                                         TextWrap::singleLine, m_unreported);
    header->addWidget(m_unreportedTitle, 0, Qt::AlignVCenter);
    header->addWidget(
        new PaletteLabel(u"整批转入待发放时也会计入发放"_s, roleColor(PaletteRole::secondaryText),
                         uiFont(m.captionPixelSize), TextWrap::singleLine, m_unreported),
        1, Qt::AlignVCenter);
    unreported->addLayout(header);
    m_unreportedModel = new ClaimListModel(store, rowOptions(), this);
    auto *unreportedList = new FittedClaimList(m_unreported);
    unreportedList->setAccessibleName(u"未上报的已通过单据"_s);
    unreportedList->setClaimModel(m_unreportedModel);
    m_unreportedList = unreportedList;
    unreported->addWidget(m_unreportedList);
    m_claimsPanel->addWidget(m_unreported);
    column->addWidget(m_claimsPanel);

    // --- the two steps ---
    const auto showChanges = [this] {
        openApprovals(ApprovalQueue::changes);
    };
    // The report step's actions: show claims waiting for changes, mark the batch reported, and
    // record a return.
    m_reportStep = new ReportStep(store,
                                  ReportStep::Actions{showChanges, [this] { markReported(); },
                                                      [this] {
                                                          returnReport();
                                                      }},
                                  this);
    column->addWidget(m_reportStep);
    m_transferStep = new TransferStep(store,
                                      TransferStep::Actions{showChanges, [this] { openTransfer(); },
                                                            [this] {
                                                                openUndo();
                                                            }},
                                      this);
    column->addWidget(m_transferStep);
    column->addStretch(1);

    // Typing goes through setCapText, which refreshes; the reset link clears the text the same
    // way, which brings the default cap back.
    connect(m_capField->lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString &text) { setCapText(text); });
    connect(m_resetCap, &QAbstractButton::clicked, this, [this] { setCapText(QString()); });
    connect(m_toggleAll, &QAbstractButton::clicked, this, [this] { toggleAll(); });
    connect(m_more, &QAbstractButton::clicked, this, [this] { openAdvanced(); });
    connect(m_autoPick, &QAbstractButton::clicked, this, [this] { autoPick(); });
    connect(m_export, &QAbstractButton::clicked, this, [this] { exportPackages(); });
    connect(m_redownload, &QAbstractButton::clicked, this, [this] { redownload(); });
    // A row's toggle is ignored while the selection is locked, that is, when reported or while any
    // claim still waits for review or changes.
    connect(m_list, &ClaimListView::toggleRequested, this, [this](const QUuid &id) {
        if (!selectionLocked())
            toggle(id);
    });
    // Looks the claim up in the store by id, so the sheet opens with the stored claim; an id no
    // longer in the store is ignored.
    const auto openByID = [this](const QUuid &id) {
        if (!m_store)
            return;
        for (const Claim &claim : m_store->claims())
            if (claim.id == id) {
                openClaim(claim);
                return;
            }
    };
    connect(m_list, &ClaimListView::openClaimRequested, this, openByID);
    connect(m_unreportedList, &ClaimListView::openClaimRequested, this, openByID);

    // A snapshot seeds m_listedIDs and m_reportKey with the current values, so the first reconcile
    // does not see a change and leaves the selection alone.
    if (store) {
        connect(store, &WorkspaceStore::changed, this, [this] { refresh(); });
        m_scan = scanBatch(budget());
        m_listedIDs = idsOf(listedClaims());
        m_reportKey = reportKey();
        // Dropped right away, so later getters read the live store until refresh() takes its own
        // snapshot.
        m_scan.reset();
    }
    // Without a store, budget() has nothing and refresh() returns at once.
    refresh();
}

BatchReportTab::~BatchReportTab() = default;

ReportPackageSheet *BatchReportTab::packageSheet() const
{
    return m_packageSheet;
}

AmountMatchSheet *BatchReportTab::amountSheet() const
{
    return m_amountSheet;
}

TransferToPayoutSheet *BatchReportTab::transferSheet() const
{
    return m_transferSheet;
}

DestructiveConfirmationSheet *BatchReportTab::undoSheet() const
{
    return m_undoSheet;
}

ClaimDetails *BatchReportTab::claimSheet() const
{
    return m_claimSheet;
}

// A single static instance, shared by every tab.
const BatchReportTabMetrics &BatchReportTab::metrics()
{
    static const BatchReportTabMetrics m;
    return m;
}

// --- derived values ---

std::optional<Budget> BatchReportTab::budget() const
{
    // Reads the snapshot first. Otherwise it walks the store's budgets for the id, returning
    // nothing when there is no store or no such budget.
    if (m_scan)
        return m_scan->budget;
    if (!m_store)
        return std::nullopt;
    for (const Budget &budget : m_store->budgets())
        if (budget.id == m_budgetID)
            return budget;
    return std::nullopt;
}

// No batch or no report means preparing. A report in the reported state means reported; any other
// report state counts as returned.
ReportState BatchReportTab::reportState() const
{
    const auto batch = budget();
    if (!batch || !batch->report)
        return ReportState::preparing;
    return batch->report->state == BatchReport::State::reported ? ReportState::reported
                                                                : ReportState::returned;
}

bool BatchReportTab::isReported() const
{
    return reportState() == ReportState::reported;
}

namespace {
// The batch's approved claims in the order they are reported in: earliest
// submission first (a claim never submitted counts as the earliest), then by
// id text.
void sortApproved(QList<Claim> &claims)
{
    // Stable, so claims that compare equal keep their store order. A missing submission time sorts
    // before any time, and equal times (both missing included) fall back to the uppercase
    // braceless id text. For example, an unsubmitted claim comes before one submitted at any time.
    std::stable_sort(claims.begin(), claims.end(), [](const Claim &a, const Claim &b) {
        if (a.submittedAt != b.submittedAt) {
            if (!a.submittedAt)
                return true;
            if (!b.submittedAt)
                return false;
            return *a.submittedAt < *b.submittedAt;
        }
        return a.id.toString(QUuid::WithoutBraces).toUpper() <
               b.id.toString(QUuid::WithoutBraces).toUpper();
    });
}
} // namespace

// Without a snapshot, this asks the store for the batch's approved claims and sorts them the way
// scanBatch does, so both paths give the same order.
QList<Claim> BatchReportTab::approvedClaims() const
{
    if (m_scan)
        return m_scan->approved;
    if (!m_store)
        return {};
    QList<Claim> claims = ReportSteps::batchClaims(*m_store, m_budgetID, {ClaimStatus::approved});
    sortApproved(claims);
    return claims;
}

std::unique_ptr<BatchReportTab::Scan> BatchReportTab::scanBatch(std::optional<Budget> batch) const
{
    // The batch comes from refresh(), so the snapshot holds the same budget refresh works with.
    // versionClaims() runs before the new snapshot is stored, so it reads the store directly.
    auto scan = std::make_unique<Scan>();
    scan->budget = std::move(batch);
    if (m_store) {
        // One pass over the store's claims gives the approved claims and the
        // counts still waiting for a decision.
        const QList<Claim> claims = ReportSteps::batchClaims(
            *m_store, m_budgetID,
            {ClaimStatus::approved, ClaimStatus::submitted, ClaimStatus::changesRequested});
        // The store query only returns the three statuses asked for, so the last branch counts
        // only changes-requested claims.
        for (const Claim &claim : claims) {
            if (claim.status == ClaimStatus::approved)
                scan->approved.append(claim);
            else if (claim.status == ClaimStatus::submitted)
                ++scan->review;
            else
                ++scan->changes;
        }
        sortApproved(scan->approved);
    }
    scan->version = versionClaims();
    return scan;
}

// An empty list when there is no store, batch, report or version. Otherwise each entry of the last
// version is matched to the first store claim with its id. The list follows the entries' order,
// entries whose claim is gone from the store are dropped, and a claim keeps whatever status it has
// now.
QList<Claim> BatchReportTab::versionClaims() const
{
    if (m_scan)
        return m_scan->version;
    const auto batch = budget();
    if (!m_store || !batch || !batch->report || batch->report->versions.isEmpty())
        return {};
    QHash<QUuid, qsizetype> index;
    const QList<Claim> &all = m_store->claims();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (!index.contains(all[i].id))
            index.insert(all[i].id, i);
    QList<Claim> claims;
    for (const ReportEntry &entry : batch->report->versions.constLast().entries) {
        const auto found = index.constFind(entry.claimID);
        if (found != index.constEnd())
            claims.append(all[*found]);
    }
    return claims;
}

// Preparing lists the approved claims. Reported lists the last version's claims. Returned lists
// those version claims first, then each approved claim not already among them.
QList<Claim> BatchReportTab::listedClaims() const
{
    switch (reportState()) {
    case ReportState::preparing:
        return approvedClaims();
    case ReportState::reported:
        return versionClaims();
    case ReportState::returned: {
        QList<Claim> claims = versionClaims();
        QSet<QUuid> listed;
        for (const Claim &claim : claims)
            listed.insert(claim.id);
        for (const Claim &claim : approvedClaims())
            if (!listed.contains(claim.id))
                claims.append(claim);
        return claims;
    }
    }
    return {};
}

// In the reported state, the selection is the reported set, whatever m_selected holds; otherwise
// it is the user's own choice.
QSet<QUuid> BatchReportTab::selectionIDs() const
{
    if (isReported()) {
        const QList<QUuid> ids = idsOf(versionClaims());
        return QSet<QUuid>(ids.begin(), ids.end());
    }
    return m_selected;
}

// Follows the listed order and ignores selected ids that are not listed.
QList<Claim> BatchReportTab::selectedClaims() const
{
    const QSet<QUuid> ids = selectionIDs();
    QList<Claim> claims;
    for (const Claim &claim : listedClaims())
        if (ids.contains(claim.id))
            claims.append(claim);
    return claims;
}

// In the returned state, a claim from the last version can be listed without being approved; these
// are the ones the export warning names.
QList<Claim> BatchReportTab::selectedUnapprovedClaims() const
{
    QList<Claim> claims;
    for (const Claim &claim : selectedClaims())
        if (claim.status != ClaimStatus::approved)
            claims.append(claim);
    return claims;
}

// Only in the reported state: approved claims that were approved after the report, or were left
// out of it.
QList<Claim> BatchReportTab::unreportedApprovedClaims() const
{
    if (!isReported())
        return {};
    const QList<QUuid> reported = idsOf(versionClaims());
    QList<Claim> claims;
    for (const Claim &claim : approvedClaims())
        if (!reported.contains(claim.id))
            claims.append(claim);
    return claims;
}

int BatchReportTab::reviewCount() const
{
    if (m_scan)
        return m_scan->review;
    return m_store ? ReportSteps::reviewCount(*m_store, m_budgetID) : 0;
}

int BatchReportTab::changesCount() const
{
    if (m_scan)
        return m_scan->changes;
    return m_store ? ReportSteps::changesCount(*m_store, m_budgetID) : 0;
}

// For example, one claim still in review locks choosing even while preparing.
bool BatchReportTab::selectionLocked() const
{
    return isReported() || reviewCount() + changesCount() > 0;
}

// Adds each claim's HKD amount; Decimal keeps the sum exact, and an empty list gives 0.
Decimal BatchReportTab::hkdTotal(const QList<Claim> &claims)
{
    Decimal total(0);
    for (const Claim &claim : claims)
        total += claim.hkdAmount();
    return total;
}

// Unlike hkdTotal, this adds each approved claim's effective HKD amount, which the transfer sheet
// shows as the payout total.
Decimal BatchReportTab::approvedPayoutTotal() const
{
    Decimal total(0);
    for (const Claim &claim : approvedClaims())
        total += effectiveHKDAmount(claim);
    return total;
}

// Reported shows the last version's codes. Returned works out codes for the current selection, so
// claims still chosen can keep their old codes. Preparing, or a report with no versions, gives no
// codes.
QHash<QUuid, QString> BatchReportTab::reportCodes() const
{
    const auto batch = budget();
    if (!batch || !batch->report || batch->report->versions.isEmpty())
        return {};
    const QList<ReportEntry> &last = batch->report->versions.constLast().entries;
    if (batch->report->state == BatchReport::State::reported)
        return codesOf(last);
    return codesOf(ReportPackage::entriesKeepingCodes(selectedClaims(), last));
}

// Codes as they stood in the last version, used in the returned state for listed claims that are
// no longer chosen.
QHash<QUuid, QString> BatchReportTab::lastVersionCodes() const
{
    const auto batch = budget();
    if (!batch || !batch->report || batch->report->versions.isEmpty())
        return {};
    return codesOf(batch->report->versions.constLast().entries);
}

std::optional<BudgetGroup> BatchReportTab::group() const
{
    if (!m_store)
        return std::nullopt;
    return m_store->groupContainingBudget(m_budgetID);
}

// Sums what the group's other batches have transferred as reported; this batch is removed from the
// set first, so it never counts against itself.
Decimal BatchReportTab::groupReportedTotal() const
{
    const auto inGroup = group();
    if (!inGroup || !m_store)
        return Decimal(0);
    QSet<QUuid> others(inGroup->budgetIDs.begin(), inGroup->budgetIDs.end());
    others.remove(m_budgetID);
    return PayoutFigures::transferredReportedTotal(*m_store, others);
}

// In a group, the default is what the group has left, for example 10000 total − 7500 reported by
// others = 2500. Otherwise it is the batch's own total, and no total means no cap.
std::optional<Decimal> BatchReportTab::defaultReportCap() const
{
    if (const auto inGroup = group())
        return inGroup->total - groupReportedTotal();
    const auto batch = budget();
    return batch ? batch->total : std::nullopt;
}

// An empty field means the default cap. Otherwise commas are removed and the text parsed to two
// decimals, for example "1,234.50" → 1234.50. When parsing gives no value, refreshAmounts treats
// the typed text as invalid.
std::optional<Decimal> BatchReportTab::reportCap() const
{
    if (m_capText.isEmpty())
        return defaultReportCap();
    QString plain = m_capText;
    plain.remove(u',');
    return parseAmount(plain, 2);
}

// The field already shows the HK$ prefix, so the placeholder drops it from the formatted amount;
// no default cap reads "不限".
QString BatchReportTab::defaultCapText() const
{
    const auto cap = defaultReportCap();
    if (!cap)
        return u"不限"_s;
    QString text = formatHKD(*cap);
    if (text.startsWith(u"HK$"_s))
        text.remove(0, 3);
    return text;
}

// A typed cap takes precedence over the group and budget explanations; a budget without a total
// explains that the default is unlimited.
QString BatchReportTab::capExplanation() const
{
    if (!m_capText.isEmpty())
        return u"已使用自定义上限。"_s;
    if (const auto inGroup = group())
        return u"默认上限 = 预算组“"_s + inGroup->name + u"”总额 "_s + formatHKD(inGroup->total) +
               u" − 组内其他批次已上报 "_s + formatHKD(groupReportedTotal()) + u"。"_s;
    const auto batch = budget();
    if (!batch || !batch->total)
        return u"此预算未设总额，默认不限金额。"_s;
    return u"默认上限为此预算的总额。"_s;
}

// The state's name followed by the last version's number, for example "returned3", or "preparing0"
// with no versions. reconcile compares it with the last key to notice a new report or a new
// return.
QString BatchReportTab::reportKey() const
{
    const auto batch = budget();
    QString key;
    switch (reportState()) {
    case ReportState::preparing:
        key = u"preparing"_s;
        break;
    case ReportState::reported:
        key = u"reported"_s;
        break;
    case ReportState::returned:
        key = u"returned"_s;
        break;
    }
    qint64 number = 0;
    if (batch && batch->report && !batch->report->versions.isEmpty())
        number = batch->report->versions.constLast().number;
    return key + QString::number(number);
}

QString BatchReportTab::exportWarning() const
{
    // The widget is asked for visibility relative to the tab, so a warning counts as shown even
    // before the window itself is shown.
    return m_warning->isVisibleTo(const_cast<BatchReportTab *>(this)) ? m_warning->text()
                                                                      : QString();
}

// The text of the first notice in the pending slot, or empty when there is none.
QString BatchReportTab::pendingNotice() const
{
    for (int i = 0; i < m_pendingSlot->count(); ++i)
        if (auto *notice = qobject_cast<PanelNotice *>(m_pendingSlot->itemAt(i)->widget()))
            return notice->text();
    return {};
}

QWidget *BatchReportTab::exportWarningLine() const
{
    return m_warning;
}

QWidget *BatchReportTab::pendingNoticeWidget() const
{
    for (int i = 0; i < m_pendingSlot->count(); ++i)
        if (auto *notice = qobject_cast<PanelNotice *>(m_pendingSlot->itemAt(i)->widget()))
            return notice;
    return nullptr;
}

// Stretch items have no widget and are skipped; every label inside each figure widget is collected
// in layout order.
QStringList BatchReportTab::figureTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_figures->count(); ++i)
        if (QWidget *widget = m_figures->itemAt(i)->widget())
            for (PaletteLabel *label : widget->findChildren<PaletteLabel *>())
                texts.append(label->text());
    return texts;
}

// --- state and operations ---

void BatchReportTab::setCapText(const QString &text)
{
    // setText emits textChanged, which calls back into this method with the same text; this early
    // return ends that loop.
    if (m_capText == text)
        return;
    m_capText = text;
    if (m_capField->text() != text)
        m_capField->setText(text);
    refresh();
}

void BatchReportTab::setBusy(bool busy)
{
    m_busy = busy;
    // Disables or re-enables the tab's controls as a whole while an action or search runs; the
    // autoPick and step actions check m_busy to ignore repeat requests.
    DisabledFocus::setPartEnabled(this, !busy);
}

void BatchReportTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first selection is chosen on first show instead of in the constructor.
    prepareSelection();
}

void BatchReportTab::prepareSelection()
{
    // Runs once for the tab's life; later shows keep whatever the user has chosen.
    if (m_initialized)
        return;
    m_initialized = true;
    if (m_initialClaimID && m_store) {
        for (const Claim &claim : m_store->claims())
            if (claim.id == *m_initialClaimID) {
                openClaim(claim);
                break;
            }
    }
    // A returned batch starts with the claims of its last version chosen.
    if (reportState() == ReportState::returned) {
        const QList<QUuid> ids = idsOf(versionClaims());
        m_selected = QSet<QUuid>(ids.begin(), ids.end());
        refresh();
        return;
    }
    const auto cap = reportCap();
    const QList<Claim> approved = approvedClaims();
    // For example, a cap of 5000 against 6200 of approved claims starts an automatic pick; a cap
    // of at least the total, or no cap, selects every approved claim.
    if (cap && *cap < hkdTotal(approved)) {
        autoPick();
        return;
    }
    const QList<QUuid> ids = idsOf(approved);
    m_selected = QSet<QUuid>(ids.begin(), ids.end());
    refresh();
}

void BatchReportTab::autoPick()
{
    // Ignored while a search or store action runs.
    if (m_busy)
        return;
    m_message.clear();
    QList<Claim> candidates;
    for (const Claim &claim : listedClaims())
        if (claim.status == ClaimStatus::approved)
            candidates.append(claim);
    const auto cap = reportCap();
    // With no cap, every approved listed claim is chosen, with no search.
    if (!cap) {
        const QList<QUuid> ids = idsOf(candidates);
        m_selected = QSet<QUuid>(ids.begin(), ids.end());
        refresh();
        emit autoPickFinished();
        return;
    }
    const std::optional<std::int64_t> cents = AmountMatch::hkdCents(*cap);
    // The search needs at least one cent of cap and at least one candidate. Otherwise the
    // selection is emptied, and a cap of zero or less also shows that the cap is used up.
    if (cents && *cents >= 1 && !candidates.isEmpty()) {
        runAutoPick(std::move(candidates), *cents);
        return;
    }
    m_selected.clear();
    if (!(*cap > Decimal(0)))
        m_message = u"上报上限已用完。"_s;
    refresh();
    emit autoPickFinished();
}

QCoro::Task<> BatchReportTab::runAutoPick(QList<Claim> candidates, std::int64_t cents)
{
    // The guard lets the coroutine notice, after its await, that the tab has been destroyed.
    QPointer<BatchReportTab> self(this);
    setBusy(true);
    refresh();
    QFuture<std::optional<ExportMatchResult>> search = QtConcurrent::run(
        QThreadPool::globalInstance(), [candidates, cents]() -> std::optional<ExportMatchResult> {
            auto outcome = findAmountCombinations(candidates, cents, 0, AmountMatchRule::atMost);
            if (!outcome)
                return std::nullopt;
            return std::move(outcome).value();
        });
    const std::optional<ExportMatchResult> result = co_await search;
    // The tab may have gone while the search ran; nothing of it may be touched then.
    if (!self)
        co_return;
    // A cancelled search leaves nothing chosen.
    m_selected.clear();
    // The first combination the search returns becomes the selection. A search that was not
    // exhaustive still picks, but leaves a message that the result may not be the largest.
    if (result) {
        if (!result->combinations.isEmpty()) {
            const QList<QUuid> &first = result->combinations.first();
            m_selected = QSet<QUuid>(first.begin(), first.end());
        }
        if (!result->exhaustive)
            m_message = u"单据较多，已限制搜索规模，结果接近但未必是最大组合。"_s;
    }
    // Busy is lifted before the redraw, so the toolbar and export button come back enabled.
    setBusy(false);
    refresh();
    emit autoPickFinished();
}

void BatchReportTab::toggleAll()
{
    // Compares counts only: when as many ids are chosen as claims are listed, the click clears;
    // otherwise it selects every listed claim.
    if (m_selected.size() == listedClaims().size()) {
        m_selected.clear();
    } else {
        const QList<QUuid> ids = idsOf(listedClaims());
        m_selected = QSet<QUuid>(ids.begin(), ids.end());
    }
    refresh();
}

void BatchReportTab::toggle(const QUuid &claimID)
{
    // remove() returns false when the id was not chosen, which turns the click into an insert.
    if (!m_selected.remove(claimID))
        m_selected.insert(claimID);
    refresh();
}

void BatchReportTab::choose(const QSet<QUuid> &claimIDs)
{
    // Replaces the selection wholesale with the amount sheet's choice; reconcile only prunes it
    // when the listed ids change.
    m_selected = claimIDs;
    refresh();
}

void BatchReportTab::openClaim(const Claim &claim)
{
    if (!m_store)
        return;
    ClaimDetailsOptions options;
    options.isAdmin = true;
    options.readOnly = false;
    options.dismissesAfterReview = false;
    // The sheet opens as an administrator's editable view that stays open after a review.
    m_claimSheet = ClaimDetails::present(m_store, claim.id, options, this);
}

void BatchReportTab::exportPackages()
{
    // Needs both the batch and the store; otherwise the click does nothing.
    const auto batch = budget();
    if (!batch || !m_store)
        return;
    const ReportPackage::BudgetNameLookup names = ReportPackage::reportBudgetNames(*m_store);
    QList<ReportPackage::Plan> plans;
    // A returned batch keeps its last version's codes for the claims still chosen. When those
    // plans cannot be made, the error's message is shown and no sheet opens.
    if (batch->report && batch->report->state == BatchReport::State::returned &&
        !batch->report->versions.isEmpty()) {
        const QList<Claim> chosen = selectedClaims();
        const QList<ReportEntry> entries =
            ReportPackage::entriesKeepingCodes(chosen, batch->report->versions.constLast().entries);
        auto kept = ReportPackage::plansKeepingCodes(chosen, entries, names);
        if (!kept) {
            m_message = kept.error().message;
            refresh();
            return;
        }
        plans = std::move(*kept);
    } else {
        // Preparing plans the packages from the chosen claims without earlier codes.
        plans = ReportPackage::plans(selectedClaims(), names);
    }
    PackageRequest request;
    request.plans = std::move(plans);
    request.title = u"导出报销包"_s;
    // With records set, the sheet hands back the exported entries, and the callback records them
    // on the batch if the tab still exists.
    request.records = true;
    m_packageSheet = ReportPackageSheet::present(
        this, m_store, request,
        [self = QPointer<BatchReportTab>(this)](const QList<ReportEntry> &entries) {
            if (self)
                self->recordExport(entries);
        });
}

void BatchReportTab::redownload()
{
    // Re-download needs the last version, whose claims and codes are packed again.
    const auto batch = budget();
    if (!batch || !m_store || !batch->report || batch->report->versions.isEmpty())
        return;
    auto plans = ReportPackage::plansKeepingCodes(versionClaims(),
                                                  batch->report->versions.constLast().entries,
                                                  ReportPackage::reportBudgetNames(*m_store));
    if (!plans) {
        m_message = plans.error().message;
        refresh();
        return;
    }
    PackageRequest request;
    request.plans = std::move(*plans);
    request.title = u"上报报销包"_s;
    // Nothing is recorded for a re-download, so no callback is given.
    request.records = false;
    m_packageSheet = ReportPackageSheet::present(this, m_store, request, {});
}

void BatchReportTab::recordExport(const QList<ReportEntry> &entries)
{
    if (!m_store)
        return;
    // The entries and the account id are copied into the change, which the store applies to the
    // stored budget.
    const QUuid accountID = m_store->profile().accountID;
    std::function<void(Budget &)> change = [accountID, entries](Budget &budget) {
        WorkspaceStore::recordExportChange(budget, accountID, entries);
    };
    // A failed save is reported by the store's own error alert.
    [](QPointer<WorkspaceStore> store, QUuid id,
       std::function<void(Budget &)> change) -> QCoro::Task<> {
        // The store is passed as a QPointer, so a store destroyed before the coroutine starts is
        // skipped; the coroutine's task is not kept.
        if (store)
            co_await store->updateBudget(id, std::move(change));
    }(m_store, m_budgetID, std::move(change));
}

namespace {
// Whether the focus of `widget` shows, as it does after Tab.
bool reportTabFocusShows(QWidget *widget)
{
    // A painted button tells whether its focus ring shows; any other widget counts as showing
    // focus.
    if (auto *button = qobject_cast<PaintedButton *>(widget))
        return button->hasVisibleFocus();
    return true;
}
} // namespace

QCoro::Task<> BatchReportTab::perform(std::function<QCoro::Task<bool>()> action,
                                      std::function<QWidget *(bool ok)> next)
{
    // Both pointers are checked after the await, since the tab or the store can be destroyed while
    // the action runs.
    QPointer<BatchReportTab> self(this);
    QPointer<WorkspaceStore> store = m_store;
    // The busy tab is disabled, which sends focus out of it; it comes back
    // when the action has answered.
    QWidget *focused = window() ? window()->focusWidget() : nullptr;
    // Focus is read before setBusy, because disabling the tab moves focus out of it.
    const bool hadFocus = focused && isAncestorOf(focused);
    const bool focusShown = hadFocus && reportTabFocusShows(focused);
    setBusy(true);
    m_reportError.clear();
    refresh();
    // The action's result decides the error text and, through `next`, where focus goes.
    const bool ok = co_await action();
    if (!self)
        co_return;
    // A failure shows the store's persistence error when it has one, and the generic failed text
    // otherwise.
    if (!ok)
        m_reportError =
            store && store->persistenceError() ? *store->persistenceError() : failedText;
    setBusy(false);
    refresh();
    // Focus moves only when it was inside the tab before the action, and `focusShown` keeps a
    // keyboard-style ring if there was one.
    if (hadFocus && next)
        moveFocusTo(next(ok), focusShown);
    emit actionFinished(ok);
}

void BatchReportTab::moveFocusTo(QWidget *target, bool shown)
{
    // A hidden or disabled target is skipped, leaving focus wherever the busy period put it.
    if (target && target->isVisibleTo(this) && target->isEnabled()) {
        target->setFocus(shown ? Qt::TabFocusReason : Qt::OtherFocusReason);
        // Where the keyboard lands is in sight, below the claims as the
        // next step often is.
        scrollIntoView(target, window());
    }
}

QWidget *BatchReportTab::focusAfterProgress() const
{
    // After reporting, the transfer button is the next step when it can be pressed; otherwise
    // focus goes to the re-download button.
    AppButton *transfer = m_transferStep->transferButton();
    if (transfer->isVisibleTo(this) && transfer->isEnabled())
        return transfer;
    return m_redownload;
}

QWidget *BatchReportTab::focusAfterReturn() const
{
    // The next thing to do is choosing again and exporting.
    if (m_export->isVisibleTo(this) && m_export->isEnabled())
        return m_export;
    if (m_autoPick->isVisibleTo(this) && m_autoPick->isEnabled())
        return m_autoPick;
    return m_list;
}

void BatchReportTab::markReported()
{
    // Needs a store and refuses to start while another action runs.
    if (!m_store || m_busy)
        return;
    QPointer<WorkspaceStore> store = m_store;
    const QUuid id = m_budgetID;
    perform(
        [store, id]() -> QCoro::Task<bool> {
            // The store pointer is checked inside the action, since the coroutine may start after
            // the store is gone.
            if (!store)
                co_return false;
            const QUuid accountID = store->profile().accountID;
            std::function<void(Budget &)> change = [accountID](Budget &budget) {
                WorkspaceStore::markReportedChange(budget, accountID);
            };
            co_return co_await store->updateBudget(id, std::move(change));
        },
        [this](bool ok) -> QWidget * {
            // On failure, focus returns to the report button so the user can try again.
            return ok ? focusAfterProgress() : m_reportStep->reportButton();
        });
}

void BatchReportTab::returnReport()
{
    // Guarded like markReported: no store, or an action in progress, means nothing happens.
    if (!m_store || m_busy)
        return;
    QPointer<WorkspaceStore> store = m_store;
    const QUuid id = m_budgetID;
    perform(
        [store, id]() -> QCoro::Task<bool> {
            if (!store)
                co_return false;
            // Records the return with an empty note.
            co_return co_await store->markBatchReturned(id, QString());
        },
        [this](bool ok) -> QWidget * {
            // On failure, focus goes back to the return button.
            return ok ? focusAfterReturn() : m_reportStep->returnButton();
        });
}

void BatchReportTab::openTransfer()
{
    const auto batch = budget();
    if (!batch || !m_store)
        return;
    TransferToPayoutArguments arguments;
    arguments.budget = *batch;
    const QList<Claim> approved = approvedClaims();
    // The sheet gets the approved count and totals, the changes-requested count, and, as its
    // amount text, the HKD total of the last version's claims.
    arguments.claimCount = int(approved.size());
    arguments.approvedTotal = hkdTotal(approved);
    arguments.payoutTotal = approvedPayoutTotal();
    arguments.awaitingChanges = changesCount();
    arguments.amount = hkdTotal(versionClaims()).toString();
    // Focus is noted before the sheet opens, since the sheet takes it.
    QWidget *focused = window() ? window()->focusWidget() : nullptr;
    const bool hadFocus = focused && isAncestorOf(focused);
    const bool focusShown = hadFocus && reportTabFocusShows(focused);
    m_transferSheet = TransferToPayoutSheet::present(m_store, std::move(arguments), this);
    // The transfer button leaves once the batch is in payout; the undo
    // button that takes its place is not where focus returns to.
    connect(m_transferSheet.data(), &TransferToPayoutSheet::transferFinished, this,
            [this, hadFocus, focusShown](bool ok) {
                // After a successful transfer, the tab redraws first, so the re-download button's
                // visibility is current before focus goes to it.
                if (ok && hadFocus) {
                    refresh();
                    moveFocusTo(m_redownload, focusShown);
                }
            });
}

void BatchReportTab::openUndo()
{
    const auto batch = budget();
    if (!batch)
        return;
    DestructiveConfirmationArguments arguments;
    arguments.title = u"撤销转入待发放"_s;
    arguments.warning = batch->name + u" 将退出发放"_s;
    arguments.message =
        u"撤销后，本批报销单不再计入成员的应发金额；本批仍是已上报状态，需要时可以点“上级要求修改”。本批还没有任何发放记录。"_s;
    arguments.confirmationPrompt = u"请输入以下名称确认："_s;
    arguments.confirmationPlaceholder = u"完整输入名称"_s;
    arguments.buttonTitle = u"撤销转入待发放"_s;
    QWidget *focused = window() ? window()->focusWidget() : nullptr;
    const bool hadFocus = focused && isAncestorOf(focused);
    const bool focusShown = hadFocus && reportTabFocusShows(focused);
    // The confirmation calls back through a QPointer; once the tab is gone, it fails with
    // undoFailedText.
    arguments.confirm = [self = QPointer<BatchReportTab>(this), hadFocus,
                         focusShown](QString) -> QCoro::Task<std::optional<QString>> {
        if (!self)
            co_return BatchReportTab::undoFailedText;
        std::optional<QString> failure = co_await self->undoTransfer();
        // Undone, the transfer button is back where the undo button was:
        // focus does not land on it.
        if (self && !failure && hadFocus) {
            self->refresh();
            self->moveFocusTo(self->m_redownload, focusShown);
        }
        co_return failure;
    };
    m_undoSheet = DestructiveConfirmationSheet::present(std::move(arguments), this);
}

QCoro::Task<std::optional<QString>> BatchReportTab::undoTransfer()
{
    QPointer<WorkspaceStore> store = m_store;
    // No store means the undo cannot be attempted.
    if (!store)
        co_return undoFailedText;
    // The confirmation may have stood open while a refresh brought the
    // batch's first payment: a paid batch stays in payout.
    for (const Budget &batch : store->budgets())
        if (batch.id == m_budgetID && !batch.payouts.isEmpty())
            co_return undoWithPayoutsText;
    // Success gives no message. Failure gives the store's persistence error if the store still
    // exists and has one, and undoFailedText otherwise.
    const bool ok = co_await store->undoTransferToPayout(m_budgetID);
    if (ok)
        co_return std::nullopt;
    if (store && store->persistenceError())
        co_return *store->persistenceError();
    co_return undoFailedText;
}

void BatchReportTab::openAdvanced()
{
    // Like autoPick, only approved listed claims are offered.
    QList<Claim> candidates;
    for (const Claim &claim : listedClaims())
        if (claim.status == ClaimStatus::approved)
            candidates.append(claim);
    const auto cap = reportCap();
    // The cap becomes the sheet's starting target text, and no cap gives an empty target. The
    // chosen ids come back through choose() while the tab exists.
    m_amountSheet =
        AmountMatchSheet::present(this, std::move(candidates), cap ? cap->toString() : QString(),
                                  [self = QPointer<BatchReportTab>(this)](const QSet<QUuid> &ids) {
                                      if (self)
                                          self->choose(ids);
                                  });
}

void BatchReportTab::openApprovals(ApprovalQueue queue)
{
    // Without a store, there is nothing to open.
    if (m_store)
        ReportSteps::openApprovals(*m_store, m_budgetID, queue);
}

// --- drawing ---

void BatchReportTab::reconcile()
{
    // When the listed ids change, chosen ids no longer listed are dropped; for example a claim
    // that leaves the batch also leaves the selection.
    const QList<QUuid> listed = idsOf(listedClaims());
    if (listed != m_listedIDs) {
        m_listedIDs = listed;
        const QSet<QUuid> ids(listed.begin(), listed.end());
        m_selected.intersect(ids);
    }
    const QString key = reportKey();
    // A new report key alone does nothing unless the batch is now returned; then the selection is
    // reset to the last version's claims, replacing any earlier choice.
    if (key != m_reportKey) {
        m_reportKey = key;
        if (reportState() == ReportState::returned) {
            const QList<QUuid> ids = idsOf(versionClaims());
            m_selected = QSet<QUuid>(ids.begin(), ids.end());
        }
    }
}

void BatchReportTab::refresh()
{
    // Guards against re-entry: anything a redraw triggers that calls back here is ignored until
    // this pass ends.
    if (m_refreshing)
        return;
    const auto batch = budget();
    // With no batch (no store, or the budget removed), the tab keeps what it last drew.
    if (!batch)
        return;
    m_refreshing = true;
    m_scan = scanBatch(batch);
    reconcile();
    const ReportState state = reportState();
    // False on the very first refresh, since no state has been drawn yet, so nothing animates into
    // place.
    m_stateChanging = m_shownState && *m_shownState != state;
    m_shownState = state;
    m_find->setBudget(*batch);
    refreshAmounts(*batch);
    refreshClaims(*batch);
    // The step panels get the snapshot's version claims, counts and the last action's error before
    // the snapshot is dropped below.
    m_reportStep->refresh(*batch, m_scan->version, m_reportError, m_scan->review, m_scan->changes);
    m_transferStep->refresh(*batch, int(m_scan->approved.size()), m_scan->review, m_scan->changes);
    // Dropped, so that getters called between refreshes read the store again.
    m_scan.reset();
    m_stateChanging = false;
    m_refreshing = false;
}

void BatchReportTab::refreshAmounts(const Budget &budget)
{
    const bool reported = isReported();
    const auto cap = reportCap();
    const Decimal approvedTotal = hkdTotal(approvedClaims());
    const Decimal selectedTotal = hkdTotal(selectedClaims());
    // The key joins cap, approved total, selected total and the reported flag; for example
    // "5000|6200|4800|0". Its last character is that flag.
    const QString figuresKey = (cap ? cap->toString() : u"-"_s) + u'|' + approvedTotal.toString() +
                               u'|' + selectedTotal.toString() + u'|' + QString::number(reported);
    if (figuresKey != m_figuresKey) {
        // Relabelling is detected from the key's last character, the reported flag, which flips
        // "已选中" to "本批上报"; for example "…|0" becoming "…|1".
        const bool relabelled = m_figuresKey.isEmpty() || m_figuresKey.back() != figuresKey.back();
        m_figuresKey = figuresKey;
        // Every item, stretches included, is taken out and deleted before the three figures are
        // added between fresh stretches.
        const auto rebuild = [&] {
            // Plain labels, gone at once so that old and new never overlap.
            while (QLayoutItem *item = m_figures->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            m_figures->addStretch(1);
            m_figures->addWidget(new BudgetAmount(u"上报上限"_s, cap, u"不限"_s, m_figuresRow));
            m_figures->addWidget(
                new BudgetAmount(u"已通过合计"_s, approvedTotal, u"未设总额"_s, m_figuresRow));
            m_figures->addWidget(new BudgetAmount(reported ? u"本批上报"_s : u"已选中"_s,
                                                  selectedTotal, u"未设总额"_s, m_figuresRow));
            m_figures->addStretch(1);
        };
        // "已选中" becomes "本批上报" (and back) as the report's state changes.
        if (m_stateChanging && relabelled)
            Motion::crossFade(m_figuresRow, reportStateMotion(), rebuild);
        else
            rebuild();
    }

    const bool inGroup = group().has_value();
    const Decimal others = groupReportedTotal();
    ClaimAllowanceSummaryArguments bar;
    // The bar counts the other batches' reported total as used and places the limit that far past
    // the cap; for example 7500 used and a cap of 2500 give a limit of 10000. With no cap, no
    // limit is set.
    bar.used = others;
    if (cap)
        bar.limit = others + *cap;
    bar.unlimited = false;
    bar.pending = Decimal(0);
    bar.waiting = selectedTotal;
    bar.waitingLabel = reported ? u"本批上报"_s : u"本轮选中"_s;
    bar.isGroup = inGroup;
    bar.titleSize = 14;
    bar.hardLimit = false;
    bar.usedLabel = inGroup ? u"组内其他批次已上报"_s : u"已上报"_s;
    bar.limitLabel = u"上限"_s;
    bar.pendingLabel = u"本次"_s;
    bar.remainingLabel = u"剩余"_s;
    bar.barHeight = 12;
    bar.showsFigures = true;
    bar.noLimitText = u"不限上限"_s;
    // The arguments are only replaced when they differ from what the bar already holds.
    if (!(bar == m_bar->arguments())) {
        // Its legend's "本轮选中" becomes "本批上报" (and back) with the state.
        if (m_stateChanging && bar.waitingLabel != m_bar->arguments().waitingLabel)
            Motion::crossFade(m_bar, reportStateMotion(), [&] { m_bar->setArguments(bar); });
        else
            m_bar->setArguments(bar);
    }

    m_explanation->setText(capExplanation());
    m_capField->lineEdit()->setPlaceholderText(defaultCapText());
    m_capField->setEnabled(!reported);
    // A reported batch's cap field fades to the metrics' disabled opacity.
    const qreal dim = reported ? metrics().disabledFieldOpacity : 1.0;
    // A state change animates toward the new opacity. Otherwise the value jumps, but only when no
    // animation is running and the value differs, so a running fade is never cut short.
    if (m_stateChanging)
        m_capDim->setTarget(dim);
    else if (!m_capDim->isRunning() && m_capDim->value() != dim)
        m_capDim->jumpTo(dim);
    // Invalid means text was typed but gave no cap; an empty field is never invalid.
    const bool invalid = !m_capText.isEmpty() && !cap;
    // The field wears the error frame the way a form field block sets it.
    if (m_capField->property("vestranoFieldHasError").toBool() != invalid) {
        m_capField->setProperty("vestranoFieldHasError", invalid);
        m_capField->update();
        for (QWidget *child : m_capField->findChildren<QWidget *>())
            child->update();
    }
    m_capErrorLine->setMessage(invalid ? std::optional(capError) : std::nullopt);
    // The reset link shows only while a custom cap is typed and the batch is not reported.
    showForState(m_resetCap, !m_capText.isEmpty() && !reported);
    (void)budget;
}

void BatchReportTab::showForState(QWidget *widget, bool visible)
{
    // During a state change the widget fades in or out; otherwise it is shown or hidden at once.
    if (m_stateChanging)
        Motion::setVisible(widget, visible, reportStateMotion());
    else
        widget->setVisible(visible);
}

void BatchReportTab::applyCapDim()
{
    const qreal opacity = m_capDim->value();
    // At full opacity with the animation stopped, the effect is removed, so the field draws
    // without one.
    if (opacity >= 1 && !m_capDim->isRunning()) {
        m_capField->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_capField->graphicsEffect());
    // The opacity effect is made once and reused on every later step.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_capField);
        m_capField->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

void BatchReportTab::refreshClaims(const Budget &budget)
{
    const ReportState state = reportState();
    const bool reported = state == ReportState::reported;
    const bool returned = state == ReportState::returned;
    const QList<Claim> listed = listedClaims();
    const QSet<QUuid> selection = selectionIDs();
    const QList<Claim> chosen = selectedClaims();
    const int review = reviewCount();
    const int changes = changesCount();
    const bool locked = selectionLocked();

    // Reporting a part of the chosen claims (or a return that brings the
    // rest back) changes the counts with the state's motion.
    const QString heading = u"上报单据（"_s + QString::number(chosen.size()) + u" / "_s +
                            QString::number(listed.size()) + u"）"_s;
    // The heading counts chosen over listed claims, for example "上报单据（3 / 5）".
    if (m_stateChanging)
        Motion::setText(m_claimsPanel->heading(), heading, reportStateMotion());
    else
        m_claimsPanel->heading()->setText(heading);

    // The notice about claims still awaiting review or changes.
    const QString pending =
        !reported && review + changes >= 1
            ? ReportSteps::pendingText(review, changes) + u"，全部处理完才能挑选和导出。"_s
            : QString();
    // The counts are part of the key, so the notice's actions are rebuilt when the counts change
    // even if the text stays the same.
    const QString pendingKey =
        pending + u'|' + QString::number(review) + u'|' + QString::number(changes);
    if (pendingKey != m_pendingKey) {
        m_pendingKey = pendingKey;
        // A return brings the notice back while claims still wait (and a
        // report takes it away): it comes and goes with the state's motion.
        while (QLayoutItem *item = m_pendingSlot->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                if (m_stateChanging)
                    Motion::fadeOut(widget, reportStateMotion());
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        if (!pending.isEmpty()) {
            auto *notice = new PanelNotice(
                true, pending,
                new PendingActions(m_store, m_budgetID, review, changes,
                                   [this] { openApprovals(ApprovalQueue::changes); }),
                m_claimsPanel);
            m_pendingSlot->addWidget(notice);
            if (m_stateChanging)
                Motion::fadeIn(notice, reportStateMotion());
        }
    }

    // With nothing listed, only the empty text shows; the toolbar, list and export row are hidden.
    const bool empty = listed.isEmpty();
    m_empty->setVisible(empty);
    m_toolbar->setVisible(!empty);
    m_list->setVisible(!empty);
    m_exportRow->setVisible(!empty);

    const auto applyToolbar = [&] {
        // The link reads "清空" when the number chosen equals the number listed, and "全选" otherwise,
        // matching toggleAll.
        m_toggleAll->setText(selection.size() == listed.size() ? u"清空"_s : u"全选"_s);
        m_toggleAll->setAccessibleName(m_toggleAll->text());
        m_toggleAll->updateGeometry();
        m_toggleAll->setEnabled(!locked);
        m_more->setEnabled(!locked);
        m_autoPick->setEnabled(!locked);
    };
    // Reporting locks the choosing (a return frees it again): the toolbar
    // dims with the state's motion.
    if (m_stateChanging && m_autoPick->isEnabled() == locked)
        Motion::crossFade(m_toolbar, reportStateMotion(), applyToolbar);
    else
        applyToolbar();
    m_messageLine->setText(m_message);
    m_messageLine->setVisible(!m_message.isEmpty());

    // The rows: codes, warnings and the selection.
    const QHash<QUuid, QString> codes = reportCodes();
    const QHash<QUuid, QString> lastCodes = returned ? lastVersionCodes() : QHash<QUuid, QString>{};
    QHash<QUuid, ClaimReportCode> rowCodes;
    for (const Claim &claim : listed) {
        std::optional<QString> code;
        if (codes.contains(claim.id))
            code = codes.value(claim.id);
        else if (returned && lastCodes.contains(claim.id))
            code = lastCodes.value(claim.id);
        else if (returned && selection.contains(claim.id))
            code = u"新"_s;
        const std::optional<QString> warning = codeWarning(claim.status);
        if (!code && !warning)
            continue;
        ClaimReportCode entry;
        entry.code = code.value_or(QString());
        entry.warning = warning;
        // In a returned batch, a row not chosen is muted.
        entry.muted = returned && !selection.contains(claim.id);
        rowCodes.insert(claim.id, entry);
    }
    // The model is only given a new list when id, status or HKD amount changed for some claim.
    const bool listChanged = claimsKey(m_model->claims()) != claimsKey(listed);
    // The rows key covers the lock, each row's code, warning and mute, and the chosen ids.
    QString rowsKey = QString::number(locked);
    for (const Claim &claim : listed) {
        const auto it = rowCodes.constFind(claim.id);
        if (it != rowCodes.cend())
            rowsKey += claim.id.toString() + it->code + it->warning.value_or(u"-"_s) +
                       QString::number(it->muted);
    }
    // The ids are sorted because a set's iteration order is not fixed, and the key must be the
    // same for the same selection.
    QStringList selectionKey;
    for (const QUuid &id : selection)
        selectionKey.append(id.toString());
    selectionKey.sort();
    rowsKey += selectionKey.join(QString());
    const bool rowsChanged = rowsKey != m_rowsKey;
    // Runs inside a cross-fade during state changes, so the model must only change inside it.
    const auto applyRows = [&] {
        if (listChanged) {
            m_model->setClaims(listed);
            static_cast<FittedClaimList *>(m_list)->fit();
        }
        if (rowsChanged) {
            m_rowsKey = rowsKey;
            m_model->setReportCodes(rowCodes);
            m_model->setSelection(selection);
            const QList<QUuid> listedIDs = idsOf(listed);
            // When locked, every listed row's selection circle is disabled; otherwise none is.
            m_model->setSelectionDisabled(locked ? QSet<QUuid>(listedIDs.begin(), listedIDs.end())
                                                 : QSet<QUuid>{});
        }
        // The list is refitted on every refresh, not only after a new list, since codes and
        // warnings can change row heights.
        static_cast<FittedClaimList *>(m_list)->fit();
    };
    // The rows take on (or give up) their report codes and locked circles
    // with the state's motion.
    if (m_stateChanging && (listChanged || rowsChanged))
        Motion::crossFade(m_list, reportStateMotion(), applyRows);
    else
        applyRows();

    // The export row.
    const QList<Claim> unapproved = selectedUnapprovedClaims();
    QString warning;
    // The warning only appears before reporting, with no claims pending, when some chosen claims
    // are no longer approved.
    if (!reported && !unapproved.isEmpty() && review + changes == 0) {
        QStringList items;
        const QHash<QUuid, QString> chosenCodes = codes;
        for (const Claim &claim : unapproved) {
            // Each unapproved claim is named by its report code when it has one, falling back to
            // its reference number, then by its payee's full name.
            QString label = chosenCodes.contains(claim.id) ? chosenCodes.value(claim.id)
                                                           : claim.refNo.value_or(QString());
            items.append(label + u" "_s + fullName(claim.payee));
        }
        warning = QString::number(unapproved.size()) + u" 张还没重新通过："_s +
                  items.join(u"、"_s) + u"。"_s;
    }
    // A return can bring a warning about chosen claims that are no longer
    // approved: it comes (and goes) with the state's motion.
    if (!warning.isEmpty() && warning != m_warning->text()) {
        // An empty warning keeps the old text; the label is just hidden. The cross-fade is only
        // used when the label is already showing.
        if (m_stateChanging && !m_warning->isHidden())
            Motion::crossFade(m_warning, reportStateMotion(), [&] { m_warning->setText(warning); });
        else
            m_warning->setText(warning);
    }
    showForState(m_warning, !warning.isEmpty());
    // The export button gives way to the re-download as the batch is
    // reported, and comes back when it is returned.
    showForState(m_export, !reported);
    // Export needs a non-empty selection, no unapproved chosen claims and no pending claims; it
    // reads m_selected, since export is only shown outside the reported state.
    m_export->setEnabled(!m_selected.isEmpty() && unapproved.isEmpty() && review + changes == 0);
    showForState(m_redownload, reported);

    // Claims approved since the report.
    const QList<Claim> unreported = unreportedApprovedClaims();
    // Only in the reported state, and only with at least one approved claim outside the report.
    showForState(m_unreported, reported && !unreported.isEmpty());
    if (reported && !unreported.isEmpty()) {
        m_unreportedTitle->setText(u"未上报的已通过单据（"_s + QString::number(unreported.size()) +
                                   u"）"_s);
        // This model is reset only when the unreported claims change by id, status or amount.
        if (claimsKey(m_unreportedModel->claims()) != claimsKey(unreported)) {
            m_unreportedModel->setClaims(unreported);
            QHash<QUuid, ClaimReportCode> dashes;
            for (const Claim &claim : unreported)
                dashes.insert(claim.id, ClaimReportCode{u"—"_s, std::nullopt, true});
            m_unreportedModel->setReportCodes(dashes);
            m_unreportedModel->setSelection(QSet<QUuid>{});
            const QList<QUuid> ids = idsOf(unreported);
            m_unreportedModel->setSelectionDisabled(QSet<QUuid>(ids.begin(), ids.end()));
        }
        static_cast<FittedClaimList *>(m_unreportedList)->fit();
    }
    (void)budget;
}
