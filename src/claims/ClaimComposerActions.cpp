// What the claim composer's buttons do: drafts, submissions, the
// administrator's correction, file import and draft deletion.

#include "claims/ClaimComposer.h"

#include "claims/AttachmentCategorySection.h"
#include "claims/ClaimComposerKeys.h"
#include "model/AttachmentLoader.h"
#include "model/BudgetRules.h"
#include "model/ClaimRules.h"
#include "model/ClaimValidation.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceStore.h"
#include "ui/AppAlert.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/FileDialogs.h"
#include "ui/KeptFocus.h"

#include <QFileDialog>
#include <QFileInfo>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using namespace ClaimComposerKeys;
// Fallback messages for failed actions. Draft deletion and the administrator's save show the
// store's persistence error instead when the store reports one.
const QString cannotOpenFilesText = u"无法打开所选文件，请检查文件是否可访问。"_s;
const QString cannotReadFilesText = u"无法读取附件，请检查文件和读取权限。"_s;
const QString saveFailedText = u"保存失败，请重试。"_s;
const QString deleteFailedText = u"删除失败，请重试。"_s;
const QString approvalFailedText = u"已保存修改，但通过失败，请重试。"_s;

// The local paths of `urls` when every one names a regular file on this
// machine; nothing otherwise. Nothing here ever fetches a remote address.
std::optional<QStringList> localRegularFiles(const QList<QUrl> &urls)
{
    // An empty selection counts as failure, so the callers show the cannot-open message rather
    // than starting an import with no files.
    if (urls.isEmpty())
        return std::nullopt;
    QStringList paths;
    // One bad entry rejects the whole list. A local file dropped together with a web address
    // yields nothing, so no partial import ever begins.
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            return std::nullopt;
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        // Directories and paths that no longer exist are refused here, before the loader reads
        // anything.
        if (!info.exists() || !info.isFile())
            return std::nullopt;
        paths.append(path);
    }
    return paths;
}

// Gives no message on success and the text to show on failure. It is the task that the
// confirmation sheet's confirm callback returns.
QCoro::Task<std::optional<QString>> deleteDraft(QPointer<WorkspaceStore> store, QUuid claimID)
{
    // The store is held by QPointer, so a store destroyed while the confirmation sheet was open
    // gives the failure text instead of a call on a deleted object.
    if (!store)
        co_return deleteFailedText;
    QSet<QUuid> ids;
    ids.insert(claimID);
    const bool deleted = co_await store->deleteClaims(std::move(ids));
    if (deleted)
        co_return std::nullopt;
    // The store is tested again because it may have been destroyed during the await. Its
    // persistence error, when set, replaces the generic text.
    if (store && store->persistenceError())
        co_return *store->persistenceError();
    co_return deleteFailedText;
}

} // namespace

// A claim sent back for changes may still be submitted after the budget's deadline. The same test
// makes save record the event as a resubmission.
bool ClaimComposer::ignoresDeadline() const
{
    return m_originalClaim && m_originalClaim->status == ClaimStatus::changesRequested;
}

// Reads the store's current list rather than m_originalClaim, so callers notice a claim that
// changed status or disappeared after the sheet opened.
std::optional<Claim> ClaimComposer::storedClaim(const QUuid &id) const
{
    if (!m_store)
        return std::nullopt;
    for (const Claim &claim : m_store->claims()) {
        if (claim.id == id)
            return claim;
    }
    return std::nullopt;
}

// --- Drafts and submissions ---

void ClaimComposer::saveDraft()
{
    // Busy means a save or import is still running; further presses are ignored until it ends.
    if (m_busy)
        return;
    const std::optional<Budget> budget = selectedBudget();
    if (!budget) {
        setError(u"请选择预算后再保存草稿。"_s);
        return;
    }
    const std::optional<Decimal> amount = parseAmount(m_amount, 2);
    const std::optional<Decimal> rate = parseAmount(m_rate, 3);
    // A draft may leave the amount or rate empty, but text that is present must parse, and the
    // rate is not looked at for HKD. For example, an empty amount saves as zero, while "12.x" is
    // refused.
    if ((!m_amount.isEmpty() && !amount) || (m_currency != hkd && !m_rate.isEmpty() && !rate)) {
        setError(u"金额和汇率格式无效，请修正后再保存草稿。"_s);
        return;
    }
    // Empty fields become zero. An HKD draft always stores rate 1, so its HKD value equals its
    // amount.
    save(ClaimStatus::draft, *budget, amount.value_or(Decimal()),
         m_currency == hkd ? Decimal(1) : rate.value_or(Decimal()));
}

