// The sign-in screen inside the account root, driven through accessible
// names against the fake backend.

#include "app/AccountRootView.h"
#include "app/ContentView.h"
#include "session/AccountSession.h"
#include "session/LoginMemory.h"
#include "signin/AuthenticationChrome.h"
#include "signin/AuthenticationScreen.h"
#include "signin/CaptchaField.h"
#include "signin/LabelledButton.h"
#include "signin/RegistrationEmailVerification.h"
#include "signin/RegistrationPayeeFields.h"
#include "signin/RestoreAccountSheet.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/TestSupport.h"
#include "ui/AppCheckbox.h"
#include "ui/DisabledFocus.h"
#include "ui/FormField.h"
#include "ui/KeptFocus.h"
#include "ui/ReadingOrder.h"
#include "ui/ScrollablePage.h"
#include "ui/TextLink.h"
#include "ui/UiTestSupport.h"

#include <QAccessible>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QVBoxLayout>

using UiTest::findVisibleByAccessibleName;
using namespace std::chrono_literals;

using namespace Qt::StringLiterals;

namespace {
const QString anyAnswer = QStringLiteral("ab12CD");

QByteArray captchaReply(const QString &image, double expiresAt)
{
    return QJsonDocument(QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                     {"imageBase64", image},
                                     {"expiresAt", expiresAt}})
        .toJson(QJsonDocument::Compact);
}

