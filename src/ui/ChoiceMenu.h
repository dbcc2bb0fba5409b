#pragma once

#include "ui/PaintedButton.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>

// One choice of a ChoiceMenu: the value it stands for and the title shown.
struct Choice {
    QString value;
    QString title;
};

struct ChoiceMenuMetrics {
    int chevronSize = 10;
    int spacing = 6;
};

// A menu button over a short list of choices, wearing the input field
// surface: it shows the title of the selected choice (the value itself when
// none matches) and a down chevron; its menu lists every title with a tick
// on the selected one. Its accessible name is its label, its value the title
// shown.
class ChoiceMenu : public PaintedButton {
    Q_OBJECT

public:
    ChoiceMenu(const QString &label, QList<Choice> choices, const QString &selection,
               QWidget *parent = nullptr);

    [[nodiscard]] static const ChoiceMenuMetrics &metrics();

    [[nodiscard]] QString selection() const { return m_selection; }
    // Sets the selection without emitting.
    void setSelection(const QString &value);
    [[nodiscard]] QString shownTitle() const;
    [[nodiscard]] const QList<Choice> &choices() const { return m_choices; }

    // Opens the menu below the button (without a nested event loop); the
    // open menu, or null.
    void openMenu();
    [[nodiscard]] QMenu *menu() const { return m_menu; }

    [[nodiscard]] QAccessible::Role accessibleRole() const override
    {
        return QAccessible::ButtonMenu;
    }
    [[nodiscard]] QString accessibleValue() const override { return shownTitle(); }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    // The user chose a choice other than the selected one.
    void selectionChanged(const QString &value);

protected:
    [[nodiscard]] bool showsFocusItself() const override { return true; }
    void paintEvent(QPaintEvent *event) override;

private:
    void choose(const QString &value);

    QList<Choice> m_choices;
    QString m_selection;
    QPointer<QMenu> m_menu;
};
