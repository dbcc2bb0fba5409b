/*
 * Tests the notifications screen and its e-mail notifications control. Each test starts from a
 * guest workspace with the clock fixed at noon Hong Kong time, one profile and one budget.
 * Activities are written through WorkspaceRecordWriter and the screen is opened on the store. The
 * screen tests check the heading note, the day sections, and clearing, removing and opening rows
 * by mouse, keyboard and accessibility interfaces. The cloud tests sign in against a FakeBackend
 * and drive the e-mail control through loading, caching per account, refused changes, popover
 * rebuilds, focus handling and appearance changes. The fixtures m_store, m_now and m_budget are
 * rebuilt in init, and fill depends on them.
 */
#include "model/Json.h"
#include "notifications/EmailNotificationsControl.h"
#include "notifications/NotificationsScreen.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/Appearance.h"
#include "ui/InteractiveSurface.h"
#include "ui/PageHeading.h"
#include "ui/Palette.h"
#include "ui/Panel.h"
#include "ui/UiTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// Hong Kong is UTC+8 all year.
Date hongKong(int year, int month, int day, int hour = 0, int minute = 0)
{
    // A fixed +8 h offset keeps the test times independent of the machine's zone. For example,
    // hongKong(2026, 3, 10, 12) is noon local time, which is 04:00 UTC.
    return Date::fromDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(8 * 3600)));
}

// Returns the accessible names of the visible section panels, in the order the screen gives them.
QStringList sectionTitles(const NotificationsScreen &screen)
{
    QStringList titles;
    for (Panel *panel : screen.visibleSections())
        titles << panel->accessibleName();
    return titles;
}

// Returns the text of the heading's first note, or an empty string when the heading carries no
// note.
QString headingNote(const NotificationsScreen &screen)
{
    const QList<HeadingNote> notes = screen.heading()->arguments().notes;
    return notes.isEmpty() ? QString() : notes.first().text;
}

// Clicks the centre of either a row's remove button or its main part. The pointer moves there
// first, as a real pointer would, so the hover state is in place before the press.
void clickRow(NotificationListView *list, int row, bool removeButton)
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    const QPoint point = removeButton ? NotificationRowDelegate::removeButtonRect(rect).center()
                                      : NotificationRowDelegate::mainRect(rect).center();
    QTest::mouseMove(list->viewport(), point);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
}

} // namespace

class TestNotificationsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    std::unique_ptr<WorkspaceStore> m_store;
    PayeeProfile m_me;
    Budget m_budget;
    Date m_now;

    // createdAt counts back from the fixed now, so secondsAgo decides the day section. With now at
    // noon on 10 March, 600 falls today, 86400 falls at noon on 9 March (yesterday), and 86400 * 5
    // falls on 5 March (earlier).
    Activity activity(const QString &kind, double secondsAgo)
    {
        Activity a;
        a.kind = kind;
        a.createdAt = m_now.secondsSince1970() - secondsAgo;
        a.budgetID = m_budget.id;
        a.budgetName = m_budget.name;
        a.teamName = u"Lab"_s;
        return a;
    }

    // The screen is shown and exposed so that row geometry, hit testing and pixel reads see a
    // laid-out window.
    std::unique_ptr<NotificationsScreen> openScreen(WorkspaceStore *store)
    {
        auto screen = std::make_unique<NotificationsScreen>(store);
        screen->resize(900, 800);
        screen->show();
        (void)QTest::qWaitForWindowExposed(screen.get());
        return screen;
    }

    // Two unread items today, one read yesterday, one older without a
    // location.
    void fill()
    {
        // The seen instant is set two hours back. The items 600 s and 3600 s old are newer than
        // that and count as unread, which gives the heading note of two. The 1-day and 5-day items
        // are older and count as read.
        WorkspaceRecordWriter(*m_store).setActivities({
            activity(u"budget.left"_s, 600),
            activity(u"budget.ended"_s, 3600),
            activity(u"budget.deadline"_s, 86400),
            activity(u"team.admin"_s, 86400 * 5),
        });
        m_store->setActivitySeenAt(m_now.secondsSince1970() - 7200);
    }

