// The whole window with the app's look installed as the app starts it: every
// page and sheet of a guest workspace, light and dark, at the default and
// the minimum window size. Nothing paints the stock grey of Qt's palette,
// and no sheet runs past its window.
// With VESTRANO_TEST_SHOTS set, each view is saved as a picture.

#include "app/AppTestSupport.h"
#include "app/ContentView.h"
#include "app/RoadTestSupport.h"
#include "app/VestranoApp.h"
#include "budgets/BudgetEditor.h"
#include "claims/ClaimComposer.h"
#include "claims/ClaimDetails.h"
#include "model/Budget.h"
#include "payouts/PayoutSheet.h"
#include "people/PeoplePicker.h"
#include "people/TeamInvitationSheet.h"
#include "people/TeamManagementSheet.h"
#include "signin/ProfileSheet.h"
#include "signin/TeamAccountActionSheet.h"
#include "support/LocalWorkspace.h"
#include "support/TestSupport.h"
#include "ui/Animation.h"
#include "ui/AppStyle.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/SheetDialog.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Scheme = Appearance::Scheme;
using SheetMaker = std::function<SheetDialog *(WorkspaceStore *, QWidget *)>;

// Pixels of Qt's own window grey, which none of the app's colours is.
int stockGreyPixels(const QImage &image)
{
    const QRgb grey = qRgb(239, 239, 239);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xffffff) == (grey & 0xffffff);
    }
    return count;
}

// Stray pixels of that grey may come from antialiasing; a painted area does
// not.
constexpr int strayGreyAllowance = 40;

// Builds the picture's file name from the view, scheme and size; for example "page-2", dark and
// 1200x800 give "window-page-2-dark-1200x800.png".
QString shotName(const QString &what, Scheme scheme, const QSize &size)
{
    return u"window-%1-%2-%3x%4.png"_s.arg(what, scheme == Scheme::dark ? u"dark"_s : u"light"_s)
        .arg(size.width())
        .arg(size.height());
}

// When the shots folder is empty nothing is written, so ordinary runs leave no files behind.
void saveShot(const QImage &image, const QString &name)
{
    const QString folder = TestSupport::shotsFolder();
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
}

// Linear search of the store's budgets by exact name; the first match wins when names repeat, and
// nullopt comes back when none matches.
std::optional<Budget> batchNamed(const WorkspaceStore &store, const QString &name)
{
    for (const Budget &budget : store.budgets())
        if (budget.name == name)
            return budget;
    return std::nullopt;
}

// Each entry pairs the name used in pictures and failure messages with a maker that opens that
// sheet over the given parent and returns it. Several makers call first() on the store's claims or
// budgets, so the guest store must hold at least one of each. panelsLieOnThePageBackgroundInDark
// takes the first two entries, so the order matters.
QList<std::pair<QString, SheetMaker>> sheets()
{
    return {
        {u"claim-details"_s,
         [](WorkspaceStore *store, QWidget *parent) -> SheetDialog * {
             ClaimDetailsOptions options;
             options.isAdmin = true;
             // Details are opened for the first claim with the admin option set.
             return ClaimDetails::present(store, store->claims().first().id, options, parent);
         }},
        {u"payout"_s,
         [](WorkspaceStore *store, QWidget *parent) -> SheetDialog * {
             const Budget budget = store->budgets().first();
             return PayoutSheet::present(*store, budget.id, store->profile(), parent);
         }},
        {u"composer"_s,
         [](WorkspaceStore *store, QWidget *parent) -> SheetDialog * {
             // The budget named "H2" may be absent; the optional is passed on as it is.
             return ClaimComposer::presentNew(store, batchNamed(*store, u"H2"_s), parent);
         }},
        {u"budget-editor"_s,
         [](WorkspaceStore *store, QWidget *parent) -> SheetDialog * {
             // Unlike the present helpers, the editor and the two sheets below are constructed and
             // opened here, and the same pointer is returned.
             auto *editor = new BudgetEditor(store, store->budgets().first(), false, parent);
             editor->open();
             return editor;
         }},
        {u"people-picker"_s,
         [](WorkspaceStore *store, QWidget *parent) -> SheetDialog * {
             PickerSetup setup;
             setup.allowsGroups = true;
             // The pick callback discards whatever is chosen; only the sheet's look is under test.
             return PeoplePicker::present(
                 store, setup, [](QList<PayeeProfile>) {}, parent);
         }},
        {u"team-management"_s,
         [](WorkspaceStore *store, QWidget *parent) -> SheetDialog * {
             return TeamManagementSheet::present(store, parent);
         }},
        {u"invitation"_s,
         [](WorkspaceStore *, QWidget *parent) -> SheetDialog * {
             // This sheet needs no store; only a fixed target name is filled in.
             TeamInvitationArguments arguments;
             arguments.targetName = u"演示团队"_s;
             return TeamInvitationSheet::present(arguments, parent);
         }},
        {u"profile"_s,
         [](WorkspaceStore *store, QWidget *parent) -> SheetDialog * {
             auto *sheet = new ProfileSheet(
                 store, [] {}, parent);
             sheet->open();
             return sheet;
         }},
        {u"team-action"_s,
         [](WorkspaceStore *store, QWidget *parent) -> SheetDialog * {
             auto *sheet = new TeamAccountActionSheet(store, TeamAccountAction::create, parent);
             sheet->open();
             return sheet;
         }},
    };
}

} // namespace

