#pragma once

#include "ui/PaletteLabel.h"

#include <QWidget>

class QVBoxLayout;
class SectionHeading;

struct PanelMetrics {
    int spacing = 16;
    int padding = 24;
    qreal cornerRadius = 16;
    qreal borderWidth = 1;
    int fontPixelSize = 14;
};

// The titled card screens group their content in: an optional section
// heading, then the content, on the surface colour with a thin border.
class Panel : public QWidget {
    Q_OBJECT

public:
    // An empty title shows no heading.
    explicit Panel(const QString &title = QString(), QWidget *parent = nullptr);

    [[nodiscard]] static const PanelMetrics &metrics();

    void addWidget(QWidget *widget, int stretch = 0);
    void addLayout(QLayout *layout, int stretch = 0);
    [[nodiscard]] QVBoxLayout *contentLayout() const { return m_layout; }
    [[nodiscard]] SectionHeading *heading() const { return m_heading; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
    SectionHeading *m_heading = nullptr;
};

// How a labelled row is laid out, so that values start at the same place in
// every panel.
struct AlignedDetailStyle {
    int spacing = 20;
    int minimumHeight = 22;
    int labelWidth = 132;
    int labelPixelSize = 13;
    int valuePixelSize = 14;
};

// A label beside a value: the label in a fixed column, wrapping inside it,
// the value taking the rest of the width; both lined up on their first line.
class LabeledRow : public QWidget {
    Q_OBJECT

public:
    // A text value.
    LabeledRow(const QString &label, const QString &value, QWidget *parent = nullptr);
    // Any widget as the value.
    LabeledRow(const QString &label, QWidget *value, QWidget *parent = nullptr);

    [[nodiscard]] static const AlignedDetailStyle &style();

    [[nodiscard]] PaletteLabel *label() const { return m_label; }
    [[nodiscard]] QWidget *value() const { return m_value; }
    // Where the value column starts, from the row's left edge.
    [[nodiscard]] int valueX() const;

private:
    PaletteLabel *m_label;
    QWidget *m_value;
};
