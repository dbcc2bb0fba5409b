#pragma once

#include "ui/FilterOption.h"
#include "ui/PaintedButton.h"
#include "ui/PaintedListView.h"

#include <QFrame>
#include <QList>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariant>

#include <optional>

class QLineEdit;
class QStandardItemModel;

struct FilterDropdownMetrics {
    int height = 36;
    qreal cornerRadius = 8;
    qreal borderWidth = 1;
    int horizontalPadding = 12;
    int spacing = 6;
    int labelPixelSize = 12;
    int titlePixelSize = 13;
    int symbolSize = 14;
    int chevronSize = 10;
    // The list is this wide, whatever the button's width, and its scrolling
    // part at most this tall.
    int popupWidth = 280;
    int popupGap = 4;
    int popupMaximumHeight = 340;
    int popupPadding = 6;
    int rowHeight = 30;
    int sectionHeight = 26;
    int checkmarkSize = 12;
    int sectionPixelSize = 11;
    qreal rowCornerRadius = 6;
    // The chosen row's backing, and the button's fill and outline while a
    // filter is active.
    qreal chosenTint = 0.08;
    qreal activeFillTint = 0.07;
    qreal activeBorderTint = 0.55;
    qreal focusBorderWidth = 1;
};

// The rows of a dropdown's list (and of the date filter's presets): each
// option a clickable surface with the shared hover and press tints, chosen
// (activated()) by a click that goes down and comes up on it, or by Return
// or Space; section headings and the no-match line are no stops.
class FilterOptionList : public PaintedListView {
    Q_OBJECT

public:
    explicit FilterOptionList(QWidget *parent = nullptr);

    [[nodiscard]] QList<PaintedRowPart> accessibleParts(const QModelIndex &index) const override;
    [[nodiscard]] PaintedRowState accessibleRowState(const QModelIndex &index) const override;
    void activateAccessibleRow(const QModelIndex &index) override;

protected:
    [[nodiscard]] QList<int> rowParts(int row) const override;
    void activate(Key key) override;
};

class FilterDropdown;

// The list a FilterDropdown opens: an optional search field over a list of
// the options under their section headings, the chosen one checked.
class FilterDropdownPopup : public QFrame {
    Q_OBJECT

public:
    explicit FilterDropdownPopup(FilterDropdown *dropdown);

    [[nodiscard]] QLineEdit *searchField() const { return m_search; }
    [[nodiscard]] QListView *list() const { return m_list; }
    // The options shown now, after the search.
    [[nodiscard]] QList<int> visibleOptions() const;
    // Whether the list says "没有匹配的选项" in place of options.
    [[nodiscard]] bool showsNoMatch() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void choose(const QModelIndex &index);

    FilterDropdown *m_dropdown;
    QLineEdit *m_search = nullptr;
    FilterOptionList *m_list;
    QStandardItemModel *m_model;
};

// A button that names a filter ("范围") and shows the chosen option's symbol
// and title; clicking it opens the list of options, and picking one reports
// it. Values are QVariants compared with ==.
class FilterDropdown : public PaintedButton {
    Q_OBJECT

public:
    explicit FilterDropdown(const QString &label, QWidget *parent = nullptr);

    [[nodiscard]] static const FilterDropdownMetrics &metrics();

    [[nodiscard]] QString label() const { return m_label; }
    [[nodiscard]] const QList<FilterOption> &options() const { return m_options; }
    void setOptions(QList<FilterOption> options);
    [[nodiscard]] QVariant currentValue() const { return m_current; }
    // Shows `value` as chosen; emits nothing.
    void setCurrentValue(const QVariant &value);
    // The option shown as chosen; -1 when the value is none of them.
    [[nodiscard]] int currentIndex() const;

    [[nodiscard]] bool isSearchable() const { return m_searchable; }
    void setSearchable(bool searchable);
    // The search text; it outlives the list, so closing and reopening the
    // list keeps it. Choosing an option empties it.
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query) { m_query = query; }
    // The options the search keeps, in order: all for a blank search, else
    // those whose title contains it, ignoring case and accents.
    [[nodiscard]] QList<int> listedOptions() const;
    // When on, a chosen value other than the first option's shows in the accent.
    void setMarksActive(bool marksActive);
    [[nodiscard]] bool isMarkedActive() const;
    void setButtonWidths(int minimumWidth, std::optional<int> width);

    // The open list, if any.
    [[nodiscard]] FilterDropdownPopup *popup() const { return m_popup; }
    void showPopup();
    // What the list reports when an option is picked.
    void choose(int optionIndex);

    QAccessible::Role accessibleRole() const override { return QAccessible::ComboBox; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user picked an option (also the one already chosen).
    void valueChosen(const QVariant &value);

protected:
    [[nodiscard]] bool showsFocusItself() const override { return true; }
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] QPainterPath hitShape() const override;

private:
    // The chosen title as the tooltip, for a button of fixed width only.
    void refreshToolTip();
    [[nodiscard]] QFont labelFont() const;
    [[nodiscard]] QFont titleFont() const;

    QString m_label;
    QList<FilterOption> m_options;
    QVariant m_current;
    bool m_searchable = false;
    QString m_query;
    bool m_marksActive = false;
    int m_minimumWidth = 0;
    std::optional<int> m_width;
    QPointer<FilterDropdownPopup> m_popup;
};

// Paints the rows of a dropdown's list from the item roles.
class FilterOptionDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum Role {
        SectionRole = Qt::UserRole + 1,
        SymbolRole,
        TintRole,
        ChosenRole,
        OptionIndexRole,
        // The "没有匹配的选项" line.
        NoMatchRole,
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
