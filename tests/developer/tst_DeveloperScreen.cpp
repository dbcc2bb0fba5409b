/*
 * Drives the developer screen against a fake backend. init signs in a developer whose status lists
 * one transfer candidate, and openScreen shows the screen and waits for its first status load.
 * Tests then change the fake's status or make a request fail, click tabs, buttons, fields and the
 * transfer sheet, and check both the widgets and the requests the fake recorded. Meter tones and
 * the limit field filter are checked directly on their rules and panel. cleanup turns
 * accessibility off, drops the store before the backend and clears any appearance override.
 */
#include "app/WorkspaceDetail.h"
#include "developer/DeveloperMonitoring.h"
#include "developer/DeveloperScreen.h"
#include "developer/DeveloperSettings.h"
#include "developer/DeveloperTransferSheet.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "ui/AppButton.h"
#include "ui/Appearance.h"
#include "ui/ChoiceMenu.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/FormField.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/ScrollablePage.h"
#include "ui/SectionTabs.h"
#include "ui/SheetActionBar.h"
#include "ui/Symbol.h"
#include "ui/UiTestSupport.h"

#include <QAccessible>
#include <QJsonArray>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

class TestDeveloperScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    // Reset before m_backend in cleanup, so the store goes first and the backend after it.
    std::unique_ptr<WorkspaceStore> m_store;
    // Account of the member listed as a transfer candidate; the transfer tests select it and
    // expect it back as the posted targetID.
    QUuid m_memberID;

    // Gives a shown screen at 900 by 900 whose first load has ended or whose ten-second wait has
    // run out; the wait's result is ignored and callers check isLoading themselves.
    std::unique_ptr<DeveloperScreen> openScreen()
    {
        auto screen = std::make_unique<DeveloperScreen>(m_store.get());
        screen->resize(900, 900);
        screen->show();
        (void)QTest::qWaitFor([&] { return !screen->isLoading(); }, 10000);
        return screen;
    }

