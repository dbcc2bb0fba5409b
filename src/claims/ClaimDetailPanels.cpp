/*
 * Builds the widgets that show one claim and the reviewer's decision controls under it.
 * claimDetailPanelsShows reads from the store everything the panels need into one comparable
 * value, and the ClaimDetailPanels constructor lays the panels out from it in a fixed order:
 * summary, allowance, inline receipt, attachments, payee, remarks, review note and history. When a
 * ReviewRecord is given, the claim and allowance come from that record instead of the live store.
 * ClaimReviewControls and ChangesRequestedControls hold a note field and decision buttons, and
 * report through noteChanged and decisionRequested. Each control gets a focus key, so focus can be
 * found again after the widgets are rebuilt.
 */
#include "claims/ClaimDetailPanels.h"

#include "claims/AttachmentPreview.h"
#include "claims/ClaimPanels.h"
#include "claims/GrowingTextField.h"
#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/EditorHeader.h"
#include "ui/KeptFocus.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/PlainToolTip.h"
#include "ui/TextLink.h"
#include "ui/TextSelection.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Searches the live budgets first and the deleted ones only when includeDeleted is set. The first
// budget with a matching id wins, and the result is nullptr when neither list has the id.
const Budget *findBudget(const WorkspaceStore &store, const QUuid &id, bool includeDeleted)
{
    for (const Budget &budget : store.budgets()) {
        if (budget.id == id)
            return &budget;
    }
    if (includeDeleted) {
        for (const Budget &budget : store.deletedBudgets()) {
            if (budget.id == id)
                return &budget;
        }
    }
    return nullptr;
}

// Secondary-coloured, wrapping label, used for the notes and empty-state texts of the panels.
PaletteLabel *secondaryText(const QString &text, int size, QWidget *parent)
{
    return new PaletteLabel(text, roleColor(PaletteRole::secondaryText), uiFont(size),
                            TextWrap::wrap, parent);
}

// The longest start of `text` that fits in `width`.
qsizetype fittingPrefix(const QFontMetrics &fm, const QString &text, int width)
{
    // Binary search for the largest character count whose width fits; `low` always fits (zero
    // trivially) and every count above `high` is known too wide. Rounding `middle` up keeps `low =
    // middle` moving forward. Example: 10 characters of which 6 fit: 5 fits (low 5), 8 does not
    // (high 7), 6 fits (low 6), 7 does not (high 6), result 6.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fm.horizontalAdvance(text.left(middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    // A cut right after a high surrogate would split a character's pair across the two lines, so
    // the cut moves back by one.
    if (low > 0 && low < text.size() && text.at(low - 1).isHighSurrogate())
        --low;
    return low;
}

// The longest end of `text` that fits in `width` after `lead`.
qsizetype fittingSuffix(const QFontMetrics &fm, const QString &lead, const QString &text, int width)
{
    // The same search as fittingPrefix, but each candidate tail is measured with `lead` in front,
    // so the tail that is kept leaves room for the ellipsis.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fm.horizontalAdvance(lead + text.right(middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    // If the kept tail would begin with the second half of a surrogate pair, one fewer character
    // is kept so the tail starts on a whole character.
    if (low > 0 && low < text.size() && text.at(text.size() - low).isLowSurrogate())
        --low;
    return low;
}

SymbolLabel *orangeNote(const QString &symbol, const QString &text, QWidget *parent)
{
    SymbolLabelParts parts;
    parts.symbol = symbol;
    parts.text = text;
    parts.color = [] {
        return Palette::systemOrange();
    };
    parts.font = uiFont(13);
    return new SymbolLabel(parts, parent);
}
} // namespace

// A review record carries the claim as it stood at review time; the record's decision and note are
// laid over it, because the copied claim holds the status and note from before the decision.
Claim shownClaim(const Claim &current, const std::optional<ReviewRecord> &frozen)
{
    if (!frozen)
        return current;
    Claim shown = frozen->claim;
    shown.status = frozen->decision;
    shown.reviewNote = frozen->note;
    return shown;
}

