#pragma once

#include "ui/InteractiveSurface.h"

class MemberSelectionIndicator;
class PaletteLabel;

struct AppCheckboxMetrics {
    int spacing = 8;
    int minimumHeight = 24;
    int fontPixelSize = 13;
    qreal cornerRadius = 4;
    // Room between the label's end and the focus ring drawn on the row's
    // edge (the square leaves its own on the other side).
    int trailingPadding = 4;
};

// A check box row: the selection square in the accent colour, then the
// label; the whole row is one clickable surface that flips the on state.
// The caller owns the state: toggled reports every flip, setChecked sets it.
class AppCheckbox : public InteractiveSurface {
    Q_OBJECT

public:
    explicit AppCheckbox(const QString &label, bool checked = false, QWidget *parent = nullptr);

    [[nodiscard]] static const AppCheckboxMetrics &metrics();

    [[nodiscard]] MemberSelectionIndicator *indicator() const { return m_indicator; }
    [[nodiscard]] PaletteLabel *label() const { return m_label; }

    [[nodiscard]] QAccessible::Role accessibleRole() const override
    {
        return QAccessible::CheckBox;
    }

private:
    void sync(bool checked);

    MemberSelectionIndicator *m_indicator;
    PaletteLabel *m_label;
};
