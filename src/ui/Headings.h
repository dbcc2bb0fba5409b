#pragma once

#include "ui/PaletteLabel.h"

#include <QList>
#include <QString>
#include <QWidget>

// How a heading's title is drawn: plain, as a budget or as a budget group.
enum class HeadingTitleStyle { plain, budget, group };

// The title colour of a style.
[[nodiscard]] ColorSource headingTitleColor(HeadingTitleStyle style);
// The symbol before a title of this style; empty for plain.
[[nodiscard]] QString headingTitleSymbol(HeadingTitleStyle style);

// One line under a page title. The notes of one heading have distinct texts.
struct HeadingNote {
    QString symbol;
    QString text;
    ColorSource color;
};

struct SectionHeadingMetrics {
    int fontPixelSize = 16;
};

// The heading of a section within a page; wraps instead of being cut off.
class SectionHeading : public PaletteLabel {
    Q_OBJECT

public:
    explicit SectionHeading(const QString &title, QWidget *parent = nullptr);

    [[nodiscard]] static const SectionHeadingMetrics &metrics();
};

struct BudgetLabelMetrics {
    qreal symbolScale = 0.85;
    int spacing = 6;
};

// A budget's or a budget group's name after its symbol, on one line, in the
// budget accent or the group tint.
class BudgetNameLabel : public SymbolLabel {
    Q_OBJECT

public:
    [[nodiscard]] static const BudgetLabelMetrics &metrics();

protected:
    BudgetNameLabel(const QString &name, int size, HeadingTitleStyle style, QWidget *parent);
};

// A budget's name with the wallet symbol, in the accent colour.
class BudgetLabel : public BudgetNameLabel {
    Q_OBJECT

public:
    BudgetLabel(const QString &name, int size, QWidget *parent = nullptr);
};

// A budget group's name with the link symbol, in the group tint.
class BudgetGroupLabel : public BudgetNameLabel {
    Q_OBJECT

public:
    BudgetGroupLabel(const QString &name, int size, QWidget *parent = nullptr);
};
