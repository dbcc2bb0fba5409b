// The claim composer's state, derived values and form.

#include "claims/ClaimComposer.h"

#include "claims/AttachmentCategorySection.h"
#include "claims/AttachmentPreview.h"
#include "claims/ClaimAllowance.h"
#include "claims/ClaimComposerKeys.h"
#include "claims/CurrencyField.h"
#include "claims/PayeeSummaryRow.h"
#include "model/BudgetRules.h"
#include "model/ClaimValidation.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "signin/ProfileSheet.h"
#include "store/WorkspaceStore.h"
#include "ui/Animation.h"
#include "ui/AnimationEffects.h"
#include "ui/AppCalendarPanel.h"
#include "ui/AppCheckbox.h"
#include "ui/AppDatePicker.h"
#include "ui/DisabledFocus.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/ProfileFields.h"
#include "ui/ProgressSpinner.h"
#include "ui/ScrollablePage.h"
#include "ui/Shapes.h"
#include "ui/SheetActionBar.h"
#include "ui/TextLink.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using namespace ClaimComposerKeys;

// True when any attachment has exactly this category; an empty list gives false.
bool hasCategory(const QList<ClaimAttachment> &attachments, const QString &category)
{
    return std::any_of(attachments.cbegin(), attachments.cend(),
                       [&](const ClaimAttachment &a) { return a.category == category; });
}

} // namespace

// --- Creation ---

ClaimComposer::ClaimComposer(WorkspaceStore *store, const std::optional<Budget> &budget,
                             const std::optional<Claim> &editing,
                             const std::optional<Claim> &templateClaim,
                             const std::optional<Claim> &adminEditing, QWidget *parent)
    : SheetDialog(parent)
    , m_store(store)
    , m_mode(editing         ? Mode::edit
             : adminEditing  ? Mode::adminEdit
             : templateClaim ? Mode::copy
                             : Mode::create)
    , m_originalClaim(editing ? editing : adminEditing)
    , m_isAdminEdit(adminEditing.has_value())
    , m_categoryKind(aiTools)
    , m_documentDate(Clock::now())
    , m_currency(hkd)
    , m_category(receiptCategory)
{
    // The budget comes from the edited claim, then the admin-edited claim, then the budget passed
    // in, then the template. With none of these, m_budgetID stays unset and selectedBudget gives
    // none.
    if (editing)
        m_budgetID = editing->budgetID;
    else if (adminEditing)
        m_budgetID = adminEditing->budgetID;
    else if (budget)
        m_budgetID = budget->id;
    else if (templateClaim)
        m_budgetID = templateClaim->budgetID;

    // Form values come from the edited claim first, then the admin-edited claim, then the
    // template. Attachments are taken only from the first two.
    const std::optional<Claim> source = editing        ? editing
                                        : adminEditing ? adminEditing
                                                       : templateClaim;
    if (source) {
        // A draft's placeholder title shows as an empty field, not as that text.
        m_title = source->title == untitledDraftTitle ? QString() : source->title;
        m_remarks = source->remarks;
        // Any category other than aiTools switches to the free-text kind carrying that text; a
        // missing category keeps aiTools.
        if (source->category && *source->category != aiTools) {
            m_categoryKind = otherKind;
            m_otherCategory = *source->category;
        }
        m_documentDate = source->documentDate;
        m_paidWithAppleGiftCard = source->paidWithAppleGiftCard;
        m_currency = source->currency;
        // A zero amount leaves the field empty rather than showing 0.
        if (!source->amount.isZero())
            m_amount = source->amount.toString();
        // A rate is carried over only for a foreign currency with a positive rate. HKD shows a
        // fixed 1 in refresh.
        if (source->currency != hkd && source->rate > Decimal())
            m_rate = normalizedRateText(source->rate.toString());
    }
    // A copy starts without files: receipts are never copied into a new claim.
    if (editing)
        m_attachments = editing->attachments;
    else if (adminEditing)
        m_attachments = adminEditing->attachments;

    const ClaimComposerMetrics &m = metrics();
    setWindowTitle(m_isAdminEdit ? u"修改单据"_s
                                 : (m_originalClaim ? u"编辑报销单"_s : u"新建报销单"_s));
    setFixedSize(m.width, m.height);
    // refresh returns at once while m_bar is null, so the form is built before the first refresh.
    buildForm();
    if (store) {
        // Every store change re-derives the whole form, allowance and budget date range included.
        connect(store, &WorkspaceStore::changed, this, &ClaimComposer::refresh);
        // Of the form, only the payee row depends on the profile, so only that row is renewed.
        connect(store, &WorkspaceStore::profileChanged, this, [this] {
            if (m_payeeRow)
                m_payeeRow->setProfile(payee());
        });
    }
    refresh();
}

