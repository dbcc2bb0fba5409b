/*
 * Holds the rules and widgets for the two steps that follow a budget batch from report to payout.
 * The ReportSteps functions derive, from the store and a Budget, whether the batch may be reported
 * or transferred, which notice blocks it and what summary line to show. StepPanel is the shared
 * frame: a numbered badge, a title with a status pill, a summary, action buttons and a keyed list
 * of content rows. ReportStep and TransferStep each rebuild that frame in refresh from the current
 * budget, and they pass button clicks to callbacks supplied by the caller. The review and changes
 * counts are computed from the store or, through the longer overloads, supplied by a caller who
 * has already counted them.
 */
#include "reporting/ReportStepPanels.h"

#include "model/BudgetRules.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceStore.h"
#include "ui/AnimationEffects.h"
#include "ui/AppButton.h"
#include "ui/Palette.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// Maps each tone to the colour used by both the badge and the pill.
QColor stepToneColor(StepTone tone)
{
    switch (tone) {
    case StepTone::idle:
        return Palette::color(PaletteRole::secondaryText);
    case StepTone::ready:
        return Palette::color(PaletteRole::accent);
    case StepTone::attention:
        return Palette::systemOrange();
    case StepTone::done:
        return Palette::color(PaletteRole::success);
    }
    // Reached only for a value outside the enum's listed cases.
    return Palette::color(PaletteRole::secondaryText);
}

// --- rules ---