QString detailBudgetName(const WorkspaceStore &store, const Claim &shown,
                         const std::optional<ReviewRecord> &frozen)
{
    // A reviewed claim always shows the names stored with the review, even if the budget has since
    // been renamed or moved.
    if (frozen)
        return frozen->budgetName;
    // Deleted budgets are included so older claims still get a short name. A budget missing from
    // both lists falls back to whatever the store's budgetName gives for the id.
    const Budget *budget = findBudget(store, shown.budgetID, true);
    if (!budget)
        return store.budgetName(shown.budgetID);
    return EditorHeader::budgetShortName(*budget, store.groupContainingBudget(shown.budgetID));
}

std::optional<QString> detailGroupName(const WorkspaceStore &store, const Claim &shown,
                                       const std::optional<ReviewRecord> &frozen)
{
    if (frozen)
        return frozen->groupName;
    // The group name kept at submission takes priority over the group the budget belongs to now.
    if (shown.groupNameAtSubmission)
        return shown.groupNameAtSubmission;
    if (const std::optional<BudgetGroup> group = store.groupContainingBudget(shown.budgetID))
        return group->name;
    return std::nullopt;
}

// The group part is filled only when the record kept a group limit; a missing group name becomes
// empty and a missing approved sum becomes zero.
AllowanceFigures frozenAllowanceFigures(const ReviewRecord &record)
{
    AllowanceFigures figures;
    // The record stores the opposite flag, so it is inverted here.
    figures.ownLimited = !record.ownUnlimited;
    figures.ownApproved = record.ownApproved;
    figures.ownLimit = record.ownLimit;
    if (record.groupLimit) {
        figures.group = AllowanceFigures::Group{record.groupName.value_or(QString()),
                                                record.groupApproved.value_or(Decimal()),
                                                *record.groupLimit, Decimal()};
    }
    return figures;
}

// Example: a payee with two duplicates titled A and B gives "可能重复：" + full name + " 还有 2
// 张同一天、同金额的报销单（A、B）。".
QString duplicateWarningText(const Claim &claim, const QList<Claim> &duplicates)
{
    QStringList titles;
    for (const Claim &other : duplicates)
        titles.append(other.title);
    return QStringLiteral("可能重复：") + fullName(claim.payee) + QStringLiteral(" 还有 ") +
           QString::number(duplicates.size()) + QStringLiteral(" 张同一天、同金额的报销单（") +
           titles.join(QStringLiteral("、")) + QStringLiteral("）。");
}

QString attachmentLinkText(const QString &name, const QFontMetrics &fm, int width)
{
    if (fm.horizontalAdvance(name) <= width)
        return name;
    // At least one character always goes on the first line, even when none fits, so the second
    // line is always shorter than the whole name.
    const qsizetype first = std::max<qsizetype>(1, fittingPrefix(fm, name, width));
    const QString rest = name.mid(first);
    // When the remainder fits on its own, the result is two lines with nothing left out.
    if (fm.horizontalAdvance(rest) <= width)
        return name.left(first) + QLatin1Char('\n') + rest;
    // Too long for two lines: the start on the first line, the end (with the
    // extension) on the second, the middle left out.
    const QString ellipsis = QStringLiteral("…");
    // The suffix is measured together with the ellipsis, so the second line, ellipsis included,
    // stays within `width` while keeping the file extension.
    const qsizetype last = fittingSuffix(fm, ellipsis, rest, width);
    return name.left(first) + QLatin1Char('\n') + ellipsis + rest.right(last);
}

void makeClaimTextsSelectable(QWidget *root)
{
    if (!root)
        return;
    // Labels that already have a TextSelection are skipped, so running this again over the same
    // widgets (the details sheet does so on each rebuild) adds no second one.
    for (PaletteLabel *label : root->findChildren<PaletteLabel *>()) {
        if (TextSelection::of(label))
            continue;
        // A label that names a button keeps its clicks for the button.
        bool inButton = false;
        // Only ancestors below `root` are checked; a button that holds `root` itself does not
        // count.
        for (QWidget *up = label->parentWidget(); up && up != root; up = up->parentWidget()) {
            if (qobject_cast<QAbstractButton *>(up)) {
                inButton = true;
                break;
            }
        }
        if (!inButton)
            new TextSelection(label);
    }
}

