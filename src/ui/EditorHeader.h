#pragma once

#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "model/BudgetGroupLookup.h"
#include "ui/Headings.h"

#include <QWidget>

#include <optional>

class BudgetGroupLabel;
class BudgetLabel;

struct EditorHeaderMetrics {
    int rowSpacing = 6;
    int titleSymbolSpacing = 8;
    int titlePixelSize = 20;
    int titleSymbolPixelSize = 16;
    int subtitlePixelSize = 13;
    int labelPixelSize = 13;
    int budgetLineSpacing = 14;
    int paddingX = 24;
    int paddingY = 20;
};

struct EditorHeaderArguments {
    QString title;
    std::optional<QString> subtitle;
    HeadingTitleStyle titleStyle = HeadingTitleStyle::plain;
    std::optional<Budget> budget;
    // Without a lookup the budget shows its full name and no group.
    BudgetGroupLookup groupOfBudget;
    std::optional<QString> groupName;
};

// The heading band of an editor or notice sheet: title, optional subtitle,
// the group and the budget worked on, on the surface colour above a divider.
class EditorHeader : public QWidget {
    Q_OBJECT

public:
    explicit EditorHeader(const EditorHeaderArguments &arguments, QWidget *parent = nullptr);

    [[nodiscard]] static const EditorHeaderMetrics &metrics();

    // The budget's name with its group's name and " · " taken off the front
    // when it starts so; the full name otherwise.
    [[nodiscard]] static QString budgetShortName(const Budget &budget,
                                                 const std::optional<BudgetGroup> &group);

    [[nodiscard]] SymbolLabel *titleLine() const { return m_title; }
    [[nodiscard]] PaletteLabel *subtitleLabel() const { return m_subtitle; }
    [[nodiscard]] BudgetGroupLabel *groupLine() const { return m_groupLine; }
    [[nodiscard]] BudgetGroupLabel *budgetGroupLabel() const { return m_budgetGroup; }
    [[nodiscard]] BudgetLabel *budgetLabel() const { return m_budget; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SymbolLabel *m_title = nullptr;
    PaletteLabel *m_subtitle = nullptr;
    BudgetGroupLabel *m_groupLine = nullptr;
    BudgetGroupLabel *m_budgetGroup = nullptr;
    BudgetLabel *m_budget = nullptr;
};