namespace ReportSteps {

bool isCollecting(const Budget &budget)
{
    // True only while the effective end is still in the future; at the exact end instant the batch
    // counts as no longer collecting.
    return effectiveEnd(budget) > Clock::now();
}

// Returns nothing when the budget is unknown or the store does not administer it, so every count
// built on this is then zero.
QList<Claim> batchClaims(const WorkspaceStore &store, const QUuid &budgetID,
                         const QSet<ClaimStatus> &statuses)
{
    QList<Claim> claims;
    const auto batch = std::find_if(store.budgets().cbegin(), store.budgets().cend(),
                                    [&budgetID](const Budget &b) { return b.id == budgetID; });
    if (batch == store.budgets().cend() || !store.administers(*batch))
        return claims;
    // Claims keep the store's order; a claim is included when its status is any of the given ones.
    for (const Claim &claim : store.claims())
        if (claim.budgetID == budgetID && statuses.contains(claim.status))
            claims.append(claim);
    return claims;
}

int reviewCount(const WorkspaceStore &store, const QUuid &budgetID)
{
    return int(batchClaims(store, budgetID, {ClaimStatus::submitted}).size());
}

int changesCount(const WorkspaceStore &store, const QUuid &budgetID)
{
    return int(batchClaims(store, budgetID, {ClaimStatus::changesRequested}).size());
}

// For example, review 2 and changes 1 give "还有 2 张待审核、1 张待补件"; when both are zero the result is an
// empty string.
QString pendingText(int review, int changes)
{
    QStringList parts;
    if (review >= 1)
        parts.append(QString::number(review) + u" 张待审核"_s);
    if (changes >= 1)
        parts.append(QString::number(changes) + u" 张待补件"_s);
    if (parts.isEmpty())
        return {};
    return u"还有 "_s + parts.join(u"、"_s);
}

std::optional<StepNotice> reportNotice(const WorkspaceStore &store, const Budget &budget)
{
    // Counts the pending claims from the store, then applies the same rules as the overload below.
    return reportNotice(store, budget, reviewCount(store, budget.id),
                        changesCount(store, budget.id));
}

std::optional<StepNotice> reportNotice(const WorkspaceStore &store, const Budget &budget,
                                       int review, int changes)
{
    // A batch whose report is in any state other than returned has no notice at all.
    const bool returned = budget.report && budget.report->state == BatchReport::State::returned;
    if (budget.report && !returned)
        return std::nullopt;
    // The checks run in a fixed order and the first one that matches wins. While the budget is
    // still collecting, that is the only thing reported, even if claims are also pending.
    if (isCollecting(budget))
        return StepNotice{true,
                          u"预算还在收集中（"_s + deadlineText(budget) +
                              u"），截止或提前结束后才能上报。"_s,
                          false};
    // Pending claims give a warning that asks for the review and changes shortcuts.
    if (review + changes >= 1)
        return StepNotice{true,
                          pendingText(review, changes) + u"，全部处理完才能"_s +
                              (returned ? u"重新上报"_s : u"上报"_s) + u"。"_s,
                          true};
    const QString exportFirst = returned ? u"修改后请先导出报销包。"_s : u"请先导出报销包。"_s;
    // Without any export, the notice is informational rather than a warning.
    if (!budget.lastExport)
        return StepNotice{false, exportFirst, false};
    // After a return, an export counts only if it is strictly later than the return time. An
    // export made at the same instant is treated as stale, and with no return time this check is
    // skipped.
    if (returned && budget.report->returnedAt &&
        !(budget.lastExport->exportedAt > *budget.report->returnedAt))
        return StepNotice{false, u"修改后请先导出报销包。"_s, false};
    // An export with no entries raises no notice.
    if (budget.lastExport->entries.isEmpty())
        return std::nullopt;
    // If a claim id appears twice in the store, the first status found is the one kept.
    QHash<QUuid, ClaimStatus> statuses;
    for (const Claim &claim : store.claims())
        if (!statuses.contains(claim.id))
            statuses.insert(claim.id, claim.status);
    // Every exported claim must still exist and still be approved. A deleted claim, or one that
    // has moved back, asks for a fresh export.
    for (const ReportEntry &entry : budget.lastExport->entries) {
        const auto found = statuses.constFind(entry.claimID);
        if (found == statuses.constEnd() || *found != ClaimStatus::approved)
            return StepNotice{false, u"导出的单据中有尚未通过的，请重新导出。"_s, false};
    }
    return std::nullopt;
}

QString reporterName(const WorkspaceStore &store, const QUuid &accountID)
{
    // Uses the first profile with this account; when none matches, a fixed administrator label is
    // returned.
    for (const PayeeProfile &person : store.allProfiles())
        if (person.accountID == accountID)
            return fullName(person);
    return u"管理员"_s;
}

QString reportSummary(const WorkspaceStore &store, const Budget &budget,
                      const QList<Claim> &versionClaims)
{
    // Before any report, the summary describes the latest export or says there has been none.
    if (!budget.report) {
        if (!budget.lastExport)
            return u"尚未导出报销包"_s;
        return u"最近导出 "_s + formatDateTime(budget.lastExport->exportedAt) + u"，"_s +
               QString::number(budget.lastExport->entries.size()) + u" 张"_s;
    }
    if (budget.report->state == BatchReport::State::reported) {
        // A reported batch without versions has no summary.
        if (budget.report->versions.isEmpty())
            return {};
        const ReportVersion &version = budget.report->versions.constLast();
        Decimal total(0);
        // The count and total come from versionClaims as supplied by the caller, while the time
        // and the reporter come from the last version.
        for (const Claim &claim : versionClaims)
            total += claim.hkdAmount();
        return formatDateTime(version.reportedAt) + u" 由 "_s +
               reporterName(store, version.reportedBy) + u" 上报，"_s +
               QString::number(versionClaims.size()) + u" 张，合计 "_s + formatHKD(total);
    }
    // In the returned state, the return time is prefixed only when it is known.
    QString text;
    if (budget.report->returnedAt)
        text = formatDateTime(*budget.report->returnedAt) + u" "_s;
    return text + u"上级要求修改，修改后导出报销包并重新上报"_s;
}

bool canTransfer(const WorkspaceStore &store, const Budget &budget, int approvedCount)
{
    return canTransfer(budget, approvedCount, reviewCount(store, budget.id),
                       changesCount(store, budget.id));
}

bool canTransfer(const Budget &budget, int approvedCount, int review, int changes)
{
    // All five conditions must hold. A returned report blocks the transfer even when every claim
    // is approved.
    return budget.report && budget.report->state == BatchReport::State::reported &&
           !isCollecting(budget) && review + changes == 0 && approvedCount > 0;
}

std::optional<StepNotice> transferNotice(const WorkspaceStore &store, const Budget &budget,
                                         int approvedCount)
{
    return transferNotice(budget, approvedCount, reviewCount(store, budget.id),
                          changesCount(store, budget.id));
}

std::optional<StepNotice> transferNotice(const Budget &budget, int approvedCount, int review,
                                         int changes)
{
    // No notice is given once transferred, before reporting, or when the transfer is already
    // allowed; only blocked, reported batches get one.
    if (budget.transferredToPayoutAt || !budget.report ||
        budget.report->state != BatchReport::State::reported ||
        canTransfer(budget, approvedCount, review, changes))
        return std::nullopt;
    if (isCollecting(budget))
        return StepNotice{true,
                          u"预算还在收集中（"_s + deadlineText(budget) +
                              u"），截止或提前结束后才能转入待发放。"_s,
                          false};
    if (review + changes >= 1)
        return StepNotice{true, pendingText(review, changes) + u"，全部处理完才能转入待发放。"_s,
                          true};
    // With the report reported, collection over and nothing pending, the only failing condition of
    // canTransfer left for non-negative counts is approvedCount > 0.
    return StepNotice{false, u"本批没有已通过的报销单。"_s, false};
}

void openApprovals(WorkspaceStore &store, const QUuid &budgetID, ApprovalQueue queue)
{
    // The stored scope is "budget:" followed by the id in upper case without braces, the
    // 36-character form.
    QSettings().setValue(approvalScopeKey,
                         u"budget:"_s + budgetID.toString(QUuid::WithoutBraces).toUpper());
    // The queue request is set first, then the page navigation request.
    store.navigation().setApprovalQueueRequest(queue);
    store.navigation().setNavigationRequest(WorkspacePage::approvals);
}

} // namespace ReportSteps

