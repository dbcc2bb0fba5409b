#pragma once

// The small controls of the budget and budget-group editors.

#include "model/Budget.h"
#include "model/Decimal.h"
#include "model/MemberLimit.h"
#include "ui/PaintedButton.h"
#include "ui/PaletteLabel.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppCheckbox;
class FieldErrorText;
class FieldLabel;
class FormField;
class InactiveField;
class MemberLimitInput;
class QStackedLayout;
class QVBoxLayout;
class SectionTabs;
class UniformTextField;
class WorkspaceStore;

struct BudgetFormMetrics {
    int hintPixelSize = 12;
    int amountSpacing = 6;
    int optionalSpacing = 8;
    int checkboxPixelSize = 12;
    int tabsPaddingX = 24;
    int tabsPaddingY = 14;
    int tilePadding = 14;
    int tileSpacing = 8;
    qreal tileRadius = 12;
    qreal tileSelectedFill = 0.06;
    qreal tileFill = 0.6;
    qreal tileSelectedStroke = 0.7;
    qreal tileSelectedStrokeWidth = 1.5;
    int tileNamePixelSize = 14;
    int tileCheckPixelSize = 15;
    int tileTotalPixelSize = 13;
    int tileTakenPixelSize = 12;
    int rowSpacing = 10;
    int rowPaddingY = 6;
    int rowItemSpacing = 12;
    int stateLinePixelSize = 12;
    int amountLabelPixelSize = 12;
    int amountValuePixelSize = 22;
    // Short of room the amount is set smaller, down to this much of its size.
    qreal amountMinimumScale = 0.7;
    int selectionBox = 24;
    qreal selectionBoxRadius = 4;
};
[[nodiscard]] const BudgetFormMetrics &budgetFormMetrics();

// Parses a typed amount with the project's parser. Text that is not an
// amount becomes NaN, which every check of the editors refuses and no
// figure shows.
[[nodiscard]] Decimal typedAmount(const QString &text);
// The text an amount field starts with for `value`; empty for NaN.
[[nodiscard]] QString typedAmountText(const Decimal &value);

// One line of explanation (info symbol, secondary) or warning (triangle,
// warning colour); wraps over as many lines as it needs.
class FormHint : public SymbolLabel {
    Q_OBJECT

public:
    FormHint(const QString &text, bool warning, QWidget *parent = nullptr);
    [[nodiscard]] bool isWarning() const { return m_warning; }

private:
    bool m_warning;
};

// "HK$" and a plain amount field named "<title>（港币）". The field keeps
// what was typed, readable or not; valueEdited reports its reading.
class AmountInput : public QWidget {
    Q_OBJECT

public:
    AmountInput(const QString &title, const QString &text, QWidget *parent = nullptr);
    [[nodiscard]] UniformTextField *field() const { return m_field; }
    [[nodiscard]] QString text() const;

signals:
    void valueEdited(const Decimal &value);

private:
    UniformTextField *m_field;
};

// A labelled amount that is always set.
class AmountField : public QWidget {
    Q_OBJECT

public:
    AmountField(const QString &title, bool required, const QString &text,
                QWidget *parent = nullptr);
    void setError(std::optional<QString> error);
    [[nodiscard]] FormField *formField() const { return m_form; }
    [[nodiscard]] AmountInput *input() const { return m_input; }

signals:
    void valueEdited(const Decimal &value);

private:
    FormField *m_form;
    AmountInput *m_input;
};

// A labelled amount that can be switched off ("不设总额") and remembers the
// last amount while off.
class OptionalAmountField : public QWidget {
    Q_OBJECT

public:
    // `text` is what the amount input shows; none shows the value, or the
    // saved amount while off.
    OptionalAmountField(const QString &title, std::optional<Decimal> value, Decimal saved,
                        const QString &unsetTitle, const QString &unsetNote,
                        std::optional<QString> text = std::nullopt, QWidget *parent = nullptr);
    [[nodiscard]] const std::optional<Decimal> &value() const { return m_value; }
    [[nodiscard]] const Decimal &saved() const { return m_saved; }
    void setError(std::optional<QString> error);
    [[nodiscard]] AppCheckbox *unsetToggle() const { return m_toggle; }
    [[nodiscard]] AmountInput *input() const { return m_input; }
    [[nodiscard]] FieldLabel *label() const { return m_label; }
    [[nodiscard]] FieldErrorText *errorText() const { return m_error; }
    // The row of the title and the switch-off check box.
    [[nodiscard]] QWidget *labelRow() const { return m_labelRow; }

signals:
    // The value or the remembered amount changed.
    void changed(const std::optional<Decimal> &value, const Decimal &saved);

private:
    void switchOff(bool off);
    void refresh();