QStringList attachmentNotes(const WorkspaceStore &store, const Claim &claim)
{
    QStringList notes;
    // The cloud note appears only when a cloud client exists but its attachment storage is not
    // enabled.
    if (store.cloudAPI() && !store.cloudAttachmentsEnabled())
        notes.append(QStringLiteral("尚未配置云端文件存储，附件仅在上传者的原电脑可用。"));
    if (claim.paidWithAppleGiftCard)
        notes.append(QStringLiteral("使用 Apple Gift Card 付款，无需信用卡账单。"));
    return notes;
}

// Because the result compares with ==, a caller can skip rebuilding when two reads of the store
// give equal values.
ClaimDetailPanelsShows claimDetailPanelsShows(const WorkspaceStore &store, const Claim &current,
                                              bool isAdmin,
                                              const std::optional<ReviewRecord> &frozen)
{
    ClaimDetailPanelsShows shows;
    shows.shown = shownClaim(current, frozen);
    const Claim &claim = shows.shown;
    shows.budgetName = detailBudgetName(store, claim, frozen);
    shows.groupName = detailGroupName(store, claim, frozen);
    // Claimant and duplicates are read for reviewers only, and duplicates are not read for a
    // reviewed copy, since that shows the claim as it stood then.
    if (isAdmin) {
        // Uses the account's stored profile when there is one, and otherwise the payee details
        // kept on the claim.
        shows.claimant = store.profilesByAccount().value(claim.payee.accountID, claim.payee);
        if (!frozen)
            shows.duplicates = store.possibleDuplicates(claim);
    }
    if (const Budget *budget = findBudget(store, claim.budgetID, true))
        shows.budget = *budget;
    shows.attachmentNotes = attachmentNotes(store, claim);
    // Only the raw pointer is kept, so equality compares which client is in use, not its contents.
    shows.files = store.cloudAPI().get();
    return shows;
}

