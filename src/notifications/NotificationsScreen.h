#pragma once

#include "notifications/NotificationFeed.h"
#include "ui/PaintedListView.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>

class AppButton;
class EmailNotificationsControl;
class PageHeading;
class Panel;
class WorkspaceStore;

// The items of one day section of the feed.
class NotificationListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setItems(QList<AppNotification> items);
    [[nodiscard]] const QList<AppNotification> &items() const { return m_items; }
    [[nodiscard]] const AppNotification &item(int row) const { return m_items.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<AppNotification> m_items;
};

struct NotificationRowMetrics {
    int verticalPadding = 2;
    int spacing = 4;
    int padding = 10;
    int columnSpacing = 12;
    int tileSize = 40;
    int dotSize = 10;
    int dotOffset = 3;
    int textSpacing = 4;
    int titlePixelSize = 14;
    int placePixelSize = 11;
    int footerSpacing = 8;
    int figureGap = 6;
    int removeBox = 28;
    int removeSymbol = 11;
    qreal cornerRadius = 10;
};

// Paints one feed row: the symbol tile with its unread dot, the title with
// its figure, the budget place (or the detail), the note and time, and the
// remove button that shows while the row is hovered or current.
class NotificationRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    [[nodiscard]] static const NotificationRowMetrics &metrics();
    // Where the remove button and the clickable main part lie in a row.
    [[nodiscard]] static QRect removeButtonRect(const QRect &row);
    [[nodiscard]] static QRect mainRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The rows of one day section, as tall as its rows (the page scrolls, not
// the list). A click on a row's remove button dismisses it; a click
// elsewhere on a row with a location opens it. By keyboard each row is two
// stops, as its two buttons would be: the row itself (when it leads
// somewhere) and its remove button; Space or Return presses the one that
// has focus, and Delete removes the current row.
class NotificationListView : public PaintedListView {
    Q_OBJECT

public:
    // Rows coming and going fade over this long.
    static constexpr int rowMotionMs = 180;

    explicit NotificationListView(QWidget *parent = nullptr);

    // The two things of a row that a click presses.
    enum RowPart { mainPart = 0, removePart = 1 };

    [[nodiscard]] NotificationListModel *feedModel() const { return m_model; }
    void setItems(QList<AppNotification> items);
    // The row under the pointer, -1 for none.
    [[nodiscard]] int hoveredRow() const { return m_rows->hovered().row; }
    // How far a row's hover look (its remove button) has come in (0 to 1):
    // it eases in and out over 0.12 s.
    [[nodiscard]] qreal hoverAmount(int row) const;
    // The row whose main part is held down by the mouse, -1 for none. It
    // stays pressed until the button is let go, wherever the pointer goes.
    [[nodiscard]] int pressedRow() const;

    // Where keyboard focus is: the current row, on its remove button or
    // on the row itself.
    [[nodiscard]] bool isCurrent(int row) const;
    [[nodiscard]] bool removeHasFocus() const { return keyboardSurface().part == removePart; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    [[nodiscard]] QList<PaintedRowPart> accessibleParts(const QModelIndex &index) const override;
    [[nodiscard]] PaintedRowState accessibleRowState(const QModelIndex &index) const override;
    void activateAccessibleRow(const QModelIndex &index) override;

signals:
    void openRequested(const AppNotification &item);
    void dismissRequested(const AppNotification &item);

protected:
    // A row's main part (when it leads somewhere) and its remove button.
    [[nodiscard]] Key pressableAt(const QPoint &point) const override;
    [[nodiscard]] QList<int> rowParts(int row) const override;
    void activate(Key key) override;
    // The whole row under the pointer shows its remove button.
    void pointerAt(const QPoint &point, bool moved) override;
    [[nodiscard]] int accessiblePart(Key key) const override;
    // The remove button is a plain button.
    [[nodiscard]] Qt::CursorShape cursorOver(Key key) const override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void dismissRow(int row);

    NotificationListModel *m_model;
    // The whole row under the pointer, which shows its remove button.
    PaintedSurfaces *m_rows;
};

// The notifications page ("动态"): the feed by day with its unread count,
// clearing read items, opening and removing single items, and the e-mail
// notification control in cloud sessions. Leaving the page marks
// everything up to then seen, unless the user left by opening an item.
class NotificationsScreen : public QWidget {
    Q_OBJECT

public:
    explicit NotificationsScreen(WorkspaceStore *store, QWidget *parent = nullptr);
    ~NotificationsScreen() override;

    [[nodiscard]] PageHeading *heading() const { return m_heading; }
    [[nodiscard]] AppButton *clearButton() const { return m_clear; }
    [[nodiscard]] EmailNotificationsControl *emailControl() const { return m_email; }
    // The sections shown now, in order, with their lists.
    [[nodiscard]] QList<Panel *> visibleSections() const;
    [[nodiscard]] NotificationListView *sectionList(const QString &dayLabel) const;
    [[nodiscard]] QWidget *emptyState() const { return m_empty; }

    // What a click on the item does.
    void open(const AppNotification &item);
    void dismiss(const AppNotification &item);
    void clearRead();

private:
    void refresh();

    QPointer<WorkspaceStore> m_store;
    std::shared_ptr<const QList<AppNotification>> m_feed;
    PageHeading *m_heading = nullptr;
    QWidget *m_accessory = nullptr;
    AppButton *m_clear = nullptr;
    EmailNotificationsControl *m_email = nullptr;
    QWidget *m_empty = nullptr;
    struct Section {
        QString label;
        Panel *panel;
        NotificationListView *list;
    };
    QList<Section> m_sections;
    QString m_noteText;
};
