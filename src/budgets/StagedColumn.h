#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractScrollArea;
class QBoxLayout;
class QWidget;

// Fills a column (a box layout) with widgets in order: at once those that
// fill its first `cover` pixels (by the callers' estimates), whatever
// scrolls into sight as soon as it does, and the rest a few at a time on
// later turns of the event loop once the column has first been painted
// (what a long scroll brings into sight beyond one frame's work too). A
// long page thus shows its top without first building all that is out of
// sight. The column goes away with its parent, and whatever it had not
// built yet with it.
class StagedColumn : public QObject {
    Q_OBJECT

public:
    using Builder = std::function<QWidget *()>;

    StagedColumn(QBoxLayout *column, QObject *parent);

    // Queues a widget; `estimatedHeight` should not be above its real height,
    // so that what is built at once really covers what was asked.
    void append(Builder build, int estimatedHeight);
    // Builds what covers `cover` pixels now and schedules the rest.
    void start(int cover);
    // Builds all that is left now.
    void finish();

    [[nodiscard]] bool isComplete() const { return m_next >= m_pending.size(); }

    // The most a later turn spends building, in milliseconds.
    static constexpr int turnBudgetMS = 4;
    // The most a scroll step spends building what comes into sight.
    static constexpr int inSightBudgetMS = 6;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pending {
        Builder build;
        int estimatedHeight;
        // Where it goes once built.
        QPointer<QWidget> placeholder;
    };

    // How much taller than its estimate a place is held.
    static constexpr int placeholderScale = 2;

    void buildNext();
    // Builds as soon as the page scrolls: whatever has come into sight.
    void followScrolling();
    void buildInSight();
    void schedule();
    void step();

    QPointer<QBoxLayout> m_column;
    QPointer<QAbstractScrollArea> m_area;
    QList<Pending> m_pending;
    qsizetype m_next = 0;
    bool m_scheduled = false;
    bool m_started = false;
};

// The height the top of a page shows at most: the screen's available height,
// or the window's when that is taller.
[[nodiscard]] int visiblePageHeight(const QWidget *widget);
