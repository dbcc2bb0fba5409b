#pragma once

#include "budgets/BudgetUsage.h"
#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "ui/InteractiveSurface.h"
#include "ui/PaintedListAccessibility.h"
#include "ui/PaletteLabel.h"

#include <QFont>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AllowanceProgress;

// The cards of the budget management page paint their texts and symbols
// themselves: a page holds hundreds of them, and a card of a dozen child
// widgets costs more to build, show, lay out and tear down than to paint.
// Each clickable part stays a real button (named for assistive technology,
// reached by Tab, tinted on hover), and each bar stays a live progress bar.

// One text line after a symbol, cut off with an ellipsis when short of room.
class PaintedSymbolLine {
public:
    PaintedSymbolLine() = default;
    PaintedSymbolLine(QString symbol, QString text, ColorSource color, const QFont &font,
                      int symbolExtent, int spacing);

    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] int height() const { return m_height; }
    [[nodiscard]] int naturalWidth() const { return m_naturalWidth; }
    // Paints at `topLeft`, `height()` high and at most `width` wide.
    void paint(QPainter &painter, QPoint topLeft, int width) const;

    // Where a symbol `extent` wide and a line of text `line` high go in
    // `row`, as the symbol labels line them up: the symbol on the middle of
    // the line, whichever is shorter moved down, the text after `spacing`.
    static void place(const QRectF &row, int extent, int line, int spacing, QRectF &symbol,
                      QRectF &text);

private:
    QString m_symbol;
    QString m_text;
    ColorSource m_color;
    QFont m_font;
    int m_extent = 0;
    int m_spacing = 0;
    int m_lineHeight = 0;
    int m_height = 0;
    int m_naturalWidth = 0;
    // The text as cut for the last width painted.
    mutable int m_elidedWidth = -1;
    mutable QString m_elided;
};

// A text that wraps, measured once per width.
class PaintedParagraph {
public:
    PaintedParagraph() = default;
    PaintedParagraph(QString text, ColorSource color, const QFont &font);

    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] int naturalWidth() const { return m_naturalWidth; }
    [[nodiscard]] int heightForWidth(int width) const;
    void paint(QPainter &painter, const QRect &box) const;

private:
    QString m_text;
    ColorSource m_color;
    QFont m_font;
    int m_lineHeight = 0;
    int m_naturalWidth = 0;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

// A budget's figures against its total, as its card and tile draw them.
struct ManagedBudgetUsage {
    BudgetUsage::Figures figures;
    Decimal total;
};

// What a budget's tile and card share: a raised button named after the
// budget that paints its name, status and deadline over the live bar of its
// use (when it has a total). Assistive technology is told every text it
// paints: the button's children are the bar and, as static texts, the
// painted parts.
class PaintedBudgetSurface : public InteractiveSurface, public PaintedWidgetParts {
    Q_OBJECT

public:
    [[nodiscard]] AllowanceProgress *progress() const { return m_progress; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // The texts painted, in the order drawn, where they are drawn (in the
    // surface's own coordinates).
    [[nodiscard]] QList<PaintedRowPart> accessibleParts() const override;

protected:
    PaintedBudgetSurface(qreal cornerRadius, const QString &name, int namePixelSize,
                         const Budget &budget, std::optional<ManagedBudgetUsage> usage,
                         int barHeight, QWidget *parent);

    PaintedSymbolLine m_name;
    PaintedSymbolLine m_status;
    PaintedParagraph m_deadline;
    AllowanceProgress *m_progress = nullptr;
};

// One budget of a group card: its name and arrow, its status, the bar of
// its use (when it has a total) and, at the bottom, its deadline.
class ManagedBudgetTile : public PaintedBudgetSurface {
    Q_OBJECT

public:
    ManagedBudgetTile(const QString &name, const Budget &budget,
                      std::optional<ManagedBudgetUsage> usage, QWidget *parent = nullptr);

    [[nodiscard]] const QUuid &budgetID() const { return m_budgetID; }

    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] int headerHeight() const;

    QUuid m_budgetID;
};

// One budget the user administers, as a raised clickable card: name and
// status, the bar of its use or "未设总额", and its deadline.
class ManagedBudgetCard : public PaintedBudgetSurface {
    Q_OBJECT

public:
    ManagedBudgetCard(const BudgetUsage &usage, const Budget &budget, std::function<void()> open,
                      QWidget *parent = nullptr);

    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QList<PaintedRowPart> accessibleParts() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] int headerHeight() const;
    [[nodiscard]] int usageHeight(int innerWidth) const;

    // "未设总额" when there is no total.
    PaintedParagraph m_noTotal;
};

// The heading of a group card: the group's name, its arrow and its shared
// use; a button named "<group>，打开预算组".
class ManagedGroupHeading : public InteractiveSurface {
    Q_OBJECT

public:
    ManagedGroupHeading(const BudgetGroup &group, const BudgetUsage::Figures &figures,
                        QWidget *parent = nullptr);

    [[nodiscard]] AllowanceProgress *progress() const { return m_progress; }

    // As tall at every width.
    [[nodiscard]] int fixedHeight() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] int rowHeight() const;

    PaintedSymbolLine m_name;
    AllowanceProgress *m_progress;
};

// One budget group: its heading (opens the group) and a tile per budget,
// two by two, both tiles of a row as tall as the taller.
class ManagedGroupCard : public QWidget {
    Q_OBJECT

public:
    ManagedGroupCard(const BudgetUsage &usage, const BudgetGroup &group,
                     const QList<Budget> &budgets, std::function<void()> openGroup,
                     std::function<void(QUuid)> open, QWidget *parent = nullptr);

    [[nodiscard]] ManagedGroupHeading *heading() const { return m_heading; }
    [[nodiscard]] const QList<ManagedBudgetTile *> &tiles() const { return m_tiles; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The widths of the left and right tiles of a row in a card this wide.
    [[nodiscard]] std::pair<int, int> tileWidths(int width) const;
    [[nodiscard]] int rowHeight(qsizetype row, int width) const;

    ManagedGroupHeading *m_heading;
    QList<ManagedBudgetTile *> m_tiles;
};
