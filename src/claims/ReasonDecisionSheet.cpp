/*
 * Implements the sheet in which a reviewer sends a claim back or rejects it, with a reason that
 * must be filled in. Every visible text and the target status come from reasonDecisionTexts, so
 * both decisions share one layout. Confirm turns on field errors and stops if the trimmed reason
 * is empty. Otherwise it marks the sheet busy and runs reviewTask, which asks the store to review
 * this one claim. On success the sheet emits decided and accepts; on failure it shows the error
 * and becomes usable again.
 */
#include "claims/ReasonDecisionSheet.h"

#include "claims/GrowingTextField.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceStore.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/PaletteLabel.h"
#include "ui/SheetActionBar.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

// Any decision other than sendBack gives "reject".
QString reasonDecisionText(ReasonDecision decision)
{
    return decision == ReasonDecision::sendBack ? QStringLiteral("sendBack")
                                                : QStringLiteral("reject");
}

std::optional<ReasonDecision> reasonDecisionFromText(const QString &text)
{
    if (text == QStringLiteral("sendBack"))
        return ReasonDecision::sendBack;
    if (text == QStringLiteral("reject"))
        return ReasonDecision::reject;
    return std::nullopt;
}

ReasonDecisionTexts reasonDecisionTexts(ReasonDecision decision)
{
    // Sending back keeps the claim open for changes and keeps its allowance held; rejecting ends
    // the claim and releases the allowance, as the two explanations state.
    if (decision == ReasonDecision::sendBack) {
        return {
            .status = ClaimStatus::changesRequested,
            .fieldTitle = QStringLiteral("退回原因"),
            .headerTitle = QStringLiteral("退回修改"),
            .buttonTitle = QStringLiteral("退回修改"),
            .missingMessage = QStringLiteral("请填写退回原因。"),
            .placeholder = QStringLiteral("例如：上级要求补充信用卡账单"),
            .explanation = QStringLiteral(
                "报销单会变成“待补件”，成员会收到通知，修改后重新提交，截止日期后也可以提交。"
                "占用的额度保留；单据编号和上报编号不变。"),
        };
    }
    return {
        .status = ClaimStatus::rejected,
        .fieldTitle = QStringLiteral("拒绝原因"),
        .headerTitle = QStringLiteral("拒绝报销单"),
        .buttonTitle = QStringLiteral("拒绝"),
        .missingMessage = QStringLiteral("请填写拒绝原因。"),
        .placeholder = QStringLiteral("例如：超过补件期限仍未补充材料"),
        .explanation = QStringLiteral(
            "报销单会变成“未通过”，成员会收到通知，不能再修改提交；占用的额度会释放。"),
    };
}

const ReasonDecisionSheetMetrics &ReasonDecisionSheet::metrics()
{
    static const ReasonDecisionSheetMetrics m;
    return m;
}

