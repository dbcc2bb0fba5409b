#pragma once

#include "ui/KeptFocus.h"

#include <QList>
#include <QScrollArea>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class Animation;
class QScrollBar;
class QVBoxLayout;

struct ScrollablePageMetrics {
    int spacing = 24;
    int padding = 32;
    int maximumColumnWidth = 1200;
    int scrollBarWidth = 12;
    int scrollBarMargin = 2;
    int scrollHandleMinimumLength = 28;
    qreal scrollHandleOpacity = 0.35;
    qreal scrollHandleHoverOpacity = 0.6;
};

// The scrolling body of a page: a column at most 1200 points wide (padding
// included), centred in the width, holding the content top to bottom at its
// leading edge, on the page background.
class ScrollablePage : public QScrollArea {
    Q_OBJECT

public:
    explicit ScrollablePage(QWidget *parent = nullptr);

    [[nodiscard]] static const ScrollablePageMetrics &metrics();

    // Adds below the content so far.
    void addWidget(QWidget *widget, int stretch = 0);
    // The column holding the content.
    [[nodiscard]] QWidget *column() const { return m_column; }

    // Gives a vertical scroll bar the pages' slim look in the colours of the
    // appearance in effect now (call again when the appearance changes).
    static void styleScrollBar(QScrollBar *bar);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyScrollBarLook();

    QWidget *m_column;
    QVBoxLayout *m_layout;
};

// A root page and, over it, a detail page for a chosen destination. While a
// destination is set the root is hidden and inert but keeps its state (its
// scroll position included); the detail page fades in, and choosing another
// destination replaces it. There is no back control: the detail content or
// the caller sets the destination back to none.
//
// The keyboard goes along: when it was on the page that goes (or nowhere),
// a page opened goes on at its first control, and going back to a page
// shown before (the root, or an earlier destination) returns it to the
// control that opened the next one. It shows its ring when the keyboard
// made the change.
class DrillDownPages : public QWidget {
    Q_OBJECT

public:
    // Makes the detail content for a destination; the page takes it over.
    using DetailBuilder = std::function<QWidget *(const QVariant &destination)>;

    DrillDownPages(QWidget *rootContent, DetailBuilder detail, QWidget *parent = nullptr);

    [[nodiscard]] std::optional<QVariant> destination() const { return m_destination; }
    // Fades between the pages unless `animated` is false (or motion is
    // reduced), when the new page shows at once.
    void setDestination(std::optional<QVariant> destination, bool animated = true);
    // Makes the detail page anew for the same destination (what it shows
    // changed), at once; the keyboard stays on the same control.
    void renewDetail();

    [[nodiscard]] ScrollablePage *rootPage() const { return m_root; }
    // The detail page shown now, or null.
    [[nodiscard]] ScrollablePage *detailPage() const { return m_detail; }

signals:
    void destinationChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The page shown at a level and how the keyboard left it.
    struct Opener {
        std::optional<QVariant> destination;
        KeptFocus focus;
    };
    // Where the keyboard stands as the shown page goes: parked on the pages
    // while they change when it was on the page.
    struct Leaving {
        KeptFocus focus;
        // The keyboard goes on to the page that comes.
        bool follows = false;
        // The keyboard made the change.
        bool keyboard = false;
        // The focus showed its ring.
        bool shown = false;
    };
    [[nodiscard]] Leaving leave();
    [[nodiscard]] ScrollablePage *makeDetail();
    void startTransition(ScrollablePage *incoming, ScrollablePage *outgoing, bool animated);
    void stepFade();

    DetailBuilder m_build;
    // The levels under the one shown, the root first.
    QList<Opener> m_openers;
    std::optional<QVariant> m_destination;
    ScrollablePage *m_root;
    ScrollablePage *m_detail = nullptr;
    // The page fading in and those fading out (old details are deleted, the
    // root is hidden once faded out).
    ScrollablePage *m_incoming = nullptr;
    QList<ScrollablePage *> m_outgoing;
    Animation *m_fade;
};
