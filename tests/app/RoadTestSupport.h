#pragma once

// Helpers of the tests that drive a whole window from a receipt to a payout.

#include "app/AppTestSupport.h"
#include "app/ContentView.h"
#include "app/VestranoApp.h"
#include "app/WorkspaceDetail.h"
#include "app/WorkspaceSidebar.h"
#include "budgets/BatchBrowserTiles.h"
#include "claims/ClaimComposer.h"
#include "model/Budget.h"
#include "model/Claim.h"
#include "store/WorkspacePage.h"
#include "store/WorkspaceStore.h"
#include "support/TestSupport.h"
#include "ui/InteractiveSurface.h"
#include "ui/PaintedButton.h"
#include "ui/SidebarRow.h"
#include "ui/UiTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCursor>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace RoadTest {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The first widget of type T that shows inside `root`.
template <typename T> T *shown(QWidget *root)
{
    for (T *widget : root->findChildren<T *>())
        if (widget->isVisibleTo(root))
            return widget;
    return nullptr;
}

// Clicks the shown tile of `budgetID` on a page that browses batches;
// false when no such tile shows.
inline bool clickBatchTile(QWidget *root, const QUuid &budgetID)
{
    for (BatchTileView *view : root->findChildren<BatchTileView *>()) {
        if (!view->isVisibleTo(root))
            continue;
        for (int row = 0; row < view->tiles().size(); ++row)
            if (view->tiles().at(row).budget.id == budgetID) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  view->tileRect(row).center());
                return true;
            }
    }
    return false;
}

// A one-page PDF receipt, written by Qt's PDF writer into `device`.
inline void writeReceipt(QIODevice *device)
{
    QPdfWriter writer(device);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setTitle(QStringLiteral("Receipt"));
    QPainter painter(&writer);
    painter.drawText(QPointF(200, 400), QStringLiteral("Taxi to the airport  HK$ 186.40"));
    painter.end();
}

// The receipt as a file at `path`.
inline QString writeReceipt(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        writeReceipt(&file);
    return path;
}

// The receipt's bytes.
inline QByteArray receiptBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeReceipt(&buffer);
    return bytes;
}

// A photo of the card statement.
inline QImage statementPhoto()
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(236, 232, 220));
    QPainter painter(&image);
    painter.fillRect(QRect(20, 20, 280, 30), QColor(40, 60, 120));
    painter.drawText(QPointF(24, 120), QStringLiteral("Statement 186.40"));
    painter.end();
    return image;
}

// The photo as a PNG file at `path`.
inline QString writePhoto(const QString &path)
{
    statementPhoto().save(path, "PNG");
    return path;
}

// The photo's PNG bytes.
inline QByteArray photoBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    statementPhoto().save(&buffer, "PNG");
    return bytes;
}

inline std::optional<Claim> claimIn(const WorkspaceStore &store, const QUuid &id)
{
    for (const Claim &claim : store.claims())
        if (claim.id == id)
            return claim;
    return std::nullopt;
}

inline std::optional<Budget> budgetIn(const QList<Budget> &budgets, const QUuid &id)
{
    for (const Budget &budget : budgets)
        if (budget.id == id)
            return budget;
    return std::nullopt;
}

// Whether `widget` shows whole in every scroll area it lies in.
inline bool inSight(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        const QRect place(widget->mapTo(area->viewport(), QPoint()), widget->size());
        if (!area->viewport()->rect().contains(place))
            return false;
    }
    return true;
}

// What a screen reader names as focused: the control, or the row of a
// painted list that holds the keyboard.
inline QString focusName()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return u"(nothing)"_s;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(focused);
    if (!iface)
        return QString();
    if (QAccessibleInterface *row = iface->focusChild(); row && row != iface)
        return row->text(QAccessible::Name);
    return iface->text(QAccessible::Name);
}

// Where a key goes, as the window system sends it: to an open menu, else
// to the control with the focus.
inline QWidget *keyTarget(QWidget *window)
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget *focused = QApplication::focusWidget())
        return focused;
    return window;
}

// Where keys and the pointer act now: an open popup, else a sheet, else the
// window. A sheet opened offscreen is made the active window, as a window
// manager would.
inline QWidget *activeRoot(QWidget *window)
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (!modal->isActiveWindow())
            QApplication::setActiveWindow(modal);
        return modal;
    }
    return window;
}