ClaimComposer::~ClaimComposer() = default;

namespace {
ClaimComposer *presentComposer(ClaimComposer *composer)
{
    // The composer deletes itself once closed, so the returned pointer is good only while the
    // sheet is open.
    composer->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the sheet window-modal and returns at once, without waiting for a result.
    composer->open();
    return composer;
}
} // namespace

ClaimComposer *ClaimComposer::presentNew(WorkspaceStore *store, const std::optional<Budget> &budget,
                                         QWidget *parent)
{
    return presentComposer(
        new ClaimComposer(store, budget, std::nullopt, std::nullopt, std::nullopt, parent));
}

ClaimComposer *ClaimComposer::presentEdit(WorkspaceStore *store, const Claim &claim,
                                          QWidget *parent)
{
    return presentComposer(
        new ClaimComposer(store, std::nullopt, claim, std::nullopt, std::nullopt, parent));
}

ClaimComposer *ClaimComposer::presentCopy(WorkspaceStore *store, const Claim &templateClaim,
                                          const std::optional<Budget> &budget, QWidget *parent)
{
    return presentComposer(
        new ClaimComposer(store, budget, std::nullopt, templateClaim, std::nullopt, parent));
}

ClaimComposer *ClaimComposer::presentAdminEdit(WorkspaceStore *store, const Claim &claim,
                                               QWidget *parent)
{
    return presentComposer(
        new ClaimComposer(store, std::nullopt, std::nullopt, std::nullopt, claim, parent));
}

const ClaimComposerMetrics &ClaimComposer::metrics()
{
    static const ClaimComposerMetrics m;
    return m;
}

// --- State ---

void ClaimComposer::setTitle(const QString &title)
{
    // CJK characters are stripped before the comparison. A keystroke that adds only such
    // characters therefore leaves m_title equal and triggers no refresh.
    const QString cleaned = removingCJKCharacters(title);
    // Each setter returns on an equal value. Together with refresh writing widgets only when they
    // differ, this stops the loop from widget to state and back.
    if (m_title == cleaned)
        return;
    m_title = cleaned;
    formChanged();
}

void ClaimComposer::setCategoryKind(const QString &kind)
{
    if (m_categoryKind == kind)
        return;
    m_categoryKind = kind;
    formChanged();
}

void ClaimComposer::setOtherCategory(const QString &text)
{
    const QString cleaned = removingCJKCharacters(text);
    if (m_otherCategory == cleaned)
        return;
    m_otherCategory = cleaned;
    formChanged();
}

void ClaimComposer::setDocumentDate(const Date &date)
{
    if (m_documentDate == date)
        return;
    m_documentDate = date;
    formChanged();
}

void ClaimComposer::setPaidWithAppleGiftCard(bool paid)
{
    if (m_paidWithAppleGiftCard == paid)
        return;
    m_paidWithAppleGiftCard = paid;
    formChanged();
}

void ClaimComposer::setCurrency(const QString &currency)
{
    if (m_currency == currency)
        return;
    m_currency = currency;
    formChanged();
}

void ClaimComposer::setAmount(const QString &amount)
{
    if (m_amount == amount)
        return;
    m_amount = amount;
    formChanged();
}

void ClaimComposer::setRate(const QString &rate)
{
    if (m_rate == rate)
        return;
    m_rate = rate;
    formChanged();
}

