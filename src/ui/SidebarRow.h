#pragma once

#include "ui/PaintedButton.h"

// The selectable-row look shared by the sidebar's page rows and the tabs of
// SectionTabs.
struct SidebarRowStyle {
    qreal cornerRadius = 11;
    qreal borderWidth = 1;
    qreal pressedTint = 0.08;
    qreal hoverTint = 0.04;
    qreal disabledOpacity = 0.5;
};

// A row that can be selected: the selected one sits on the selected-surface
// fill with a border, the others show a faint accent tint on hover and press.
// Selection changes ease in and out; hover eases out.
class SelectableRow : public PaintedButton {
    Q_OBJECT

public:
    explicit SelectableRow(QWidget *parent = nullptr);

    [[nodiscard]] static const SidebarRowStyle &style();

    // Colours in effect now.
    [[nodiscard]] QColor foregroundColor() const;
    [[nodiscard]] QColor fillColor() const;
    [[nodiscard]] QColor borderColor() const;
    // The row's shape: its rectangle inset by half the border so the border,
    // centred on the edge, stays visible.
    [[nodiscard]] QPainterPath rowShape() const;

protected:
    [[nodiscard]] bool showsFocusItself() const override { return true; }
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] QPainterPath hitShape() const override { return rowShape(); }
    void selectionChanged() override;
    // Draws the label inside the row, already faded when disabled.
    virtual void paintLabel(QPainter &painter) = 0;

private:
    Animation m_selection;
};

struct SidebarRowMetrics {
    int horizontalPadding = 15;
    int verticalPadding = 13;
    int compactVerticalPadding = 9; // a short sidebar's rows
    int spacing = 12;
    int symbolSize = 18; // a 16-point symbol's drawn extent
    int symbolFrameWidth = 22;
    int titlePixelSize = 14;
    int badgePixelSize = 11;
    int badgeHorizontalPadding = 7;
    int badgeVerticalPadding = 2;
    qreal badgeFillOpacity = 0.12;
    qreal selectionDotSize = 5;
};

// A page row of the workspace sidebar: symbol, title, then at the right edge
// an optional count badge and, when selected, a small accent dot.
class SidebarRow : public SelectableRow {
    Q_OBJECT

public:
    SidebarRow(const QString &symbol, const QString &title, QWidget *parent = nullptr);

    [[nodiscard]] static const SidebarRowMetrics &metrics();

    [[nodiscard]] QString symbol() const { return m_symbol; }
    // A count above zero shows a badge; `spokenSuffix` follows the count when
    // it is read out (such as " 项待处理").
    void setBadge(int count, const QString &spokenSuffix);
    [[nodiscard]] int badgeCount() const { return m_badge; }
    [[nodiscard]] bool showsBadge() const { return m_badge > 0; }

    // A compact row is shorter, for a sidebar too short for every row.
    void setCompact(bool compact);
    [[nodiscard]] bool isCompact() const { return m_compact; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintLabel(QPainter &painter) override;

private:
    [[nodiscard]] QFont titleFont() const;
    [[nodiscard]] QFont badgeFont() const;
    [[nodiscard]] QSize badgeSize() const;

    [[nodiscard]] int verticalPadding() const;

    QString m_symbol;
    int m_badge = 0;
    bool m_compact = false;
};
