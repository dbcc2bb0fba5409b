/*
 * Builds the heading band from its arguments: a padded column of rows (the title with its style's
 * symbol, then an optional subtitle, group line and budget line) inside an outer column that ends
 * in a full-width divider, painted on the surface colour. Each optional row is made only when its
 * argument is present, so its accessor returns null otherwise. The budget line asks the lookup for
 * the budget's group, shows that group beside the budget, and shortens the budget's name by the
 * group's prefix through budgetShortName.
 */
#include "ui/EditorHeader.h"

#include "ui/PaletteLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

EditorHeader::EditorHeader(const EditorHeaderArguments &arguments, QWidget *parent)
    : QWidget(parent)
{
    const EditorHeaderMetrics &m = metrics();
    auto *outer = new QVBoxLayout(this);
    // The outer column has no margins, so the divider runs edge to edge while only the inner rows
    // are padded.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(m.paddingX, m.paddingY, m.paddingX, m.paddingY);
    rows->setSpacing(m.rowSpacing);
    outer->addLayout(rows);
    outer->addWidget(new Divider(this));

    SymbolLabelParts title;
    title.symbol = headingTitleSymbol(arguments.titleStyle);
    title.text = arguments.title;
    title.color = headingTitleColor(arguments.titleStyle);
    title.font = uiFont(m.titlePixelSize, QFont::DemiBold);
    title.symbolExtent = symbolExtent(m.titleSymbolPixelSize);
    title.spacing = m.titleSymbolSpacing;
    m_title = new SymbolLabel(title, this);
    // A style with no symbol hides the symbol's view, leaving the title text alone on its line.
    if (title.symbol.isEmpty())
        m_title->symbolView()->hide();
    rows->addWidget(m_title);

    if (arguments.subtitle) {
        m_subtitle = new PaletteLabel(*arguments.subtitle, roleColor(PaletteRole::secondaryText),
                                      uiFont(m.subtitlePixelSize), TextWrap::wrap, this);
        rows->addWidget(m_subtitle);
    }
    if (arguments.groupName) {
        m_groupLine = new BudgetGroupLabel(*arguments.groupName, m.labelPixelSize, this);
        rows->addWidget(m_groupLine, 0, Qt::AlignLeft);
    }
    if (arguments.budget) {
        const Budget &budget = *arguments.budget;
        // Without a lookup the group stays empty, so no group label is made and the budget keeps
        // its full name.
        const std::optional<BudgetGroup> group =
            arguments.groupOfBudget ? arguments.groupOfBudget(budget.id) : std::nullopt;
        auto *line = new QHBoxLayout;
        line->setSpacing(m.budgetLineSpacing);
        if (group) {
            m_budgetGroup = new BudgetGroupLabel(group->name, m.labelPixelSize, this);
            line->addWidget(m_budgetGroup, 0, Qt::AlignVCenter);
        }
        m_budget = new BudgetLabel(budgetShortName(budget, group), m.labelPixelSize, this);
        line->addWidget(m_budget, 0, Qt::AlignVCenter);
        // The trailing stretch keeps the group and budget labels packed to the left, however wide
        // the band is.
        line->addStretch(1);
        rows->addLayout(line);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

const EditorHeaderMetrics &EditorHeader::metrics()
{
    // One shared set of metrics, built on first use.
    static const EditorHeaderMetrics m;
    return m;
}

QString EditorHeader::budgetShortName(const Budget &budget, const std::optional<BudgetGroup> &group)
{
    if (!group)
        return budget.name;
    // For a group "Travel" and a budget "Travel · Flights" the prefix is "Travel · " and the
    // result is "Flights"; a budget "Flights" has no such prefix and keeps its name.
    const QString prefix = group->name + QStringLiteral(" · ");
    if (budget.name.startsWith(prefix))
        return budget.name.mid(prefix.size());
    return budget.name;
}

void EditorHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Only the background is painted here; the labels and divider draw over it.
    painter.fillRect(rect(), Palette::surface());
}