void ClaimComposer::setAttachments(QList<ClaimAttachment> attachments)
{
    if (m_attachments == attachments)
        return;
    m_attachments = std::move(attachments);
    formChanged();
}

// --- Derived values ---

std::optional<Budget> ClaimComposer::selectedBudget() const
{
    // None without a budget ID or a store, or when the store no longer lists that budget.
    if (!m_budgetID || !m_store)
        return std::nullopt;
    for (const Budget &budget : m_store->budgets()) {
        if (budget.id == *m_budgetID)
            return budget;
    }
    return std::nullopt;
}

PayeeProfile ClaimComposer::payee() const
{
    // An admin edit always shows the payee stored on the claim, as it is.
    if (m_isAdminEdit && m_originalClaim)
        return m_originalClaim->payee;
    const PayeeProfile profile = m_store ? m_store->profile() : PayeeProfile();
    // A non-draft claim keeps its stored payee. Only a blank FPS name is filled in from the
    // current profile, in upper case.
    if (m_originalClaim && m_originalClaim->status != ClaimStatus::draft) {
        PayeeProfile stored = m_originalClaim->payee;
        if (stored.fpsName.trimmed().isEmpty())
            stored.fpsName = profile.fpsName.toUpper();
        return stored;
    }
    return profile;
}

QString ClaimComposer::resolvedCategory() const
{
    return m_categoryKind == aiTools ? aiTools : m_otherCategory.trimmed();
}

Decimal ClaimComposer::hkdAmount() const
{
    // Input that can't be parsed counts as 0, so a half-typed amount shows HK$0 here; the errors
    // come from validationErrors. Amounts allow 2 decimals and rates 3.
    const Decimal amount = parseAmount(m_amount, 2).value_or(Decimal());
    const Decimal rate =
        m_currency == hkd ? Decimal(1) : parseAmount(m_rate, 3).value_or(Decimal());
    // The scope prefix calls the free function, which this member's name would otherwise hide.
    return ::hkdAmount(amount, rate);
}

Decimal ClaimComposer::payableAmount() const
{
    const Decimal value = hkdAmount();
    // Outside admin edits, and with a budget found, the store caps the value by what the allowance
    // leaves. The edited claim's own id is passed so that its earlier amount is not counted
    // against itself.
    if (!m_isAdminEdit && m_store) {
        if (const std::optional<Budget> budget = selectedBudget()) {
            const std::optional<QUuid> leftOut =
                m_originalClaim ? std::optional(m_originalClaim->id) : std::nullopt;
            return m_store->availableAllowance(*budget, leftOut, value);
        }
    }
    // Without a cap the payable amount is the HKD value, floored at 0.
    return std::max(Decimal(), value);
}

bool ClaimComposer::showsStatementSection() const
{
    // The section hides only for gift-card payments with no statement attached, so an uploaded
    // statement stays reachable for removal.
    return !m_paidWithAppleGiftCard || hasCategory(m_attachments, statementCategory);
}

CalendarRange ClaimComposer::documentDateRange() const
{
    // The upper bound is startOfDay(0) plus 86399 seconds, the last second of that day.
    const Date upper = startOfDay(0).addingSeconds(86399);
    // The distant past: the first day of year 1.
    Date lower(-63113904000.0);
    // The budget's earliest accepted document date becomes the lower bound; without a budget the
    // distant past is kept.
    if (const std::optional<Budget> budget = selectedBudget())
        lower = budget->earliestDocumentDate;
    // A budget whose earliest date falls after the upper bound would invert the range, so the
    // lower bound is pulled down to meet it.
    if (lower > upper)
        lower = upper;
    return CalendarRange{lower, upper};
}

