#pragma once

#include "ledger/ClaimQuery.h"
#include "ui/PaintedButton.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

class AppDatePicker;
class FieldErrorText;
class QLineEdit;
class QListView;
class QStandardItemModel;
class SectionTabs;

struct LedgerFilterMetrics {
    int height = 36;
    qreal cornerRadius = 8;
    qreal borderWidth = 1;
    int horizontalPadding = 12;
    int spacing = 8;
    int symbolSize = 14;
    int chevronSize = 10;
    int textPixelSize = 13;
    int clearButtonSize = 22;
    qreal activeFill = 0.07;
    qreal activeBorder = 0.55;
    int dateMinimumWidth = 170;
    int datePopoverWidth = 300;
    int popoverPadding = 10;
    int popoverGap = 4;
};

// The search box of claim lists. The text is reported exactly as typed.
class ClaimSearchField : public QWidget {
    Q_OBJECT

public:
    explicit ClaimSearchField(QWidget *parent = nullptr);

    [[nodiscard]] static const LedgerFilterMetrics &metrics();

    [[nodiscard]] QString text() const;
    // Another prompt, and whether the clear button shows with text.
    void setPlaceholder(const QString &placeholder);
    void setClearable(bool clearable);
    // Shows `text`; emits nothing.
    void setText(const QString &text);
    [[nodiscard]] QLineEdit *lineEdit() const { return m_edit; }
    // The "清除搜索" button; shown while there is any text.
    [[nodiscard]] QWidget *clearButton() const { return m_clear; }

    QSize sizeHint() const override;

signals:
    void textEdited(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateClear();

    QLineEdit *m_edit;
    QWidget *m_clear;
    bool m_clearable = true;
};

class DateRangeFilter;

// The list the date filter opens: basis tabs, the presets and, for the
// custom preset, the two dates.
class DateRangePopover : public QFrame {
    Q_OBJECT

public:
    explicit DateRangePopover(DateRangeFilter *filter);

    [[nodiscard]] SectionTabs *basisTabs() const { return m_tabs; }
    [[nodiscard]] QListView *presetList() const { return m_list; }
    [[nodiscard]] AppDatePicker *startPicker() const { return m_start; }
    [[nodiscard]] AppDatePicker *endPicker() const { return m_end; }
    [[nodiscard]] FieldErrorText *errorLabel() const { return m_error; }
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    DateRangeFilter *m_filter;
    SectionTabs *m_tabs = nullptr;
    QListView *m_list;
    QStandardItemModel *m_model;
    QWidget *m_custom;
    AppDatePicker *m_start;
    AppDatePicker *m_end;
    FieldErrorText *m_error;
};

// The date filter button of claim lists: the basis, then the preset's title
// or the custom range. It edits the date fields of the owner's query and
// reports every change.
class DateRangeFilter : public PaintedButton {
    Q_OBJECT

public:
    DateRangeFilter(const ClaimQuery &query, QList<ClaimDateBasis> bases,
                    QWidget *parent = nullptr);

    [[nodiscard]] const ClaimQuery &query() const { return m_query; }
    // Shows the query's date fields; emits nothing.
    void setQuery(const ClaimQuery &query);
    [[nodiscard]] const QList<ClaimDateBasis> &bases() const { return m_bases; }
    // The preset's title, or the custom dates joined by " – ".
    [[nodiscard]] QString summaryText() const;
    [[nodiscard]] bool isHighlighted() const;

    [[nodiscard]] DateRangePopover *popover() const { return m_popover; }
    void showPopover();
    // Places the open popover beside the button, again after it changed
    // its height (the custom range shows or hides).
    void place();
    // What the popover reports; each emits queryChanged.
    void chooseBasis(ClaimDateBasis basis);
    void choosePreset(DateRangePreset preset);
    void setCustomDates(const Date &start, const Date &end);

    QString accessibleValue() const override;
    QSize sizeHint() const override;

signals:
    void queryChanged(const ClaimQuery &query);

protected:
    [[nodiscard]] bool showsFocusItself() const override { return true; }
    void paintEvent(QPaintEvent *event) override;

private:
    ClaimQuery m_query;
    QList<ClaimDateBasis> m_bases;
    QPointer<DateRangePopover> m_popover;
};