// --- painted parts ---

namespace {

// The round badge: the step number, or a check mark once done.
class StepBadge : public QWidget {
public:
    StepBadge(int step, QWidget *parent)
        : QWidget(parent)
        , m_step(step)
    {
        // A fixed square size keeps the ellipse drawn over rect() a circle.
        const int size = StepPanel::metrics().badgeSize;
        setFixedSize(size, size);
    }
    void setTone(StepTone tone)
    {
        m_tone = tone;
        // Changing the tone schedules a repaint; the step number never changes after construction.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const StepPanelMetrics &m = StepPanel::metrics();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tone = stepToneColor(m_tone);
        painter.setPen(Qt::NoPen);
        // The fill is the tone colour at reduced opacity, and the number or check mark is drawn in
        // the full colour.
        painter.setBrush(Palette::withOpacity(tone, m.toneFillOpacity));
        painter.drawEllipse(rect());
        // Once done, the check mark replaces the number and is centred in a box of the symbol's
        // extent; the early return skips the number.
        if (m_tone == StepTone::done) {
            const qreal extent = symbolExtent(m.badgeSymbolPixelSize);
            const QRectF box((width() - extent) / 2, (height() - extent) / 2, extent, extent);
            Symbol::paint(&painter, box, u"checkmark"_s, tone);
            return;
        }
        painter.setPen(tone);
        painter.setFont(uiFont(m.badgeNumberPixelSize, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_step));
    }

private:
    int m_step;
    StepTone m_tone = StepTone::idle;
};

// The status word(s) on a tinted capsule.
class StepPill : public QWidget {
public:
    explicit StepPill(QWidget *parent)
        : QWidget(parent)
    {
        // A fixed size policy makes the layout use sizeHint exactly, so the capsule hugs its text.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void set(const QString &text, StepTone tone)
    {
        m_text = text;
        m_tone = tone;
        setAccessibleName(text);
        // sizeHint depends on the text, so the layout is told the geometry may have changed.
        updateGeometry();
        update();
    }
    [[nodiscard]] QString text() const { return m_text; }
    // The width is the text's advance plus padding on both sides; for example, a 40-pixel text
    // with 8 pixels of padding gives a 56-pixel-wide pill.
    QSize sizeHint() const override
    {
        const StepPanelMetrics &m = StepPanel::metrics();
        const QFontMetrics metrics(uiFont(m.pillPixelSize, QFont::DemiBold));
        return {metrics.horizontalAdvance(m_text) + 2 * m.pillPaddingX,
                metrics.height() + 2 * m.pillPaddingY};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const StepPanelMetrics &m = StepPanel::metrics();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tone = stepToneColor(m_tone);
        // A corner radius of half the height turns the short ends into semicircles.
        const qreal radius = height() / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withOpacity(tone, m.toneFillOpacity));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setPen(tone);
        painter.setFont(uiFont(m.pillPixelSize, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    StepTone m_tone = StepTone::idle;
};

ColorSource noticeColor(bool warning)
{
    // Warnings get a source that returns the system orange; plain notices use the secondary text
    // role.
    if (warning)
        return [] {
            return Palette::systemOrange();
        };
    return roleColor(PaletteRole::secondaryText);
}

} // namespace

// --- PanelNotice ---

PanelNotice::PanelNotice(bool warning, const QString &text, QWidget *action, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_warning(warning)
{
    const StepPanelMetrics &m = StepPanel::metrics();
    // The minimum height keeps a one-line notice as tall as one that carries action buttons.
    setMinimumHeight(m.noticeMinimumHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m.noticeSpacing);
    SymbolLabelParts parts;
    parts.symbol = warning ? u"exclamationmark.circle"_s : u"info.circle"_s;
    parts.text = text;
    parts.color = noticeColor(warning);
    parts.font = uiFont(m.noticePixelSize);
    // The label's stretch factor of 1 gives it all the width the action does not take.
    row->addWidget(new SymbolLabel(parts, this), 1, Qt::AlignVCenter);
    // The action is optional. When given, it is reparented to the notice, so it is destroyed with
    // the notice.
    if (action) {
        row->addSpacing(m.noticeGapMinimum);
        action->setParent(this);
        row->addWidget(action, 0, Qt::AlignVCenter);
    }
    setAccessibleName(text);
}

// --- PendingActions ---

PendingActions::PendingActions(WorkspaceStore *store, const QUuid &budgetID, int review,
                               int changes, std::function<void()> showChanges, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(StepPanel::metrics().actionSpacing);
    // The guard makes a click after the store's destruction do nothing.
    const QPointer<WorkspaceStore> guarded(store);
    // Each shortcut is built only when its count is at least 1.
    if (review >= 1) {
        m_review = new AppButton(u"去审核"_s, this);
        m_review->setSymbol(u"checklist"_s);
        connect(m_review, &QAbstractButton::clicked, this, [guarded, budgetID] {
            if (guarded)
                ReportSteps::openApprovals(*guarded, budgetID, ApprovalQueue::review);
        });
        row->addWidget(m_review);
    }
    if (changes >= 1) {
        m_changes = new AppButton(u"查看待补件"_s, this);
        m_changes->setSymbol(u"doc.badge.ellipsis"_s);
        connect(m_changes, &QAbstractButton::clicked, this, [showChanges] {
            if (showChanges)
                showChanges();
        });
        row->addWidget(m_changes);
    }
    // With neither button the widget hides, leaving no empty gap in the notice row.
    if (!m_review && !m_changes)
        hide();
}

// --- StepPanel ---

StepPanel::StepPanel(int step, const QString &title, QWidget *parent)
    : Panel(QString(), parent)
    , m_step(step)
{
    const StepPanelMetrics &m = metrics();
    auto *heading = new QHBoxLayout;
    heading->setSpacing(m.headingSpacing);
    auto *badge = new StepBadge(step, this);
    // The badge and the pill are stored through base-class pointers; setStatus and label() cast
    // them back, relying on this constructor having created those exact types.
    m_badge = badge;
    heading->addWidget(badge, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(m.titleLineSpacing);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(m.titleSpacing);
    m_title =
        new PaletteLabel(title, roleColor(PaletteRole::primaryText),
                         uiFont(m.titlePixelSize, QFont::DemiBold), TextWrap::singleLine, this);
    titleRow->addWidget(m_title, 0, Qt::AlignVCenter);
    m_pill = new StepPill(this);
    titleRow->addWidget(m_pill, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    m_summary = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText),
                                 uiFont(m.summaryPixelSize), TextWrap::wrap, this);
    texts->addWidget(m_summary);
    heading->addLayout(texts, 1);
    heading->addSpacing(m.gapMinimum);
    // Subclasses place their buttons here through actionsLayout().
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(m.actionSpacing);
    heading->addLayout(m_actions);

    auto *headingBox = new QWidget(this);
    headingBox->setMinimumHeight(m.headingMinimumHeight);
    headingBox->setLayout(heading);
    // The heading's margins are cleared so it lines up with the panel's content.
    heading->setContentsMargins(0, 0, 0, 0);
    addWidget(headingBox);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    // The content rows keep the panel's own spacing between them.
    m_content->setSpacing(contentLayout()->spacing());
    addLayout(m_content);
    setAccessibleName(title);
}

const StepPanelMetrics &StepPanel::metrics()
{
    static const StepPanelMetrics m;
    return m;
}

void StepPanel::setStatus(const QString &label, StepTone tone, const QString &summary)
{
    // The old label and summary fade out as the new ones fade in, at the pace
    // of the report's state changes.
    const MotionCurve change = MotionCurve::easeInOut(stateChangeMs);
    auto *pill = static_cast<StepPill *>(m_pill);
    // The pill cross-fades only when its label or tone actually changes, so repeated refreshes
    // with the same status do not animate.
    if (pill->text() != label || m_tone != tone)
        Motion::crossFade(pill, change, [pill, &label, tone] { pill->set(label, tone); });
    // The tone is recorded for the next comparison; the badge simply takes the new tone.
    m_tone = tone;
    static_cast<StepBadge *>(m_badge)->setTone(tone);
    // An empty summary fades out before its text is cleared. A hidden one gets its text first, so
    // it fades in already showing it, and a visible one animates straight to the new text.
    if (summary.isEmpty()) {
        Motion::setVisible(m_summary, false, change);
        m_summary->setText(summary);
    } else if (m_summary->isHidden()) {
        m_summary->setText(summary);
        Motion::setVisible(m_summary, true, change);
    } else {
        Motion::setText(m_summary, summary, change);
    }
}

QString StepPanel::label() const
{
    return static_cast<StepPill *>(m_pill)->text();
}

QString StepPanel::summary() const
{
    return m_summary->text();
}

void StepPanel::setContent(const QList<StepContentItem> &items)
{
    const MotionCurve change = MotionCurve::easeInOut(stateChangeMs);
    QStringList keys;
    for (const StepContentItem &item : items)
        keys.append(item.key);
    QHash<QString, QWidget *> kept;
    // Every layout item is taken out. Position i matches the keys recorded by the previous call,
    // and items without a widget are skipped but still advance i.
    for (qsizetype i = 0; QLayoutItem *item = m_content->takeAt(0); ++i) {
        QWidget *widget = item->widget();
        delete item;
        if (!widget)
            continue;
        const QString key = m_contentKeys.value(i);
        // The first widget for each key that is still wanted is kept. Dropped keys and repeats
        // fade out and are deleted later.
        if (keys.contains(key) && !kept.contains(key)) {
            kept.insert(key, widget);
            continue;
        }
        Motion::fadeOut(widget, change);
        widget->hide();
        widget->deleteLater();
    }
    // The keys are stored in the new order for the next call to match against.
    m_contentKeys = keys;
    // Rows are re-added in the new order. For example, old keys [notice, error|x] and new keys
    // [notice] keep the notice widget as it was and fade out the error row. A key listed twice
    // reuses the kept widget only once and builds a fresh one for the second entry.
    for (const StepContentItem &item : items) {
        QWidget *widget = kept.take(item.key);
        const bool entering = !widget;
        if (entering)
            widget = item.make(this);
        m_content->addWidget(widget);
        if (entering)
            Motion::fadeIn(widget, change);
    }
}

QList<QWidget *> StepPanel::content() const
{
    QList<QWidget *> widgets;
    // Returns the widgets in layout order and skips items that hold no widget.
    for (int i = 0; i < m_content->count(); ++i)
        if (QWidget *widget = m_content->itemAt(i)->widget())
            widgets.append(widget);
    return widgets;
}

// --- ReportStep ---

namespace {

PaletteLabel *plainText(const QString &text, QWidget *parent)
{
    return new PaletteLabel(text, roleColor(PaletteRole::primaryText),
                            uiFont(StepPanel::metrics().noticePixelSize), TextWrap::wrap, parent);
}

// A step's notice row, with the shortcuts to the pending claims when it
// calls for them. It is the same notice while it says the same and its
// shortcuts stand for the same counts.
StepContentItem noticeItem(const StepNotice &notice, const QPointer<WorkspaceStore> &store,
                           const QUuid &budgetID, int review, int changes,
                           const std::function<void()> &showChanges)
{
    // The key joins the warning flag as 0 or 1 and the text. The counts are appended only when
    // shortcuts are shown, so a change in the counts rebuilds the row with the right buttons.
    QString key = u"notice|"_s + QString::number(notice.warning) + u'|' + notice.text;
    if (notice.pendingActions)
        key += u'|' + QString::number(review) + u'|' + QString::number(changes);
    // The factory captures everything by value, so setContent can call it after the caller's
    // locals are gone.
    return {key, [notice, store, budgetID, review, changes, showChanges](QWidget *parent) {
                QWidget *action = nullptr;
                if (notice.pendingActions)
                    action = new PendingActions(store, budgetID, review, changes, showChanges);
                return static_cast<QWidget *>(
                    new PanelNotice(notice.warning, notice.text, action, parent));
            }};
}

} // namespace

ReportStep::ReportStep(WorkspaceStore *store, Actions actions, QWidget *parent)
    : StepPanel(1, u"上报"_s, parent)
    , m_store(store)
    , m_actions(std::move(actions))
{
    m_report =
        new AppButton(u"标记为已上报"_s, AppButtonStyle{AppButtonKind::primary, false}, this);
    m_report->setSymbol(u"checkmark.seal"_s);
    m_return = new AppButton(u"上级要求修改"_s, this);
    m_return->setSymbol(u"arrow.uturn.backward"_s);
    actionsLayout()->addWidget(m_report, 0, Qt::AlignVCenter);
    actionsLayout()->addWidget(m_return, 0, Qt::AlignVCenter);
    // Each click forwards to its callback, and an empty callback makes it a no-op.
    connect(m_report, &QAbstractButton::clicked, this, [this] {
        if (m_actions.markReported)
            m_actions.markReported();
    });
    connect(m_return, &QAbstractButton::clicked, this, [this] {
        if (m_actions.returnReport)
            m_actions.returnReport();
    });
}

void ReportStep::refresh(const Budget &budget, const QList<Claim> &versionClaims,
                         const QString &error)
{
    // After the store is destroyed, refresh leaves the panel untouched.
    if (!m_store)
        return;
    refresh(budget, versionClaims, error, ReportSteps::reviewCount(*m_store, budget.id),
            ReportSteps::changesCount(*m_store, budget.id));
}

void ReportStep::refresh(const Budget &budget, const QList<Claim> &versionClaims,
                         const QString &error, int review, int changes)
{
    if (!m_store)
        return;
    const WorkspaceStore &store = *m_store;
    // With no report the state is empty, and it shows as the preparing label in the ready tone.
    const std::optional<BatchReport::State> state =
        budget.report ? std::optional(budget.report->state) : std::nullopt;
    // The notice is kept as a member because it also decides whether the report button is enabled.
    m_notice = ReportSteps::reportNotice(store, budget, review, changes);
    const QString summary = ReportSteps::reportSummary(store, budget, versionClaims);
    const bool reported = state == BatchReport::State::reported;
    if (!state)
        setStatus(u"整理中"_s, StepTone::ready, summary);
    else if (reported)
        setStatus(u"已上报"_s, StepTone::done, summary);
    else
        setStatus(u"上级要求修改"_s, StepTone::attention, summary);
    // The step's buttons follow a change of the report's state as its label does.
    const MotionCurve change = MotionCurve::easeInOut(stateChangeMs);
    // The report button is hidden once reported. Its text is "重新上报" whenever a report exists,
    // which for a visible button means the returned state.
    Motion::setVisible(m_report, !reported, change);
    m_report->setText(state ? u"重新上报"_s : u"标记为已上报"_s);
    m_report->setAccessibleName(m_report->text());
    // Any notice disables reporting, even an informational one such as the request to export
    // first.
    m_report->setEnabled(!m_notice);
    // The return button shows only while reported and is disabled after the transfer, which the
    // note added below explains.
    Motion::setVisible(m_return, reported, change);
    m_return->setEnabled(!budget.transferredToPayoutAt);

    const bool transferredNote = reported && budget.transferredToPayoutAt.has_value();
    QList<StepContentItem> content;
    if (m_notice)
        content.append(
            noticeItem(*m_notice, m_store, budget.id, review, changes, m_actions.showChanges));
    if (transferredNote)
        content.append({u"transferred"_s, [](QWidget *parent) -> QWidget * {
                            return plainText(
                                u"本批已转入待发放。上级要求修改时，请先撤销转入待发放。"_s,
                                parent);
                        }});
    // The error's text is part of its key, so a different error replaces the row instead of
    // keeping the old one.
    if (!error.isEmpty())
        content.append({u"error|"_s + error, [error](QWidget *parent) -> QWidget * {
                            return plainText(error, parent);
                        }});
    setContent(content);
}

// --- TransferStep ---

TransferStep::TransferStep(WorkspaceStore *store, Actions actions, QWidget *parent)
    : StepPanel(2, u"转入待发放"_s, parent)
    , m_store(store)
    , m_actions(std::move(actions))
{
    m_transfer =
        new AppButton(u"整批转入待发放"_s, AppButtonStyle{AppButtonKind::primary, false}, this);
    m_transfer->setSymbol(u"arrow.right.circle"_s);
    m_undo = new AppButton(u"撤销转入待发放"_s, AppButtonStyle{AppButtonKind::danger, false}, this);
    m_undo->setRole(ButtonRole::destructive);
    actionsLayout()->addWidget(m_transfer, 0, Qt::AlignVCenter);
    actionsLayout()->addWidget(m_undo, 0, Qt::AlignVCenter);
    connect(m_transfer, &QAbstractButton::clicked, this, [this] {
        if (m_actions.transfer)
            m_actions.transfer();
    });
    connect(m_undo, &QAbstractButton::clicked, this, [this] {
        if (m_actions.undo)
            m_actions.undo();
    });
}

void TransferStep::refresh(const Budget &budget, int approvedCount)
{
    if (!m_store)
        return;
    refresh(budget, approvedCount, ReportSteps::reviewCount(*m_store, budget.id),
            ReportSteps::changesCount(*m_store, budget.id));
}

void TransferStep::refresh(const Budget &budget, int approvedCount, int review, int changes)
{
    if (!m_store)
        return;
    // The status is chosen in this order: transferred, not reported, allowed, otherwise waiting.
    const bool transferred = budget.transferredToPayoutAt.has_value();
    const bool reported = budget.report && budget.report->state == BatchReport::State::reported;
    const bool allowed = ReportSteps::canTransfer(budget, approvedCount, review, changes);
    if (transferred)
        setStatus(u"已转入"_s, StepTone::done,
                  formatDate(*budget.transferredToPayoutAt) + u" 转入待发放，上报金额 "_s +
                      formatHKD(budget.reportedAmount.value_or(Decimal(0))));
    else if (!reported)
        setStatus(u"未开始"_s, StepTone::idle, u"上报完成后，可以整批转入待发放"_s);
    else if (allowed)
        setStatus(u"可转入"_s, StepTone::ready, u"上级确认后，整批转入待发放"_s);
    else
        setStatus(u"等待处理"_s, StepTone::attention, u"上级确认后，整批转入待发放"_s);
    const MotionCurve change = MotionCurve::easeInOut(stateChangeMs);
    // After the transfer, the transfer button gives way to undo, and undo is enabled only while
    // the batch has no payouts.
    Motion::setVisible(m_transfer, !transferred, change);
    m_transfer->setEnabled(allowed);
    Motion::setVisible(m_undo, transferred, change);
    m_undo->setEnabled(budget.payouts.isEmpty());

    // After the transfer no blocking notice applies; a batch that has payouts shows the paid note
    // instead.
    const std::optional<StepNotice> notice =
        transferred ? std::nullopt
                    : ReportSteps::transferNotice(budget, approvedCount, review, changes);
    const bool paidNote = transferred && !budget.payouts.isEmpty();
    QList<StepContentItem> content;
    if (notice)
        content.append(
            noticeItem(*notice, m_store, budget.id, review, changes, m_actions.showChanges));
    if (paidNote)
        content.append({u"paid"_s, [](QWidget *parent) -> QWidget * {
                            return plainText(u"本批已有发放记录，不能撤销。"_s, parent);
                        }});
    setContent(content);
}