ClaimDetailPanels::ClaimDetailPanels(ClaimDetailPanelsArguments arguments, QWidget *parent)
    : QWidget(parent)
    , m_arguments(std::move(arguments))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    WorkspaceStore *store = m_arguments.store;
    // Without a store, only the shown claim is set and the widget stays empty.
    if (!store) {
        m_shows.shown = shownClaim(m_arguments.current, m_arguments.frozen);
        return;
    }
    m_shows = claimDetailPanelsShows(*store, m_arguments.current, m_arguments.isAdmin,
                                     m_arguments.frozen);
    const Claim &claim = m_shows.shown;
    const bool admin = m_arguments.isAdmin;

    // 1. Summary.
    ClaimSummaryPanelArguments summary;
    summary.claim = claim;
    summary.budgetName = m_shows.budgetName;
    summary.groupName = m_shows.groupName;
    if (admin) {
        summary.claimant = m_shows.claimant;
        // The QPointer makes a late click from the summary do nothing once these panels are gone.
        summary.openClaimant = [self = QPointer<ClaimDetailPanels>(this)] {
            if (self)
                self->openClaimantLedger();
        };
    }
    // The keys let a sheet rebuilt under the keyboard find the control it
    // was on, whatever its text says now.
    auto *summaryPanel = new ClaimSummaryPanel(std::move(summary), this);
    // Focus keys identify controls by role, e.g. "summary", rather than by their text.
    setFocusKey(summaryPanel, QStringLiteral("summary"));
    column->addWidget(summaryPanel);

    // 2. Allowance.
    if (m_arguments.frozen) {
        // A reviewed copy shows the allowance stored with its review, not the live one, with the
        // reviewed claim's HKD amount as "本单".
        auto *panel = new Panel(QStringLiteral("成员额度（审核时）"), this);
        auto *bars = new AllowanceBars({frozenAllowanceFigures(*m_arguments.frozen),
                                        effectiveHKDAmount(m_arguments.frozen->claim),
                                        QStringLiteral("本单"), false, true},
                                       panel);
        bars->setTextsSelectable(true);
        panel->addWidget(bars);
        column->addWidget(panel);
    } else if (admin) {
        // The duplicate warning appears only in the live reviewer view, because the frozen branch
        // is checked first.
        if (!m_shows.duplicates.isEmpty()) {
            auto *warning = orangeNote(QStringLiteral("exclamationmark.triangle"),
                                       duplicateWarningText(claim, m_shows.duplicates), this);
            column->addWidget(warning);
        }
        // The widget is built first and kept only if it produced allowances; without a store or
        // budget it holds nothing and is deleted.
        auto *usage = new MemberBudgetUsage(store, claim, this);
        if (usage->allowances())
            column->addWidget(usage);
        else
            delete usage;
    }

    // 3. The first receipt, inline.
    if (m_arguments.showsReceiptInline) {
        // Only the first attachment in the "Receipt" category is previewed inline; the loop stops
        // after it.
        for (const ClaimAttachment &attachment : claim.attachments) {
            if (attachment.category != QStringLiteral("Receipt"))
                continue;
            auto *panel = new Panel(QStringLiteral("收据"), this);
            setFocusKey(panel, QStringLiteral("receipt"));
            panel->addWidget(new AttachmentInlinePreview(
                attachment,
                [preview = m_arguments.preview, attachment] {
                    if (preview)
                        preview(attachment);
                },
                panel,
                m_arguments.store ? m_arguments.store->cloudAPI() : std::shared_ptr<CloudAPI>()));
            column->addWidget(panel);
            break;
        }
    }

    // 4. Attachments.
    auto *files = new Panel(QStringLiteral("附件"), this);
    setFocusKey(files, QStringLiteral("attachments"));
    // Notes come first, then either the empty-state text or one row per attachment.
    for (const QString &note : std::as_const(m_shows.attachmentNotes))
        files->addWidget(secondaryText(note, textStyles().caption, files));
    if (claim.attachments.isEmpty())
        files->addWidget(secondaryText(QStringLiteral("尚未添加附件"), 13, files));
    for (const ClaimAttachment &attachment : claim.attachments) {
        auto *row = new QWidget(files);
        // The attachment's id is the row's key, so focus comes back to the same row even when
        // names repeat.
        setFocusKey(row, attachment.id.toString(QUuid::WithoutBraces));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        // The link text is measured with the same font the link is given, so the line break
        // matches what is drawn.
        const QFontMetrics fm(uiFont(13));
        auto *link =
            new TextLink(attachmentLinkText(attachment.name, fm, attachmentNameWidth), row);
        link->setFont(uiFont(13));
        // The link may show a cut or two-line name, so the tooltip and accessible name carry the
        // full one.
        setPlainToolTip(link, attachment.name);
        link->setAccessibleName(attachment.name);
        texts->addWidget(link, 0, Qt::AlignLeft);
        texts->addWidget(secondaryText(categoryTitle(attachment), 12, row));
        rowLayout->addLayout(texts, 1);
        auto *button = new AppButton(QStringLiteral("预览"), row);
        button->setAccessibleName(QStringLiteral("预览 ") + attachment.name);
        rowLayout->addWidget(button, 0, Qt::AlignVCenter);
        // The link and the button share one action. It captures the attachment by value and does
        // nothing when no preview callback was given.
        auto open = [preview = m_arguments.preview, attachment] {
            if (preview)
                preview(attachment);
        };
        connect(link, &QAbstractButton::clicked, this, open);
        connect(button, &QAbstractButton::clicked, this, open);
        files->addWidget(row);
    }
    column->addWidget(files);

    // 5. Payee, for the claimant.
    if (!admin)
        column->addWidget(new PayeeDetailsPanel(claim.payee, this));

    // 6, 7. Remarks and review note.
    if (!claim.remarks.isEmpty()) {
        auto *panel = new Panel(QStringLiteral("备注"), this);
        panel->addWidget(new PaletteLabel(claim.remarks, roleColor(PaletteRole::primaryText),
                                          uiFont(13), TextWrap::wrap, panel));
        column->addWidget(panel);
    }
    if (!claim.reviewNote.isEmpty()) {
        auto *panel = new Panel(QStringLiteral("审核意见"), this);
        panel->addWidget(new PaletteLabel(claim.reviewNote, roleColor(PaletteRole::primaryText),
                                          uiFont(13), TextWrap::wrap, panel));
        column->addWidget(panel);
    }

    // 8. History.
    auto *history = new Panel(QStringLiteral("操作记录"), this);
    // A claim with no history is treated the same as one with an empty history.
    const QList<ClaimEvent> events = claim.history.value_or(QList<ClaimEvent>());
    if (events.isEmpty())
        history->addWidget(secondaryText(QStringLiteral("暂无操作记录。"), 13, history));
    for (const ClaimEvent &event : events) {
        auto *entry = new QWidget(history);
        auto *entryColumn = new QVBoxLayout(entry);
        entryColumn->setContentsMargins(0, 0, 0, 0);
        entryColumn->setSpacing(5);
        auto *top = new QHBoxLayout;
        top->addWidget(new PaletteLabel(event.action, roleColor(PaletteRole::primaryText),
                                        uiFont(13, QFont::Medium), TextWrap::wrap, entry),
                       1);
        top->addWidget(new PaletteLabel(formatDateTime(event.date),
                                        roleColor(PaletteRole::secondaryText), uiFont(12),
                                        TextWrap::singleLine, entry));
        entryColumn->addLayout(top);
        entryColumn->addWidget(new PaletteLabel(event.actorName,
                                                roleColor(PaletteRole::primaryText), uiFont(13),
                                                TextWrap::wrap, entry));
        if (!event.note.isEmpty())
            entryColumn->addWidget(secondaryText(event.note, 13, entry));
        history->addWidget(entry);
        // A divider follows every entry, including the last one.
        history->addWidget(new Divider(history));
    }
    column->addWidget(history);
    // This runs last so that labels in every panel above become selectable; labels inside buttons
    // are left alone.
    makeClaimTextsSelectable(this);
}

