#pragma once

#include "model/Budget.h"
#include "model/Decimal.h"
#include "ui/AllowanceColors.h"
#include "ui/Palette.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AllowanceProgress;
class PaletteLabel;
class QVBoxLayout;
class WorkspaceStore;

// One member's allowance figures in one budget: the personal part and, when
// the budget's group caps the member, the group part. All HKD.
struct AllowanceFigures {
    // False when the member's entry is marked unlimited.
    bool ownLimited = true;
    Decimal ownApproved;
    // None without a usable cap entry (none, not yet assigned, unlimited).
    std::optional<Decimal> ownLimit;
    // In review or sent back for changes; never negative.
    Decimal ownWaiting;

    struct Group {
        QString name;
        Decimal approved;
        Decimal limit;
        Decimal waiting;

        friend bool operator==(const Group &, const Group &) = default;
    };
    // Only when the budget's group gives the member a cap that is not
    // unlimited (an entry not yet assigned counts as a cap of 0).
    std::optional<Group> group;

    // The figures of `username` (the signed-in user when none) in `budget`,
    // leaving the `excluding` claim out of the in-review sums.
    [[nodiscard]] static AllowanceFigures of(const WorkspaceStore &store, const Budget &budget,
                                             const std::optional<QString> &username,
                                             const std::optional<QUuid> &excluding,
                                             bool approvedOnly);

    friend bool operator==(const AllowanceFigures &, const AllowanceFigures &) = default;
};

// The inputs of one allowance bar with its texts.
struct ClaimAllowanceSummaryArguments {
    // Empty shows no heading.
    QString title;
    Decimal used;
    // None: no bar, and a no-cap text.
    std::optional<Decimal> limit;
    bool unlimited = false;
    Decimal pending;
    Decimal waiting;
    QString waitingLabel = QStringLiteral("审核中/待补件");
    bool isGroup = false;
    int titleSize = 14;
    // Going over the cap blocks submission.
    bool hardLimit = false;
    QString usedLabel = QStringLiteral("已通过");
    QString limitLabel = QStringLiteral("上限");
    QString pendingLabel = QStringLiteral("本次");
    QString remainingLabel = QStringLiteral("剩余");
    int barHeight = 12;
    // Shown instead of the remainder when the cap is exactly used up.
    std::optional<QString> completeText;
    bool showsFigures = true;
    // Shown when there is no cap, instead of the default texts.
    std::optional<QString> noLimitText;
    // Replaces the accent or group colour of the bar, legend and status text.
    std::optional<AllowanceTint> tint;

    friend bool operator==(const ClaimAllowanceSummaryArguments &,
                           const ClaimAllowanceSummaryArguments &) = default;
};

// How a status text is coloured.
enum class AllowanceTone { secondary, emphasis, blocked, over };

struct AllowanceStatusText {
    QString text;
    AllowanceTone tone = AllowanceTone::secondary;

    friend bool operator==(const AllowanceStatusText &, const AllowanceStatusText &) = default;
};

// The status text of a bar: the remainder, the excess, or a no-cap text.
[[nodiscard]] AllowanceStatusText allowanceStatusText(const ClaimAllowanceSummaryArguments &a);
// "已通过 HK$… / 上限 HK$…".
[[nodiscard]] QString allowanceUsedText(const ClaimAllowanceSummaryArguments &a);
// The legend entries, in order: layer number and text.
struct AllowanceLegendEntry {
    int layer;
    QString text;

    friend bool operator==(const AllowanceLegendEntry &, const AllowanceLegendEntry &) = default;
};
[[nodiscard]] QList<AllowanceLegendEntry> allowanceLegend(const ClaimAllowanceSummaryArguments &a);
// The colour of a tone for these arguments, resolved now.
[[nodiscard]] QColor allowanceToneColor(AllowanceTone tone,
                                        const ClaimAllowanceSummaryArguments &a);

