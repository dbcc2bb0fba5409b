#pragma once

#include "model/MemberLimit.h"

#include <QWidget>

#include <optional>

class AppCheckbox;
class PaletteLabel;
class QStackedLayout;
class UniformTextField;

struct MemberLimitInputMetrics {
    int spacing = 12;
    int toggleWidth = 72;
    QSize valueBox{150, 40};
    int amountSpacing = 8;
    int fontPixelSize = 13;
    int amountPixelSize = 14;
};

// Edits one member's cap: an amount in Hong Kong dollars or "不限额". The
// amount is remembered while the cap is unlimited, so that switching back
// restores it for as long as the control lives. Touching either control
// marks the cap as assigned. The caller owns the value: limitChanged reports
// every change, setLimit replaces it.
class MemberLimitInput : public QWidget {
    Q_OBJECT

public:
    explicit MemberLimitInput(const MemberLimit &limit, QWidget *parent = nullptr);

    [[nodiscard]] static const MemberLimitInputMetrics &metrics();

    [[nodiscard]] const MemberLimit &limit() const { return m_limit; }
    // Replaces the value without reporting it; the remembered amount stays.
    void setLimit(const MemberLimit &limit);
    [[nodiscard]] std::optional<Decimal> remembered() const { return m_remembered; }

    [[nodiscard]] AppCheckbox *unlimitedToggle() const { return m_toggle; }
    [[nodiscard]] UniformTextField *amountField() const { return m_amount; }
    [[nodiscard]] bool showsUnlimited() const;

    // The amount as the field shows it ("1,234.5") and the reading of typed
    // text; nothing for text that is not a number.
    [[nodiscard]] static QString formatAmount(const Decimal &amount);
    [[nodiscard]] static std::optional<Decimal> parseAmountText(const QString &text);

signals:
    void limitChanged(const MemberLimit &limit);

private:
    void setUnlimited(bool on);
    void amountEdited(const QString &text);
    void refresh();

    MemberLimit m_limit;
    std::optional<Decimal> m_remembered;
    // The amount when the current round of typing began.
    std::optional<Decimal> m_amountBeforeTyping;
    AppCheckbox *m_toggle;
    QStackedLayout *m_valueStack;
    PaletteLabel *m_unlimitedText;
    UniformTextField *m_amount;
    bool m_syncing = false;
};