private slots:
    // Runs before every test, so each one starts from a fresh backend, a fresh sign-in and the
    // sample status with a candidate added.
    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        m_backend->addUser(u"dev"_s, u"secret-pass"_s);
        m_memberID = m_backend->addUser(u"member01"_s, u"other-pass"_s).accountID;
        m_backend->setDeveloper(u"dev"_s, true);
        QJsonObject status = m_backend->developerStatus();
        // The candidate id is written without braces, the same form the transfer sheet is later
        // given and must post.
        status.insert(u"candidates"_s,
                      QJsonArray{QJsonObject{{u"id"_s, m_memberID.toString(QUuid::WithoutBraces)},
                                             {u"username"_s, u"member01"_s},
                                             {u"name"_s, u"成员一"_s}}});
        m_backend->setDeveloperStatus(status);
        auto signedIn = TestSupport::openSignedInWorkspace(*m_backend, u"dev"_s,
                                                           TestSupport::SignInRequests::clear);
        m_store = std::move(signedIn.store);
        QVERIFY(m_store);
        QVERIFY(m_store->isDeveloper());
    }

    // Accessibility and the appearance override are global, so they are reset here even when a
    // test fails before restoring them.
    void cleanup()
    {
        QAccessible::setActive(false);
        m_store.reset();
        m_backend.reset();
        Appearance::setOverride(std::nullopt);
    }

    // Reads the sample status as loaded: 120 requests today, one status request for the whole
    // load, the usage grid shown.
    void loadShowsTheStatus()
    {
        auto screen = openScreen();
        QVERIFY(!screen->isLoading());
        QVERIFY(screen->status());
        QCOMPARE(screen->status()->requestsToday, 120);
        QVERIFY(screen->refreshed());
        // Exactly one status request: showing and loading the screen did not fetch it twice.
        QCOMPARE(m_backend->requests(u"GET"_s, u"v1/developer/status"_s).size(), 1);
        QCOMPARE(screen->overview()->refreshButton()->text(), u"刷新"_s);
        QVERIFY(screen->usageGrid()->isVisibleTo(screen.get()));
        // Billing is verified in the sample status: no warning.
        QVERIFY(!screen->safetyPanel()->billingWarningLine()->isVisibleTo(screen.get()));
    }

    // The screen is checked inside its real scrolling page body rather than on its own, first tall
    // enough to show everything, then too short.
    void pageShowsWholeAndScrollsInTheWindow()
    {
        // The page as the window's detail column holds it, at the default
        // window size less the sidebar.
        WorkspaceDetail detail(m_store.get(), WorkspacePage::developer);
        detail.resize(940, 820);
        detail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detail));
        auto *body = detail.findChild<ScrollablePage *>(u"pageBody"_s);
        QVERIFY(body);
        DeveloperScreen *screen = detail.findChild<DeveloperScreen *>();
        QVERIFY(screen);
        QTRY_VERIFY(!screen->isLoading() && screen->status());
        QTRY_VERIFY(screen->usageGrid()->isVisible());
        // Its whole content shows: tabs, meters and panels at their own size,
        // no strip of a page of its own.
        const auto wanted = [&] {
            return screen->hasHeightForWidth() ? screen->heightForWidth(screen->width())
                                               : screen->minimumSizeHint().height();
        };
        // QTRY because the layout settles only after the status has loaded and the grid has been
        // filled.
        QTRY_VERIFY(screen->height() >= wanted());
        QVERIFY(screen->height() > 300);
        for (QWidget *part :
             {static_cast<QWidget *>(screen->tabBar()), static_cast<QWidget *>(screen->usageGrid()),
              static_cast<QWidget *>(screen->safetyPanel())}) {
            QVERIFY(part->height() >= part->minimumSizeHint().height());
            // Each part's rectangle in viewport coordinates; a top at zero or below means no part
            // starts above the visible area.
            const QRect inBody(part->mapTo(body->viewport(), QPoint(0, 0)), part->size());
            QVERIFY(inBody.top() >= 0);
        }
        const QRect tabs(screen->tabBar()->mapTo(body->viewport(), QPoint(0, 0)),
                         screen->tabBar()->size());
        // At 820 high the tabs lie wholly inside the visible viewport without any scrolling.
        QVERIFY(body->viewport()->rect().contains(tabs));

        // In a lower window the page body scrolls, and the content with it.
        detail.resize(940, 480);
        QTRY_VERIFY(body->verticalScrollBar()->maximum() > 0);
        // The screen's top before scrolling; scrolling to the end must move it upward, proving the
        // content scrolls with the bar.
        const int before = screen->mapTo(body->viewport(), QPoint(0, 0)).y();
        body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
        QTRY_VERIFY(screen->mapTo(body->viewport(), QPoint(0, 0)).y() < before);
        const QRect safety(screen->safetyPanel()->mapTo(body->viewport(), QPoint(0, 0)),
                           screen->safetyPanel()->size());
        // After scrolling to the end, the safety panel at the bottom is at least partly in view.
        QVERIFY(body->viewport()->rect().intersects(safety));
    }

    // Only the billing flag is changed, so the warning line is the only difference from
    // loadShowsTheStatus.
    void billingWarningOnlyWhenUnverified()
    {
        QJsonObject status = m_backend->developerStatus();
        status.insert(u"billingVerified"_s, false);
        m_backend->setDeveloperStatus(status);
        auto screen = openScreen();
        QVERIFY(!screen->isLoading());
        QVERIFY(screen->safetyPanel()->billingWarningLine()->isVisibleTo(screen.get()));
    }

    // paused is the state before the click; body is the JSON the action must post, so pausing
    // posts true, resuming posts false and cleanup posts an empty object.
    void actionsPostAndReload_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("pause") << false << u"uploads"_s << QJsonObject{{u"paused"_s, true}};
        QTest::newRow("resume") << true << u"uploads"_s << QJsonObject{{u"paused"_s, false}};
        QTest::newRow("cleanup") << false << u"cleanup"_s << QJsonObject{};
    }

    void actionsPostAndReload()
    {
        QFETCH(bool, paused);
        QFETCH(QString, action);
        QFETCH(QJsonObject, body);
        QJsonObject status = m_backend->developerStatus();
        status.insert(u"uploadsPaused"_s, paused);
        // A backlog of seven lets the cleanup row prove the reload took effect when the backlog
        // reads zero afterward.
        status.insert(u"cleanupBacklog"_s, 7);
        m_backend->setDeveloperStatus(status);
        auto screen = openScreen();
        QVERIFY(!screen->isLoading());
        screen->setTab(DeveloperTab::settings);
        QCOMPARE(screen->actionsPanel()->pauseButton()->text(),
                 paused ? u"恢复上传"_s : u"暂停新上传"_s);
        // Requests from the first load are dropped, so only the action and its reload are counted.
        m_backend->clearRequests();

        // The pause button's accessible name is its current text, which depends on paused; cleanup
        // is found by its fixed name.
        QAbstractButton *button = UiTest::findByAccessibleName<QAbstractButton>(
            screen.get(),
            action == u"cleanup"_s ? u"执行清理"_s : screen->actionsPanel()->pauseButton()->text());
        QVERIFY(button);
        button->click();
        // The request is still pending right after the click: the screen is busy and the whole
        // action row is disabled until it ends.
        QVERIFY(screen->isBusy());
        QVERIFY(!screen->actionsPanel()->row()->isEnabled());
        QTRY_VERIFY(!screen->isBusy());
        QVERIFY(screen->actionsPanel()->row()->isEnabled());

        const QList<RecordedRequest> requests = m_backend->requests();
        // Exactly two requests in order: the POST to the action's path, then one status reload.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].path, u"v1/developer/"_s + action);
        QCOMPARE(requests[0].json(), body);
        QCOMPARE(requests[1].path, u"v1/developer/status"_s);
        if (action == u"cleanup"_s)
            QCOMPARE(screen->status()->cleanupBacklog, 0);
        else
            QCOMPARE(screen->status()->uploadsPaused, !paused);
    }

    // A status that fails to decode must leave the last good status on screen, with the error line
    // shown beside it.
    void failedLoadKeepsTheLastStatus()
    {
        auto screen = openScreen();
        QVERIFY(!screen->isLoading());
        QVERIFY(screen->status());
        QJsonObject broken = m_backend->developerStatus();
        // Removing requestLimit makes the reply fail to decode; requestsToday 999 shows whether
        // any part of it leaked into the screen.
        broken.remove(u"requestLimit"_s);
        broken.insert(u"requestsToday"_s, 999);
        m_backend->setDeveloperStatus(broken);
        TestSupport::await(screen->refreshAction());
        QVERIFY(!screen->error().isEmpty());
        QCOMPARE(screen->status()->requestsToday, 120);
        QVERIFY(screen->errorLine()->isVisibleTo(screen.get()));
        QVERIFY(screen->usageGrid()->isVisibleTo(screen.get()));

        // A failed action keeps its text; no reload follows it.
        m_backend->fail(u"POST"_s, u"v1/developer/cleanup"_s,
                        FakeReply(500, R"({"error":"清理失败"})"));
        m_backend->clearRequests();
        TestSupport::await(screen->cleanupAction());
        QCOMPARE(m_backend->requests(u"GET"_s, u"v1/developer/status"_s).size(), 0);
        QVERIFY(!screen->error().isEmpty());

        // The same reply with requestLimit restored now decodes: 999 appears and the error line
        // hides.
        QJsonObject fixed = broken;
        fixed.insert(u"requestLimit"_s, 1000);
        m_backend->setDeveloperStatus(fixed);
        TestSupport::await(screen->refreshAction());
        QVERIFY(screen->error().isEmpty());
        QCOMPARE(screen->status()->requestsToday, 999);
        QVERIFY(!screen->errorLine()->isVisibleTo(screen.get()));
    }

    // Tone and fraction rows: a limit of zero or below gives accent and 0; below 0.8 accent, from
    // 0.8 up to 0.95 orange, 0.95 and up red; 300 of 100 clamps to 1.0.
    void meterTones_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<MeterTone>("tone");
        QTest::addColumn<double>("fraction");
        QTest::newRow("no limit") << qint64(5) << qint64(0) << MeterTone::accent << 0.0;
        QTest::newRow("negative limit") << qint64(5) << qint64(-3) << MeterTone::accent << 0.0;
        QTest::newRow("under 0.8") << qint64(799) << qint64(1000) << MeterTone::accent << 0.799;
        QTest::newRow("0.8") << qint64(80) << qint64(100) << MeterTone::orange << 0.8;
        QTest::newRow("under 0.95") << qint64(949) << qint64(1000) << MeterTone::orange << 0.949;
        QTest::newRow("0.95") << qint64(95) << qint64(100) << MeterTone::red << 0.95;
        QTest::newRow("over") << qint64(300) << qint64(100) << MeterTone::red << 1.0;
    }

    void meterTones()
    {
        QFETCH(qint64, value);
        QFETCH(qint64, limit);
        QFETCH(MeterTone, tone);
        QFETCH(double, fraction);
        QCOMPARE(DeveloperMeterRules::tone(value, limit), tone);
        QCOMPARE(DeveloperMeterRules::fraction(value, limit), fraction);
        // For the 300 of 100 row the percentage text must not read 300, so it is capped as well.
        QVERIFY(!DeveloperMeterRules::percentText(value, limit).contains(u"300"_s));
    }

    // A meter is a group named by its title; its bar is a progress bar
    // whose number is the shown percentage and whose text is the figures.
    void metersAreToldAsProgressBars()
    {
        // Accessible interfaces are only needed while accessibility is active; cleanup turns it
        // off again.
        QAccessible::setActive(true);
        auto screen = openScreen();
        // The third meter is today's requests, as the name checked below confirms.
        DeveloperMeter *requests = screen->usageGrid()->meters().at(2);
        QAccessibleInterface *group = QAccessible::queryAccessibleInterface(requests);
        QCOMPARE(group->role(), QAccessible::Grouping);
        QCOMPARE(group->text(QAccessible::Name), u"今日请求"_s);
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(requests->bar());
        QCOMPARE(bar->role(), QAccessible::ProgressBar);
        QCOMPARE(bar->text(QAccessible::Name), u"今日请求使用进度"_s);
        const DeveloperMeterContent &content = requests->content();
        const QString figures = content.display + u" / "_s + content.limitDisplay;
        QCOMPARE(bar->text(QAccessible::Description), figures);
        QCOMPARE(bar->text(QAccessible::Value), figures);
        QAccessibleValueInterface *value = bar->valueInterface();
        QVERIFY(value);
        // Both figures positive, so the percentage compared below is a real share and not the
        // zero-limit case.
        QVERIFY(content.limit > 0 && content.value > 0);
        QCOMPARE(value->currentValue().toInt(),
                 DeveloperMeterRules::percent(content.value, content.limit));
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 100);
    }

    // The field drops characters that are not numerals and keeps at most five characters; saving
    // needs plain digits from 0 to 1000 that differ from the current 100.
    void limitFieldFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("saves");
        QTest::newRow("letters") << u"12a3"_s << u"123"_s << true;
        // Seven digits are cut to the first five, and 12345 is above 1000, so save stays disabled.
        QTest::newRow("too long") << u"1234567"_s << u"12345"_s << false;
        QTest::newRow("sign") << u"-5"_s << u"5"_s << true;
        // Full-width and other numerals survive the filter but are not plain digits, so none of
        // these rows can be saved.
        QTest::newRow("full width") << u"１２"_s << u"１２"_s << false;
        QTest::newRow("accounting numeral") << u"壹2"_s << u"壹2"_s << false;
        QTest::newRow("CJK twenty") << u"廿1"_s << u"廿1"_s << false;
        QTest::newRow("fraction and circled") << u"½②x"_s << u"½②"_s << false;
        QTest::newRow("digit beyond the basic plane")
            << u"\U0001D7D9a7"_s << u"\U0001D7D97"_s << false;
        // A keycap is one character: it stays whole and counts once.
        QTest::newRow("keycap counted once")
            << u"1\uFE0F\u20E32345"_s << u"1\uFE0F\u20E32345"_s << false;
        QTest::newRow("maximum") << u"1000"_s << u"1000"_s << true;
        QTest::newRow("above maximum") << u"1001"_s << u"1001"_s << false;
        QTest::newRow("zero") << u"0"_s << u"0"_s << true;
        QTest::newRow("current") << u"100"_s << u"100"_s << false;
        QTest::newRow("empty") << QString() << QString() << false;
    }

    void limitFieldFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, saves);
        // The panel is built alone, without a screen; 100 is the limit it starts with and 1000 is
        // the highest value the rows accept.
        EmailLimitPanel panel(m_store.get(), {});
        panel.setEmail({true, 100, 3, 1000});
        QCOMPARE(panel.field()->text(), u"100"_s);
        panel.field()->setText(typed);
        QCOMPARE(panel.field()->text(), kept);
        QCOMPARE(panel.saveButton()->isEnabled(), saves);
    }

    // Saving posts the new limit, reloads the status, and leaves the button disabled because the
    // field now equals the saved limit.
    void emailSaveReloads()
    {
        auto screen = openScreen();
        QVERIFY(!screen->isLoading());
        screen->setTab(DeveloperTab::settings);
        EmailLimitPanel *panel = screen->emailPanel();
        QVERIFY(panel->isVisibleTo(screen.get()));
        panel->field()->setText(u"250"_s);
        m_backend->clearRequests();
        panel->saveButton()->click();
        // QTRY because the new limit shows only after the POST and the following status reload.
        QTRY_COMPARE(screen->status()->email->dailyLimit, 250);
        QCOMPARE(m_backend->requests(u"POST"_s, u"v1/developer/email"_s).first().json(),
                 (QJsonObject{{u"dailyLimit"_s, 250}}));
        QTRY_VERIFY(!panel->saveButton()->isEnabled());
    }

    // Choosing an image size posts the whole policy, not just the changed size, while choosing the
    // size already in force posts nothing.
    void compressionSendsAWholePolicy()
    {
        auto screen = openScreen();
        QVERIFY(!screen->isLoading());
        screen->setTab(DeveloperTab::settings);
        CompressionSettingsPanel *panel = screen->compressionPanel();
        m_backend->clearRequests();
        // The size in force sends nothing.
        panel->sizeTabs()->tabs().at(1)->click();
        QCOMPARE(m_backend->requests().size(), 0);
        panel->sizeTabs()->tabs().at(2)->click();
        QTRY_COMPARE(screen->status()->compression->imageTargetBytes, 500000);
        QCOMPARE(
            m_backend->requests(u"POST"_s, u"v1/developer/compression"_s).first().json(),
            (QJsonObject{{u"pdf"_s, true}, {u"images"_s, true}, {u"imageTargetBytes"_s, 500000}}));
        // Decimal units rounded down: 999 bytes is 0 KB, and 1,500,000 bytes is 1 MB, not 2.
        QCOMPARE(decimalByteText(999), u"0 KB"_s);
        QCOMPARE(decimalByteText(1'500'000), u"1 MB"_s);
    }

    // The transfer button: its text with 24 points of room on each side and
    // the hand-over symbol painted over the leading room, no element of its
    // own for assistive technology.
    void transferButtonLook()
    {
        auto screen = openScreen();
        QVERIFY(!screen->isLoading());
        screen->setTab(DeveloperTab::settings);
        RoleTransferButton *button = screen->actionsPanel()->transferButton();
        QVERIFY(button);
        QVERIFY(Symbol::isKnown(RoleTransferButton::symbolName));
        // The symbol slot of AppButton stays empty; the symbol is painted by the button itself
        // over its leading room.
        QVERIFY(button->symbol().isEmpty());
        const AppButton plain(u"转让开发者权限"_s);
        // 48 points wider than a plain button with the same text: 24 on each side.
        QCOMPARE(button->sizeHint().width(), plain.sizeHint().width() + 48);
        button->resize(button->sizeHint());
        const QRectF symbol = button->symbolRect();
        // The symbol starts at the standard horizontal padding and is 16 points wide.
        QCOMPARE(symbol.left(), qreal(AppButton::metrics().horizontalPadding));
        QCOMPARE(symbol.width(), qreal(16));
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(face->text(QAccessible::Name), u"转让开发者权限"_s);
        // No child elements: assistive technology reads one button whose name is its text.
        QCOMPARE(face->childCount(), 0);
    }

    // The sheet's body lies on the page background up to its leading edge:
    // the sheet's frame line does not run down beside it.
    void transferSheetBodyReachesTheEdges()
    {
        auto screen = openScreen();
        QVERIFY(!screen->isLoading());
        screen->setTab(DeveloperTab::settings);
        screen->openTransfer();
        DeveloperTransferSheet *sheet = screen->transferSheet();
        QVERIFY(sheet);
        auto *body = sheet->findChild<QWidget *>(u"transferSheetBody"_s);
        QVERIFY(body);
        const QImage picture = sheet->grab().toImage();
        // Sampled at the body's vertical centre and at the sheet's leftmost column, where a frame
        // line would show.
        const int y = body->mapTo(sheet, body->rect().center()).y();
        QCOMPARE(picture.pixel(0, y), Palette::background().rgb());
        sheet->reject();
    }

    // The sheet checks the password, then the typed phrase, before sending; only a complete form
    // reaches the backend.
    void transferChecksPasswordThenPhrase()
    {
        auto screen = openScreen();
        QVERIFY(!screen->isLoading());
        screen->setTab(DeveloperTab::settings);
        screen->openTransfer();
        DeveloperTransferSheet *sheet = screen->transferSheet();
        QVERIFY(sheet);
        m_backend->clearRequests();

        sheet->footer()->confirmButton()->click();
        QCOMPARE(sheet->error(), DeveloperTransferSheet::passwordMissing);
        QCOMPARE(sheet->passwordBlock()->error(), DeveloperTransferSheet::passwordMissing);

        sheet->passwordField()->setText(u"secret-pass"_s);
        sheet->footer()->confirmButton()->click();
        QCOMPARE(sheet->error(), DeveloperTransferSheet::confirmationMissing);

        // Selecting the target makes the confirmation field appear, since the phrase names that
        // member.
        sheet->selectTarget(m_memberID.toString(QUuid::WithoutBraces));
        QVERIFY(sheet->confirmationField());
        // Lower case, a trailing space and a space after the @ all fail: the phrase must match
        // exactly.
        for (const QString &wrong :
             {u"transfer developer to @member01"_s, u"TRANSFER DEVELOPER TO @member01 "_s,
              u"TRANSFER DEVELOPER TO @ member01"_s}) {
            sheet->confirmationField()->setText(wrong);
            sheet->footer()->confirmButton()->click();
            QCOMPARE(sheet->error(), DeveloperTransferSheet::confirmationMissing);
        }
        // None of the refusals above sent a request.
        QCOMPARE(m_backend->requests().size(), 0);

        // A refusal keeps what was typed.
        sheet->passwordField()->setText(u"wrong"_s);
        sheet->confirmationField()->setText(u"TRANSFER DEVELOPER TO @member01"_s);
        sheet->footer()->confirmButton()->click();
        QVERIFY(sheet->isBusy());
        QTRY_VERIFY(!sheet->isBusy());
        QCOMPARE(sheet->error(), u"密码不正确。"_s);
        QCOMPARE(sheet->passwordField()->text(), u"wrong"_s);

        sheet->passwordField()->setText(u"secret-pass"_s);
        sheet->footer()->confirmButton()->click();
        // A correct password closes the sheet, and the posted body carries the target and the
        // phrase.
        QTRY_VERIFY(!screen->transferSheet());
        const QJsonObject body =
            m_backend->requests(u"POST"_s, u"v1/developer/transfer"_s).last().json();
        QCOMPARE(body.value(u"targetID"_s).toString(), m_memberID.toString(QUuid::WithoutBraces));
        QCOMPARE(body.value(u"confirmation"_s).toString(), u"TRANSFER DEVELOPER TO @member01"_s);
        // The workspace refresh follows the transfer (its request reaches
        // the backend a moment after the sheet has gone).
        QTRY_VERIFY(!m_backend->requests(u"GET"_s, u"v1/workspace"_s).isEmpty());
    }

    void screenshots_data()
    {
        QTest::addColumn<Appearance::Scheme>("scheme");
        QTest::newRow("light") << Appearance::Scheme::light;
        QTest::newRow("dark") << Appearance::Scheme::dark;
    }

    // Saves light and dark shots of the monitoring tab, the settings tab and the transfer sheet;
    // skipped unless a shots folder is set.
    void screenshots()
    {
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");
        QFETCH(Appearance::Scheme, scheme);
        Appearance::setOverride(scheme);
        QJsonObject status = m_backend->developerStatus();
        // The status is altered so the shots show the billing warning, large usage figures and a
        // cleanup error.
        status.insert(u"billingVerified"_s, false);
        status.insert(u"storageBytes"_s, 8'600'000'000LL);
        status.insert(u"requestsToday"_s, 85'000);
        status.insert(u"cleanupError"_s, u"R2 清理超时"_s);
        status.insert(u"lastCleanup"_s, 1'765'000'000.0);
        m_backend->setDeveloperStatus(status);
        auto screen = openScreen();
        QVERIFY(!screen->isLoading());
        screen->resize(1000, 1200);
        const QString suffix = scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s;
        UiTest::layOut();
        UiTest::saveShot(UiTest::grab(screen.get()), u"Developer-monitoring-"_s + suffix);
        screen->setTab(DeveloperTab::settings);
        // Work posted by the tab change runs before layout, so the grab shows the settled page.
        QVERIFY(TestSupport::waitForPostedWork());
        UiTest::layOut();
        UiTest::saveShot(UiTest::grab(screen.get()), u"Developer-settings-"_s + suffix);
        screen->openTransfer();
        DeveloperTransferSheet *sheet = screen->transferSheet();
        sheet->selectTarget(m_memberID.toString(QUuid::WithoutBraces));
        QVERIFY(TestSupport::waitForPostedWork());
        UiTest::layOut();
        UiTest::saveShot(UiTest::grab(sheet), u"Developer-transfer-"_s + suffix);
        QVERIFY(sheet->confirmationField());
        sheet->reject();
    }
};

// Widgets are drawn and grabbed, so the test needs a full GUI application.
QTEST_MAIN(TestDeveloperScreen)
#include "tst_DeveloperScreen.moc"