QMap<ComposerField, QString> ClaimComposer::validationErrors() const
{
    // Every failing field is collected at once, with one message per field, keyed by
    // ComposerField.
    QMap<ComposerField, QString> errors;
    if (resolvedCategory().isEmpty())
        errors.insert(ComposerField::category, u"请用英文填写类别。"_s);
    if (!hasCategory(m_attachments, receiptCategory))
        errors.insert(ComposerField::receipt, u"请上传收据。"_s);
    if (const std::optional<Budget> budget = selectedBudget();
        budget && m_documentDate < budget->earliestDocumentDate)
        errors.insert(ComposerField::date, u"此预算仅接受 "_s +
                                               formatDate(budget->earliestDocumentDate) +
                                               u" 及之后的单据。"_s);
    const std::optional<Decimal> amount = parseAmount(m_amount, 2);
    // An empty field asks for an amount. A malformed, zero or negative one gets the format message
    // instead.
    if (!amount || *amount <= Decimal())
        errors.insert(ComposerField::amount,
                      m_amount.isEmpty()
                          ? u"请填写单据金额。"_s
                          : u"请输入大于零的金额，最多 2 位小数，只用数字和小数点。"_s);
    if (m_currency != hkd) {
        const std::optional<Decimal> rate = parseAmount(m_rate, 3);
        if (!rate || *rate <= Decimal())
            errors.insert(ComposerField::rate, m_rate.isEmpty()
                                                   ? u"请填写付款当天的汇率。"_s
                                                   : u"请输入大于零的汇率，最多 3 位小数。"_s);
    }
    if (m_title.trimmed().isEmpty())
        errors.insert(ComposerField::title, u"请填写描述。"_s);
    // A statement is required unless the claim was paid with an Apple Gift Card.
    if (!m_paidWithAppleGiftCard && !hasCategory(m_attachments, statementCategory))
        errors.insert(ComposerField::statement,
                      u"请上传信用卡账单；使用 Apple Gift Card 付款时无需上传。"_s);
    if (m_currency != hkd && !hasCategory(m_attachments, exchangeCategory))
        errors.insert(ComposerField::exchange, u"非港币报销须上传付款当天的汇率证明。"_s);
    return errors;
}

std::optional<QString> ClaimComposer::fieldError(ComposerField field) const
{
    // The date error shows at once, and every other error only after setShowsErrors. When
    // validation has nothing for the field, a pending check message for it is shown instead.
    if (field == ComposerField::date || m_showsErrors) {
        const QMap<ComposerField, QString> errors = validationErrors();
        const auto it = errors.constFind(field);
        if (it != errors.constEnd())
            return *it;
    }
    if (m_checkField == field)
        return m_checkMessage;
    return std::nullopt;
}

QString ClaimComposer::errorSummary() const
{
    if (m_showsErrors) {
        const QMap<ComposerField, QString> errors = validationErrors();
        // For example, three errors give "还有 3 项…", a single error gives its own message, and none
        // falls back to m_error.
        if (errors.size() > 1)
            return u"还有 "_s + QString::number(errors.size()) +
                   u" 项需要填写或修改，已在表单中用红色标出。"_s;
        if (errors.size() == 1)
            return errors.first();
    }
    return m_error;
}