void ClaimDetailPanels::openClaimantLedger()
{
    WorkspaceStore *store = m_arguments.store;
    // Everything needed is copied into locals before `leaving` runs, because that call may destroy
    // this object.
    const bool frozen = m_arguments.frozen.has_value();
    // The ledger opens "in a sheet" only for a live claim whose panels were given a leaving
    // callback.
    const bool inSheet = !frozen && bool(m_arguments.leaving);
    const QString username = m_shows.shown.payee.username;
    // A reviewed copy opens the ledger without a claim id to point at.
    const std::optional<QUuid> claimID =
        frozen ? std::nullopt : std::optional<QUuid>(m_shows.shown.id);
    // Leaving may close the sheet holding these panels; nothing of this
    // object is used afterwards.
    if (m_arguments.leaving)
        m_arguments.leaving();
    if (store)
        store->navigation().openMemberLedger(username, claimID, inSheet);
}

// Builds the "成员额度" panel. If the store or the budget is missing, m_allowances stays null and the
// widget is empty.
MemberBudgetUsage::MemberBudgetUsage(WorkspaceStore *store, const Claim &claim, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!store)
        return;
    // Deleted budgets count here, so an old claim still shows its allowance.
    const Budget *budget = findBudget(*store, claim.budgetID, true);
    if (!budget)
        return;
    auto *panel = new Panel(QStringLiteral("成员额度"), this);
    MemberAllowances::Inputs inputs;
    inputs.budget = *budget;
    inputs.username = claim.payee.username;
    // This claim counts as pending only while it is submitted or has changes requested; in any
    // other status the pending amount is zero.
    inputs.pending =
        claim.status == ClaimStatus::submitted || claim.status == ClaimStatus::changesRequested
            ? effectiveHKDAmount(claim)
            : Decimal();
    inputs.pendingLabel = QStringLiteral("本单");
    inputs.blocksSubmission = false;
    inputs.showsFigures = true;
    inputs.approvedOnly = true;
    m_allowances = new MemberAllowances(store, std::move(inputs), panel);
    // The figures are made anew when the store changes while they show.
    m_allowances->setTextsSelectable(true);
    panel->addWidget(m_allowances);
    layout->addWidget(panel);
}

