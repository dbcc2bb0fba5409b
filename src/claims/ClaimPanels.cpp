/*
 * Builds the read-only panels of a claim's detail view: a payee's identity and payment details,
 * and a claim summary with header, effective amount, status, field rows and cap warnings. The free
 * functions turn a profile or a claim into label/value pairs and warning texts. rowsBlock() stacks
 * those pairs as LabeledRow widgets, so both panels share one row layout. ClaimSummaryPanel takes
 * its budget names, claimant and optional open action ready-made from its caller and reads no
 * store itself.
 */
#include "claims/ClaimPanels.h"

#include "claims/ClaimNumberLabel.h"
#include "claims/ClaimStatusBadge.h"
#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "ui/Headings.h"
#include "ui/InteractiveSurface.h"
#include "ui/MemberAvatar.h"
#include "ui/MonospacedDigits.h"
#include "ui/PaletteLabel.h"
#include "ui/PlainToolTip.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString orDash(const QString &value)
{
    // An empty field shows an em dash, so a row never looks blank.
    return value.isEmpty() ? QStringLiteral("—") : value;
}

QWidget *rowsBlock(const QList<std::pair<QString, QString>> &rows, int spacing, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Rows keep the order of the list they are given.
    for (const auto &[label, value] : rows)
        layout->addWidget(new LabeledRow(label, value, block));
    return block;
}
} // namespace

QList<std::pair<QString, QString>> payeeDetailRows(const PayeeProfile &profile)
{
    // The first name is shown as given, and every other field falls back to a dash. A
    // six-character number is captioned as a staff number and any other length as a student
    // number. The +852 prefix is added only to a phone that is not empty.
    return {
        {QStringLiteral("名（英文）"), profile.firstName},
        {QStringLiteral("姓（英文）"), orDash(profile.lastName)},
        {profile.studentNumber.size() == 6 ? QStringLiteral("教职工编号")
                                           : QStringLiteral("学生编号"),
         orDash(profile.studentNumber)},
        {QStringLiteral("FPS 手机号码"),
         profile.phone.isEmpty() ? QStringLiteral("—") : QStringLiteral("+852 ") + profile.phone},
        {QStringLiteral("FPS 收款姓名"), orDash(profile.fpsName)},
    };
}

QList<std::pair<QString, QString>> claimFieldRows(const Claim &claim)
{
    QList<std::pair<QString, QString>> rows;
    rows.append({QStringLiteral("类别"), resolvedCategory(claim)});
    rows.append({QStringLiteral("单据日期"), formatDate(claim.documentDate)});
    if (claim.submittedAt) {
        rows.append({QStringLiteral("提交时间"), formatDateTime(*claim.submittedAt)});
        // The latest submission is listed only when it is later than the first, so a claim
        // submitted once shows a single time.
        const std::optional<Date> last = lastSubmittedAt(claim);
        if (last && *last > *claim.submittedAt)
            rows.append({QStringLiteral("最近提交"), formatDateTime(*last)});
    }
    if (claim.paidWithAppleGiftCard)
        rows.append(
            {QStringLiteral("付款方式"), QStringLiteral("Apple Gift Card（无需信用卡账单）")});
    rows.append({QStringLiteral("单据金额"),
                 claim.currency + QStringLiteral(" ") + claim.amount.toString()});
    // The rate row appears only for non-HKD claims.
    if (claim.currency != QStringLiteral("HKD"))
        rows.append({QStringLiteral("汇率"), claim.rate.toString()});
    return rows;
}

QStringList claimCapWarnings(const Claim &claim)
{
    QStringList warnings;
    // Up to three warnings, in a fixed order: budget total, group total, personal cap. A total
    // flag that is unset counts as not exceeded.
    if (claim.overBudgetTotal.value_or(false))
        warnings.append(QStringLiteral("提交时超出本预算总额"));
    if (claim.overGroupTotal.value_or(false))
        warnings.append(QStringLiteral("提交时超出预算组总额"));
    // This is the same test that sets the summary's capped caption, so this warning appears
    // exactly when the amount is captioned as approved.
    if (effectiveHKDAmount(claim) < claim.hkdAmount())
        warnings.append(amountSummaryText(claim) + QStringLiteral("，超出个人额度的部分不予报销"));
    return warnings;
}