private slots:
    void initTestCase() { TestSupport::useOwnSettings(u"tst_NotificationsScreen"_s); }

    void init()
    {
        // Settings are cleared so that nothing stored by an earlier test, such as cached e-mail
        // settings, shapes this one.
        QSettings().clear();
        m_now = hongKong(2026, 3, 10, 12);
        Clock::setNow(m_now);
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        m_store = m_file->openGuestStore();
        m_me = Fixtures::person(u"amy"_s);
        WorkspaceRecordWriter(*m_store).setProfile(m_me);
        m_budget = Fixtures::budget(u"Travel"_s);
        // The budget's only member is this profile's account, and its deadline is 30 days ahead.
        m_budget.memberIDs = {m_me.accountID};
        m_budget.deadline = m_now.addingSeconds(86400 * 30);
        WorkspaceRecordWriter(*m_store).setBudgets({m_budget});
    }

    void cleanup()
    {
        // Cleanup turns accessibility back off and lifts the appearance override, because single
        // tests switch both on.
        QAccessible::setActive(false);
        m_store.reset();
        Clock::setNow(std::nullopt);
        Appearance::setOverride(std::nullopt);
    }

    void headingFollowsTheFeed()
    {
        auto screen = openScreen(m_store.get());
        // Empty: no note, no clear button, the empty state; a guest
        // workspace never shows the e-mail control.
        QVERIFY(headingNote(*screen).isEmpty());
        QVERIFY(screen->clearButton()->isHidden());
        QVERIFY(!screen->emptyState()->isHidden());
        QVERIFY(sectionTitles(*screen).isEmpty());
        QVERIFY(!screen->emailControl());

        fill();
        // These are the two items newer than the seen instant that fill sets.
        QCOMPARE(headingNote(*screen), u"2 条未读"_s);
        QVERIFY(screen->emptyState()->isHidden());
        QCOMPARE(sectionTitles(*screen), (QStringList{u"今天"_s, u"昨天"_s, u"更早"_s}));
        QCOMPARE(screen->sectionList(u"今天"_s)->model()->rowCount(), 2);
        QVERIFY(screen->clearButton()->isEnabled());
        QVERIFY(screen->clearButton()->toolTip().isEmpty());

        // All unread: nothing to clear.
        m_store->setActivitySeenAt(0);
        // With the seen instant at 0, all four items count as unread. None of them is read, so the
        // clear button is disabled and its tooltip says why.
        QCOMPARE(headingNote(*screen), u"4 条未读"_s);
        QVERIFY(!screen->clearButton()->isEnabled());
        QCOMPARE(screen->clearButton()->toolTip(), u"没有已读的动态"_s);

        // None unread.
        m_store->setActivitySeenAt(m_now.secondsSince1970());
        QCOMPARE(headingNote(*screen), u"没有未读动态"_s);
        QVERIFY(screen->clearButton()->isEnabled());
    }

    void clearReadAndRemove()
    {
        fill();
        auto screen = openScreen(m_store.get());
        screen->clearButton()->click();
        // The read ones go; the unread stay and so does the count.
        QCOMPARE(sectionTitles(*screen), QStringList{u"今天"_s});
        QCOMPARE(headingNote(*screen), u"2 条未读"_s);

        NotificationListView *today = screen->sectionList(u"今天"_s);
        const QString first = today->feedModel()->item(0).id;
        // Removing the first row dismisses its item by id, drops the row, and lowers the unread
        // count by one.
        clickRow(today, 0, true);
        QVERIFY(m_store->dismissedNotifications().contains(first));
        QCOMPARE(today->model()->rowCount(), 1);
        QCOMPARE(headingNote(*screen), u"1 条未读"_s);
    }

    // An item without a location is not clickable; its remove button works.
    void itemWithoutLocation()
    {
        // A team.admin item 60 s old lands in today's section. This kind has no location.
        WorkspaceRecordWriter(*m_store).setActivities({activity(u"team.admin"_s, 60)});
        auto screen = openScreen(m_store.get());
        NotificationListView *today = screen->sectionList(u"今天"_s);
        clickRow(today, 0, false);
        // A click on the main part of a row without a location neither marks the item read nor
        // asks for navigation.
        QVERIFY(m_store->readNotifications().isEmpty());
        QVERIFY(!m_store->navigation().navigationRequest());
        clickRow(today, 0, true);
        QCOMPARE(m_store->dismissedNotifications().size(), 1);
    }

    // The main part of a row that leads somewhere wears the clickable
    // surface's tints: the soft one under the pointer, the stronger one while
    // held down, also after the pointer left it; let go over another row, it
    // opens nothing.
    void rowPressShowsTheSurfaceTint()
    {
        fill();
        auto screen = openScreen(m_store.get());
        NotificationListView *today = screen->sectionList(u"今天"_s);
        QVERIFY(today->feedModel()->item(0).location && today->feedModel()->item(1).location);
        QWidget *viewport = today->viewport();
        const QRect first =
            NotificationRowDelegate::mainRect(today->visualRect(today->model()->index(0, 0)));
        const QRect second =
            NotificationRowDelegate::mainRect(today->visualRect(today->model()->index(1, 0)));
        // Inside the rounded main part, clear of its texts.
        const QPoint blank(first.right() - 20, first.bottom() - 3);
        const QColor idle = UiTest::pixelOf(viewport, blank);
        const InteractiveSurfaceMetrics &surface = InteractiveSurface::metrics();
        // The expected colour is the accent at the given opacity, composed over the untinted pixel
        // read before any hover.
        const auto tinted = [&](qreal opacity) {
            return UiTest::over(Palette::tint(PaletteRole::accent, opacity), idle);
        };
        // The check allows a difference of 2 per channel. On a mismatch it logs the actual and
        // expected colours before failing, which shows how far off the tint was.
        const auto shows = [&](qreal opacity) {
            const QColor pixel = UiTest::pixelOf(viewport, blank);
            if (UiTest::near(pixel, tinted(opacity), 2))
                return true;
            qWarning("%s, not %s", qPrintable(UiTest::describe(pixel)),
                     qPrintable(UiTest::describe(tinted(opacity))));
            return false;
        };

        QTest::mouseMove(viewport, first.center());
        QTRY_VERIFY(shows(surface.hoverTint));
        QTest::mousePress(viewport, Qt::LeftButton, {}, first.center());
        QCOMPARE(today->pressedRow(), 0);
        QVERIFY(shows(surface.pressedTint));
        QTest::mouseMove(viewport, second.center());
        // Moving off the pressed row keeps it pressed and keeps the stronger tint on it.
        QCOMPARE(today->pressedRow(), 0);
        QVERIFY(shows(surface.pressedTint));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, second.center());
        // Releasing over another row clears the press without opening either row.
        QCOMPARE(today->pressedRow(), -1);
        QVERIFY(!m_store->navigation().navigationRequest());
        QVERIFY(m_store->readNotifications().isEmpty());

        // The remove button is no part of the row's surface: the pointer on
        // it shows the button but leaves the main part untinted.
        const QRect remove = NotificationRowDelegate::removeButtonRect(
            today->visualRect(today->model()->index(0, 0)));
        // Told to the list as well: the window system may lose a move that
        // follows a release at once.
        UiTest::pointTo(viewport, first.center());
        QTRY_VERIFY(shows(surface.hoverTint));
        UiTest::pointTo(viewport, remove.center());
        QTRY_VERIFY(shows(0));
        // The row's hover has run its course, the remove button shown whole:
        // the main part is still untinted.
        QTRY_COMPARE(today->hoverAmount(0), 1.0);
        QVERIFY(shows(0));
        QCOMPARE(today->hoveredRow(), 0);
        QTest::mousePress(viewport, Qt::LeftButton, {}, remove.center());
        // A press on the remove button never marks the row as pressed, so the main part stays
        // untinted.
        QCOMPARE(today->pressedRow(), -1);
        QVERIFY(shows(0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, remove.center());
    }

    // A row's main part and its remove button act only when the press that
    // went down on one comes up on the same one: a press on a row's text
    // let go over its remove button, or over another row's, removes
    // nothing and opens nothing.
    void clickActsOnlyWhereItWentDown_data()
    {
        QTest::addColumn<int>("pressRow");
        QTest::addColumn<bool>("pressRemove");
        QTest::addColumn<int>("releaseRow");
        QTest::addColumn<bool>("releaseRemove");
        QTest::addColumn<bool>("removes");
        QTest::addColumn<bool>("opens");
        QTest::newRow("text, let go over its own remove button")
            << 0 << false << 0 << true << false << false;
        QTest::newRow("text, let go over another row's remove button")
            << 0 << false << 1 << true << false << false;
        QTest::newRow("remove button, let go over the text")
            << 0 << true << 0 << false << false << false;
        QTest::newRow("remove button, let go over another row's")
            << 0 << true << 1 << true << false << false;
        // Only the last two rows press and release on the same target, and only they expect an
        // action. They use row 1 so that the action does not depend on hitting the top row.
        QTest::newRow("remove button") << 1 << true << 1 << true << true << false;
        QTest::newRow("text") << 1 << false << 1 << false << false << true;
    }
    void clickActsOnlyWhereItWentDown()
    {
        QFETCH(int, pressRow);
        QFETCH(bool, pressRemove);
        QFETCH(int, releaseRow);
        QFETCH(bool, releaseRemove);
        QFETCH(bool, removes);
        QFETCH(bool, opens);
        fill();
        auto screen = openScreen(m_store.get());
        NotificationListView *today = screen->sectionList(u"今天"_s);
        // Both rows must lead somewhere; otherwise a missing "opens" could come from the lack of a
        // location rather than from the press-and-release rule.
        QVERIFY(today->feedModel()->item(0).location && today->feedModel()->item(1).location);
        const QString pressedID = today->feedModel()->item(pressRow).id;
        const auto pointOf = [today](int row, bool remove) {
            const QRect rect = today->visualRect(today->model()->index(row, 0));
            return remove ? NotificationRowDelegate::removeButtonRect(rect).center()
                          : NotificationRowDelegate::mainRect(rect).center();
        };
        QWidget *viewport = today->viewport();
        QTest::mouseMove(viewport, pointOf(pressRow, pressRemove));
        QTest::mousePress(viewport, Qt::LeftButton, {}, pointOf(pressRow, pressRemove));
        QTest::mouseMove(viewport, pointOf(releaseRow, releaseRemove));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointOf(releaseRow, releaseRemove));

        QCOMPARE(m_store->dismissedNotifications().contains(pressedID), removes);
        // The size check shows that no other item was dismissed, including the item under the
        // release point.
        QCOMPARE(m_store->dismissedNotifications().size(), removes ? 1 : 0);
        QCOMPARE(m_store->readNotifications().contains(pressedID), opens);
        QCOMPARE(bool(m_store->navigation().navigationRequest()), opens);
    }

    // A row tells assistive technology what it shows under its title: the
    // budget (with its group) or the detail, and the time.
    void rowDescriptionNamesThePlaceAndTime()
    {
        // Accessibility is switched on before the screen opens; cleanup switches it off again.
        QAccessible::setActive(true);
        WorkspaceRecordWriter(*m_store).setActivities({activity(u"budget.left"_s, 600)});
        auto screen = openScreen(m_store.get());
        NotificationListView *today = screen->sectionList(u"今天"_s);
        const AppNotification item = today->feedModel()->item(0);
        QVERIFY(item.place && !item.place->budgetName.isEmpty());
        QAccessibleInterface *row = QAccessible::queryAccessibleInterface(today)->child(0);
        QStringList place;
        if (item.place->groupName)
            place << *item.place->groupName;
        place << item.place->budgetName;
        // The expected description is the group name (when there is one) and the budget name,
        // joined by a full-width comma, then one more comma and the date-time text relative to the
        // fixed now.
        QCOMPARE(row->text(QAccessible::Description),
                 place.join(u"，"_s) + u"，"_s +
                     NotificationFeed::notificationDateTimeText(item.time, m_now));
        QVERIFY(row->text(QAccessible::Name).startsWith(item.title));
    }

    void openingKeepsTheRestUnreadOnce()
    {
        fill();
        auto screen = openScreen(m_store.get());
        NotificationListView *today = screen->sectionList(u"今天"_s);
        const AppNotification item = today->feedModel()->item(0);
        clickRow(today, 0, false);
        QVERIFY(m_store->readNotifications().contains(item.id));
        // Opening an item marks it read and asks for navigation to the overview. The return
        // request is the item's location with returnTo set to the notifications page, and the flag
        // that keeps the rest unread on leaving is set.
        QVERIFY(m_store->navigation().keepsUnreadOnLeave());
        LedgerOrigin expected = *item.location;
        expected.returnTo = WorkspacePage::notifications;
        QCOMPARE(m_store->navigation().returnRequest(), std::optional<LedgerOrigin>(expected));
        QCOMPARE(m_store->navigation().navigationRequest(),
                 std::optional<WorkspacePage>(WorkspacePage::overview));
        // One of the two unread items is now read, so the count drops to one.
        QCOMPARE(headingNote(*screen), u"1 条未读"_s);

        // Leaving by the opened item keeps the other unread.
        const double seen = m_store->activitySeenAt();
        // Destroying the screen while the flag is set leaves the seen instant untouched and clears
        // the flag, so it acts only once.
        screen.reset();
        QCOMPARE(m_store->activitySeenAt(), seen);
        QVERIFY(!m_store->navigation().keepsUnreadOnLeave());

        // Coming back, the other item is still unread; leaving again marks
        // it read.
        screen = openScreen(m_store.get());
        QCOMPARE(headingNote(*screen), u"1 条未读"_s);
        // This time the flag is not set, so leaving moves the seen instant to the fixed now and
        // the remaining item becomes read.
        screen.reset();
        QCOMPARE(m_store->activitySeenAt(), m_now.secondsSince1970());
        screen = openScreen(m_store.get());
        QCOMPARE(headingNote(*screen), u"没有未读动态"_s);
    }

    // Every row's remove button is a pressable element that names its item,
    // whether or not the row itself leads anywhere.
    void removeButtonIsAnAccessibleButton_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("leads");
        QTest::newRow("leads somewhere") << u"budget.left"_s << u"你已被移出预算"_s << true;
        QTest::newRow("leads nowhere") << u"team.admin"_s << u"你已成为团队管理员"_s << false;
    }
    void removeButtonIsAnAccessibleButton()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(bool, leads);
        WorkspaceRecordWriter(*m_store).setActivities({activity(kind, 60)});
        auto screen = openScreen(m_store.get());
        NotificationListView *today = screen->sectionList(u"今天"_s);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(today);
        QVERIFY(list);
        QCOMPARE(list->childCount(), 1);
        QAccessibleInterface *row = list->child(0);
        // The row exposes exactly one child, the remove button, whose rectangle must lie inside
        // the row's.
        QCOMPARE(row->childCount(), 1);
        QAccessibleInterface *remove = row->child(0);
        QCOMPARE(remove->role(), QAccessible::Button);
        QCOMPARE(remove->text(QAccessible::Name), u"移除动态："_s + title);
        QVERIFY(row->rect().contains(remove->rect()));
        QAccessibleActionInterface *press = remove->actionInterface();
        QVERIFY(press);
        // The button offers a single press action and nothing else.
        QCOMPARE(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // The row opens only when it leads somewhere.
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(m_store->navigation().navigationRequest().has_value(), leads);
        // Clears the flag the opening may have set before the remove button is pressed.
        m_store->navigation().setKeepsUnreadOnLeave(false);
        const QString id = today->feedModel()->item(0).id;
        // Opening marked the item read and rebuilt the rows: asked afresh.
        list->child(0)->child(0)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QVERIFY(m_store->dismissedNotifications().contains(id));
        // The only item is dismissed, so no section remains visible. The wait allows the sections
        // to update after the press.
        QTRY_COMPARE(screen->visibleSections().size(), 0);
    }

    // By keyboard alone: Tab reaches each row and then its remove button;
    // Space removes the item, and focus moves on to the item that takes
    // its place.
    void keyboardRemovesANotification()
    {
        fill();
        auto screen = openScreen(m_store.get());
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        NotificationListView *today = screen->sectionList(u"今天"_s);
        const QString first = today->feedModel()->item(0).id;
        const QString second = today->feedModel()->item(1).id;
        // Tabbing starts from the clear button and ends at the first row's remove button.
        screen->clearButton()->setFocus(Qt::TabFocusReason);
        QStringList stops;
        // The loop allows at most 12 Tab presses. It stops once the list has focus with row 0
        // current and its remove button focused, and stops records each focus stop to show the
        // path if the target is never reached.
        for (int step = 0; step < 12 && !(QApplication::focusWidget() == today &&
                                          today->removeHasFocus() && today->isCurrent(0));
             ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops << QApplication::focusWidget()->accessibleName();
        }
        QVERIFY2(QApplication::focusWidget() == today, qPrintable(stops.join(u", "_s)));
        QVERIFY(today->isCurrent(0) && today->removeHasFocus() && today->showsFocusRing());
        QTest::keyClick(today, Qt::Key_Space);
        QVERIFY(m_store->dismissedNotifications().contains(first));
        QVERIFY(!m_store->dismissedNotifications().contains(second));
        // Space on the focused remove button dismisses only the first item. Focus stays in the
        // list on row 0, which now holds the former second item, with its remove button still
        // focused and nothing marked read.
        QCOMPARE(today->model()->rowCount(), 1);
        QCOMPARE(QApplication::focusWidget(), today);
        QVERIFY(today->isCurrent(0) && today->removeHasFocus());
        QCOMPARE(today->feedModel()->item(0).id, second);
        QVERIFY(m_store->readNotifications().isEmpty());
    }

    void emailHints_data()
    {
        QTest::addColumn<bool>("hasEmail");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("label");
        QTest::newRow("no address") << false << false << false << false
                                    << u"请先在“个人资料”中填写邮箱。"_s << u"邮件通知，未开启"_s;
        QTest::newRow("off") << true << false << true << false << u"开启后发送到 a@b.hk。"_s
                             << u"邮件通知，未开启"_s;
        QTest::newRow("on") << true << true << true << false << u"通知将发送到 a@b.hk。"_s
                            << u"邮件通知，已开启"_s;
        // The pending and unverified rows differ only in verificationPending. Both carry the
        // awaiting-verification label, but only a pending send gets the hint about the mail that
        // was sent.
        QTest::newRow("pending")
            << true << true << false << true
            << u"验证邮件已发送到 a@b.hk，点击邮件里的链接即可开始接收。没收到的话，看看垃圾邮件箱。"_s
            << u"邮件通知，邮箱待验证"_s;
        QTest::newRow("unverified")
            << true << true << false << false << u"需要先验证 a@b.hk，验证后才会开始发送。"_s
            << u"邮件通知，邮箱待验证"_s;
    }
    void emailHints()
    {
        QFETCH(bool, hasEmail);
        QFETCH(bool, enabled);
        QFETCH(bool, verified);
        QFETCH(bool, pending);
        QFETCH(QString, hint);
        QFETCH(QString, label);
        EmailSettings settings;
        // Every row marks the service as available, so the hint always depends on the address and
        // the three flags.
        settings.available = true;
        if (hasEmail)
            settings.email = u"a@b.hk"_s;
        settings.enabled = enabled;
        settings.verified = verified;
        settings.verificationPending = pending;
        QCOMPARE(EmailNotificationTexts::hint(settings).plainText(), hint);
        QCOMPARE(EmailNotificationTexts::accessibleLabel(settings), label);
    }

    // In a cloud session: the control loads, caches per account, and a
    // refused change springs back.
    void emailControlInACloudSession()
    {
        FakeBackend backend;
        backend.addUser(u"bob"_s, u"secret-pass"_s, {{u"email"_s, u"bob@lab.hk"_s}});
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"bob"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        WorkspaceStore &store = *signedIn.store;
        const QUuid account = store.profile().accountID;
        // Another account's entry is never used.
        EmailSettings other;
        other.available = true;
        other.enabled = true;
        other.verified = true;
        EmailSettingsCache::cacheEmailSettings(other, QUuid::createUuid());

        // Delaying the settings load by 300 ms keeps the loading state long enough to see the
        // disabled button and its loading tooltip.
        backend.delay(u"GET"_s, u"v1/email/settings"_s, std::chrono::milliseconds(300));
        auto screen = openScreen(&store);
        EmailNotificationsControl *control = screen->emailControl();
        QVERIFY(control);
        QVERIFY(!control->button()->isEnabled());
        QCOMPARE(control->button()->toolTip(), u"正在读取邮件通知设置"_s);
        QTRY_VERIFY(control->button()->isEnabled());
        QCOMPARE(control->button()->accessibleName(), u"邮件通知，未开启"_s);
        // After the load, the settings are cached under this account's id.
        QVERIFY(EmailSettingsCache::cachedEmailSettings(account));

        control->button()->click();
        QVERIFY(control->isOpen());
        ToggleSwitch *toggle = control->toggle();
        QVERIFY(toggle && toggle->isEnabled());
        QCOMPARE(toggle->accessibleName(), u"邮件通知"_s);
        QCOMPARE(control->hintLabel()->accessibleName(), u"开启后发送到 bob@lab.hk。"_s);
        // The address stands out in semibold inside the sentence.
        QTextDocument hint;
        hint.setHtml(control->hintLabel()->text());
        QCOMPARE(hint.toPlainText(), u"开启后发送到 bob@lab.hk。"_s);
        QList<std::pair<QString, int>> runs;
        for (auto it = hint.firstBlock().begin(); !it.atEnd(); ++it)
            runs.append({it.fragment().text(), it.fragment().charFormat().fontWeight()});
        QCOMPARE(runs, (QList<std::pair<QString, int>>{{u"开启后发送到 "_s, QFont::Normal},
                                                       {u"bob@lab.hk"_s, QFont::DemiBold},
                                                       {u"。"_s, QFont::Normal}}));

        // Turned on, refused: on at once, then back off with the message.
        backend.fail(u"POST"_s, u"v1/email/settings"_s,
                     FakeReply(503, R"({"message":"邮件服务暂不可用"})"));
        toggle->click();
        // The switch turns on at once while the request is in flight, then reverts to off when the
        // request is refused, and the backend's message is shown.
        QVERIFY(control->settings()->enabled);
        QVERIFY(control->isBusy());
        QTRY_VERIFY(!control->isBusy());
        QVERIFY(!control->settings()->enabled);
        QVERIFY(!control->toggle()->isChecked());
        QCOMPARE(control->error(), std::optional<QString>(u"邮件服务暂不可用"_s));
        QCOMPARE(control->errorLabel()->text(), u"邮件服务暂不可用"_s);

        // Turned on for real: awaiting verification, with the verify button.
        control->toggle()->click();
        QTRY_VERIFY(!control->isBusy());
        QVERIFY(control->settings()->enabled);
        QVERIFY(!control->errorLabel());
        QCOMPARE(control->button()->accessibleName(), u"邮件通知，邮箱待验证"_s);
        QCOMPARE(control->verifyButton()->text(), u"发送验证邮件"_s);
        control->verifyButton()->click();
        QTRY_VERIFY(!control->isBusy());
        // After the verification mail is sent, the button offers to resend it, and the cache
        // records the pending state.
        QCOMPARE(control->verifyButton()->text(), u"重新发送验证邮件"_s);
        QVERIFY(EmailSettingsCache::cachedEmailSettings(account)->verificationPending);

        // The next control of this account starts from the cache.
        screen.reset();
        // The load is delayed again, yet the new control is enabled at once with the
        // awaiting-verification label. That state can only come from this account's cache entry.
        backend.delay(u"GET"_s, u"v1/email/settings"_s, std::chrono::milliseconds(300));
        auto again = openScreen(&store);
        QVERIFY(again->emailControl()->button()->isEnabled());
        QCOMPARE(again->emailControl()->button()->accessibleName(), u"邮件通知，邮箱待验证"_s);
    }

    // Escape closes the popover and gives the keyboard back to the button
    // that opened it, which wears its ring again when the keyboard opened
    // it; nothing else takes the focus.
    void escapeGivesTheKeyboardBackToTheButton_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("opened by keyboard") << true;
        QTest::newRow("opened by mouse") << false;
    }
    void escapeGivesTheKeyboardBackToTheButton()
    {
        QFETCH(bool, byKeyboard);
        FakeBackend backend;
        backend.addUser(u"bob"_s, u"secret-pass"_s, {{u"email"_s, u"bob@lab.hk"_s}});
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"bob"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        // Rows and the clear button stand in the page, ready to take a
        // focus that strays.
        WorkspaceRecordWriter(*signedIn.store)
            .setActivities({activity(u"budget.left"_s, 600), activity(u"team.admin"_s, 60)});
        signedIn.store->setActivitySeenAt(m_now.secondsSince1970());
        auto screen = openScreen(signedIn.store.get());
        QVERIFY(screen->clearButton()->isVisible() && screen->clearButton()->isEnabled());
        QApplication::setActiveWindow(screen.get());
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        EmailNotificationsControl *control = screen->emailControl();
        PaintedButton *button = control->button();
        QTRY_VERIFY(button->isEnabled());
        if (byKeyboard) {
            // Tab-reason focus gives the button its visible ring before Space opens the popover;
            // the mouse path opens the popover without one.
            button->setFocus(Qt::TabFocusReason);
            QVERIFY(button->hasVisibleFocus());
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY(control->popover() && control->popover()->isVisible());
        QWidget *inside = QApplication::focusWidget();
        // When the popover opens, focus goes into it, either to the popover frame or to a widget
        // inside it.
        QVERIFY(inside &&
                (inside == control->popover() || control->popover()->isAncestorOf(inside)));

        QTest::keyClick(inside, Qt::Key_Escape);
        QVERIFY(!control->isOpen());
        QCOMPARE(QApplication::focusWidget(), button);
        // Focus returns to the button in both cases, but the ring shows only when the keyboard
        // opened the popover.
        QCOMPARE(button->hasVisibleFocus(), byKeyboard);
        // The ring is the button's border in the accent colour.
        const QColor edge = UiTest::pixelOf(button, QPoint(button->width() / 2, 0));
        QCOMPARE(UiTest::near(edge, Palette::accent(), 12), byKeyboard);
    }

    // Flipping the switch by keyboard rebuilds the popover under the
    // keyboard: the switch built in its place takes it, ringed, while the
    // change is sent and again once the backend answers or refuses.
    void switchKeepsTheKeyboardThroughTheRebuild_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("answered") << false;
        QTest::newRow("refused") << true;
    }
    void switchKeepsTheKeyboardThroughTheRebuild()
    {
        QFETCH(bool, refused);
        FakeBackend backend;
        backend.addUser(u"bob"_s, u"secret-pass"_s, {{u"email"_s, u"bob@lab.hk"_s}});
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"bob"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        auto screen = openScreen(signedIn.store.get());
        QApplication::setActiveWindow(screen.get());
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        EmailNotificationsControl *control = screen->emailControl();
        QTRY_VERIFY(control->button()->isEnabled());
        control->button()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(control->popover() && control->popover()->isVisible());
        // One Tab from where the popover put the focus reaches the switch. The QPointer tracks
        // whether that switch is later destroyed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QPointer<ToggleSwitch> pressed = control->toggle();
        QCOMPARE(QApplication::focusWidget(), pressed.data());
        QVERIFY(pressed->hasVisibleFocus());

        if (refused)
            backend.fail(u"POST"_s, u"v1/email/settings"_s,
                         FakeReply(503, R"({"message":"邮件服务暂不可用"})"));
        // Holding the POST keeps the change in flight, so the busy state can be checked. When
        // refused is set, the scripted refusal is what the released call receives.
        backend.hold(u"POST"_s, u"v1/email/settings"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE(backend.heldCalls(), 1);
        // The old switch is gone, so the popover was rebuilt. The new switch has the focus, shows
        // its ring, and is already on.
        QTRY_VERIFY(!pressed);
        QVERIFY(control->isBusy());
        QCOMPARE(QApplication::focusWidget(), control->toggle());
        QVERIFY(control->toggle()->hasVisibleFocus());
        QVERIFY(control->toggle()->isChecked());

        backend.release();
        QTRY_VERIFY(!control->isBusy());
        // An answered change stays on; a refused one turns back off and shows the error label.
        // Either way, focus settles on the switch once more.
        QCOMPARE(control->toggle()->isChecked(), !refused);
        QCOMPARE(bool(control->errorLabel()), refused);
        QTRY_COMPARE(QApplication::focusWidget(), control->toggle());
        QVERIFY(control->toggle()->hasVisibleFocus());
    }

    // The address verified through the mail's link while the verify button
    // holds the keyboard: the button goes, and the keyboard stays in the
    // popover, where it was when the popover opened.
    void keyboardStaysInThePopoverWhenTheVerifyButtonGoes()
    {
        FakeBackend backend;
        backend.addUser(u"bob"_s, u"secret-pass"_s, {{u"email"_s, u"bob@lab.hk"_s}});
        // The backend starts with mail enabled but not verified, which gives the
        // awaiting-verification state and its verify button.
        backend.setEmailSettings(u"bob"_s, {{u"enabled"_s, true}});
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"bob"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        auto screen = openScreen(signedIn.store.get());
        QApplication::setActiveWindow(screen.get());
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        EmailNotificationsControl *control = screen->emailControl();
        QTRY_COMPARE(control->button()->accessibleName(), u"邮件通知，邮箱待验证"_s);
        control->setOpen(true);
        QTRY_VERIFY(control->verifyButton() && control->verifyButton()->isVisible());
        control->verifyButton()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control->verifyButton());

        backend.setEmailSettings(u"bob"_s, {{u"verified"_s, true}});
        // Signalling that the app became active makes the control read the settings again. The
        // control then sees the address as verified and drops the verify button.
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(control->button()->accessibleName(), u"邮件通知，已开启"_s);
        QVERIFY(!control->verifyButton());
        // With its focused button gone, the keyboard lands on the popover frame itself, not
        // outside it.
        QCOMPARE(QApplication::focusWidget(), control->popover());
    }

    // Flipping the switch rebuilds the open popover: it keeps its content
    // and its size instead of shrinking to its margins.
    void emailPopoverKeepsItsSizeWhenSwitched()
    {
        FakeBackend backend;
        backend.addUser(u"bob"_s, u"secret-pass"_s, {{u"email"_s, u"bob@lab.hk"_s}});
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"bob"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        auto screen = openScreen(signedIn.store.get());
        EmailNotificationsControl *control = screen->emailControl();
        QTRY_VERIFY(control->button()->isEnabled());
        control->button()->click();
        QFrame *popover = control->popover();
        QVERIFY(popover);
        QTRY_VERIFY(popover->isVisible() && control->toggle()->isVisible());
        const int opened = popover->height();
        // A height above 150 px shows the popover opened with its full content, not only its
        // margins.
        QVERIFY2(opened > 150, qPrintable(QString::number(opened)));

        control->toggle()->click();
        // The switch click keeps the same popover object. Its content stays visible and its height
        // does not drop below the opened one, even before the request finishes.
        QCOMPARE(control->popover(), popover);
        QVERIFY(control->toggle()->isVisible());
        QVERIFY(control->hintLabel()->isVisible());
        QVERIFY2(popover->height() >= opened, qPrintable(QString::number(popover->height())));
        QTRY_VERIFY(!control->isBusy());
        // Now awaiting verification: the verify button joins, and the
        // popover grows to hold it.
        QVERIFY(control->verifyButton() && control->verifyButton()->isVisible());
        // Once the verify button appears, the popover grows beyond the opened height, and the
        // button's bottom-right corner lies inside the popover.
        QVERIFY(popover->height() > opened);
        QVERIFY(popover->rect().contains(control->verifyButton()->mapTo(
            popover, control->verifyButton()->rect().bottomRight())));
    }

    // The popover open while the appearance switches shows its hint, its
    // topics and its error in the new colours, as one opened afterwards does.
    void emailPopoverFollowsTheAppearance()
    {
        // Reduced motion is turned on and the scheme starts light, before anything is shown.
        Animations::setReducedMotion(true);
        Appearance::setOverride(Appearance::Scheme::light);
        FakeBackend backend;
        backend.addUser(u"bob"_s, u"secret-pass"_s, {{u"email"_s, u"bob@lab.hk"_s}});
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"bob"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        auto screen = openScreen(signedIn.store.get());
        EmailNotificationsControl *control = screen->emailControl();
        QTRY_VERIFY(control->button()->isEnabled());
        control->button()->click();
        QTRY_VERIFY(control->popover() && control->popover()->isVisible());
        // The refused change leaves an error label in the popover next to the hint, so both are
        // painted in each scheme.
        backend.fail(u"POST"_s, u"v1/email/settings"_s,
                     FakeReply(503, R"({"message":"邮件服务暂不可用"})"));
        control->toggle()->click();
        QTRY_VERIFY(!control->isBusy());
        QVERIFY(control->errorLabel() && control->hintLabel());
        // Each picture lays out pending widgets first, then grabs the popover.
        const auto picture = [&] {
            UiTest::layOut();
            return control->popover()->grab().toImage();
        };
        const QImage light = picture();

        Appearance::setOverride(Appearance::Scheme::dark);
        // The wait ends when the open popover repaints in the dark scheme. Closing and reopening
        // it must then give the same image as the repainted one.
        QTRY_VERIFY(picture() != light);
        const QImage switched = picture();
        control->setOpen(false);
        control->setOpen(true);
        QTRY_VERIFY(control->popover() && control->popover()->isVisible());
        QTRY_COMPARE(picture(), switched);
    }

    // A verification done through the mail's link shows up when the user
    // comes back to the application: the control reads the settings again.
    void emailControlReloadsWhenTheAppBecomesActive()
    {
        FakeBackend backend;
        backend.addUser(u"bob"_s, u"secret-pass"_s, {{u"email"_s, u"bob@lab.hk"_s}});
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"bob"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        auto screen = openScreen(signedIn.store.get());
        EmailNotificationsControl *control = screen->emailControl();
        QVERIFY(control);
        QTRY_COMPARE(control->button()->accessibleName(), u"邮件通知，未开启"_s);
        // Counts the loads so far, so that each activation is checked to add exactly one load.
        const qsizetype loads = backend.requests(u"GET"_s, u"v1/email/settings"_s).size();

        // The scripted reply here is a success, with the address enabled and verified.
        backend.fail(u"GET"_s, u"v1/email/settings"_s,
                     FakeReply(200, R"({"available":true,"email":"bob@lab.hk","enabled":true,)"
                                    R"("verified":true,"verificationPending":false})"));
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(control->button()->accessibleName(), u"邮件通知，已开启"_s);
        // One activation gives exactly one more load, and the verified state reaches this
        // account's cache entry.
        QCOMPARE(backend.requests(u"GET"_s, u"v1/email/settings"_s).size(), loads + 1);
        QVERIFY(
            EmailSettingsCache::cachedEmailSettings(signedIn.store->profile().accountID)->verified);

        // Hidden, it reads nothing: shown again, the next return reads the
        // settings (the backend's own, not enabled) once more, and only that.
        control->hide();
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        control->show();
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(control->button()->accessibleName(), u"邮件通知，未开启"_s);
        QCOMPARE(backend.requests(u"GET"_s, u"v1/email/settings"_s).size(), loads + 2);
    }

    void screenshots_data()
    {
        QTest::addColumn<Appearance::Scheme>("scheme");
        QTest::newRow("light") << Appearance::Scheme::light;
        QTest::newRow("dark") << Appearance::Scheme::dark;
    }
    void screenshots()
    {
        // Without a shots folder the test is skipped, so ordinary runs write no images.
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");
        QFETCH(Appearance::Scheme, scheme);
        Appearance::setOverride(scheme);
        const QString suffix = scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s;

        FakeBackend backend;
        backend.addUser(u"bob"_s, u"secret-pass"_s, {{u"email"_s, u"bob@lab.hk"_s}});
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"bob"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        WorkspaceStore &store = *signedIn.store;
        Budget budget = Fixtures::budget(u"Travel · March"_s);
        budget.memberIDs = {store.profile().accountID};
        budget.deadline = m_now.addingSeconds(86400 * 2);
        BudgetGroup group;
        group.id = QUuid::createUuid();
        group.name = u"Travel"_s;
        group.budgetIDs = {budget.id};
        WorkspaceRecordWriter(store).setBudgets({budget});
        WorkspaceRecordWriter(store).setGroups({group});
        // The limit item is 15 minutes old, the allowance item 3 hours and the team item 3 days.
        // With the seen instant two hours back, only the limit item is unread.
        Activity limit = activity(u"budget.limit"_s, 900);
        limit.budgetID = budget.id;
        limit.budgetName = budget.name;
        limit.groupName = u"Travel"_s;
        limit.toLimit = ActivityLimit{Decimal(3000), false};
        Activity allowance = activity(u"claim.allowance"_s, 3600 * 3);
        allowance.fromAmount = Decimal(520);
        allowance.toAmount = Decimal(480);
        Activity team = activity(u"team.joined"_s, 86400 * 3);
        team.memberGroupName = u"Design"_s;
        WorkspaceRecordWriter(store).setActivities({limit, allowance, team});
        store.setActivitySeenAt(m_now.secondsSince1970() - 7200);

        auto screen = openScreen(&store);
        screen->resize(900, 760);
        // Shown alone, without the window that paints the page background.
        const auto paintBackground = [](QWidget *widget) {
            widget->setAutoFillBackground(true);
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, Palette::background());
            widget->setPalette(palette);
        };
        paintBackground(screen.get());
        // The shot waits until the e-mail settings have loaded and the button is enabled.
        QTRY_VERIFY(screen->emailControl()->button()->isEnabled());
        UiTest::layOut();
        UiTest::saveShot(UiTest::grab(screen.get()), u"Notifications-"_s + suffix);
        screen->emailControl()->button()->click();
        QTRY_VERIFY(screen->emailControl()->popover() &&
                    screen->emailControl()->popover()->isVisible());
        UiTest::layOut();
        UiTest::saveShot(UiTest::grab(screen->emailControl()->popover()),
                         u"Notifications-email-"_s + suffix);
        // Over the page, its arrow pointing at the button.
        UiTest::saveShot(UiTest::grab(screen.get()), u"Notifications-email-open-"_s + suffix);
        screen->emailControl()->setOpen(false);

        // This screen is on the guest store from init, which has no activities yet, so it shows
        // the empty state.
        auto empty = openScreen(m_store.get());
        paintBackground(empty.get());
        UiTest::layOut();
        UiTest::saveShot(UiTest::grab(empty.get()), u"Notifications-empty-"_s + suffix);

        // A guest workspace: no e-mail control; hovering a row shows its
        // remove button.
        fill();
        NotificationListView *today = empty->sectionList(u"今天"_s);
        const QRect row = today->visualRect(today->model()->index(0, 0));
        const QPointF point = NotificationRowDelegate::mainRect(row).center();
        // A mouse move event is sent straight to the viewport to set the hovered row, and the shot
        // waits until the hover animation is complete.
        QMouseEvent move(QEvent::MouseMove, point, today->viewport()->mapToGlobal(point),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(today->viewport(), &move);
        QCOMPARE(today->hoveredRow(), 0);
        QTRY_COMPARE(today->hoverAmount(0), 1.0);
        UiTest::saveShot(UiTest::grab(empty.get()), u"Notifications-guest-"_s + suffix);
    }
};

QTEST_MAIN(TestNotificationsScreen)
#include "tst_NotificationsScreen.moc"