// With any status other than submitted, the layout stays empty and every member pointer stays
// null, so the accessors return null and note() returns an empty string.
ClaimReviewControls::ClaimReviewControls(const Claim &claim, const QString &note, bool advances,
                                         QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (claim.status != ClaimStatus::submitted)
        return;
    m_note = new GrowingTextField(1, 4, this);
    m_note->setPlaceholderText(QStringLiteral("审核意见；要求补件或拒绝时必填"));
    m_note->editor()->setAccessibleName(QStringLiteral("审核意见"));
    m_note->setText(note);
    column->addWidget(m_note);
    auto *row = new QHBoxLayout;
    m_sendBack = new AppButton(QStringLiteral("要求补件"), this);
    m_reject = new AppButton(QStringLiteral("拒绝"), this);
    m_reject->setRole(ButtonRole::destructive);
    // `advances` changes only the approve button's title; the decision it emits is still approved.
    m_approve = new AppButton(advances ? QStringLiteral("通过并下一张") : QStringLiteral("通过"),
                              AppButtonStyle{AppButtonKind::primary, false}, this);
    m_approve->setToolTip(QStringLiteral("Ctrl+↩"));
    setFocusKey(m_note, QStringLiteral("note"));
    setFocusKey(m_sendBack, QStringLiteral("sendBack"));
    setFocusKey(m_reject, QStringLiteral("reject"));
    setFocusKey(m_approve, QStringLiteral("approve"));
    row->addWidget(m_sendBack);
    row->addWidget(m_reject);
    row->addStretch();
    row->addWidget(m_approve);
    column->addLayout(row);
    // Ctrl+Return anywhere in the window clicks approve, so the shortcut takes the same path as a
    // click.
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, m_approve, &QAbstractButton::click);
    connect(m_sendBack, &QAbstractButton::clicked, this,
            [this] { emit decisionRequested(ClaimStatus::changesRequested); });
    connect(m_reject, &QAbstractButton::clicked, this,
            [this] { emit decisionRequested(ClaimStatus::rejected); });
    connect(m_approve, &QAbstractButton::clicked, this,
            [this] { emit decisionRequested(ClaimStatus::approved); });
    // refresh runs before the signal, so listeners see the buttons already matching the new note.
    connect(m_note, &GrowingTextField::textChanged, this, [this](const QString &text) {
        refresh();
        emit noteChanged(text);
    });
    // The first refresh sets the buttons for a note passed in already filled.
    refresh();
}

QString ClaimReviewControls::note() const
{
    return m_note ? m_note->text() : QString();
}

void ClaimReviewControls::setNote(const QString &note)
{
    if (m_note)
        m_note->setText(note);
}

bool ClaimReviewControls::hasNote() const
{
    return !note().trimmed().isEmpty();
}

// Sending back and rejecting need a note that is not blank, while approving does not. Example: a
// note of "  " trims to empty, so both buttons are disabled.
void ClaimReviewControls::refresh()
{
    if (!m_note)
        return;
    m_sendBack->setEnabled(hasNote());
    m_reject->setEnabled(hasNote());
}

