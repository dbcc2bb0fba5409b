#pragma once

#include "model/Claim.h"
#include "model/PayeeProfile.h"
#include "ui/Panel.h"

#include <QStringList>

#include <functional>
#include <optional>

class InteractiveSurface;
class PaletteLabel;

// The labelled rows of a payee's details, in order: label and value.
[[nodiscard]] QList<std::pair<QString, QString>> payeeDetailRows(const PayeeProfile &profile);
// The labelled rows of a claim's key fields, in order.
[[nodiscard]] QList<std::pair<QString, QString>> claimFieldRows(const Claim &claim);
// The cap warnings of a claim, in order.
[[nodiscard]] QStringList claimCapWarnings(const Claim &claim);

// "收款人资料": avatar, name, username and the bank-transfer details.
class PayeeDetailsPanel : public Panel {
    Q_OBJECT

public:
    explicit PayeeDetailsPanel(const PayeeProfile &profile, QWidget *parent = nullptr);
};

struct ClaimSummaryPanelArguments {
    Claim claim;
    QString budgetName;
    std::optional<QString> groupName;
    // Who filed the claim; none hides the claimant block.
    std::optional<PayeeProfile> claimant;
    // Makes the claimant block a button (opens the claimant's ledger).
    std::function<void()> openClaimant;
};

struct ClaimSummaryPanelMetrics {
    int headerSpacing = 18;
    int titleColumnSpacing = 8;
    int titlePixelSize = 20;
    int labelLineSpacing = 14;
    int budgetLabelPixelSize = 13;
    // Short of room, the group's name gives way first: the budget's keeps
    // its full width up to this much.
    int budgetLabelKeptWidth = 160;
    int amountLabelPixelSize = 12;
    int amountPixelSize = 30;
    int amountSpacing = 6;
    int badgeLift = 6;
    int fieldSpacing = 12;
    int claimantSpacing = 10;
    int claimantLineSpacing = 3;
    int claimantNamePixelSize = 14;
    int claimantUsernamePixelSize = 12;
    int claimantAvatarSize = 36;
    int claimantPadding = 6;
    qreal claimantCornerRadius = 10;
};

// The top card of a claim: title, budget, number, claimant, the amount that
// counts with its status, the key fields, and the cap warnings.
class ClaimSummaryPanel : public Panel {
    Q_OBJECT

public:
    explicit ClaimSummaryPanel(ClaimSummaryPanelArguments arguments, QWidget *parent = nullptr);

    [[nodiscard]] static const ClaimSummaryPanelMetrics &metrics();

    // The claimant button; none without a claimant or an action.
    [[nodiscard]] InteractiveSurface *claimantButton() const { return m_claimantButton; }
    // The heading with the claim's whole description.
    [[nodiscard]] PaletteLabel *titleLabel() const { return m_title; }

private:
    InteractiveSurface *m_claimantButton = nullptr;
    PaletteLabel *m_title = nullptr;
};
