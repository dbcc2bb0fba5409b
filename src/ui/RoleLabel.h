#pragma once

#include "ui/Palette.h"

#include <QFont>
#include <QLabel>

// A text in one of the palette's roles. The colour is resolved each time the
// label paints, so it follows the appearance. Text is always plain: names and
// messages from other people are shown as written, never as markup.
class RoleLabel : public QLabel {
    Q_OBJECT

public:
    RoleLabel(const QString &text, PaletteRole role, QWidget *parent = nullptr);

    [[nodiscard]] PaletteRole role() const { return m_role; }
    void setRole(PaletteRole role);

    // Pixel size and weight of the label's font.
    void setFontSpec(int pixelSize, QFont::Weight weight);

    // Whether a text too wide for one line is cut at its end with "…".
    void setElided(bool elided);
    [[nodiscard]] bool isElided() const { return m_elided; }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaletteRole m_role;
    bool m_elided = false;
};