struct ClaimAllowanceSummaryMetrics {
    int spacing = 10;
    int marginY = 2;
    int figuresPixelSize = 12;
    int itemSpacing = 12;
    int narrowLineSpacing = 6;
    int minimumGap = 8;
    int swatchSpacing = 5;
};

class AllowanceFiguresLine;

// One allowance drawn: an optional title, the stacked bar against the cap,
// and a line of figures with the status text. Knows nothing of the store.
class ClaimAllowanceSummary : public QWidget {
    Q_OBJECT

public:
    explicit ClaimAllowanceSummary(ClaimAllowanceSummaryArguments arguments,
                                   QWidget *parent = nullptr);

    [[nodiscard]] static const ClaimAllowanceSummaryMetrics &metrics();

    [[nodiscard]] const ClaimAllowanceSummaryArguments &arguments() const { return m_arguments; }
    void setArguments(ClaimAllowanceSummaryArguments arguments);

    [[nodiscard]] AllowanceProgress *progress() const { return m_progress; }
    [[nodiscard]] AllowanceStatusText statusText() const
    {
        return allowanceStatusText(m_arguments);
    }
    // Whether the figures line is laid out on two rows now.
    [[nodiscard]] bool isNarrow() const;
    // Lets the user select the texts, also those made when the figures
    // change.
    void setTextsSelectable(bool selectable);

private:
    void rebuild();

    ClaimAllowanceSummaryArguments m_arguments;
    bool m_textsSelectable = false;
    QVBoxLayout *m_layout;
    QWidget *m_title = nullptr;
    AllowanceProgress *m_progress = nullptr;
    AllowanceFiguresLine *m_figures = nullptr;
    PaletteLabel *m_statusOnly = nullptr;
};

// The bars of one member's figures: personal, group, or the unlimited bar.
class AllowanceBars : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        AllowanceFigures figures;
        Decimal pending;
        QString pendingLabel = QStringLiteral("本次");
        bool blocksSubmission = false;
        bool showsFigures = true;

        friend bool operator==(const Inputs &, const Inputs &) = default;
    };

    explicit AllowanceBars(Inputs inputs, QWidget *parent = nullptr);

    // The bars' arguments, in order.
    [[nodiscard]] static QList<ClaimAllowanceSummaryArguments> barArguments(const Inputs &inputs);

    [[nodiscard]] const Inputs &inputs() const { return m_inputs; }
    void setInputs(Inputs inputs);
    [[nodiscard]] QList<ClaimAllowanceSummary *> bars() const { return m_bars; }
    // Lets the user select the texts of every bar, also of bars made later.
    void setTextsSelectable(bool selectable);

private:
    void rebuild();

    Inputs m_inputs;
    bool m_textsSelectable = false;
    QVBoxLayout *m_layout;
    QList<ClaimAllowanceSummary *> m_bars;
};

// A member's allowance in one budget, worked out from the store at every
// store change and shown as AllowanceBars. Reads the store, never changes it.
class MemberAllowances : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        Budget budget;
        // None: the signed-in user.
        std::optional<QString> username;
        // A claim left out of the in-review sums (shown as pending instead).
        std::optional<QUuid> excluding;
        Decimal pending;
        QString pendingLabel = QStringLiteral("本次");
        bool blocksSubmission = false;
        bool showsFigures = true;
        // Count approved amounts only.
        bool approvedOnly = false;
    };

    MemberAllowances(WorkspaceStore *store, Inputs inputs, QWidget *parent = nullptr);

    void setInputs(Inputs inputs);
    // The pending amount alone (the composer's typed amount).
    void setPending(const Decimal &pending);
    [[nodiscard]] const AllowanceFigures &figures() const { return m_bars->inputs().figures; }
    [[nodiscard]] AllowanceBars *bars() const { return m_bars; }
    // Lets the user select the figures, also after they were refreshed.
    void setTextsSelectable(bool selectable) { m_bars->setTextsSelectable(selectable); }

private:
    void refresh();

    QPointer<WorkspaceStore> m_store;
    Inputs m_inputs;
    AllowanceBars *m_bars;
};
