#pragma once

#include "ui/Palette.h"

#include <QWidget>

// One named symbol drawn in a palette role, centred in a fixed square frame.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    // `size` is the symbol's drawn extent; `frame` the square it sits in
    // (at least `size`).
    SymbolView(const QString &symbol, PaletteRole role, int size, int frame = 0,
               QWidget *parent = nullptr);

    [[nodiscard]] QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    [[nodiscard]] PaletteRole role() const { return m_role; }
    void setRole(PaletteRole role);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    PaletteRole m_role;
    int m_size;
    int m_frame;
};