ChangesRequestedControls::ChangesRequestedControls(const Claim &claim, const QString &note,
                                                   std::optional<QString> editBlocked,
                                                   QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // With any status other than changesRequested, nothing is built and every member pointer stays
    // null.
    if (claim.status != ClaimStatus::changesRequested)
        return;
    if (!claim.reviewNote.isEmpty()) {
        // Only the lead-in is secondary; the reason itself reads as text.
        auto *reason = new QWidget(this);
        reason->setObjectName(QStringLiteral("returnReason"));
        auto *line = new QHBoxLayout(reason);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        const QFont font = uiFont(13);
        auto *lead =
            new PaletteLabel(QStringLiteral("退回原因："), roleColor(PaletteRole::secondaryText),
                             font, TextWrap::singleLine, reason);
        auto *symbol = new SymbolView(
            QStringLiteral("doc.badge.ellipsis"), [] { return Palette::systemOrange(); },
            symbolExtent(13), reason);
        // The symbol's box is as tall as one line of the lead text, so it lines up with the first
        // line of a reason that wraps.
        symbol->setBoxSize(QSize(symbol->extent(), lead->lineHeight()));
        auto *text = new PaletteLabel(claim.reviewNote, roleColor(PaletteRole::primaryText), font,
                                      TextWrap::wrap, reason);
        line->addWidget(symbol, 0, Qt::AlignTop);
        line->addSpacing(6);
        line->addWidget(lead, 0, Qt::AlignTop);
        line->addWidget(text, 1, Qt::AlignTop);
        column->addWidget(reason);
        // Only the reason row is made selectable here; the note field and buttons below are not
        // labels.
        makeClaimTextsSelectable(reason);
    }
    m_note = new GrowingTextField(1, 4, this);
    m_note->setPlaceholderText(QStringLiteral("拒绝时必填原因"));
    m_note->editor()->setAccessibleName(QStringLiteral("审核意见"));
    m_note->setText(note);
    column->addWidget(m_note);
    auto *row = new QHBoxLayout;
    m_edit = new AppButton(QStringLiteral("修改单据"), this);
    m_edit->setSymbol(QStringLiteral("pencil"));
    // When editBlocked is set, the edit button is disabled and the blocking reason becomes its
    // tooltip; otherwise the default hint shows.
    m_edit->setEnabled(!editBlocked);
    setPlainToolTip(m_edit, editBlocked.value_or(QStringLiteral("替成员修改，保存后可以直接通过")));
    m_reject = new AppButton(QStringLiteral("拒绝"), this);
    m_reject->setRole(ButtonRole::destructive);
    m_approve =
        new AppButton(QStringLiteral("通过"), AppButtonStyle{AppButtonKind::primary, false}, this);
    m_approve->setToolTip(QStringLiteral("成员已把材料补给你时，可以直接通过"));
    setFocusKey(m_note, QStringLiteral("note"));
    setFocusKey(m_edit, QStringLiteral("edit"));
    setFocusKey(m_reject, QStringLiteral("reject"));
    setFocusKey(m_approve, QStringLiteral("approve"));
    row->addWidget(m_edit);
    row->addWidget(m_reject);
    row->addStretch();
    row->addWidget(m_approve);
    column->addLayout(row);
    connect(m_edit, &QAbstractButton::clicked, this, &ChangesRequestedControls::editRequested);
    connect(m_reject, &QAbstractButton::clicked, this,
            [this] { emit decisionRequested(ClaimStatus::rejected); });
    connect(m_approve, &QAbstractButton::clicked, this,
            [this] { emit decisionRequested(ClaimStatus::approved); });
    connect(m_note, &GrowingTextField::textChanged, this, [this](const QString &text) {
        refresh();
        emit noteChanged(text);
    });
    refresh();
}

QString ChangesRequestedControls::note() const
{
    return m_note ? m_note->text() : QString();
}

void ChangesRequestedControls::setNote(const QString &note)
{
    if (m_note)
        m_note->setText(note);
}

// Only rejecting needs a reason; edit and approve stay as they are. m_reject is null when the
// status check returned early.
void ChangesRequestedControls::refresh()
{
    if (m_reject)
        m_reject->setEnabled(!note().trimmed().isEmpty());
}