void ClaimComposer::submit(bool approve)
{
    if (m_busy)
        return;
    // Clears the previous message so that only a failure from this attempt is shown.
    setError(QString());
    const std::optional<Budget> budget = selectedBudget();
    if (!budget) {
        setError(u"请选择所属预算。"_s);
        return;
    }
    // A budget whose total is zero or negative cannot take claims. A budget with no total skips
    // this test.
    if (budget->total && *budget->total <= Decimal()) {
        setError(u"请联系管理员修正此预算的设置。"_s);
        return;
    }
    // An administrator's correction is not bound by the deadline. A member's claim is bound by it,
    // except a claim sent back for changes.
    if (!m_isAdminEdit && !acceptsClaims(*budget, ignoresDeadline())) {
        setError(u"已超过提交截止时间。"_s);
        return;
    }
    // From here on the form shows validation messages beside their fields.
    setShowsErrors();
    const QMap<ComposerField, QString> errors = validationErrors();
    if (!errors.isEmpty()) {
        // The map is ordered by ComposerField, so firstKey is the earliest place in the enum. With
        // both the date and the title wrong, the form scrolls to the date.
        scrollTo(errors.firstKey());
        return;
    }
    const bool isGuest = m_store && m_store->isGuest();
    // Only a member's own claim needs a complete payee. The administrator's path keeps the payee
    // already stored on the claim.
    if (!m_isAdminEdit && !isComplete(payee(), isGuest)) {
        setError(u"请先在“个人资料”中完整填写有效的收款人资料。"_s);
        return;
    }
    const Decimal amount = parseAmount(m_amount, 2).value_or(Decimal());
    const Decimal rate =
        m_currency == hkd ? Decimal(1) : parseAmount(m_rate, 3).value_or(Decimal());
    if (m_isAdminEdit) {
        saveAdminEdit(*budget, amount, rate, approve);
        return;
    }
    // The candidate exists only for the checks below and is never stored. save builds the stored
    // claim again, with flags, history and times.
    const Claim candidate = candidateClaim(*budget, amount, rate);
    if (const std::optional<ClaimCheckFailure> failure =
            validationFailure(candidate, *budget, isGuest)) {
        failCheck(*failure);
        return;
    }
    if (m_store) {
        // When the store reports the allowance as used up, its message stops the submission
        // outright.
        if (const std::optional<QString> message = m_store->allowanceExhaustedMessage(candidate)) {
            setError(*message);
            return;
        }
    }
    const Decimal value = hkdAmount();
    const Decimal payable = payableAmount();
    // Worked: HKD value 1,200 and payable 1,000 open an alert offering to submit for 1,000, with
    // 200 not reimbursed. Cancel does nothing.
    if (payable < value) {
        const QPointer<ClaimComposer> self(this);
        AppAlert::present(this,
                          {u"超出个人额度"_s,
                           u"本次可报 "_s + formatHKD(payable) + u"，超出个人额度的 "_s +
                               formatHKD(value - payable) +
                               u" 不予报销。提交后额度用完，不能再提交新的报销单。"_s,
                           {{u"取消"_s, ButtonRole::cancel, {}},
                            {u"按 "_s + formatHKD(payable) + u" 提交"_s, ButtonRole::none, [self] {
                                 // The alert may outlive the sheet, so the guarded pointer keeps
                                 // confirmSubmit from running on a deleted sheet.
                                 if (self)
                                     self->confirmSubmit();
                             }}}});
        return;
    }
    confirmSubmit();
}

void ClaimComposer::confirmSubmit()
{
    if (m_busy)
        return;
    const std::optional<Budget> budget = selectedBudget();
    // The deadline is tested again because time may have passed while the over-allowance alert was
    // open.
    if (!budget || !acceptsClaims(*budget, ignoresDeadline())) {
        setError(u"此预算已停止接受申请。"_s);
        return;
    }
    const std::optional<Decimal> amount = parseAmount(m_amount, 2);
    const std::optional<Decimal> rate =
        m_currency == hkd ? std::optional(Decimal(1)) : parseAmount(m_rate, 3);
    // An amount or rate that fails to parse stops the submission here without setting any message.
    if (!amount || !rate)
        return;
    // The full amount is saved. save compares it with the remaining allowance and sets
    // overAllowance.
    save(ClaimStatus::submitted, *budget, *amount, *rate);
}