void ClaimComposer::refresh()
{
    // The guard stops the widget writes below from re-entering refresh through their change
    // signals. Before the form exists, refresh does nothing.
    if (m_refreshing || !m_bar)
        return;
    m_refreshing = true;
    const bool foreign = m_currency != hkd;

    // Category.
    m_categoryMenu->setSelection(m_categoryKind);
    const bool other = m_categoryKind != aiTools;
    // Changes of the category kind and the currency animate the form: the
    // field under "其他类别" and the fields a foreign currency needs fade.
    const MotionCurve formChange = MotionCurve::selection();
    const auto showCategory = [this, other] {
        m_otherCategoryPlaceholder->setVisible(!other);
        m_otherCategoryInput->setVisible(other);
    };
    // The cross-fade runs only when visibility actually flips: isHidden equal to other means the
    // input is in the wrong state.
    if (m_otherCategoryInput->isHidden() == other)
        Motion::crossFade(m_otherCategoryInput->parentWidget(), formChange, showCategory);
    else
        showCategory();
    m_otherCategoryField->setRequired(other);
    // Widgets are written only when they differ, so the cursor and selection are not reset while
    // the user types.
    if (m_otherCategoryInput->text() != m_otherCategory)
        m_otherCategoryInput->setText(m_otherCategory);
    m_otherCategoryField->setError(fieldError(ComposerField::category));

    // Files.
    m_receipts->setError(fieldError(ComposerField::receipt));
    // The statement section and its divider show and hide together.
    const bool statements = showsStatementSection();
    m_statements->setVisible(statements);
    m_statementDivider->setVisible(statements);
    m_statements->setRequired(!m_paidWithAppleGiftCard);
    m_statements->setError(fieldError(ComposerField::statement));
    m_exchange->setRequired(foreign);
    m_exchange->setError(fieldError(ComposerField::exchange));
    for (AttachmentCategorySection *s : {m_receipts, m_statements, m_exchange, m_others})
        s->refresh();
    Motion::setVisible(m_exchangeCaption, foreign, formChange);
    // The cloud caption shows only when a cloud API exists but cloud attachments are off.
    m_cloudCaption->setVisible(m_store && m_store->cloudAPI() &&
                               !m_store->cloudAttachmentsEnabled());
    m_countCaption->setText(u"已添加 "_s + QString::number(m_attachments.size()) +
                            u"/5 个文件；支持 PDF、JPG、PNG、HEIC，每个文件最大 1 MB"_s);
    if (m_giftCard->isChecked() != m_paidWithAppleGiftCard)
        m_giftCard->setChecked(m_paidWithAppleGiftCard);

    // Date, currency, amount, rate.
    m_datePicker->setRange(documentDateRange());
    if (m_datePicker->selection() != m_documentDate)
        m_datePicker->setSelection(m_documentDate);
    const std::optional<QString> dateError = fieldError(ComposerField::date);
    m_dateField->setError(dateError);
    m_datePicker->setFieldHasError(dateError.has_value());
    m_currencyMenu->setSelection(m_currency);
    Motion::setText(m_amountCurrency, m_currency, formChange);
    m_amountInput->setAccessibleName(u"单据金额（"_s + m_currency + u"）"_s);
    if (m_amountInput->text() != m_amount)
        m_amountInput->setText(m_amount);
    m_amountField->setError(fieldError(ComposerField::amount));
    m_rateField->setTitle(foreign ? u"汇率（1 "_s + m_currency + u" 兑换的港币）"_s : u"汇率"_s);
    m_rateField->setRequired(foreign);
    m_rateField->setError(fieldError(ComposerField::rate));
    Motion::setVisible(m_rateLink, foreign, formChange);
    // For HKD the rate field shows a disabled 1. m_rate keeps what was typed, so switching back to
    // a foreign currency restores it.
    const QString rateText = foreign ? m_rate : u"1"_s;
    if (m_rateInput->text() != rateText)
        m_rateInput->setText(rateText);
    m_rateInput->setInactive(!foreign);
    m_rateInput->setEnabled(foreign);
    // Assistive technology reads a label by its name alone, so the name
    // carries the figure.
    const QString hkdText = formatHKD(hkdAmount());
    m_hkdValue->setText(hkdText);
    m_hkdValue->setAccessibleName(u"折合港币 "_s + hkdText);

    // Allowance.
    refreshAllowance();

    // Description.
    if (m_titleInput->toPlainText() != m_title)
        m_titleInput->setPlainText(m_title);
    m_titleField->setError(fieldError(ComposerField::title));

    m_bar->setError(errorSummary());
    m_refreshing = false;
}

void ClaimComposer::refreshAllowance()
{
    const Decimal value = hkdAmount();
    const Decimal payable = payableAmount();
    if (m_allowance)
        m_allowance->setPending(payable);
    // A payable below the value means the allowance cuts the claim. For example, a value of
    // HK$1,000 with HK$600 left gives payable 600, and the warning names HK$400 as not reimbursed.
    // Admin edits never warn.
    const bool capped = !m_isAdminEdit && payable < value;
    m_capWarning->setVisible(capped);
    if (capped)
        m_capWarning->setText(u"提交 "_s + formatHKD(value) + u" → 核定 "_s + formatHKD(payable) +
                              u"。超出个人额度的 "_s + formatHKD(value - payable) +
                              u" 不予报销；提交这张后额度用完，不能再提交新的报销单。"_s);
}

