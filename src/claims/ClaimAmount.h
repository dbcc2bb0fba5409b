#pragma once

#include "model/Claim.h"

#include <QWidget>

#include <optional>

class QPainter;

// The inputs of a claim's amount.
struct ClaimAmountOptions {
    // Fixed width of the amount column; none means natural width.
    std::optional<int> width;
    bool bold = false;
    // Show the warning mark when the allowed amount is below the HKD value.
    bool marks = true;
    // Show the HKD value as on the receipt, never with a mark.
    bool receipt = false;
};

// The text the amount shows: the HKD value with `receipt`, else the
// effective amount.
[[nodiscard]] QString claimAmountText(const Claim &claim, bool receipt);
// Whether the amount carries the warning mark.
[[nodiscard]] bool claimAmountMarked(const Claim &claim, const ClaimAmountOptions &options);

struct ClaimAmountMetrics {
    int spacing = 6;
    int fontPixelSize = 13;
    int markPixelSize = 13;
};

// A claim's amount in HKD, right-aligned in its column, after an orange
// warning triangle when the claim was capped. paint() draws the same into a
// row of the claim list delegate.
class ClaimAmount : public QWidget {
    Q_OBJECT

public:
    ClaimAmount(const Claim &claim, ClaimAmountOptions options = {}, QWidget *parent = nullptr);

    [[nodiscard]] static const ClaimAmountMetrics &metrics();
    // The amount's text font: semibold when `bold`, figures of one width.
    [[nodiscard]] static QFont font(bool bold);

    void setClaim(const Claim &claim);
    [[nodiscard]] QString text() const { return claimAmountText(m_claim, m_options.receipt); }
    [[nodiscard]] bool isMarked() const { return claimAmountMarked(m_claim, m_options); }

    // The natural width of the text and mark.
    [[nodiscard]] static int naturalWidth(const QString &text, bool marked, bool bold);
    // Paints text and mark right-aligned in `rect`, centred vertically.
    static void paint(QPainter &painter, const QRectF &rect, const QString &text, bool marked,
                      bool bold);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Claim m_claim;
    ClaimAmountOptions m_options;
};
