#pragma once

#include "ui/PaintedButton.h"

#include <QCoroTask>
#include <QWidget>

class PaletteLabel;

struct ClaimNumberLabelMetrics {
    int spacing = 8;
    int fontPixelSize = 12;
    int chipSpacing = 6;
    int chipPaddingX = 8;
    int chipHeight = 22;
    int symbolPixelSize = 9;
    qreal cornerRadius = 6;
    qreal hoverFillOpacity = 0.06;
    qreal hoverBorderOpacity = 0.35;
    qreal restSymbolOpacity = 0.6;
    int confirmationMs = 1500;
};

// The chip holding the number; a click copies it.
class ClaimNumberChip : public PaintedButton {
    Q_OBJECT

public:
    explicit ClaimNumberChip(const QString &refNo, QWidget *parent = nullptr);

    [[nodiscard]] bool isCopied() const { return m_copied; }
    void setCopied(bool copied);
    // The symbol shown now: "checkmark" while copied, else "doc.on.doc".
    [[nodiscard]] QString symbolName() const;
    [[nodiscard]] QColor symbolColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] QPainterPath focusShape() const override;

private:
    QString m_refNo;
    bool m_copied = false;
};

// A claim's reference number under the caption "单据编号"; clicking the number
// puts it on the clipboard and confirms with a check mark for 1.5 seconds.
class ClaimNumberLabel : public QWidget {
    Q_OBJECT

public:
    explicit ClaimNumberLabel(const QString &refNo, QWidget *parent = nullptr);

    [[nodiscard]] static const ClaimNumberLabelMetrics &metrics();

    [[nodiscard]] QString refNo() const { return m_refNo; }
    [[nodiscard]] bool isCopied() const;
    [[nodiscard]] ClaimNumberChip *chip() const { return m_chip; }

    // What a click does: copies the number, then confirms for a moment.
    void copy();

private:
    QCoro::Task<> clearLater();

    QString m_refNo;
    ClaimNumberChip *m_chip;
};