void ClaimComposer::setError(const QString &error)
{
    m_error = error;
    if (m_bar)
        m_bar->setError(errorSummary());
}

void ClaimComposer::setBusy(bool busy)
{
    // Disabling the form takes the focus from it; it comes back to the same
    // control after, by the window's rule for controls disabled under it.
    m_busy = busy;
    // A busy sheet can't be dismissed, so a save in progress isn't cut off.
    setDismissible(!busy);
    // Only direct children are disabled, and never the overlay. Windows owned by the sheet, such
    // as a preview, stay usable.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != m_overlay && !child->isWindow())
            DisabledFocus::setPartEnabled(child, !busy);
    }
    m_overlay->setVisible(busy);
    if (busy) {
        m_overlay->adjustSize();
        // Centres the overlay in the sheet; resizeEvent re-centres it while it is visible.
        m_overlay->move((width() - m_overlay->width()) / 2, (height() - m_overlay->height()) / 2);
        m_overlay->raise();
    }
}

void ClaimComposer::resizeEvent(QResizeEvent *event)
{
    SheetDialog::resizeEvent(event);
    if (m_overlay && m_overlay->isVisible())
        m_overlay->move((width() - m_overlay->width()) / 2, (height() - m_overlay->height()) / 2);
}

void ClaimComposer::formChanged()
{
    // Any edit drops the pending check message, so it never stays on a field after that field has
    // changed.
    m_checkField.reset();
    refresh();
}

void ClaimComposer::setShowsErrors()
{
    if (m_showsErrors)
        return;
    // From here on, every field's validation error is shown, not only the date's.
    m_showsErrors = true;
    refresh();
}

void ClaimComposer::scrollTo(ComposerField field)
{
    m_lastScrollTarget = field;
    QWidget *target = scrollTargetWidget(field);
    if (!target || !m_scroll)
        return;
    // Lay out first, so that the place is where it will be drawn.
    m_form->layout()->activate();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int top = target->mapTo(m_form, QPoint(0, 0)).y();
    // The field is centred in the viewport, within the scroll range. For example, a 40-pixel field
    // at y 800 in a 500-pixel viewport gives 800 + 20 − 250 = 570.
    const int centre = top + target->height() / 2 - m_scroll->viewport()->height() / 2;
    const int goal = std::clamp(centre, bar->minimum(), bar->maximum());
    // Scrolls there over 0.25 s (ease in and out); at once with reduced motion.
    delete m_scroll->findChild<Animation *>(u"fieldScroll"_s, Qt::FindDirectChildrenOnly);
    if (goal == bar->value())
        return;
    auto *scroll =
        new Animation(m_scroll, MotionCurve::easeInOut(metrics().scrollMs), bar->value());
    scroll->setObjectName(u"fieldScroll"_s);
    scroll->setOnStep([bar, scroll] { bar->setValue(qRound(scroll->value())); });
    // The animation deletes itself once it has stopped; one that a new target restarted keeps
    // running.
    scroll->setOnFinished([scroll] {
        if (!scroll->isRunning())
            scroll->deleteLater();
    });
    scroll->setTarget(goal);
}

void ClaimComposer::openPreview(const ClaimAttachment &attachment)
{
    // The attachment is remembered and announced before the preview is shown.
    m_previewAttachment = attachment;
    emit previewRequested(attachment);
    AttachmentPreview::present(attachment, this,
                               m_store ? m_store->cloudAPI() : std::shared_ptr<CloudAPI>());
}

void ClaimComposer::editProfile()
{
    if (!m_store)
        return;
    auto *sheet = new ProfileSheet(m_store, {}, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // However the profile sheet closes, saved or not, the payee row re-reads the payee.
    connect(sheet, &QDialog::finished, this, [this] {
        if (m_payeeRow)
            m_payeeRow->setProfile(payee());
    });
    sheet->open();
}

// accept() closes the sheet; with WA_DeleteOnClose set by the present functions, that also deletes
// it.
void ClaimComposer::finishSaved()
{
    // Closed while still busy: nothing may be pressed on the way out.
    accept();
}
