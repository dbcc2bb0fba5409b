#include "OffscreenBenchmarks.h"
#include "payouts/BatchPayoutPage.h"
#include "payouts/PayoutWidgets.h"
#include "ui/Animation.h"
#include "ui/ScrollablePage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// A frame of the hover motion, at 60 frames a second.
constexpr int frameMs = 16;
// The hover motion takes 0.12 s: the pointer's arrival is a frame, and so
// is every step after it until both cards are at rest.
constexpr int hoverFrames = 1 + (120 + frameMs - 1) / frameMs;

// Counts the paint events the payee cards receive: how many card faces a
// frame draws again.
class FaceCounter : public QObject {
public:
    int faces = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<PersonPayoutCard *>(watched))
            ++faces;
        return QObject::eventFilter(watched, event);
    }
};

QList<PayoutRow> payoutRows(int count)
{
    QList<PayoutRow> rows;
    for (int i = 0; i < count; ++i) {
        PayoutRow row;
        row.profile.username = u"member%1"_s.arg(i);
        row.profile.firstName = u"成员"_s;
        row.profile.lastName = QString::number(i);
        row.due = Decimal(1000 + 10 * i);
        row.paid = Decimal(i % 3 == 0 ? 0 : 500);
        rows.append(row);
    }
    return rows;
}

// The pointer moved in the window as the window system moves it: Qt works
// out the leave and the enter itself.
void movePointer(QWidget *window, QPoint to)
{
    const QPointF local(to);
    QMouseEvent move(QEvent::MouseMove, local, local, window->mapToGlobal(local), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &move);
}

// Moves the pointer onto `to` and draws every frame of the hover motion that
// follows.
void drawHover(QWidget *window, QPoint to)
{
    movePointer(window, to);
    QCoreApplication::processEvents();
    for (int frame = 1; frame < hoverFrames; ++frame) {
        Animations::advanceClock(frameMs);
        QCoreApplication::processEvents();
    }
}

// The measured hovers, kept out of line so that an instruction count can be
// limited to them (the warm-up before stays out):
// valgrind --tool=callgrind --toggle-collect='*hoverOnce*'.
Q_NEVER_INLINE void hoverOnce(QWidget *window, QPoint to)
{
    drawHover(window, to);
}

// Opens a detail page and goes back, drawing every frame of both fades.
void drawDrillDownAndBack(DrillDownPages *pages, int fadeFrames)
{
    for (const std::optional<QVariant> &destination :
         {std::optional<QVariant>(1), std::optional<QVariant>()}) {
        pages->setDestination(destination);
        QCoreApplication::processEvents();
        for (int frame = 1; frame < fadeFrames; ++frame) {
            Animations::advanceClock(frameMs);
            QCoreApplication::processEvents();
        }
    }
}

// The measured round trips (counted alone with
// --toggle-collect='*drillDownAndBack*').
Q_NEVER_INLINE void drillDownAndBack(DrillDownPages *pages, int fadeFrames)
{
    drawDrillDownAndBack(pages, fadeFrames);
}

// A payout page's payee grid of `range(0)` raised cards on a page of the
// default window size; each iteration moves the pointer from one card onto
// the next and draws every frame of the hover motion (the card left easing
// out, the card entered easing in). Reported per hover, with the frames of a
// hover and the card faces drawn again in them.
void BM_HoverAcrossCardGrid(benchmark::State &state)
{
    Animations::setReducedMotion(false);
    Animations::setManualClock(true);
    QWidget window;
    window.resize(1180, 820);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new ScrollablePage(&window);
    layout->addWidget(page);
    auto *grid = new PayoutCardGrid;
    QList<PersonPayoutCard *> cards;
    for (const PayoutRow &row : payoutRows(int(state.range(0)))) {
        auto *card = new PersonPayoutCard(row, {}, grid);
        grid->addCard(card);
        cards.append(card);
    }
    page->addWidget(grid);
    window.show();
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    // The cards the page shows without scrolling.
    QList<QPoint> centres;
    for (PersonPayoutCard *card : std::as_const(cards)) {
        const QPoint centre = card->mapTo(&window, card->rect().center());
        if (window.rect().contains(centre) &&
            page->viewport()->rect().contains(page->viewport()->mapFrom(&window, centre)))
            centres.append(centre);
    }
    if (centres.size() < 2) {
        state.SkipWithError("fewer than two cards on screen");
        return;
    }
    // Every card has been hovered once before: what is made on a first hover
    // is made.
    for (const QPoint &centre : std::as_const(centres))
        drawHover(&window, centre);
    FaceCounter counter;
    qApp->installEventFilter(&counter);
    qsizetype next = 0;
    for (auto _ : state) {
        hoverOnce(&window, centres.at(next));
        next = (next + 1) % centres.size();
    }
    qApp->removeEventFilter(&counter);
    state.counters["faces"] = benchmark::Counter(counter.faces, benchmark::Counter::kAvgIterations);
    state.counters["frames"] = hoverFrames;
    Animations::setManualClock(false);
}
BENCHMARK(BM_HoverAcrossCardGrid)->Arg(5)->Arg(200)->Unit(benchmark::kMillisecond);

// Opening a detail page over a root page of `range(0)` payee cards and
// going back: every frame of both fades, the root page turning inert on the
// way out and back in use on the way back.
void BM_DrillDownOverCardGrid(benchmark::State &state)
{
    Animations::setReducedMotion(false);
    Animations::setManualClock(true);
    auto *grid = new PayoutCardGrid;
    for (const PayoutRow &row : payoutRows(int(state.range(0))))
        grid->addCard(new PersonPayoutCard(row, {}, grid));
    QWidget window;
    window.resize(1180, 820);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *pages = new DrillDownPages(
        grid, [](const QVariant &) -> QWidget * { return new QWidget; }, &window);
    layout->addWidget(pages);
    window.show();
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    constexpr int fadeFrames = 1 + (180 + frameMs - 1) / frameMs;
    drawDrillDownAndBack(pages, fadeFrames);
    FaceCounter counter;
    qApp->installEventFilter(&counter);
    for (auto _ : state)
        drillDownAndBack(pages, fadeFrames);
    qApp->removeEventFilter(&counter);
    state.counters["faces"] = benchmark::Counter(counter.faces, benchmark::Counter::kAvgIterations);
    state.counters["frames"] = 2 * fadeFrames;
    Animations::setManualClock(false);
}
BENCHMARK(BM_DrillDownOverCardGrid)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