void ClaimComposer::failCheck(const ClaimCheckFailure &failure)
{
    std::optional<ComposerField> field;
    switch (failure.place) {
    case ClaimCheckPlace::amount:
        field = ComposerField::amount;
        break;
    case ClaimCheckPlace::rate:
        // For HKD the rate is fixed at 1, so there is no rate to correct and the amount field
        // carries the message.
        field = m_currency == hkd ? ComposerField::amount : ComposerField::rate;
        break;
    case ClaimCheckPlace::title:
        field = ComposerField::title;
        break;
    case ClaimCheckPlace::category:
        field = ComposerField::category;
        break;
    case ClaimCheckPlace::documentDate:
        field = ComposerField::date;
        break;
    case ClaimCheckPlace::receipt:
        field = ComposerField::receipt;
        break;
    case ClaimCheckPlace::statement:
        field = ComposerField::statement;
        break;
    case ClaimCheckPlace::exchangeEvidence:
        field = ComposerField::exchange;
        break;
    case ClaimCheckPlace::attachments:
        // The section of the file to blame, else the receipts.
        field = ComposerField::receipt;
        // Attachments in any other category, or in none, are blamed on the receipts section.
        if (failure.attachmentCategory == u"Credit Card Statement"_s)
            field = ComposerField::statement;
        else if (failure.attachmentCategory == u"Exchange Rate Evidence"_s)
            field = ComposerField::exchange;
        break;
    // Payee and remarks have no place on the form's list, so their message appears only as the
    // sheet's error, with no scroll.
    case ClaimCheckPlace::payee:
    case ClaimCheckPlace::remarks:
        break;
    }
    // The mark stays until formChanged clears it. The error is set directly so that a single
    // refresh draws the message and the mark together.
    m_checkField = field;
    m_checkMessage = failure.message;
    m_error = failure.message;
    refresh();
    if (field)
        scrollTo(*field);
}

Claim ClaimComposer::candidateClaim(const Budget &budget, const Decimal &amount,
                                    const Decimal &rate) const
{
    Claim claim;
    // An edit keeps its id. Without an original claim, each call makes a fresh id.
    claim.id = m_originalClaim ? m_originalClaim->id : QUuid::createUuid();
    claim.budgetID = budget.id;
    claim.title = m_title;
    claim.payee = payee();
    claim.documentDate = m_documentDate;
    claim.currency = m_currency;
    claim.amount = amount;
    claim.rate = rate;
    claim.remarks = m_remarks;
    claim.attachments = m_attachments;
    // The candidate is always marked submitted because it exists only for submit's checks.
    claim.status = ClaimStatus::submitted;
    claim.paidWithAppleGiftCard = m_paidWithAppleGiftCard;
    claim.category = resolvedCategory();
    return claim;
}