// One window over a workspace, driven as a user does: pages and named
// controls chosen with the pointer, everything else by keys sent where the
// window system sends them. The workspace refreshes often, so that a road
// meets the page rebuilt under it.
struct Desk {
    explicit Desk(WorkspaceStore *store, QSize size = QSize(1180, 820))
    {
        view = new ContentView(store, {});
        view->setRefreshIntervalForTesting(150ms);
        window.setContent(view);
        window.resize(size);
        QCursor::setPos(QPoint(-1000, -1000));
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Runs the steps of a road; false (with what went wrong) when one could
    // not be taken. "page 动态" clicks a page in the sidebar and waits until
    // it is built; "click 选择成员" clicks the control of that name where the
    // pointer acts now, "open 成员" the filter button of that name; "tab H2"
    // and "backtab H2" press Tab or Shift+Tab until the keyboard reaches it;
    // "key Return" presses a key; "fill" fills the composer that opened;
    // "await" waits for the sheet to do its work and close.
    bool walk(const QStringList &steps, QString *failure)
    {
        for (const QString &step : steps) {
            const QString verb = step.section(u' ', 0, 0);
            const QString what = step.section(u' ', 1);
            if (verb == u"page"_s) {
                const std::optional<WorkspacePage> page = workspacePageFromTitle(what);
                SidebarRow *row = page ? view->sidebar()->row(*page) : nullptr;
                if (!row) {
                    *failure = u"no page "_s + what;
                    return false;
                }
                QTest::mouseClick(row, Qt::LeftButton);
                if (!QTest::qWaitFor([&] {
                        return view->page() == page && view->detail()->page() == *page &&
                               pageBuilt();
                    })) {
                    *failure = u"the page "_s + what + u" is never built"_s;
                    return false;
                }
            } else if (verb == u"click"_s || verb == u"open"_s) {
                QWidget *target = nullptr;
                if (!QTest::qWaitFor([&] {
                        QWidget *root = activeRoot(&window);
                        target =
                            verb == u"open"_s
                                ? UiTest::findVisibleByAccessibleName<PaintedButton>(root, what)
                                : UiTest::findVisibleByAccessibleName(root, what);
                        return target != nullptr;
                    })) {
                    *failure = u"nothing named "_s + what;
                    return false;
                }
                QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
            } else if (verb == u"tab"_s) {
                if (!tabTo(what)) {
                    *failure = u"Tab never reached "_s + what + u", ends on "_s + focusName();
                    return false;
                }
            } else if (verb == u"backtab"_s) {
                if (!tabTo(what, true)) {
                    *failure = u"Backtab never reached "_s + what + u", ends on "_s + focusName();
                    return false;
                }
            } else if (verb == u"key"_s) {
                press(what);
            } else if (verb == u"fill"_s) {
                if (!QTest::qWaitFor([] {
                        return qobject_cast<ClaimComposer *>(QApplication::activeModalWidget());
                    })) {
                    *failure = u"no composer opens"_s;
                    return false;
                }
                if (!fillComposer(failure))
                    return false;
            } else if (verb == u"await"_s) {
                // A sheet that works, then closes.
                if (!QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 20000)) {
                    *failure = u"the sheet stays open"_s;
                    return false;
                }
                // The window manager gives the window back its activation.
                if (!QApplication::activeWindow())
                    QApplication::setActiveWindow(&window);
                // What the sheet did is saved, and the page has taken the
                // keyboard back.
                if (!TestSupport::waitForStoreIdle(*view->store()) ||
                    !QTest::qWaitFor([this] { return keyboardOnThePage(); })) {
                    *failure =
                        u"the keyboard never comes back to the page, it is on "_s + focusName();
                    return false;
                }
            } else {
                *failure = u"no step "_s + step;
                return false;
            }
        }
        return true;
    }

    // Whether every staged column of the page in sight has built all it holds.
    bool pageBuilt() const { return AppTest::stagedColumnsBuilt(view->detail()); }

    // Whether a shown control of the page holds the keyboard (not the page
    // itself, which holds it while its control is built anew).
    bool keyboardOnThePage() const
    {
        QWidget *focused = QApplication::focusWidget();
        return focused && focused != view->detail() && view->detail()->isAncestorOf(focused) &&
               focused->isVisible();
    }