    std::optional<Decimal> m_value;
    Decimal m_saved;
    QWidget *m_labelRow;
    FieldLabel *m_label;
    AppCheckbox *m_toggle;
    QStackedLayout *m_stack;
    InactiveField *m_inactive;
    AmountInput *m_input;
    FieldErrorText *m_error;
};

// The tab strip under an editor's heading, on the surface colour.
class EditorTabs : public QWidget {
    Q_OBJECT

public:
    EditorTabs(const QStringList &titles, int selected, const QString &accessibleName,
               QWidget *parent = nullptr);
    [[nodiscard]] SectionTabs *tabs() const { return m_tabs; }
    void setCurrentIndex(int index);
    // A page made after the rest of the sheet comes next to the tab bar in
    // the Tab order, before the footer.
    void placePageAfter(QWidget *page);

signals:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SectionTabs *m_tabs;
};

// The red or coloured square check box of a row in removal mode; its
// accessible name is the label given.
class MemberSelectionControl : public PaintedButton {
    Q_OBJECT

public:
    MemberSelectionControl(const QString &label, ColorSource color, bool on,
                           QWidget *parent = nullptr);
    [[nodiscard]] QString accessibleValue() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] QPainterPath focusShape() const override;

private:
    ColorSource m_color;
};

// A budget that can be picked for a group, or that another group holds.
class SelectableBudgetTile : public PaintedButton {
    Q_OBJECT

public:
    SelectableBudgetTile(const QString &name, const Budget &budget, bool selected,
                         std::optional<QString> takenBy, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] QPainterPath focusShape() const override;

private:
    bool m_selected;
    QString m_name;
    QString m_total;
    std::optional<QString> m_takenBy;
};

// One member's cap: the person, the cap input (or, in selection mode, the
// selection control in its place) and the state line, which follows every
// edit of the input at once.
class MemberLimitRow : public QWidget {
    Q_OBJECT

public:
    MemberLimitRow(const WorkspaceStore &store, const MemberLimit &limit, const Decimal &approved,
                   const Decimal &waiting, QWidget *leading, QWidget *selection,
                   QWidget *parent = nullptr);
    [[nodiscard]] MemberLimitInput *input() const { return m_input; }
    [[nodiscard]] const MemberLimit &limit() const { return m_limit; }
    // Replaces the cap shown (the input and the state line) without reporting it.
    void setLimit(const MemberLimit &limit);
    // What the state line reads, for tests.
    [[nodiscard]] QString stateText() const;

signals:
    void limitChanged(const MemberLimit &limit);

private:
    enum class StateKind { cap, unlimited, unassigned };
    void refreshState();

    MemberLimit m_limit;
    Decimal m_approved;
    Decimal m_waiting;
    QVBoxLayout *m_layout;
    MemberLimitInput *m_input;
    QWidget *m_state = nullptr;
    std::optional<StateKind> m_stateKind;
    QString m_stateText;
};

// The scrolling content of an editor sheet, on the page background.
class EditorPageContent : public QWidget {
    Q_OBJECT

public:
    explicit EditorPageContent(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One line of text that shrinks before it is cut: short of room, it is set
// smaller, down to `minimumScale` of its size, and only then cut with an
// ellipsis. It asks for the room of its full size.
class ShrinkingLine : public PaletteLabel {
    Q_OBJECT

public:
    ShrinkingLine(const QString &text, ColorSource color, const QFont &font, qreal minimumScale,
                  QWidget *parent = nullptr);

    // The size it is set at now, against its full size (minimumScale to 1).
    [[nodiscard]] qreal fittedScale() const;
    // The text as painted now, cut or whole.
    [[nodiscard]] QString fittedText() const;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QFont fittedFont() const;

    qreal m_minimumScale;
};

// A label over a large HKD amount, or a text when there is none.
class BudgetAmount : public QWidget {
    Q_OBJECT

public:
    BudgetAmount(const QString &label, std::optional<Decimal> amount, const QString &emptyText,
                 QWidget *parent = nullptr);
    [[nodiscard]] QString valueText() const { return m_value->text(); }
    [[nodiscard]] ShrinkingLine *valueLine() const { return m_value; }
    // An amount that does not read as one shows a dash.
    void setAmount(const std::optional<Decimal> &amount);

private:
    QString m_emptyText;
    ShrinkingLine *m_value;
};