void ClaimComposer::save(ClaimStatus status, const Budget &budget, const Decimal &amount,
                         const Decimal &rate)
{
    if (!m_store)
        return;
    const WorkspaceStore &store = *m_store;
    std::optional<QUuid> originalID;
    if (m_originalClaim) {
        originalID = m_originalClaim->id;
        const std::optional<Claim> stored = storedClaim(m_originalClaim->id);
        // Refuses when the stored claim is gone, its status differs from the one the sheet opened
        // with, or it can no longer be edited.
        if (!stored || stored->status != m_originalClaim->status || !isEditable(stored->status)) {
            setError(staleStatusMessage);
            return;
        }
    }
    // Computed from the parsed amount and rate. Every allowance and total flag below compares
    // against this value.
    const Decimal value = ::hkdAmount(amount, rate);
    const std::optional<BudgetGroup> group = store.groupContainingBudget(budget.id);
    const QString username = store.profile().username;

    Claim claim;
    claim.id = originalID.value_or(QUuid::createUuid());
    claim.budgetID = budget.id;
    const QString title = m_title.trimmed();
    // A blank or whitespace-only title is stored under the untitled name, which the form opens as
    // an empty 描述.
    claim.title = title.isEmpty() ? u"未命名报销单"_s : title;
    claim.payee = payee();
    // The username comes from the signed-in profile, the same one the group limit below is read
    // for.
    claim.payee.username = username;
    claim.documentDate = m_documentDate;
    claim.currency = m_currency;
    claim.amount = amount;
    claim.rate = rate;
    claim.remarks = m_remarks;
    claim.attachments = m_attachments;
    claim.status = status;
    const std::optional<Decimal> remaining = store.remainingBudgetAllowance(budget, originalID);
    // Worked: a remaining allowance of 500 and a value of 600 set the flag. When the store gives
    // no remaining figure, the flag is false.
    claim.overAllowance = remaining && *remaining < value;
    if (group) {
        const std::optional<Decimal> limit = memberLimit(*group, username);
        // Worked: limit 3,000, committed 2,500, value 600. Since 500 < 600, the flag is set. No
        // limit means no flag.
        claim.overGroupAllowance =
            limit && (*limit - store.groupCommittedTotal(*group, username, originalID)) < value;
        // Passing no username asks for the whole group's committed total rather than one member's.
        claim.overGroupTotal =
            group->total < value + store.groupCommittedTotal(*group, std::nullopt, originalID);
        claim.groupNameAtSubmission = group->name;
    }
    // Set only when the budget has a total; otherwise the field keeps its default.
    if (budget.total)
        claim.overBudgetTotal = *budget.total < value + store.committedTotal(budget.id, originalID);
    claim.reviewNote = m_originalClaim ? m_originalClaim->reviewNote : QString();
    claim.paidWithAppleGiftCard = m_paidWithAppleGiftCard;
    // The first submission time survives resubmission. A new submission gets the current time, and
    // a new draft gets no time at all.
    if (m_originalClaim && m_originalClaim->submittedAt)
        claim.submittedAt = m_originalClaim->submittedAt;
    else if (status == ClaimStatus::submitted)
        claim.submittedAt = Clock::now();
    claim.category = resolvedCategory();

    // Drafts skip the claim check so that unfinished work can be saved. A submission is checked
    // again here on the complete claim.
    if (status == ClaimStatus::submitted) {
        if (const std::optional<ClaimCheckFailure> failure =
                validationFailure(claim, budget, store.isGuest())) {
            failCheck(*failure);
            return;
        }
    }
    ClaimEvent event;
    event.date = Clock::now();
    if (status == ClaimStatus::draft)
        event.action = u"保存草稿"_s;
    else if (ignoresDeadline())
        event.action = u"补件后重新提交"_s;
    else
        event.action = u"提交报销单"_s;
    event.actorName = fullName(store.profile());
    // Each save appends one event to whatever history the original claim carried.
    QList<ClaimEvent> history = m_originalClaim
                                    ? m_originalClaim->history.value_or(QList<ClaimEvent>())
                                    : QList<ClaimEvent>();
    history.append(event);
    claim.history = history;

    // Busy stays on until runSave either reports failure or closes the sheet through finishSaved.
    setBusy(true);
    runSave(std::move(claim));
}

QCoro::Task<> ClaimComposer::runSave(Claim claim)
{
    // The sheet may be deleted during the await; the guarded pointer is tested afterwards before
    // any member is touched.
    const QPointer<ClaimComposer> self(this);
    const QPointer<WorkspaceStore> store = m_store;
    const bool saved = store ? co_await store->saveClaim(std::move(claim)) : false;
    if (!self)
        co_return;
    if (saved) {
        finishSaved();
        co_return;
    }
    // Busy is cleared only on failure. On success, finishSaved closes the sheet.
    setError(saveFailedText);
    setBusy(false);
}

// --- The administrator's correction ---