QString pictureBase64()
{
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(QColor(235, 240, 250));
    QPainter painter(&image);
    painter.setPen(QColor(40, 60, 120));
    painter.setFont(uiFont(22, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("AB12CD"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

double nowSince1970()
{
    return Clock::now().secondsSince1970();
}

QSettings &settings()
{
    static QSettings s;
    return s;
}

// The window as the app shows it: the account root and nothing else.
struct Window : QWidget {
    AccountRootView *root;

    Window()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        root = new AccountRootView(this);
        layout->addWidget(root);
        resize(1180, 820);
    }

    AuthenticationScreen *screen() const { return root->authenticationScreen(); }
    AccountSession *session() const { return root->session(); }

    QLineEdit *field(const QString &name) const
    {
        return findVisibleByAccessibleName<QLineEdit>(const_cast<Window *>(this), name);
    }

    template <typename T = QWidget> T *control(const QString &name) const
    {
        return findVisibleByAccessibleName<T>(const_cast<Window *>(this), name);
    }

    void type(const QString &name, const QString &text) const
    {
        QLineEdit *edit = field(name);
        QVERIFY2(edit, qPrintable(name));
        edit->setFocus();
        edit->selectAll();
        // Key events carry Latin-1 only; other text arrives as a paste would.
        bool latin1 = true;
        for (const QChar c : text)
            latin1 = latin1 && c.unicode() < 0x80;
        if (latin1 && !text.isEmpty())
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
    }

    // Presses the control once it shows, enabled: the form keeps its controls
    // disabled while a request runs.
    void click(const QString &name) const
    {
        QWidget *button =
            UiTest::enabledByAccessibleName<QWidget>(const_cast<Window *>(this), name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Fills the form `registering` asks for, the registration's mail or
    // mei.wong's sign-in with `password`, once each picture has loaded.
    void fill(bool registering, const QString &password) const
    {
        AuthenticationScreen *form = screen();
        if (registering) {
            click("注册新用户");
            QTRY_VERIFY(!form->isLoadingCaptcha());
            type("邮箱", "mei@example.com");
        } else {
            type("用户名", "mei.wong");
            type("密码", password);
            type("图片验证码", anyAnswer);
        }
        QTRY_VERIFY(!form->isLoadingCaptcha());
    }

    // Shown as the desktop would, with the first captcha on screen.
    void open()
    {
        QCursor::setPos(QPoint(-1000, -1000));
        show();
        QApplication::setActiveWindow(this);
        QVERIFY(QTest::qWaitForWindowActive(this));
        // The first picture, or the reason there is none.
        QTRY_VERIFY(screen() && !screen()->isLoadingCaptcha() &&
                    (screen()->captcha() || !session()->error().isEmpty()));
    }
};

QWidget *focused()
{
    return QApplication::focusWidget();
}

QString focusedName()
{
    QAccessibleInterface *face =
        focused() ? QAccessible::queryAccessibleInterface(focused()) : nullptr;
    return face ? face->text(QAccessible::Name) : QString();
}

// Presses Tab until the control named `name` has the keyboard focus.
bool tabTo(QWidget *window, const QString &name)
{
    for (int i = 0; i < 60 && focusedName() != name; ++i)
        QTest::keyClick(focused() ? focused() : window, Qt::Key_Tab);
    return focusedName() == name;
}

// Whether the page has been laid out for the form as it stands: the card at
// the height of its rows, wholly inside the page's content. The page follows
// a change of the form on later turns of the event loop.
bool pageHasCaughtUp(AuthenticationScreen *screen)
{
    QWidget *card = screen->card();
    QWidget *rows = card->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QWidget *content = screen->page()->widget();
    return rows && card->height() == rows->height() &&
           card->mapTo(content, QPoint(0, card->height())).y() <= content->height();
}

// Whether `widget` shows whole in the page's view.
bool inSight(AuthenticationScreen *screen, QWidget *widget)
{
    QWidget *viewport = screen->page()->viewport();
    return viewport->rect().contains(QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size()));
}

QString placeIn(AuthenticationScreen *screen, QWidget *widget)
{
    QWidget *viewport = screen->page()->viewport();
    return QStringLiteral("y %1 of %2")
        .arg(widget->mapTo(viewport, QPoint(0, 0)).y())
        .arg(viewport->height());
}

void shot(QWidget *widget, const QString &name)
{
    UiTest::layOut();
    UiTest::saveShot(UiTest::grab(widget), name);
}

// The window made as tall as the whole form, photographed, and put back.
void fullShot(QWidget *window, QWidget *content, const QString &name)
{
    const QSize size = window->size();
    window->resize(size.width(), std::max(size.height(), content->sizeHint().height()));
    shot(window, name);
    window->resize(size);
}
} // namespace

class TestAuthenticationScreen : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeBackend> m_backend;

private slots:
    void initTestCase()
    {
        Animations::setReducedMotion(true);
        QCoreApplication::setOrganizationName(QStringLiteral("VestranoTests"));
    }

    void init()
    {
        Appearance::setOverride(Appearance::Scheme::light);
        m_backend = std::make_unique<FakeBackend>();
        m_backend->setCaptchaRequired(false);
        qputenv("VESTRANO_API_URL", m_backend->baseURL().toString().toUtf8());
        settings().remove(LoginMemory::usernameKey);
        settings().remove(LoginMemory::rememberKey);
        settings().sync();
        Clock::setNow(std::nullopt);
    }

    void cleanup()
    {
        qunsetenv("VESTRANO_API_URL");
        m_backend.reset();
        Appearance::setOverride(std::nullopt);
    }

    void launchShowsLoginWithTheLastUsername()
    {
        settings().setValue(LoginMemory::usernameKey, "mei.wong");
        settings().sync();
        Window window;
        window.open();
        QVERIFY(window.screen());
        QVERIFY(!window.screen()->isRegistering());
        QCOMPARE(window.field("用户名")->text(), QStringLiteral("mei.wong"));
        QVERIFY(!window.session()->workspace());
        // Nothing but the captcha was asked of the backend.
        const auto requests = m_backend->requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().path, QStringLiteral("v1/auth/captcha"));
        QVERIFY(window.screen()->captcha());
        QCOMPARE(window.screen()->captchaField()->pictureState(),
                 CaptchaField::PictureState::picture);
        shot(&window, "signin-login-light");
        Appearance::setOverride(Appearance::Scheme::dark);
        shot(&window, "signin-login-dark");
    }

    void emptyLoginShowsThreeMessages()
    {
        Window window;
        window.open();
        window.click("登录");
        AuthenticationScreen *screen = window.screen();
        QVERIFY(screen->showsErrors());
        QCOMPARE(window.session()->error(),
                 QStringLiteral("还有 3 项需要填写或修改，已用红色标出。"));
        QVERIFY(window.control("请填写用户名。"));
        QVERIFY(window.control("请填写密码。"));
        QVERIFY(window.control("请填写 6 位图片验证码。"));
        QVERIFY(window.control(window.session()->error()));
        for (const Appearance::Scheme scheme :
             {Appearance::Scheme::light, Appearance::Scheme::dark}) {
            Appearance::setOverride(scheme);
            shot(&window, scheme == Appearance::Scheme::light ? "signin-login-errors-light"
                                                              : "signin-login-errors-dark");
        }
        Appearance::setOverride(Appearance::Scheme::light);
        // Correcting a field takes its message away at once.
        window.type("用户名", "mei");
        QVERIFY(!window.control("请填写用户名。"));
        QVERIFY(m_backend->requests("POST", "v1/auth/login").isEmpty());
    }

    void typingNormalisesAndClearsThePassword()
    {
        Window window;
        window.open();
        window.type("密码", "secret");
        window.type("用户名", " Team.Lead_01 ");
        QCOMPARE(window.field("用户名")->text(), QStringLiteral("team.lead_01"));
        QCOMPARE(window.screen()->password(), QString());
        QCOMPARE(window.field("密码")->text(), QString());
        window.type("用户名", "陈mei");
        QCOMPARE(window.field("用户名")->text(), QStringLiteral("mei"));

        window.click("注册新用户");
        window.type("团队邀请码", "qx12-ab");
        QCOMPARE(window.field("团队邀请码")->text(), QStringLiteral("QX12-AB"));
    }

    void modeSwitchResetsTheForm()
    {
        settings().setValue(LoginMemory::usernameKey, "mei.wong");
        settings().sync();
        Window window;
        window.open();
        AuthenticationScreen *screen = window.screen();
        auto *header = screen->findChild<AuthenticationHeader *>();
        QCOMPARE(header->titleLabel()->text(), QStringLiteral("让每一笔报销都有条不紊。"));
        QCOMPARE(header->subtitleLabel()->text(), QStringLiteral("欢迎回来，继续处理你的报销。"));

        window.click("注册新用户");
        QTRY_VERIFY(!screen->isLoadingCaptcha());
        QVERIFY(screen->isRegistering());
        QCOMPARE(header->titleLabel()->text(), QStringLiteral("注册新用户"));
        QCOMPARE(header->subtitleLabel()->text(), QStringLiteral("让每一笔报销都有条不紊。"));
        QCOMPARE(window.field("用户名")->text(), QString());
        QCOMPARE(m_backend->requests("GET", "v1/auth/captcha").size(), 2);
        window.type("用户名", "new.person");
        window.type("密码", "1234567");
        window.type("确认密码", "1234568");
        window.type("团队邀请码", "Q4TW");
        window.click("创建账号");
        QVERIFY(window.control("密码至少 8 个字符。"));
        QVERIFY(window.control("两次输入的密码不一致。"));
        for (const Appearance::Scheme scheme :
             {Appearance::Scheme::light, Appearance::Scheme::dark}) {
            Appearance::setOverride(scheme);
            const QString name = scheme == Appearance::Scheme::light ? "signin-registration-light"
                                                                     : "signin-registration-dark";
            shot(&window, name);
            // The whole form, below the fold included.
            fullShot(&window, screen->page()->widget(), name + "-full");
        }
        Appearance::setOverride(Appearance::Scheme::light);

        window.click("已有账号？返回登录");
        QTRY_VERIFY(!screen->isLoadingCaptcha());
        QVERIFY(!screen->isRegistering());
        QCOMPARE(window.field("用户名")->text(), QStringLiteral("mei.wong"));
        QCOMPARE(window.field("密码")->text(), QString());
        QVERIFY(!screen->showsErrors());
        QVERIFY(window.session()->error().isEmpty());
        QVERIFY(!window.control("两次输入的密码不一致。"));
        // Registration values wait for the next visit.
        window.click("注册新用户");
        QCOMPARE(window.field("团队邀请码")->text(), QStringLiteral("Q4TW"));
        QCOMPARE(window.field("确认密码")->text(), QString());
    }

    void usernameCheckWaitsForAPauseAndDropsStaleAnswers()
    {
        Window window;
        window.open();
        window.click("注册新用户");
        AuthenticationScreen *screen = window.screen();
        m_backend->addUser("taken.name", "password1");
        TestSupport::PinnedClock clock;
        const auto pause = AuthenticationScreen::metrics().usernameCheckDelay;

        // A burst of typing sends one request, for the final name.
        QLineEdit *name = window.field("用户名");
        for (const QChar c : QStringLiteral("mei.wong")) {
            QTest::keyClick(name, c.toLatin1());
            clock.advance(pause / 4);
        }
        QVERIFY(m_backend->requests("GET", "v1/auth/username").isEmpty());
        clock.advance(pause);
        QTRY_COMPARE(screen->usernameNotice(), QStringLiteral("可使用"));
        auto checks = m_backend->requests("GET", "v1/auth/username");
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.first().queryItem("username"), std::optional<QString>("mei.wong"));
        QCOMPARE(screen->usernameAvailable(), std::optional<bool>(true));

        // An answer that arrives after the name changed is dropped.
        m_backend->clearRequests();
        QSignalSpy answered(window.session(), &AccountSession::usernameAnswered);
        m_backend->delay("GET", "v1/auth/username", 600ms);
        window.type("用户名", "taken.name");
        clock.advance(pause);
        QTRY_VERIFY(screen->isCheckingUsername());
        window.type("用户名", "taken.nam");
        clock.advance(pause);
        // The backend's own delay: the stale answer arrives after the fresh one.
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 2, 10000);
        QCOMPARE(screen->usernameNotice(), QStringLiteral("可使用"));
        QCOMPARE(screen->usernameAvailable(), std::optional<bool>(true));
        QCOMPARE(m_backend->requests("GET", "v1/auth/username").size(), 2);

        // A taken name blocks the submission through the field rule.
        window.type("用户名", "taken.name");
        clock.advance(pause);
        QTRY_COMPARE(screen->usernameNotice(), QStringLiteral("已被使用"));
        QCOMPARE(screen->usernameAvailable(), std::optional<bool>(false));
        window.click("创建账号");
        QVERIFY(window.control("此用户名已被使用。"));

        // Two characters ask nothing.
        m_backend->clearRequests();
        window.type("用户名", "ab");
        // Every wait the typing started has run its course.
        clock.advance(pause);
        QVERIFY(!screen->isCheckingUsername());
        QVERIFY(m_backend->requests("GET", "v1/auth/username").isEmpty());
        QVERIFY(screen->usernameNotice().isEmpty());

        // Unreachable: the notice says so and nothing is blocked.
        m_backend->fail("GET", "v1/auth/username", FakeReply(500, R"({"message":"down"})"));
        window.type("用户名", "someone");
        clock.advance(pause);
        QTRY_COMPARE(screen->usernameNotice(), QStringLiteral("暂时无法检查"));
        QCOMPARE(screen->usernameAvailable(), std::nullopt);
    }

    void loginModeNeverChecksTheUsername()
    {
        TestSupport::PinnedClock clock;
        Window window;
        window.open();
        window.type("用户名", "mei.wong");
        // Every wait the typing started has run its course.
        clock.advance(AuthenticationScreen::metrics().usernameCheckDelay);
        QVERIFY(!window.screen()->isCheckingUsername());
        QVERIFY(m_backend->requests("GET", "v1/auth/username").isEmpty());
    }

    void captchaThatDoesNotDecodeOffersAReload()
    {
        m_backend->fail(
            "GET", "v1/auth/captcha",
            FakeReply(200, captchaReply("data:image/png;base64,AAAA", nowSince1970() + 300)));
        Window window;
        window.open();
        AuthenticationScreen *screen = window.screen();
        QVERIFY(screen->captcha());
        QCOMPARE(screen->captchaField()->pictureState(), CaptchaField::PictureState::reload);

        // Two presses while the first fetch runs make one request.
        m_backend->clearRequests();
        m_backend->delay("GET", "v1/auth/captcha", 300ms);
        window.click("刷新图片验证码");
        QVERIFY(screen->isLoadingCaptcha());
        screen->loadCaptcha();
        QTRY_VERIFY(!screen->isLoadingCaptcha());
        QCOMPARE(m_backend->requests("GET", "v1/auth/captcha").size(), 1);
        QCOMPARE(screen->captchaField()->pictureState(), CaptchaField::PictureState::picture);
    }

    void failedCaptchaFetchShowsItsText()
    {
        m_backend->fail("GET", "v1/auth/captcha", FakeReply(404, R"({"message":"Not Found"})"));
        Window window;
        window.open();
        QCOMPARE(window.session()->error(),
                 QStringLiteral(
                     "验证码服务尚未更新，请部署新版后端后再重试。此问题与账号是否登录无关。"));
        QVERIFY(window.control(window.session()->error()));
        QVERIFY(!window.screen()->captcha());
        // The control's own line shows only the form rule.
        QVERIFY(!window.screen()->captchaField()->error());
        window.type("用户名", "mei");
        window.type("密码", "x");
        window.type("图片验证码", anyAnswer);
        window.click("登录");
        QCOMPARE(window.session()->error(), QStringLiteral("请填写6位图片验证码。"));
    }

    void captchaExpiresOnScreen()
    {
        TestSupport::PinnedClock clock;
        m_backend->fail("GET", "v1/auth/captcha",
                        FakeReply(200, captchaReply(pictureBase64(), nowSince1970() + 0.6)));
        Window window;
        window.open();
        AuthenticationScreen *screen = window.screen();
        QCOMPARE(screen->captchaField()->pictureState(), CaptchaField::PictureState::picture);
        window.type("图片验证码", anyAnswer);
        QCOMPARE(screen->captchaAnswer(), anyAnswer);
        clock.advance(std::chrono::milliseconds(500));
        QVERIFY(!screen->isCaptchaExpired());
        clock.advance(std::chrono::milliseconds(200));
        QTRY_VERIFY(screen->isCaptchaExpired());
        QCOMPARE(screen->captchaAnswer(), QString());
        QCOMPARE(window.field("图片验证码")->text(), QString());
        QCOMPARE(screen->captchaField()->pictureState(), CaptchaField::PictureState::reload);
        // Nothing fetches a new one on its own.
        QCOMPARE(m_backend->requests("GET", "v1/auth/captcha").size(), 1);
        QVERIFY(screen->captcha());

        // One already past is expired at once.
        m_backend->fail("GET", "v1/auth/captcha",
                        FakeReply(200, captchaReply(pictureBase64(), nowSince1970() - 5)));
        window.click("刷新图片验证码");
        QTRY_VERIFY(screen->captcha() && !screen->isLoadingCaptcha());
        QTRY_VERIFY(screen->isCaptchaExpired());
        QCOMPARE(screen->captchaField()->pictureState(), CaptchaField::PictureState::reload);

        // A fresh one shows again.
        window.click("刷新图片验证码");
        QTRY_VERIFY(screen->captcha() && !screen->isLoadingCaptcha());
        QVERIFY(!screen->isCaptchaExpired());
        QCOMPARE(screen->captchaField()->pictureState(), CaptchaField::PictureState::picture);
    }

    void signInOpensTheWorkspace()
    {
        m_backend->addUser("mei.wong", "pass word 1");
        Window window;
        window.open();
        window.type("用户名", "Mei.Wong");
        window.type("密码", "pass word 1");
        window.type("图片验证码", anyAnswer);
        const QString captchaID = window.screen()->captcha()->id;
        window.click("登录");
        QTRY_VERIFY(window.root->contentView());
        // The keyboard starts on the page that opens, not nowhere: this one
        // has nothing to press yet, and its row in the sidebar stands for it.
        QTRY_VERIFY(focused());
        QCOMPARE(focusedName(), QStringLiteral("我的报销"));
        WorkspaceStore *store = window.session()->workspace();
        QVERIFY(store);
        QCOMPARE(store->profile().username, QStringLiteral("mei.wong"));
        const auto logins = m_backend->requests("POST", "v1/auth/login");
        QCOMPARE(logins.size(), 1);
        const QJsonObject body = logins.first().json();
        QCOMPARE(body.value("username").toString(), QStringLiteral("mei.wong"));
        QCOMPARE(body.value("password").toString(), QStringLiteral("pass word 1"));
        QCOMPARE(body.value("captcha").toObject().value("id").toString(), captchaID);
        QCOMPARE(body.value("captcha").toObject().value("answer").toString(), anyAnswer);
        settings().sync();
        QCOMPARE(settings().value(LoginMemory::usernameKey).toString(), QStringLiteral("mei.wong"));

        // Signing out brings back a fresh sign-in screen with the name.
        window.session()->signOut();
        QTRY_VERIFY(window.screen());
        QTRY_VERIFY(!window.screen()->isLoadingCaptcha());
        QCOMPARE(window.field("用户名")->text(), QStringLiteral("mei.wong"));
        QCOMPARE(window.field("密码")->text(), QString());
    }

    void refusedLoginBringsANewPicture()
    {
        m_backend->addUser("mei.wong", "right");
        Window window;
        window.open();
        window.type("用户名", "mei.wong");
        window.type("密码", "wrong");
        window.type("图片验证码", anyAnswer);
        const QString firstID = window.screen()->captcha()->id;
        window.click("登录");
        QTRY_COMPARE(window.session()->error(), QStringLiteral("用户名或密码错误。"));
        QTRY_VERIFY(window.screen()->captcha() && window.screen()->captcha()->id != firstID);
        QVERIFY(!window.session()->busy());
        QVERIFY(!window.screen()->showsErrors());
        QCOMPARE(window.screen()->captchaAnswer(), QString());
        QCOMPARE(window.field("密码")->text(), QStringLiteral("wrong"));
        QCOMPARE(m_backend->requests("GET", "v1/auth/captcha").size(), 2);
        QVERIFY(window.control("用户名或密码错误。"));
    }

    void busySessionDisablesTheColumn()
    {
        m_backend->addUser("mei.wong", "right");
        m_backend->delay("POST", "v1/auth/login", 400ms);
        Window window;
        window.open();
        window.type("用户名", "mei.wong");
        window.type("密码", "wrong");
        window.type("图片验证码", anyAnswer);
        window.click("登录");
        QVERIFY(window.session()->busy());
        auto *submit = window.screen()->submitButton();
        QCOMPARE(submit->title(), QStringLiteral("正在处理…"));
        QVERIFY(submit->showsProgress());
        QVERIFY(!window.field("用户名")->isEnabled());
        QVERIFY(!window.screen()->options()->registerLink()->isEnabled());
        QVERIFY(!window.screen()->options()->guestLink()->isEnabled());
        shot(&window, "signin-busy");
        QTRY_VERIFY(!window.session()->busy());
        QVERIFY(window.field("用户名")->isEnabled());
        QCOMPARE(submit->title(), QStringLiteral("登录"));
    }

    void rememberedPasswordIsFilledAndForgotten()
    {
        {
            auto saving = LoginMemory::shared().save("mei.wong", "pass word 1", true);
            const auto saved = TestSupport::await(std::move(saving));
            QVERIFY(saved.hasValue());
        }
        Window window;
        window.open();
        QCOMPARE(window.field("用户名")->text(), QStringLiteral("mei.wong"));
        QTRY_COMPARE(window.field("密码")->text(), QStringLiteral("pass word 1"));
        QVERIFY(window.screen()->rememberPassword());
        QVERIFY(window.control<AppCheckbox>("记住密码")->isChecked());

        // One letter more: the password goes and does not come back.
        QTest::keyClick(window.field("用户名"), Qt::Key_X);
        QCOMPARE(window.field("密码")->text(), QString());
        // Whatever the edit scheduled has run.
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(window.field("密码")->text(), QString());

        window.click("记住密码");
        QVERIFY(!window.screen()->rememberPassword());
        settings().sync();
        QTRY_COMPARE(QSettings().value(LoginMemory::rememberKey).toBool(), false);
        auto loading = LoginMemory::shared().load();
        const RememberedLogin remembered = TestSupport::await(std::move(loading));
        QCOMPARE(remembered.password, QString());
    }

    void pendingDeletionOffersTheRestore()
    {
        m_backend->addUser("mei.wong", "right");
        const double due = nowSince1970() + 36 * 3600;
        m_backend->setPendingDeletion("mei.wong", due, "ticket-1");
        Window window;
        window.open();
        window.type("用户名", "mei.wong");
        window.type("密码", "right");
        window.type("图片验证码", anyAnswer);
        window.click("登录");
        QTRY_VERIFY(window.screen()->restoreSheet());
        RestoreAccountSheet *sheet = window.screen()->restoreSheet();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QVERIFY(window.session()->error().isEmpty());
        QVERIFY(sheet->sentenceText().contains("（还剩 2 天）"));
        shot(sheet, "signin-restore-sheet-light");
        Appearance::setOverride(Appearance::Scheme::dark);
        shot(sheet, "signin-restore-sheet-dark");
        Appearance::setOverride(Appearance::Scheme::light);

        // Closing it any other way keeps the deletion and says when it happens.
        sheet->reject();
        QTRY_VERIFY(!window.screen()->restoreSheet());
        QCOMPARE(window.session()->error(), "账户仍在注销中，将于 " +
                                                formatDateTime(Date::fromSecondsSince1970(due)) +
                                                " 后永久删除。在此之前重新登录仍可撤销。");
        QVERIFY(!window.session()->pendingRestore());

        // Again, and this time undo it.
        QTRY_VERIFY(!window.screen()->isLoadingCaptcha());
        window.type("密码", "right");
        window.type("图片验证码", anyAnswer);
        window.click("登录");
        QTRY_VERIFY(window.screen() && window.screen()->restoreSheet());
        QTest::mouseClick(window.screen()->restoreSheet()->restoreButton(), Qt::LeftButton);
        QTRY_VERIFY(window.root->contentView());
        QVERIFY(!m_backend->hasPendingDeletion("mei.wong"));
        const auto restores = m_backend->requests("POST", "v1/auth/restore");
        QCOMPARE(restores.size(), 1);
        QCOMPARE(restores.first().json().value("ticket").toString(), QStringLiteral("ticket-1"));
    }

    void keepingTheDeletionWithTheButton()
    {
        m_backend->addUser("mei.wong", "right");
        m_backend->setPendingDeletion("mei.wong", nowSince1970() + 3600, "ticket-1");
        Window window;
        window.open();
        window.type("用户名", "mei.wong");
        window.type("密码", "right");
        window.type("图片验证码", anyAnswer);
        window.click("登录");
        QTRY_VERIFY(window.screen()->restoreSheet());
        QPointer<RestoreAccountSheet> sheet = window.screen()->restoreSheet();
        QTest::mouseClick(sheet->keepButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QVERIFY(window.session()->error().startsWith("账户仍在注销中，将于 "));
        QVERIFY(!window.session()->workspace());
        QVERIFY(m_backend->requests("POST", "v1/auth/restore").isEmpty());
    }

    void registrationCreatesTheAccount_data()
    {
        QTest::addColumn<bool>("withAvatar");
        QTest::addColumn<bool>("avatarFails");
        QTest::newRow("without avatar") << false << false;
        QTest::newRow("with avatar") << true << false;
        QTest::newRow("avatar refused") << true << true;
    }

    void registrationCreatesTheAccount()
    {
        QFETCH(bool, withAvatar);
        QFETCH(bool, avatarFails);
        Window window;
        window.open();
        window.click("注册新用户");
        AuthenticationScreen *screen = window.screen();
        QTRY_VERIFY(!screen->isLoadingCaptcha());
        fillRegistration(window);
        if (withAvatar) {
            PayeeProfile edited = screen->payeeFields()->profile();
            // Larger than the backend takes when it is to be refused.
            edited.avatarData = QByteArray(avatarFails ? 70000 : 2000, 'j');
            emit screen->payeeFields()->profileEdited(edited);
        }
        window.click("创建账号");
        QTRY_VERIFY_WITH_TIMEOUT(window.root->contentView(), 10000);

        const auto registrations = m_backend->requests("POST", "v1/auth/register");
        QCOMPARE(registrations.size(), 1);
        QVERIFY(!registrations.first().hasHeader("authorization"));
        const QJsonObject body = registrations.first().json();
        QStringList keys = body.keys();
        keys.sort();
        QCOMPARE(keys, QStringList({"captcha", "emailNotifications", "emailTicket", "inviteCode",
                                    "isTeamLeader", "password", "profile", "teamName"}));
        QCOMPARE(body.value("inviteCode").toString(), QStringLiteral("Q4TW-8N3D"));
        QCOMPARE(body.value("teamName").toString(), QString());
        QCOMPARE(body.value("isTeamLeader").toBool(true), false);
        QCOMPARE(body.value("emailNotifications").toBool(false), true);
        QCOMPARE(body.value("password").toString(), QStringLiteral("long enough"));
        QVERIFY(!body.value("emailTicket").toString().isEmpty());
        const QJsonObject profile = body.value("profile").toObject();
        QCOMPARE(profile.value("username").toString(), QStringLiteral("new.person"));
        // The address as typed; the proof went to its normalised form.
        QCOMPARE(profile.value("email").toString(), QStringLiteral("New@Example.com"));
        QCOMPARE(profile.value("phone").toString(), QStringLiteral("91234567"));
        QCOMPARE(profile.value("fpsName").toString(), QStringLiteral("CHAN NEW"));
        QVERIFY(!profile.contains("avatarData"));

        // The avatar goes up once, after the account exists.
        const auto pushes = m_backend->requests("PATCH", "v1/workspace");
        QCOMPARE(pushes.size(), withAvatar && !avatarFails ? 1 : 0);
        WorkspaceStore *store = window.session()->workspace();
        if (avatarFails)
            QVERIFY(store->persistenceError().value_or(QString()).startsWith(
                "账号已创建，头像暂未保存："));
        else
            QVERIFY(!store->persistenceError());

        // Only the username is remembered.
        settings().sync();
        QCOMPARE(settings().value(LoginMemory::usernameKey).toString(),
                 QStringLiteral("new.person"));
        auto loading = LoginMemory::shared().load();
        QCOMPARE(TestSupport::await(std::move(loading)).password, QString());
    }

    void registrationNeedsTheVerifiedAddress()
    {
        Window window;
        window.open();
        window.click("注册新用户");
        QTRY_VERIFY(!window.screen()->isLoadingCaptcha());
        fillRegistration(window, false);
        window.click("创建账号");
        QCOMPARE(window.session()->error(), QStringLiteral("请先发送验证邮件并完成邮箱验证。"));
        m_backend->fail("POST", "v1/auth/email-status", FakeReply(200, R"({"verified":false})"),
                        -1);
        window.click("发送验证邮件");
        QTRY_VERIFY(window.screen()->emailVerification().isSent());
        window.click("创建账号");
        QCOMPARE(window.session()->error(),
                 QStringLiteral("请先打开验证邮件里的链接，完成邮箱验证。"));
        QVERIFY(m_backend->requests("POST", "v1/auth/register").isEmpty());
    }

    void registrationWhoseWorkspaceFailsLeadsToLogin()
    {
        Window window;
        window.open();
        window.click("注册新用户");
        QTRY_VERIFY(!window.screen()->isLoadingCaptcha());
        fillRegistration(window);
        m_backend->fail("GET", "v1/workspace", FakeReply(500, R"({"message":"数据库忙。"})"));
        window.click("创建账号");
        QTRY_VERIFY(!window.session()->busy() && !window.screen()->isRegistering());
        QVERIFY(!window.session()->workspace());
        QCOMPARE(window.field("用户名")->text(), QStringLiteral("new.person"));
        QVERIFY(window.session()->error().startsWith("账号已创建"));
        QVERIFY(window.session()->error().contains("数据库忙。"));
        QTRY_VERIFY(!window.screen()->isLoadingCaptcha());

        // And signing in to it works.
        window.type("密码", "long enough");
        window.type("图片验证码", anyAnswer);
        window.click("登录");
        QTRY_VERIFY(window.root->contentView());
    }

    void guestEntryNeedsNoBackend_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("clicked") << false;
        QTest::newRow("Space on the focused link") << true;
    }

    void guestEntryNeedsNoBackend()
    {
        QFETCH(bool, byKeyboard);
        Window window;
        window.open();
        m_backend->clearRequests();
        if (byKeyboard) {
            QVERIFY(tabTo(&window, "访客进入"));
            QTest::keyClick(focused(), Qt::Key_Space);
        } else {
            window.click("访客进入");
        }
        QTRY_VERIFY(window.root->contentView());
        QVERIFY(focused());
        QVERIFY(window.root->contentView()->detail()->isAncestorOf(focused()));
        QVERIFY(window.session()->workspace()->isGuest());
        QVERIFY(m_backend->requests().isEmpty());
        window.session()->signOut();
        QTRY_VERIFY(window.screen());
    }

    // Return presses the link or button the keyboard is on, as Space does;
    // from a field, from a check box (which Space ticks) and on the submit
    // button it submits the form: the sign-in, or the registration, which
    // names what is still missing.
    void returnPressesTheFocusedControl_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("用户名") << false << u"用户名"_s << u"submitted"_s;
        QTest::newRow("图片验证码") << false << u"图片验证码"_s << u"submitted"_s;
        QTest::newRow("记住密码") << false << u"记住密码"_s << u"submitted"_s;
        QTest::newRow("登录") << false << u"登录"_s << u"submitted"_s;
        QTest::newRow("访客进入") << false << u"访客进入"_s << u"guest"_s;
        QTest::newRow("注册新用户") << false << u"注册新用户"_s << u"registration"_s;
        QTest::newRow("刷新图片验证码") << false << u"刷新图片验证码"_s << u"new captcha"_s;
        QTest::newRow("registration: 邮箱") << true << u"邮箱"_s << u"submitted"_s;
        QTest::newRow("registration: 发送验证邮件") << true << u"发送验证邮件"_s << u"mail sent"_s;
        QTest::newRow("registration: 已有账号？返回登录")
            << true << u"已有账号？返回登录"_s << u"login"_s;
    }

    void returnPressesTheFocusedControl()
    {
        QFETCH(bool, registering);
        QFETCH(QString, control);
        QFETCH(QString, outcome);
        m_backend->addUser("mei.wong", "right");
        Window window;
        window.open();
        AuthenticationScreen *screen = window.screen();
        window.fill(registering, u"right"_s);
        const bool remembers = screen->rememberPassword();
        m_backend->clearRequests();
        QVERIFY(tabTo(&window, control));
        QTest::keyClick(focused(), Qt::Key_Return);
        // The check box is ticked by Space only.
        QCOMPARE(screen->rememberPassword(), remembers);

        if (outcome == u"submitted"_s && registering) {
            // The form's messages show and say what is missing; nothing was
            // mailed and the mode stays.
            QVERIFY(screen->showsErrors());
            QVERIFY(screen->isRegistering());
            QVERIFY(window.session()->error().startsWith(u"还有 "_s));
            QVERIFY(m_backend->requests().isEmpty());
            return;
        }
        if (outcome == u"submitted"_s) {
            QTRY_VERIFY(window.root->contentView());
            QVERIFY(!window.session()->workspace()->isGuest());
            QCOMPARE(m_backend->requests("POST", "v1/auth/login").size(), 1);
            return;
        }
        // What the control does, and no submission.
        if (outcome == u"guest"_s) {
            QTRY_VERIFY(window.root->contentView());
            QVERIFY(window.session()->workspace()->isGuest());
        } else if (outcome == u"registration"_s) {
            QTRY_VERIFY(screen->isRegistering());
        } else if (outcome == u"login"_s) {
            QTRY_VERIFY(!screen->isRegistering());
        } else if (outcome == u"new captcha"_s) {
            QTRY_COMPARE(m_backend->requests("GET", "v1/auth/captcha").size(), 1);
        } else if (outcome == u"mail sent"_s) {
            QTRY_VERIFY(screen->emailVerification().isSent());
        } else {
            QFAIL(qPrintable(u"no such outcome: "_s + outcome));
        }
        QVERIFY(m_backend->requests("POST", "v1/auth/login").isEmpty());
        QVERIFY(m_backend->requests("POST", "v1/auth/register").isEmpty());
        if (window.screen())
            QVERIFY(!window.screen()->showsErrors());
        if (window.session()->workspace()) {
            window.session()->signOut();
            QTRY_VERIFY(window.screen());
        }
    }

    // A control that its own press disables (the picture while it loads,
    // 发送验证邮件 while it mails, 登录 with the whole column while the
    // sign-in runs) keeps the keyboard: Space and Return on it meanwhile
    // change nothing else (the remembered password, the mail reminders, a
    // second submission), Tab goes on from its place, and once it is enabled
    // again it has the keyboard with its ring.
    void aControlDisabledUnderTheKeyboardKeepsIt_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("刷新图片验证码")
            << false << u"刷新图片验证码"_s << u"GET"_s << u"v1/auth/captcha"_s;
        QTest::newRow("发送验证邮件")
            << true << u"发送验证邮件"_s << u"POST"_s << u"v1/auth/email-link"_s;
        QTest::newRow("登录") << false << u"登录"_s << u"POST"_s << u"v1/auth/login"_s;
    }
    void aControlDisabledUnderTheKeyboardKeepsIt()
    {
        QFETCH(bool, registering);
        QFETCH(QString, control);
        QFETCH(QString, method);
        QFETCH(QString, path);
        m_backend->addUser("mei.wong", "right");
        Window window;
        window.open();
        AuthenticationScreen *screen = window.screen();
        // A sign-in refused, so that the form comes back.
        window.fill(registering, u"wrong"_s);
        const bool remembers = screen->rememberPassword();
        auto *reminders = window.control<AppCheckbox>(u"接收重要动态的邮件提醒"_s);
        QVERIFY(!registering || reminders);
        const bool reminded = reminders && reminders->isChecked();
        QVERIFY(tabTo(&window, control));
        QPointer<QWidget> pressed = focused();
        QWidget *after = adjacentTabStop(&window, pressed, true);
        QVERIFY(after);

        m_backend->clearRequests();
        m_backend->hold(method, path);
        QTest::keyClick(focused(), Qt::Key_Space);
        QTRY_COMPARE(m_backend->heldCalls(), 1);
        QVERIFY(!pressed->isEnabled());
        // On it still, also with the whole column disabled: heard by its
        // name as unavailable, not as nothing.
        QCOMPARE(focused(), pressed.data());
        QVERIFY(UiTest::accessibleStateOf(pressed).disabled);
        for (const auto key : {Qt::Key_Space, Qt::Key_Return})
            QTest::keyClick(focused() ? focused() : &window, key);
        QCOMPARE(screen->rememberPassword(), remembers);
        if (reminders)
            QCOMPARE(reminders->isChecked(), reminded);
        QCOMPARE(m_backend->requests(method, path).size(), 1);
        QVERIFY(m_backend->requests("POST", "v1/auth/login").size() <= 1);
        QVERIFY(m_backend->requests("POST", "v1/auth/register").isEmpty());
        m_backend->release();
        QTRY_VERIFY(m_backend->heldCalls() == 0 && !window.session()->busy() &&
                    !screen->isLoadingCaptcha());
        QTRY_COMPARE(focused(), pressed.data());
        if (pressed->isEnabled())
            QVERIFY(showsFocusRing(pressed));
        QCOMPARE(screen->rememberPassword(), remembers);
        if (reminders)
            QCOMPARE(reminders->isChecked(), reminded);

        // Tab from it while it is disabled goes on from its place (mailed,
        // 发送验证邮件 waits out its countdown disabled).
        if (pressed->isEnabled()) {
            // A refused sign-in brings a new picture, to be answered anew.
            if (!registering && control == u"登录"_s) {
                window.type("图片验证码", anyAnswer);
                QVERIFY(tabTo(&window, control));
            }
            m_backend->hold(method, path);
            QTest::keyClick(focused(), Qt::Key_Space);
            QTRY_COMPARE(m_backend->heldCalls(), 1);
        }
        QVERIFY(!pressed->isEnabled());
        QTest::keyClick(focused() ? focused() : &window, Qt::Key_Tab);
        if (after->isEnabled()) {
            QCOMPARE(focused(), after);
        } else {
            // The whole column waits: Tab has nowhere to go meanwhile, and
            // the keyboard stays on the control.
            QCOMPARE(focused(), pressed.data());
        }
        m_backend->release();
        QTRY_VERIFY(m_backend->heldCalls() == 0 && !window.session()->busy() &&
                    !screen->isLoadingCaptcha());
    }

    void everyAccountGetsAFreshWorkspaceWindow()
    {
        m_backend->addUser("mei.wong", "right");
        Window window;
        window.open();
        window.click("访客进入");
        QTRY_VERIFY(window.root->contentView());
        QPointer<ContentView> guestWindow = window.root->contentView();
        // A change that keeps the account keeps the window.
        window.session()->setError(QStringLiteral("x"));
        QCOMPARE(window.root->contentView(), guestWindow.data());

        window.session()->signOut();
        QTRY_VERIFY(window.screen());
        QTRY_VERIFY(!guestWindow);
        QTRY_VERIFY(window.screen()->captcha());
        window.type("用户名", "mei.wong");
        window.type("密码", "right");
        window.type("图片验证码", anyAnswer);
        window.click("登录");
        QTRY_VERIFY(window.root->contentView());
        QCOMPARE(window.root->contentView()->store()->profile().username,
                 QStringLiteral("mei.wong"));
    }

    // Typing into the middle of an address that was mailed (or proven)
    // keeps the caret where it is: the field and the profile get the text as
    // typed, and the proof starts over.
    void editingAMailedAddressInTheMiddle_data()
    {
        QTest::addColumn<bool>("verified");
        QTest::newRow("mailed") << false;
        QTest::newRow("verified") << true;
    }
    void editingAMailedAddressInTheMiddle()
    {
        QFETCH(bool, verified);
        TestSupport::PinnedClock clock;
        Window window;
        window.open();
        window.click("注册新用户");
        AuthenticationScreen *screen = window.screen();
        QTRY_VERIFY(!screen->isLoadingCaptcha());
        window.type("邮箱", "mei@example.com");
        window.click("发送验证邮件");
        QTRY_VERIFY(screen->emailVerification().isSent());
        if (verified) {
            screen->emailField()->checkStatus();
            QTRY_VERIFY(screen->emailVerification().isVerified());
        }

        QLineEdit *address = window.field("邮箱");
        address->setFocus();
        address->setCursorPosition(3);
        QTest::keyClicks(address, "xy");
        QCOMPARE(address->text(), QStringLiteral("meixy@example.com"));
        QCOMPARE(address->cursorPosition(), 5);
        QCOMPARE(screen->profile().email, std::optional<QString>("meixy@example.com"));
        QVERIFY(screen->emailVerification().isIdle());
        QCOMPARE(screen->emailField()->sendButton()->title(), QStringLiteral("发送验证邮件"));
    }

    // The link mailed is on its way whatever the screen shows: an answer
    // that comes after the user went back to the login still moves the
    // proof, so the next visit shows the mail sent and the link can verify.
    void aMailingAnsweredAfterLeavingTheRegistrationIsKept()
    {
        Window window;
        window.open();
        window.click("注册新用户");
        AuthenticationScreen *screen = window.screen();
        QTRY_VERIFY(!screen->isLoadingCaptcha());
        window.type("邮箱", "Mei@Example.com");
        m_backend->delay("POST", "v1/auth/email-link", std::chrono::milliseconds(300));
        window.click("发送验证邮件");
        window.click("已有账号？返回登录");
        QVERIFY(!screen->emailField());
        QTRY_VERIFY(screen->emailVerification().isSent());
        QTRY_VERIFY(!screen->isLoadingCaptcha() && screen->captcha());

        window.click("注册新用户");
        RegistrationEmailField *fresh = screen->emailField();
        QVERIFY(fresh);
        QCOMPARE(fresh->sentTo(), QStringLiteral("mei@example.com"));
        QCOMPARE(fresh->bannerText(), QStringLiteral("验证邮件已发送到 mei@example.com"));
        // The opened link proves the address through the new control.
        fresh->checkStatus();
        QTRY_VERIFY(screen->emailVerification().isVerified());
    }

    // The e-mail control lives only while the registration is on show: in
    // login nothing counts down and nothing asks whether the link was opened,
    // and the next visit starts with a fresh control for the same address.
    void leavingTheRegistrationEndsTheMailing()
    {
        TestSupport::PinnedClock clock;
        const auto interval = RegistrationEmailField::metrics().pollInterval;
        Window window;
        window.open();
        window.click("注册新用户");
        AuthenticationScreen *screen = window.screen();
        QTRY_VERIFY(!screen->isLoadingCaptcha());
        window.type("邮箱", "Mei@Example.com");
        window.click("发送验证邮件");
        QTRY_VERIFY(screen->emailVerification().isSent());
        QPointer<RegistrationEmailField> first = screen->emailField();
        QCOMPARE(first->resendIn(), 60);
        m_backend->fail("POST", "v1/auth/email-status", FakeReply(500, R"({"message":"忙"})"));
        clock.advance(interval);
        QTRY_COMPARE(first->errorText(), QStringLiteral("忙"));

        window.click("已有账号？返回登录");
        QVERIFY(!first);
        QVERIFY(!screen->emailField());
        QTRY_VERIFY(!screen->isLoadingCaptcha() && screen->captcha());
        m_backend->clearRequests();
        for (int i = 0; i < 4; ++i)
            clock.advance(interval);
        // A round trip of the screen's own lets anything still polling show.
        screen->loadCaptcha();
        QTRY_VERIFY(!screen->isLoadingCaptcha() && screen->captcha());
        QCOMPARE(m_backend->requests("POST", "v1/auth/email-status").size(), 0);
        // Nothing but captchas went out (a slow machine may still record the
        // load that leaving started after the requests were cleared).
        for (const RecordedRequest &request : m_backend->requests())
            QCOMPARE(request.method + u' ' + request.path, QStringLiteral("GET v1/auth/captcha"));

        window.click("注册新用户");
        RegistrationEmailField *fresh = screen->emailField();
        QVERIFY(fresh);
        QVERIFY(fresh->errorText().isEmpty());
        QVERIFY(!window.control("忙"));
        QCOMPARE(fresh->resendIn(), 0);
        QVERIFY(!fresh->isBusy());
        QCOMPARE(fresh->email(), QStringLiteral("Mei@Example.com"));
        // The proof is the screen's and stays; the link went to this address.
        QVERIFY(screen->emailVerification().isSent());
        QCOMPARE(fresh->sentTo(), QStringLiteral("mei@example.com"));
        QCOMPARE(fresh->sendButton()->title(), QStringLiteral("重新发送"));
        QCOMPARE(fresh->bannerText(), QStringLiteral("验证邮件已发送到 mei@example.com"));
        // And its checks go on, for that address.
        m_backend->clearRequests();
        clock.advance(interval);
        QTRY_COMPARE(m_backend->requests("POST", "v1/auth/email-status").size(), 1);
        QCOMPARE(m_backend->requests("POST", "v1/auth/email-status")
                     .first()
                     .json()
                     .value("email")
                     .toString(),
                 QStringLiteral("mei@example.com"));
    }

    // Signing in by keyboard alone: Return submits even after a click on the
    // card's background took the focus from every field (the one mouse
    // event here).
    void returnSubmitsAfterTheFocusWasClickedAway()
    {
        m_backend->addUser("mei.wong", "right");
        Window window;
        window.open();
        QVERIFY(tabTo(&window, "用户名"));
        QTest::keyClicks(focused(), "mei.wong");
        QVERIFY(tabTo(&window, "密码"));
        QTest::keyClicks(focused(), "right");
        QVERIFY(tabTo(&window, "图片验证码"));
        QTest::keyClicks(focused(), anyAnswer);

        QWidget *card = window.screen()->card();
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(6, 6));
        QVERIFY(!focused() || !window.isAncestorOf(focused()));
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_VERIFY(window.root->contentView());
        QCOMPARE(m_backend->requests("POST", "v1/auth/login").size(), 1);
    }

    // Switching modes by keyboard goes on at the username, the form's first
    // field, not wherever the vanished link would pass the focus.
    void modeSwitchPutsTheKeyboardOnTheUsername()
    {
        Window window;
        window.open();
        QVERIFY(tabTo(&window, "注册新用户"));
        QTest::keyClick(focused(), Qt::Key_Space);
        QVERIFY(window.screen()->isRegistering());
        QCOMPARE(focusedName(), QStringLiteral("用户名"));
        // The e-mail field, made for this visit, follows the username.
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("邮箱"));
        QVERIFY(tabTo(&window, "已有账号？返回登录"));
        QTest::keyClick(focused(), Qt::Key_Space);
        QVERIFY(!window.screen()->isRegistering());
        QCOMPARE(focusedName(), QStringLiteral("用户名"));
        QCOMPARE(window.field("用户名")->text(), QString());
    }

    // Tab walks the registration form as it reads: down the column, and
    // left to right along a row (名 before 姓).
    void registrationTabFollowsTheReadingOrder()
    {
        Window window;
        window.open();
        QVERIFY(tabTo(&window, "注册新用户"));
        QTest::keyClick(focused(), Qt::Key_Space);
        QVERIFY(window.screen()->isRegistering());
        QCOMPARE(focusedName(), QStringLiteral("用户名"));
        QStringList names;
        QList<QRect> places;
        // Places on the scrolled form, which moves as the focus goes down.
        auto *scroll = window.screen()->findChild<QScrollArea *>();
        QVERIFY(scroll && scroll->widget());
        QWidget *form = scroll->widget();
        for (int i = 0; i < 40 && focusedName() != QStringLiteral("创建账号"); ++i) {
            names.append(focusedName());
            const QPoint at =
                focused()->mapToGlobal(QPoint(0, 0)) - form->mapToGlobal(QPoint(0, 0));
            places.append(QRect(at, focused()->size()));
            QTest::keyClick(focused(), Qt::Key_Tab);
        }
        const qsizetype avatar = names.indexOf(QStringLiteral("上传头像"));
        QVERIFY2(avatar >= 0, qPrintable(names.join(u" → ")));
        QCOMPARE(names.mid(avatar + 1, 2),
                 (QStringList{QStringLiteral("名（英文）"), QStringLiteral("姓（英文）")}));
        for (qsizetype i = 1; i < places.size(); ++i) {
            const QRect &before = places.at(i - 1);
            const QRect &now = places.at(i);
            const bool sameRow = now.top() < before.bottom() && before.top() < now.bottom();
            QVERIFY2(sameRow ? now.left() > before.left() : now.top() >= before.top(),
                     qPrintable(names.at(i - 1) + QStringLiteral(" → ") + names.at(i)));
        }
    }

    // A registration refused for several fields scrolls to the first of
    // them and puts the keyboard there.
    void refusedRegistrationRevealsTheFirstFieldInError()
    {
        Window window;
        window.resize(980, 700);
        window.open();
        window.click("注册新用户");
        AuthenticationScreen *screen = window.screen();
        QTRY_VERIFY(!screen->isLoadingCaptcha());
        window.type("用户名", "new.person");
        window.type("邮箱", "new@example.com");
        window.type("密码", "long enough");
        window.type("确认密码", "long enough");
        window.type("名（英文）", "new");
        window.type("姓（英文）", "chan");
        // Scrolled to the end of the page, once it has been laid out for the
        // registration: well below the field.
        QTRY_VERIFY(pageHasCaughtUp(screen));
        QScrollBar *bar = screen->page()->verticalScrollBar();
        bar->setValue(bar->maximum());
        window.click("创建账号");
        QVERIFY(screen->session()->error().startsWith("还有 "));
        QCOMPARE(focusedName(), QStringLiteral("学生编号"));
        // In sight once the page has grown to the messages.
        QWidget *number = focused();
        QTRY_VERIFY2(pageHasCaughtUp(screen) && inSight(screen, number),
                     qPrintable(placeIn(screen, number)));
        QCOMPARE(focusedName(), QStringLiteral("学生编号"));
    }

    // The page is laid out on later turns of the event loop than the form
    // that changed in it (and, with motion, the card grows over a moment
    // more): a registration refused before the page has caught up with the
    // form, as on a busy machine that takes the press before the layout,
    // still ends with its first field in error in sight.
    void aFieldInErrorEndsInSightOnceThePageSettles_data()
    {
        QTest::addColumn<bool>("motion");
        QTest::newRow("reduced motion") << false;
        QTest::newRow("card growing and page scrolling") << true;
    }

    void aFieldInErrorEndsInSightOnceThePageSettles()
    {
        QFETCH(bool, motion);
        Window window;
        window.resize(980, 700);
        window.open();
        AuthenticationScreen *screen = window.screen();
        Animations::setReducedMotion(!motion);
        const auto restore = qScopeGuard([] { Animations::setReducedMotion(true); });
        // Switched, filled in and submitted in one turn of the event loop.
        window.click("注册新用户");
        window.type("用户名", "new.person");
        window.type("邮箱", "new@example.com");
        window.type("密码", "long enough");
        window.type("确认密码", "long enough");
        window.type("名（英文）", "new");
        window.type("姓（英文）", "chan");
        QWidget *number = window.field("学生编号");
        QVERIFY(number);
        QVERIFY(!pageHasCaughtUp(screen));
        window.click("创建账号");
        QVERIFY(screen->session()->error().startsWith("还有 "));
        QCOMPARE(focusedName(), QStringLiteral("学生编号"));
        QTRY_VERIFY2(pageHasCaughtUp(screen) && inSight(screen, number),
                     qPrintable(placeIn(screen, number)));
        QCOMPARE(focusedName(), QStringLiteral("学生编号"));
    }

    // Field messages appearing grow the card over a moment instead of
    // making the form jump; the rows themselves are laid out at once.
    void cardGrowsSmoothlyWhenMessagesAppear()
    {
        Window window;
        window.open();
        AuthenticationScreen *screen = window.screen();
        QWidget *card = screen->card();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const int before = card->height();
        Animations::setReducedMotion(false);
        Animations::setManualClock(true);
        const auto restore = qScopeGuard([] {
            Animations::setManualClock(false);
            Animations::setReducedMotion(true);
        });
        QTest::keyClick(window.field("用户名"), Qt::Key_Return);
        QVERIFY(screen->showsErrors());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget *rows = card->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(rows);
        const int after = rows->height();
        QVERIFY2(after > before + 60, qPrintable(QStringLiteral("%1 %2").arg(before).arg(after)));
        QCOMPARE(card->sizeHint().height(), before);
        Animations::advanceClock(AuthenticationScreen::metrics().cardResizeMs / 2);
        const int halfway = card->sizeHint().height();
        QVERIFY2(halfway > before && halfway < after, qPrintable(QString::number(halfway)));
        Animations::advanceClock(AuthenticationScreen::metrics().cardResizeMs);
        QCOMPARE(card->sizeHint().height(), after);
        QTRY_COMPARE(card->height(), after);
    }

    // The brand picture is drawn, but it is no element that assistive
    // technology meets: the header holds the title and subtitle only.
    void illustrationIsHiddenFromAssistiveTechnology()
    {
        Window window;
        window.open();
        auto *header = window.findChild<AuthenticationHeader *>();
        QVERIFY(header);
        const QList<QWidget *> children =
            header->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(children.size(), 2);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(header);
        QVERIFY(face);
        QCOMPARE(face->childCount(), 2);
        for (int i = 0; i < face->childCount(); ++i)
            QVERIFY(face->child(i)->object() == header->titleLabel() ||
                    face->child(i)->object() == header->subtitleLabel());
        // Still drawn: the square over the title is not all background.
        const QImage picture = header->grab(header->illustrationRect()).toImage();
        const QRgb corner = picture.pixel(0, 0);
        bool drawn = false;
        for (int y = 0; y < picture.height() && !drawn; y += 2)
            for (int x = 0; x < picture.width() && !drawn; x += 2)
                drawn = picture.pixel(x, y) != corner;
        QVERIFY(drawn);
    }

private:
    // A complete registration with a verified address.
    void fillRegistration(Window &window, bool verify = true)
    {
        window.type("用户名", "new.person");
        window.type("邮箱", "New@Example.com");
        window.type("密码", "long enough");
        window.type("确认密码", "long enough");
        window.type("名（英文）", "new");
        window.type("姓（英文）", "chan");
        window.type("学生编号", "3035123456");
        window.type("FPS 手机号码", "91234567");
        window.type("FPS 收款姓名", "chan new");
        window.type("团队邀请码", "q4tw-8n3d");
        window.type("图片验证码", anyAnswer);
        if (!verify)
            return;
        window.click("发送验证邮件");
        QTRY_VERIFY(window.screen()->emailVerification().isSent());
        // As when the application comes back after the link was opened.
        window.screen()->emailField()->checkStatus();
        QTRY_VERIFY(window.screen()->emailVerification().isVerified());
    }
};

QTEST_MAIN(TestAuthenticationScreen)
#include "tst_AuthenticationScreen.moc"