// One temporary home and one guest store serve every data row and every sheet; the store is built
// once in initTestCase, after the environment points at that home.
class TestWindowLook : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<WorkspaceStore> m_store;

    // The window owns the test's lifetime of the page; view is the ContentView handed to
    // setContent, kept so pages can be switched.
    struct Shown {
        std::unique_ptr<AppWindow> window;
        ContentView *view = nullptr;
    };

    // Returns an empty Shown, with a null window, when the window is never exposed; callers check
    // that with QVERIFY(shown.window).
    Shown openWindow(const QSize &size)
    {
        Shown shown;
        shown.window = std::make_unique<AppWindow>();
        shown.view = new ContentView(m_store.get(), [] {});
        shown.window->setContent(shown.view);
        shown.window->resize(size);
        shown.window->show();
        // Waiting for exposure makes later grabs contain painted content instead of an unmapped
        // window.
        if (!QTest::qWaitForWindowExposed(shown.window.get()))
            return {};
        return shown;
    }

private slots:
    void initTestCase()
    {
        // XDG_DATA_HOME and the settings must point at the temporary folders before the store is
        // made, so the guest workspace is created there.
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        TestSupport::useOwnSettings(u"tst_WindowLook"_s);
        // Reduced motion lets pages and sheets reach their final look without waiting on
        // animations.
        Animations::setReducedMotion(true);
        // Qt's own dialog widgets are used in place of the platform's native ones.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        // As main does it.
        installAppLookAndFeel(*qApp);
        m_store = AppTest::guestStore();
    }

    // Clears the scheme override after every test function and data row, so each starts from the
    // system appearance.
    void cleanup() { Appearance::setOverride(std::nullopt); }

    void cleanupTestCase() { m_store.reset(); }

    void everyPageAndSheet_data()
    {
        QTest::addColumn<Scheme>("scheme");
        QTest::addColumn<QSize>("size");
        // The four rows cross the two schemes with the window's default size and the content
        // view's minimum size.
        const QSize normal(AppWindow::metrics().defaultWidth, AppWindow::metrics().defaultHeight);
        const QSize minimum(ContentView::metrics().minimumWidth,
                            ContentView::metrics().minimumHeight);
        QTest::newRow("light, default size") << Scheme::light << normal;
        QTest::newRow("dark, default size") << Scheme::dark << normal;
        QTest::newRow("light, minimum size") << Scheme::light << minimum;
        QTest::newRow("dark, minimum size") << Scheme::dark << minimum;
    }

    void everyPageAndSheet()
    {
        QFETCH(Scheme, scheme);
        QFETCH(QSize, size);
        Appearance::setOverride(scheme);
        Shown shown = openWindow(size);
        QVERIFY(shown.window);
        // Fails if the window could not take the requested size exactly, for example when a
        // minimum is larger than the size asked for.
        QCOMPARE(shown.window->size(), size);
        // The app's palette is the appearance's, for what paints the stock one.
        QCOMPARE(QGuiApplication::palette().color(QPalette::Window), Palette::background());

        // Only the pages visible in the guest workspace are visited.
        for (WorkspacePage page : shown.view->visiblePages()) {
            shown.view->setPage(page);
            // The page shows whole: what it builds on later turns is built.
            QTRY_COMPARE(shown.view->detail()->page(), page);
            QTRY_VERIFY(AppTest::stagedColumnsBuilt(shown.view->detail()));
            // What it added to its shown layouts shows from calls posted meanwhile.
            QVERIFY(TestSupport::waitForPostedWork());
            UiTest::layOut();
            const QImage picture = UiTest::grab(shown.window.get());
            const QString name = workspacePageTitle(page);
            // The file name uses the page's number; its title is used only in failure messages.
            saveShot(picture, shotName(u"page-"_s + QString::number(int(page)), scheme, size));
            QVERIFY2(stockGreyPixels(picture) < strayGreyAllowance, qPrintable(name));
        }

        // Every sheet is opened over the overview page, so all sheets share the same backdrop.
        shown.view->setPage(WorkspacePage::overview);
        QTRY_COMPARE(shown.view->detail()->page(), WorkspacePage::overview);
        // The window's geometry is taken once; each sheet is compared against its width and height
        // only, while the message also reports the sheet's position.
        const QRect window = shown.window->geometry();
        for (const auto &[name, make] : sheets()) {
            // A QPointer turns null once the sheet is deleted, which is what QTRY_VERIFY(!sheet)
            // waits for, so the next sheet never opens beside this one.
            QPointer<SheetDialog> sheet = make(m_store.get(), shown.window.get());
            QVERIFY2(sheet, qPrintable(name));
            QTRY_VERIFY2(sheet->isVisible(), qPrintable(name));
            // Fitted to what it holds: its layout has run, and what that
            // scheduled.
            UiTest::layOut();
            QVERIFY(TestSupport::waitForPostedWork());
            // Within the window, whatever it asks for.
            QVERIFY2(sheet->width() <= window.width() && sheet->height() <= window.height(),
                     qPrintable(u"%1: %2,%3 %4x%5"_s.arg(name)
                                    .arg(sheet->x())
                                    .arg(sheet->y())
                                    .arg(sheet->width())
                                    .arg(sheet->height())));
            // Its window title names it.
            QVERIFY2(!sheet->windowTitle().isEmpty() &&
                         sheet->windowTitle() != QCoreApplication::applicationName(),
                     qPrintable(name));
            const QImage picture = UiTest::grab(sheet);
            saveShot(picture, shotName(u"sheet-"_s + name, scheme, size));
            // The grey count is computed a second time only to put the number in the failure
            // message.
            QVERIFY2(stockGreyPixels(picture) < strayGreyAllowance,
                     qPrintable(u"%1: %2 grey pixels"_s.arg(name).arg(stockGreyPixels(picture))));
            sheet->close();
            QTRY_VERIFY(!sheet);
        }
    }

    // In dark mode, the first two sheets (claim details and payout) must show the page background
    // beside their panels.
    void panelsLieOnThePageBackgroundInDark()
    {
        Appearance::setOverride(Scheme::dark);
        Shown shown = openWindow(
            QSize(AppWindow::metrics().defaultWidth, AppWindow::metrics().defaultHeight));
        QVERIFY(shown.window);
        for (const auto &[name, make] : sheets().mid(0, 2)) {
            QPointer<SheetDialog> sheet = make(m_store.get(), shown.window.get());
            QTRY_VERIFY(sheet && sheet->isVisible());
            UiTest::layOut();
            // The strip left of the panels, halfway down: the sheet's body.
            auto *body = sheet->findChild<QScrollArea *>();
            QVERIFY2(body, qPrintable(name));
            // A point 6 px inside the body's left edge, halfway down, mapped into sheet
            // coordinates because the grab is of the sheet.
            const QPoint beside = body->mapTo(sheet, QPoint(6, body->height() / 2));
            const QColor seen = UiTest::grab(sheet).pixelColor(beside);
            // Compared with a tolerance, not for equality, so slight blending still passes.
            QVERIFY2(UiTest::near(seen, Palette::background()),
                     qPrintable(u"%1: %2"_s.arg(name, UiTest::describe(seen))));
            sheet->close();
            QTRY_VERIFY(!sheet);
        }
    }
};

QTEST_MAIN(TestWindowLook)
#include "tst_WindowLook.moc"