void ClaimComposer::saveAdminEdit(const Budget &budget, const Decimal &amount, const Decimal &rate,
                                  bool approve)
{
    const std::optional<Claim> stored =
        m_originalClaim ? storedClaim(m_originalClaim->id) : std::nullopt;
    // Unlike save, this path tests only that the status is unchanged, not whether it is still
    // editable.
    if (!stored || stored->status != m_originalClaim->status) {
        setError(staleStatusMessage);
        return;
    }
    // Starts from the stored claim, so the payee, remarks, review note, flags and status stay as
    // the store has them. Only the fields this form edits are overwritten.
    Claim updated = *stored;
    updated.title = m_title.trimmed();
    updated.category = resolvedCategory();
    updated.documentDate = m_documentDate;
    updated.currency = m_currency;
    updated.attachments = m_attachments;
    updated.paidWithAppleGiftCard = m_paidWithAppleGiftCard;
    updated.amount = amount;
    updated.rate = rate;

    // The check runs on a copy marked submitted, holding the claim to submission rules. The
    // updated claim keeps its real status.
    Claim asSubmitted = updated;
    asSubmitted.status = ClaimStatus::submitted;
    if (const std::optional<ClaimCheckFailure> failure =
            validationFailure(asSubmitted, budget, m_store && m_store->isGuest())) {
        failCheck(*failure);
        return;
    }

    // Attachments are compared by their id lists in order. New, removed or reordered files count
    // as a change.
    const auto ids = [](const QList<ClaimAttachment> &attachments) {
        QList<QUuid> list;
        for (const ClaimAttachment &attachment : attachments)
            list.append(attachment.id);
        return list;
    };
    // A stored claim with no category always counts as changed. Worked: pressing approve with
    // nothing edited gives false, and no update is sent.
    const bool changed = updated.title != stored->title || !stored->category ||
                         updated.category != stored->category ||
                         updated.documentDate != stored->documentDate ||
                         updated.currency != stored->currency || updated.amount != stored->amount ||
                         updated.rate != stored->rate ||
                         updated.paidWithAppleGiftCard != stored->paidWithAppleGiftCard ||
                         ids(updated.attachments) != ids(stored->attachments);
    // The event travels with the updated claim, so it is written only when the update is sent.
    ClaimEvent event;
    event.date = Clock::now();
    event.action = u"管理员修改"_s;
    event.actorName = m_store ? fullName(m_store->profile()) : QString();
    QList<ClaimEvent> history = updated.history.value_or(QList<ClaimEvent>());
    history.append(event);
    updated.history = history;

    setBusy(true);
    runAdminSave(std::move(updated), changed, approve);
}

QCoro::Task<> ClaimComposer::runAdminSave(Claim updated, bool changed, bool approve)
{
    const QPointer<ClaimComposer> self(this);
    const QPointer<WorkspaceStore> store = m_store;
    const QUuid id = updated.id;
    // Read before any await. m_originalClaim is present because saveAdminEdit found the stored
    // claim through it.
    const ClaimStatus expected = m_originalClaim->status;
    // Prefers the store's persistence error over the fallback text, and always clears busy.
    const auto failWith = [&](const QString &fallback) {
        const std::optional<QString> reason = store ? store->persistenceError() : std::nullopt;
        setError(reason ? *reason : fallback);
        setBusy(false);
    };
    // An unchanged claim skips the update and goes straight to approval.
    if (changed) {
        const bool saved = store ? co_await store->updateClaim(std::move(updated)) : false;
        if (!self)
            co_return;
        if (!saved) {
            failWith(saveFailedText);
            co_return;
        }
    }
    if (!approve) {
        finishSaved();
        co_return;
    }
    // A refresh may have landed while the update was on its way: approve
    // only the claim as this sheet knows it.
    const std::optional<Claim> stored = storedClaim(id);
    // The expected status is the one the sheet opened with. A claim changed by a refresh is not
    // approved.
    if (!stored || stored->status != expected) {
        setError(staleStatusMessage);
        setBusy(false);
        co_return;
    }
    QList<QUuid> ids;
    ids.append(id);
    // Approves this single claim with an empty review note.
    const bool approved =
        store ? co_await store->reviewClaims(std::move(ids), ClaimStatus::approved, QString())
              : false;
    if (!self)
        co_return;
    if (approved) {
        finishSaved();
        co_return;
    }
    // By this point any update has already been stored, which the approval failure text says.
    failWith(approvalFailedText);
}

// --- Files ---

