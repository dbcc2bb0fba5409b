#pragma once

#include "ui/Palette.h"

#include <QFont>
#include <QWidget>

#include <array>
#include <functional>
#include <utility>

// Where a piece of text or a symbol takes its colour from. It is asked at
// every paint, so a palette role follows the appearance without any caching.
using ColorSource = std::function<QColor()>;

[[nodiscard]] ColorSource roleColor(PaletteRole role);
// The platform's red, used by errors and destructive warnings.
[[nodiscard]] ColorSource systemRedColor();

// The few named text sizes the shared controls use beside explicit ones.
struct TextStyleMetrics {
    int caption = 11;
    int callout = 12;
    int body = 13;
    int headline = 13;
    // A symbol drawn beside text of a given size covers about this much more.
    qreal symbolScale = 1.15;
};

[[nodiscard]] const TextStyleMetrics &textStyles();
// The application's font at `pixelSize` and `weight`.
[[nodiscard]] QFont uiFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// The drawn extent of a symbol set at a font size of `pixelSize`.
[[nodiscard]] int symbolExtent(qreal pixelSize);

enum class TextWrap {
    // As many lines as the width asks for; never cut off.
    wrap,
    // One line, cut at its end with an ellipsis when short of room.
    singleLine,
};

// Plain text in one colour source and font, painted by itself so that its
// colour is resolved at paint time. Outside text is safe here: nothing is
// ever read as markup. Assistive technology reads it as static text.
class PaletteLabel : public QWidget {
    Q_OBJECT

public:
    PaletteLabel(const QString &text, ColorSource color, const QFont &font,
                 TextWrap wrap = TextWrap::wrap, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    void setColorSource(ColorSource color);
    // The colour it paints in now.
    [[nodiscard]] QColor color() const;
    [[nodiscard]] TextWrap wrap() const { return m_wrap; }
    // Horizontal placement of the lines inside the label; leading by default.
    void setTextAlignment(Qt::Alignment alignment);
    // Wrapped text stops after this many lines, its last one cut with an
    // ellipsis; 0 (the default) shows every line.
    void setMaximumLines(int lines);
    [[nodiscard]] int maximumLines() const { return m_maximumLines; }
    // The text as painted now (elided for a single line that does not fit,
    // cut after the last allowed line of wrapped text).
    [[nodiscard]] QString shownText() const;
    // Part of the text is left out for want of room.
    [[nodiscard]] bool isTextCut() const;
    // Height of the first line, for lining up symbols beside it.
    [[nodiscard]] int lineHeight() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    [[nodiscard]] int naturalWidth() const;
    [[nodiscard]] int flags() const;

    QString m_text;
    ColorSource m_color;
    TextWrap m_wrap;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_maximumLines = 0;
    // The wrapped text cut to the allowed lines at an inner width.
    [[nodiscard]] QString clampedText(int width) const;
    // The text's measures, which layouts ask for again and again: laying
    // the text out is the costly part. Dropped when text, font or margins
    // change.
    void forgetMeasures();
    mutable int m_naturalWidth = -1;
    mutable int m_lineHeight = -1;
    // Heights for the last eight inner widths: laying out a nested column
    // asks each label for half a dozen widths in turn, again and again. A
    // width of -1 is none.
    mutable std::array<std::pair<int, int>, 8> m_measured = [] {
        std::array<std::pair<int, int>, 8> none;
        none.fill({-1, 0});
        return none;
    }();
    mutable std::size_t m_nextMeasure = 0;
    // The text as last shown, and the inner width it was cut for (-1: none).
    mutable int m_shownWidth = -1;
    mutable QString m_shown;
};

// A named symbol in a fixed box, tinted from its colour source. It takes no
// clicks and says nothing to assistive technology.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(const QString &symbol, ColorSource color, int extent, QWidget *parent = nullptr);

    [[nodiscard]] QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    void setColorSource(ColorSource color);
    [[nodiscard]] QColor color() const;
    // The box may be wider or taller than the drawing, which stays centred.
    void setBoxSize(QSize size);
    [[nodiscard]] int extent() const { return m_extent; }

    [[nodiscard]] QSize sizeHint() const override { return m_box; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    ColorSource m_color;
    int m_extent;
    QSize m_box;
};

// A symbol before a text, lined up on the text's first line: the label look
// of error lines, warnings, notes and budget names.
struct SymbolLabelParts {
    QString symbol;
    QString text;
    ColorSource color;
    QFont font;
    // Drawn extent of the symbol; 0 picks the one that suits the font.
    int symbolExtent = 0;
    // Width of the symbol's box; 0 is the symbol's extent.
    int symbolBoxWidth = 0;
    int spacing = 6;
    TextWrap wrap = TextWrap::wrap;
};

class SymbolLabel : public QWidget {
    Q_OBJECT

public:
    explicit SymbolLabel(const SymbolLabelParts &parts, QWidget *parent = nullptr);

    [[nodiscard]] PaletteLabel *textLabel() const { return m_label; }
    [[nodiscard]] SymbolView *symbolView() const { return m_symbol; }
    [[nodiscard]] QString text() const { return m_label->text(); }
    void setText(const QString &text) { m_label->setText(text); }
    void setSymbol(const QString &symbol) { m_symbol->setSymbol(symbol); }
    void setColorSource(const ColorSource &color);

private:
    PaletteLabel *m_label;
    SymbolView *m_symbol;
};

// A hairline across the full width in the border colour.
class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
