#pragma once

#include "model/Decimal.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

#include <optional>

class PaletteLabel;
class QHBoxLayout;

// What an allowance summary shows: a bar of used, waiting and pending
// against a limit, the figures under it and a status line.
struct LedgerAllowanceArguments {
    QString title;
    Decimal used;
    std::optional<Decimal> limit;
    bool unlimited = false;
    Decimal pending;
    Decimal waiting;
    QString waitingLabel = QStringLiteral("审核中/待补件");
    bool isGroup = false;
    int titleSize = 14;
    bool hardLimit = false;
    QString usedLabel = QStringLiteral("已通过");
    QString limitLabel = QStringLiteral("上限");
    QString pendingLabel = QStringLiteral("本次");
    QString remainingLabel = QStringLiteral("剩余");
    int barHeight = 12;
    std::optional<QString> completeText;
    bool showsFigures = true;
    std::optional<QString> noLimitText;
    // Any colour for the bar and the remaining text; absent: accent, or the
    // group tint for a group.
    std::optional<QColor> tint;
};

// The status line of a summary and how it is coloured.
struct LedgerAllowanceStatus {
    enum class Tone { secondary, tint, warning, danger };
    QString text;
    Tone tone = Tone::secondary;
};
[[nodiscard]] LedgerAllowanceStatus ledgerAllowanceStatus(const LedgerAllowanceArguments &a);

struct LedgerAllowanceMetrics {
    int spacing = 8;
    int figurePixelSize = 12;
    int swatchWidth = 10;
    int swatchHeight = 8;
    qreal waitingOpacity = 0.45;
    qreal pendingOpacity = 0.25;
    qreal trackOpacity = 0.5;
    qreal markWidth = 2;
};

// One allowance: the shared bar shares, painted in any colour, with the
// figures and the status under it.
class LedgerAllowanceSummary : public QWidget {
    Q_OBJECT

public:
    explicit LedgerAllowanceSummary(const LedgerAllowanceArguments &arguments,
                                    QWidget *parent = nullptr);

    [[nodiscard]] static const LedgerAllowanceMetrics &metrics();
    [[nodiscard]] const LedgerAllowanceArguments &arguments() const { return m_arguments; }
    [[nodiscard]] QString figuresText() const;
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QColor tintColor() const;

private:
    LedgerAllowanceArguments m_arguments;
    PaletteLabel *m_status = nullptr;
    PaletteLabel *m_figures = nullptr;
};
