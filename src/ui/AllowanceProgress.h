#pragma once

#include "model/Decimal.h"
#include "ui/AllowanceColors.h"
#include "ui/Animation.h"
#include "ui/Palette.h"

#include <QWidget>

#include <array>
#include <optional>

// The amounts one allowance bar shows, all HKD. The bar does no allowance
// arithmetic of its own beyond turning them into shares of its width.
struct AllowanceAmounts {
    // Approved (layer 0).
    Decimal used;
    // The cap the amounts are drawn against.
    Decimal limit;
    // The claim being composed or reviewed (layer 2, "本次").
    Decimal pending;
    // In review (layer 1, "审核中").
    Decimal waiting;

    friend bool operator==(const AllowanceAmounts &, const AllowanceAmounts &) = default;
};

// How the amounts divide the bar. Shares are fractions of the width in
// layer order (approved, in review, this claim) and never add up to more
// than 1. In overflow the bar is scaled to the sum and the limit is marked.
struct AllowanceShares {
    std::array<double, 3> shares{0, 0, 0};
    bool overflow = false;
    // Where the limit mark sits, as a fraction of the width; 0 without one.
    double markFraction = 0;

    [[nodiscard]] static AllowanceShares of(const AllowanceAmounts &amounts, bool showsOverflow);
};

struct AllowanceProgressMetrics {
    qreal defaultHeight = 8;
    int defaultWidth = 160;
    qreal trackOpacity = 0.5;
    qreal separatorWidth = 2;
    qreal markWidth = 2;
    // Amount changes ease out over 0.18 s; a change of the limit alone jumps.
    int animationMs = 180;
};

// A horizontal bar of how much of an allowance is taken: approved, in
// review and the claim at hand, stacked from the leading edge against the
// limit, with an overflow mark when their sum passes it (if asked). It takes
// the width it is given and a fixed height. Accessible as one element named
// "额度使用进度" whose value spells the amounts out.
class AllowanceProgress : public QWidget {
    Q_OBJECT

public:
    explicit AllowanceProgress(QWidget *parent = nullptr);

    [[nodiscard]] static const AllowanceProgressMetrics &metrics();

    [[nodiscard]] const AllowanceAmounts &amounts() const { return m_amounts; }
    // Changes of used, waiting or pending animate; a change of the limit alone does not.
    void setAmounts(const AllowanceAmounts &amounts);

    [[nodiscard]] bool isGroup() const { return m_isGroup; }
    // Green group colours instead of the blue personal ones.
    void setGroup(bool isGroup);
    // One palette role for all three layers instead of the fixed colours.
    [[nodiscard]] std::optional<AllowanceTint> tint() const { return m_tint; }
    void setTint(std::optional<AllowanceTint> tint);
    [[nodiscard]] bool showsOverflow() const { return m_showsOverflow; }
    void setShowsOverflow(bool showsOverflow);
    [[nodiscard]] qreal barHeight() const { return m_height; }
    void setBarHeight(qreal height);

    // Shares and mark for the amounts as they stand (the animation's end).
    [[nodiscard]] AllowanceShares shares() const;
    // "已通过 HK$…，审核中 HK$…，本次 HK$…，上限 HK$…，超出 HK$…"
    [[nodiscard]] QString accessibleValue() const;

    // Where each layer's fill and separator lie now, for a bar `width` wide.
    struct Segment {
        QRectF separator; // empty when there is none
        QRectF fill;
    };
    [[nodiscard]] std::array<Segment, 3> segments(qreal width) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The shares as drawn at this moment of the animation.
    [[nodiscard]] AllowanceShares displayed() const;

    AllowanceAmounts m_amounts;
    bool m_isGroup = false;
    std::optional<AllowanceTint> m_tint;
    bool m_showsOverflow = false;
    qreal m_height;
    AllowanceShares m_from;
    Animation m_progress;
};

struct AllowanceSwatchMetrics {
    QSize size{12, 8};
    qreal cornerRadius = 2;
};

// The small colour chip a legend puts beside the name of one layer.
class AllowanceSwatch : public QWidget {
    Q_OBJECT

public:
    explicit AllowanceSwatch(int layer, bool isGroup = false,
                             std::optional<AllowanceTint> tint = std::nullopt,
                             QWidget *parent = nullptr);

    [[nodiscard]] static const AllowanceSwatchMetrics &metrics();

    [[nodiscard]] int layer() const { return m_layer; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_layer;
    bool m_isGroup;
    std::optional<AllowanceTint> m_tint;
};