void ClaimComposer::requestUpload(const QString &category)
{
    if (m_busy)
        return;
    // Remembered for importChosen, since the dialog's callback passes only paths.
    m_category = category;
    // Only one file dialog is open at a time; an open one is closed before the new one.
    if (m_fileDialog)
        m_fileDialog->close();
    QStringList patterns;
    // For example, accepted extensions pdf and png give the filter "附件 (*.pdf *.png)".
    for (const QString &extension : AttachmentLoader::acceptedExtensions())
        patterns.append(u"*."_s + extension);
    if (AttachmentCategorySection *opener = section(category))
        m_uploadOpener = opener->uploadButton();
    // Chosen paths become URLs so they pass through the same local-file check as dropped files.
    m_fileDialog = FileDialogs::openFiles(
        this, {u"选择附件"_s, u"附件 ("_s + patterns.join(u' ') + u")"_s}, true,
        [this](const QStringList &paths) { importChosen(FileDialogs::localUrls(paths)); });
    // Chosen or cancelled, the keyboard carries on from the upload button.
    connect(m_fileDialog, &QDialog::finished, this, [this] {
        // The exchange empties m_uploadOpener, so focus is restored at most once. The QPointer
        // gives null if the button was deleted.
        QWidget *opener = std::exchange(m_uploadOpener, nullptr);
        if (!opener)
            return;
        // While the chosen files are read the form is disabled: the button
        // takes the keyboard once it is enabled again.
        if (opener->isVisible())
            giveFocus(opener, false);
    });
}

void ClaimComposer::importChosen(const QList<QUrl> &urls)
{
    const std::optional<QStringList> paths = localRegularFiles(urls);
    if (!paths) {
        setError(cannotOpenFilesText);
        return;
    }
    // Uses the category that requestUpload stored before opening the dialog.
    beginImport(*paths, m_category);
}

void ClaimComposer::importDropped(const QList<QUrl> &urls, const QString &category)
{
    const std::optional<QStringList> paths = localRegularFiles(urls);
    if (!paths) {
        setError(cannotOpenFilesText);
        return;
    }
    beginImport(*paths, category);
}

void ClaimComposer::beginImport(QStringList paths, QString category)
{
    // While a save or another import runs, this request is dropped.
    if (m_busy)
        return;
    setBusy(true);
    // Not awaited. runImport clears busy when it finishes.
    runImport(std::move(paths), std::move(category));
}

QCoro::Task<> ClaimComposer::runImport(QStringList paths, QString category)
{
    const QPointer<ClaimComposer> self(this);
    // The count of attachments already on the form is taken before the await and handed to the
    // loader.
    const int existing = int(m_attachments.size());
    const CompressionPolicy policy = m_store ? m_store->compression() : CompressionPolicy{};
    // The loader outlives this sheet if need be: its work finishes first.
    auto loader = std::make_unique<AttachmentLoader>();
    const AttachmentLoadResult result =
        co_await loader->load(std::move(paths), existing, std::move(category), policy);
    if (!self)
        co_return;
    // The result holds every new attachment, and they are appended after the existing ones in one
    // call.
    if (result) {
        QList<ClaimAttachment> all = m_attachments;
        all.append(*result);
        m_error.clear();
        setAttachments(std::move(all));
        setError(QString());
    } else if (const auto *readError = std::get_if<AttachmentReadError>(&result.error())) {
        setError(readError->message());
    } else {
        setError(cannotReadFilesText);
    }
    // Busy is cleared in every outcome that reaches this point with the sheet still alive.
    setBusy(false);
}

// --- Draft deletion ---

void ClaimComposer::requestDraftDeletion()
{
    // Only an existing draft can be deleted. A new claim, a copy or a claim with any other status
    // does nothing.
    if (m_busy || !m_originalClaim || m_originalClaim->status != ClaimStatus::draft)
        return;
    const QPointer<ClaimComposer> self(this);
    const QPointer<WorkspaceStore> store = m_store;
    const QUuid id = m_originalClaim->id;
    DestructiveConfirmationArguments arguments;
    arguments.title = u"删除草稿"_s;
    arguments.warning = u"删除后无法恢复"_s;
    arguments.message = u"将删除草稿“"_s + m_originalClaim->title + u"”及其附件。"_s;
    arguments.confirmationPrompt = u"请输入以下名称确认："_s;
    arguments.confirmationPlaceholder = u"完整输入名称"_s;
    arguments.buttonTitle = u"删除草稿"_s;
    // Closes this sheet the same way a save does, if it still exists.
    arguments.completed = [self] {
        if (self)
            self->finishSaved();
    };
    // The typed confirmation text is not used here; deleteDraft's result alone decides success.
    arguments.confirm = [store, id](QString) {
        return deleteDraft(store, id);
    };
    DestructiveConfirmationSheet::present(std::move(arguments), this);
}
