#pragma once

#include "claims/ClaimAllowance.h"
#include "model/Decimal.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

#include <optional>

class PaletteLabel;
class QHBoxLayout;

// What an allowance summary shows: the inputs and texts of the claims'
// allowance summary, with a bar that may take any colour. The bar, its
// legend and the remaining text are in `color`; absent: the accent, or the
// group tint for a group. (The base's `tint` is not read here.)
struct LedgerAllowanceArguments : ClaimAllowanceSummaryArguments {
    std::optional<QColor> color;
};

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