ReasonDecisionSheet::ReasonDecisionSheet(WorkspaceStore *store, Claim claim,
                                         ReasonDecision decision, QWidget *parent)
    : SheetDialog(parent)
    , m_store(store)
    , m_claim(std::move(claim))
    , m_decision(decision)
    , m_texts(reasonDecisionTexts(decision))
{
    const ReasonDecisionSheetMetrics &m = metrics();
    setWindowTitle(m_texts.headerTitle);
    setAccessibleName(m_texts.headerTitle);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetNoConstraint);

    EditorHeaderArguments header;
    header.title = m_texts.headerTitle;
    // The subtitle is the payee's full name, then the claim's reference number, or its title when
    // it has no number.
    header.subtitle =
        fullName(m_claim.payee) + QStringLiteral("，") + m_claim.refNo.value_or(m_claim.title);
    column->addWidget(new EditorHeader(header, this));

    auto *body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    bodyColumn->setSpacing(m.spacing);
    m_note = new GrowingTextField(m.minimumLines, m.maximumLines, body);
    m_note->setPlaceholderText(m_texts.placeholder);
    m_note->editor()->setAccessibleName(m_texts.fieldTitle);
    m_field = new FormField(m_texts.fieldTitle, m_note, body);
    m_field->setRequired(true);
    bodyColumn->addWidget(m_field);
    bodyColumn->addWidget(new PaletteLabel(m_texts.explanation,
                                           roleColor(PaletteRole::secondaryText),
                                           uiFont(textStyles().caption), TextWrap::wrap, body));
    column->addWidget(body);
    column->addStretch(1);

    EditorFooterArguments footer;
    footer.buttonTitle = m_texts.buttonTitle;
    footer.primaryKind = AppButtonKind::primary;
    footer.cancel = [this] {
        reject();
    };
    footer.save = [this] {
        confirm();
    };
    m_footer = new EditorFooter(std::move(footer), this);
    column->addWidget(m_footer);
    connect(m_note, &GrowingTextField::textChanged, this, [this] {
        refreshFieldError();
        // The height is refit on every edit, because the field grows from 3 to 6 lines and an
        // error line can appear or vanish.
        fitHeightToContent(metrics().sheetWidth);
    });
    m_note->setFocus();
    fitHeightToContent(m.sheetWidth);
}

ReasonDecisionSheet *ReasonDecisionSheet::present(WorkspaceStore *store, const Claim &claim,
                                                  ReasonDecision decision, QWidget *parent)
{
    auto *sheet =
        new ReasonDecisionSheet(store, claim, decision, parent ? parent->window() : nullptr);
    sheet->open();
    return sheet;
}

QString ReasonDecisionSheet::note() const
{
    return m_note->text();
}

void ReasonDecisionSheet::setNote(const QString &note)
{
    m_note->setText(note);
}

bool ReasonDecisionSheet::reasonMissing() const
{
    // A reason made only of whitespace counts as missing.
    return note().trimmed().isEmpty();
}

void ReasonDecisionSheet::refreshFieldError()
{
    // The error stays hidden until the first confirm, so an empty field isn't flagged as soon as
    // the sheet opens; after that, each edit updates it.
    m_field->setError(m_showsErrors && reasonMissing() ? std::optional(m_texts.missingMessage)
                                                       : std::nullopt);
}

void ReasonDecisionSheet::confirm()
{
    // A second press while saving starts nothing.
    if (m_busy)
        return;
    m_showsErrors = true;
    refreshFieldError();
    if (reasonMissing()) {
        setError(m_texts.missingMessage);
        fitHeightToContent(metrics().sheetWidth);
        return;
    }
    // Busy is set before the task starts, so the guard above drops any press made while the store
    // works.
    setBusy(true);
    // The task runs up to its first suspension and then control returns here; its result is not
    // awaited.
    reviewTask();
}

QCoro::Task<> ReasonDecisionSheet::reviewTask()
{
    // The sheet can be closed and deleted during the await; self shows whether it still exists
    // after resuming.
    QPointer<ReasonDecisionSheet> self(this);
    QPointer<WorkspaceStore> store = m_store;
    if (!store) {
        setError(failureMessage);
        setBusy(false);
        co_return;
    }
    QList<QUuid> ids{m_claim.id};
    const bool ok = co_await store->reviewClaims(std::move(ids), m_texts.status, note());
    // If the sheet was destroyed during the await, none of its members may be touched.
    if (!self)
        co_return;
    if (ok) {
        emit decided();
        accept();
        co_return;
    }
    // The store's persistence error is preferred. The generic failure text is used when the store
    // has none or no longer exists.
    setError(store && store->persistenceError() ? *store->persistenceError() : failureMessage);
    setBusy(false);
}

void ReasonDecisionSheet::setBusy(bool busy)
{
    m_busy = busy;
    m_footer->setBusy(busy);
    // A busy sheet cannot be dismissed, so it cannot close in the middle of a save.
    setDismissible(!busy);
}

void ReasonDecisionSheet::setError(const QString &error)
{
    m_error = error;
    m_footer->setError(error);
}
