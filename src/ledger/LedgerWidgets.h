#pragma once

#include "ui/PaintedListView.h"

#include <QStyleOptionViewItem>
#include <QWidget>

class PaletteLabel;

struct LedgerWidgetMetrics {
    int emptyMinimumHeight = 260;
    int emptySymbolSize = 34;
    int emptySpacing = 10;
    int emptyTitlePixelSize = 15;
    int emptyDescriptionPixelSize = 13;
    qreal cardRadius = 16;
    int cardPadding = 6;
};

// The empty state of a list: a check mark over a title and a description, on
// a bordered card.
class LedgerEmptyState : public QWidget {
    Q_OBJECT

public:
    LedgerEmptyState(const QString &title, const QString &description, QWidget *parent = nullptr);

    [[nodiscard]] static const LedgerWidgetMetrics &metrics();
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString description() const;
    void setTexts(const QString &title, const QString &description);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaletteLabel *m_title;
    PaletteLabel *m_description;
};

// A list of painted rows as tall as all of its rows: the page around it
// scrolls, and the view paints only the rows in sight. Each row is a button
// (a clickable surface with its hover and press tints) that opens what it
// shows: a click that goes down and comes up on the same row, or Return,
// Enter or Space on the current row.
// Assistive technology hears each row named by the model's
// Qt::AccessibleTextRole and described by its Qt::AccessibleDescriptionRole,
// offers pressing it, and is told the row the keyboard is on.
class LedgerCardList : public PaintedListView {
    Q_OBJECT

public:
    explicit LedgerCardList(QWidget *parent = nullptr);

    [[nodiscard]] QList<PaintedRowPart> accessibleParts(const QModelIndex &index) const override;
    void activateAccessibleRow(const QModelIndex &index) override;

    // Sets the height from the row count; call after the model changed.
    void fitToRows();

signals:
    // A row was clicked, or Return, Enter or Space was pressed on it.
    void rowOpened(const QModelIndex &index);

protected:
    void activate(Key key) override;
};

// The hover and press tints of a ledger row, inside its rounded shape.
void paintLedgerRowTint(QPainter &painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index, qreal radius);

// The ring a ledger row wears while it is the keyboard's current row, inside
// the row's rounded shape (inset as its hover tint is); none for focus a
// click gave.
void paintLedgerRowFocus(QPainter &painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index, qreal radius);

// A bordered surface card around one piece of content.
class LedgerCard : public QWidget {
    Q_OBJECT

public:
    explicit LedgerCard(QWidget *content, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