PayeeDetailsPanel::PayeeDetailsPanel(const PayeeProfile &profile, QWidget *parent)
    : Panel(QStringLiteral("收款人资料"), parent)
{
    auto *identity = new QWidget(this);
    auto *row = new QHBoxLayout(identity);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // A 40-pixel avatar sits beside the full name and @username, followed by a divider and the
    // payment rows.
    row->addWidget(new MemberAvatar(profile, 40, identity), 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    names->addWidget(new PaletteLabel(fullName(profile), roleColor(PaletteRole::primaryText),
                                      uiFont(16, QFont::DemiBold), TextWrap::wrap, identity));
    names->addWidget(new PaletteLabel(QStringLiteral("@") + profile.username,
                                      roleColor(PaletteRole::secondaryText), uiFont(12),
                                      TextWrap::wrap, identity));
    row->addLayout(names, 1);
    addWidget(identity);
    addWidget(new Divider(this));
    addWidget(rowsBlock(payeeDetailRows(profile), 12, this));
}

const ClaimSummaryPanelMetrics &ClaimSummaryPanel::metrics()
{
    static const ClaimSummaryPanelMetrics m;
    return m;
}

ClaimSummaryPanel::ClaimSummaryPanel(ClaimSummaryPanelArguments arguments, QWidget *parent)
    : Panel(QString(), parent)
{
    const ClaimSummaryPanelMetrics &m = metrics();
    const Claim &claim = arguments.claim;

    // Header: title, budget labels and number; the claimant on the right.
    auto *header = new QHBoxLayout;
    header->setSpacing(m.headerSpacing);
    auto *titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(m.titleColumnSpacing);
    // The whole description, on as many lines as it takes: every place that
    // shows this panel scrolls.
    m_title = new PaletteLabel(claim.title, roleColor(PaletteRole::primaryText),
                               uiFont(m.titlePixelSize, QFont::DemiBold), TextWrap::wrap, this);
    m_title->setAccessibleName(claim.title);
    titleColumn->addWidget(m_title);
    // The two names stand side by side at their own widths; the room left
    // stays after them. Short of room they give way, the group's first.
    auto *labels = new QHBoxLayout;
    labels->setSpacing(m.labelLineSpacing);
    // The Maximum policy lets a label shrink below its size hint but never grow past it, so the
    // stretch after the labels takes the spare room.
    auto keepsItsWidth = [](QWidget *label) {
        label->setSizePolicy(QSizePolicy::Maximum, label->sizePolicy().verticalPolicy());
    };
    if (arguments.groupName) {
        auto *groupLabel = new BudgetGroupLabel(*arguments.groupName, m.budgetLabelPixelSize, this);
        keepsItsWidth(groupLabel);
        labels->addWidget(groupLabel);
    }
    auto *budgetLabel = new BudgetLabel(arguments.budgetName, m.budgetLabelPixelSize, this);
    // The budget label can shrink only down to budgetLabelKeptWidth (or its full width, if that is
    // smaller). The group label has no such floor, which is how it gives way first.
    budgetLabel->setMinimumWidth(std::min(budgetLabel->sizeHint().width(), m.budgetLabelKeptWidth));
    keepsItsWidth(budgetLabel);
    labels->addWidget(budgetLabel);
    labels->addStretch();
    titleColumn->addLayout(labels);
    // The number row appears only for claims that have a reference number.
    if (claim.refNo)
        titleColumn->addWidget(new ClaimNumberLabel(*claim.refNo, this));
    header->addLayout(titleColumn, 1);
    header->addSpacing(8);

    if (arguments.claimant) {
        const PayeeProfile &claimant = *arguments.claimant;
        auto *block = new QWidget(this);
        auto *blockRow = new QHBoxLayout(block);
        blockRow->setSpacing(m.claimantSpacing);
        auto *names = new QVBoxLayout;
        names->setSpacing(m.claimantLineSpacing);
        auto *name = new PaletteLabel(fullName(claimant), roleColor(PaletteRole::primaryText),
                                      uiFont(m.claimantNamePixelSize, QFont::Medium),
                                      TextWrap::singleLine, block);
        // The names are right-aligned so they line up against the avatar on their right.
        name->setTextAlignment(Qt::AlignRight);
        auto *username = new PaletteLabel(
            QStringLiteral("@") + claimant.username, roleColor(PaletteRole::secondaryText),
            uiFont(m.claimantUsernamePixelSize), TextWrap::singleLine, block);
        username->setTextAlignment(Qt::AlignRight);
        names->addWidget(name);
        names->addWidget(username);
        blockRow->addLayout(names);
        blockRow->addWidget(new MemberAvatar(claimant, m.claimantAvatarSize, block), 0,
                            Qt::AlignVCenter);
        // With an open action, the block goes inside a clickable surface and gets padding inside
        // the surface's frame. Without one, it is a plain block with no margins.
        if (arguments.openClaimant) {
            blockRow->setContentsMargins(m.claimantPadding, m.claimantPadding, m.claimantPadding,
                                         m.claimantPadding);
            m_claimantButton = new InteractiveSurface(m.claimantCornerRadius, false, this);
            auto *surfaceLayout = new QHBoxLayout(m_claimantButton);
            surfaceLayout->setContentsMargins(0, 0, 0, 0);
            surfaceLayout->addWidget(block);
            const QString tip = QStringLiteral("在报销明细中查看 ") + fullName(claimant) +
                                QStringLiteral(" 的额度和全部报销单");
            setPlainToolTip(m_claimantButton, tip);
            m_claimantButton->setAccessibleName(fullName(claimant));
            // The lambda keeps its own copy of the callback, because the arguments parameter ends
            // with the constructor.
            connect(m_claimantButton, &QAbstractButton::clicked, this,
                    [open = arguments.openClaimant] { open(); });
            // The block's padding lies inside the button's frame.
            auto *holder = new QVBoxLayout;
            holder->setContentsMargins(0, 0, 0, 0);
            holder->addWidget(m_claimantButton);
            // The stretch below keeps the claimant at the top of the header when the title column
            // is taller.
            holder->addStretch();
            header->addLayout(holder);
        } else {
            blockRow->setContentsMargins(0, 0, 0, 0);
            auto *holder = new QVBoxLayout;
            holder->addWidget(block);
            holder->addStretch();
            header->addLayout(holder);
        }
    }
    addLayout(header);

    // The amount that counts, with the status badge.
    const bool capped = effectiveHKDAmount(claim) < claim.hkdAmount();
    auto *amountRow = new QHBoxLayout;
    auto *amountColumn = new QVBoxLayout;
    amountColumn->setSpacing(m.amountSpacing);
    // Capped means the effective HKD amount is below the claim's HKD value. The large figure is
    // always the effective amount; only its caption changes.
    amountColumn->addWidget(
        new PaletteLabel(capped ? QStringLiteral("核定金额") : QStringLiteral("折合港币"),
                         roleColor(PaletteRole::secondaryText), uiFont(m.amountLabelPixelSize),
                         TextWrap::wrap, this));
    const QFont amountFont = withMonospacedDigits(uiFont(m.amountPixelSize, QFont::DemiBold));
    auto *amount =
        new PaletteLabel(formatHKD(effectiveHKDAmount(claim)), roleColor(PaletteRole::primaryText),
                         amountFont, TextWrap::singleLine, this);
    amount->setAccessibleName(amount->text());
    amountColumn->addWidget(amount);
    amountRow->addLayout(amountColumn);
    amountRow->addStretch();
    auto *badgeColumn = new QVBoxLayout;
    // The stretch above and a bottom margin of badgeLift put the badge at the foot of the amount
    // row, raised by that margin.
    badgeColumn->setContentsMargins(0, 0, 0, m.badgeLift);
    badgeColumn->addStretch();
    badgeColumn->addWidget(new ClaimStatusBadge(claim.status, this));
    amountRow->addLayout(badgeColumn);
    addLayout(amountRow);

    addWidget(new Divider(this));
    addWidget(rowsBlock(claimFieldRows(claim), m.fieldSpacing, this));

    // Each cap warning gets one orange triangle line; a claim with none adds nothing after the
    // field rows.
    for (const QString &warning : claimCapWarnings(claim)) {
        SymbolLabelParts parts;
        parts.symbol = QStringLiteral("exclamationmark.triangle");
        parts.text = warning;
        parts.color = [] {
            return Palette::systemOrange();
        };
        parts.font = uiFont(13);
        addWidget(new SymbolLabel(parts, this));
    }
}