    void press(const QString &key)
    {
        static const QMap<QString, Qt::Key> keys{
            {u"Return"_s, Qt::Key_Return}, {u"Space"_s, Qt::Key_Space},
            {u"Down"_s, Qt::Key_Down},     {u"Escape"_s, Qt::Key_Escape},
            {u"Tab"_s, Qt::Key_Tab},       {u"Backtab"_s, Qt::Key_Backtab}};
        QVERIFY(QTest::qWaitFor([] { return keysReachWhatOpened(); }));
        // A control disabled while its page works keeps the keyboard: a press
        // waits, as the user does, until it is enabled again.
        if (key == u"Return"_s || key == u"Space"_s)
            QVERIFY2(QTest::qWaitFor([this] { return keyTarget(&window)->isEnabled(); }),
                     qPrintable(focusName()));
        QTest::keyClick(keyTarget(&window), keys.value(key));
    }

    // The controls Tab reaches on the page from the sidebar's last one,
    // until it leaves the page again.
    // `atStop`, when given, sees each stop while it holds the keyboard.
    QList<QWidget *> tabThroughPage(const std::function<void(QWidget *)> &atStop = {})
    {
        QList<QWidget *> stops;
        QWidget *profile = view->sidebar()->profileRow();
        if (!tabTo(UiTest::accessibleNameOf(profile)))
            return stops;
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(keyTarget(&window), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            if (!focused || !view->detail()->isAncestorOf(focused))
                break;
            // A list takes one stop, however many rows it walks through.
            if (stops.isEmpty() || stops.last() != focused) {
                stops.append(focused);
                if (atStop)
                    atStop(focused);
            }
        }
        return stops;
    }

    // Whether a menu or sheet that opened has become the window the keys go
    // to, as it has by the time a user can press a key in it.
    static bool keysReachWhatOpened()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            return QGuiApplication::focusWindow() == popup->windowHandle();
        QWidget *modal = QApplication::activeModalWidget();
        return !modal || QApplication::activeWindow() == modal;
    }

    // Presses Tab (or Shift+Tab) until the control named `name` has the
    // keyboard, once the page has built what it holds and what opened takes
    // the keys.
    bool tabTo(const QString &name, bool back = false)
    {
        if (!QTest::qWaitFor([this] { return pageBuilt() && keysReachWhatOpened(); }))
            return false;
        for (int i = 0; i < 120; ++i) {
            if (focusName() == name)
                return true;
            QTest::keyClick(keyTarget(&window), back ? Qt::Key_Backtab : Qt::Key_Tab);
        }
        return false;
    }

    bool fillComposer(QString *failure)
    {
        auto *composer = qobject_cast<ClaimComposer *>(QApplication::activeModalWidget());
        if (!composer) {
            *failure = u"no composer open"_s;
            return false;
        }
        auto *amount = UiTest::findByAccessibleName<QLineEdit>(composer, u"单据金额（HKD）"_s);
        auto *description = UiTest::findByAccessibleName<QPlainTextEdit>(composer, u"描述"_s);
        if (!amount || !description) {
            *failure = u"the composer's fields are missing"_s;
            return false;
        }
        amount->setText(u"86.4"_s);
        description->setPlainText(u"Taxi to the venue"_s);
        composer->importDropped(
            {QUrl::fromLocalFile(RoadTest::writeReceipt(files.filePath(u"receipt.pdf"_s)))},
            u"Receipt"_s);
        if (!QTest::qWaitFor([composer] { return !composer->isBusy(); }, 10000)) {
            *failure = u"the receipt is never read"_s;
            return false;
        }
        composer->importDropped(
            {QUrl::fromLocalFile(RoadTest::writePhoto(files.filePath(u"statement.png"_s)))},
            u"Credit Card Statement"_s);
        if (!QTest::qWaitFor([composer] { return !composer->isBusy(); }, 10000) ||
            !composer->validationErrors().isEmpty()) {
            *failure = u"the claim does not validate: "_s +
                       composer->validationErrors().values().join(u' ');
            return false;
        }
        return true;
    }

    QTemporaryDir files;
    AppWindow window;
    ContentView *view = nullptr;
};

} // namespace RoadTest
