// The places where the app meets stock Qt parts: sheets, alerts, menus,
// scroll bars, the application font and Qt's own texts.

#include "UiTestSupport.h"

#include "ui/AppAlert.h"
#include "ui/AppStyle.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/SheetDialog.h"
#include "ui/SheetPresentation.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

class Window : public QWidget {
public:
    Window()
    {
        // Inside the offscreen screen (800 x 600), which a sheet never leaves.
        resize(600, 450);
        move(40, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::background());
    }
};

class TestSheet : public SheetDialog {
public:
    TestSheet(QWidget *parent, QSize size)
        : SheetDialog(parent)
    {
        setFixedSize(size);
        setAccessibleName(u"测试表单"_s);
    }
};

QWidget *dimmerOf(QWidget *window)
{
    for (QWidget *child :
         window->findChildren<QWidget *>(u"sheetDimmer"_s, Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            return child;
    }
    return nullptr;
}

QString suffixFor(Appearance::Scheme scheme)
{
    return scheme == Appearance::Scheme::dark ? u"-dark"_s : u"-light"_s;
}

} // namespace

class TestAppLook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installAppLookAndFeel(*qApp); }

    void cleanup()
    {
        Appearance::setOverride(std::nullopt);
        for (QWidget *widget : QApplication::topLevelWidgets())
            widget->close();
        QCoreApplication::processEvents();
    }

    void sheetSitsOnItsWindowAndDimsIt()
    {
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *sheet = new TestSheet(&window, QSize(400, 300));
        sheet->open();
        QTRY_VERIFY(sheet->isVisible());
        // No title bar of its own: a frameless dialog of the window.
        QVERIFY(sheet->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->parentWidget()->window(), &window);
        QTRY_COMPARE(sheet->geometry().center(), window.geometry().center());
        QWidget *dimmer = dimmerOf(&window);
        QVERIFY(dimmer);
        QCOMPARE(dimmer->geometry(), window.rect());

        // It follows the window.
        window.move(120, 90);
        QTRY_COMPARE(sheet->geometry().center(), window.geometry().center());

        // A sheet opened from the sheet stacks over it and dims it in turn.
        auto *nested = new TestSheet(sheet, QSize(300, 200));
        nested->open();
        QTRY_VERIFY(nested->isVisible());
        QVERIFY(nested->windowFlags() & Qt::FramelessWindowHint);
        QTRY_COMPARE(nested->geometry().center(), sheet->geometry().center());
        QVERIFY(dimmerOf(sheet));

        nested->close();
        QTRY_VERIFY(!dimmerOf(sheet));
        QVERIFY(dimmerOf(&window));
        sheet->close();
        QTRY_VERIFY(!dimmerOf(&window));
    }

    void sheetsAndAlertsInBothAppearances_data()
    {
        QTest::addColumn<Appearance::Scheme>("scheme");
        QTest::newRow("light") << Appearance::Scheme::light;
        QTest::newRow("dark") << Appearance::Scheme::dark;
    }

    void sheetsAndAlertsInBothAppearances()
    {
        QFETCH(Appearance::Scheme, scheme);
        Appearance::setOverride(scheme);
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *sheet = new TestSheet(&window, QSize(380, 280));
        sheet->open();
        QTRY_VERIFY(sheet->isVisible());

        // The alert is drawn in the palette of the appearance in effect.
        AppAlert *alert = AppAlert::present(
            sheet, {u"数据操作失败"_s,
                    u"无法连接服务器，请检查网络后重试。"_s,
                    {{u"取消"_s, ButtonRole::cancel, {}}, {u"重试"_s, ButtonRole::none, {}}}});
        QTRY_VERIFY(alert->isVisible());
        QVERIFY(alert->windowFlags() & Qt::FramelessWindowHint);
        const QImage picture = UiTest::grab(alert);
        QVERIFY2(UiTest::near(picture.pixelColor(picture.width() / 2, 4), Palette::surface()),
                 qPrintable(UiTest::describe(picture.pixelColor(picture.width() / 2, 4))));

        // The window behind is darkened while a sheet shows.
        const QImage behind = UiTest::grab(&window);
        QVERIFY(behind.pixelColor(4, 4).lightness() < Palette::background().lightness());

        if (!TestSupport::shotsFolder().isEmpty()) {
            UiTest::saveShot(UiTest::grab(&window), u"AppLook-window-dimmed"_s + suffixFor(scheme));
            UiTest::saveShot(UiTest::grab(sheet), u"AppLook-sheet"_s + suffixFor(scheme));
            UiTest::saveShot(picture, u"AppLook-alert"_s + suffixFor(scheme));
        }
        QVERIFY(alert->press(u"取消"_s));
        sheet->close();
    }

    void alertIsAsWideAsItsText()
    {
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const AppAlertMetrics &m = AppAlert::metrics();

        // One short sentence stays on one line: the alert is no wider than
        // the sentence and its margins need.
        const QString sentence = u"正在保存上一项操作，请稍后重试。"_s;
        AppAlert *alert = AppAlert::present(&window, {u"数据操作失败"_s, sentence, {}});
        QTRY_VERIFY(alert->isVisible());
        const int textWidth = QFontMetrics(uiFont(m.messagePixelSize)).horizontalAdvance(sentence);
        QVERIFY2(alert->width() >= textWidth + 2 * m.padding,
                 qPrintable(QString::number(alert->width())));
        QVERIFY(alert->width() <= std::max(m.minimumWidth, textWidth + 2 * m.padding + 8));
        const int oneLine = QFontMetrics(uiFont(m.messagePixelSize)).height();
        auto *message = alert->findChild<QWidget *>(u"alertMessage"_s);
        QVERIFY(message);
        QVERIFY2(message->height() < 2 * oneLine, qPrintable(QString::number(message->height())));
        alert->press(u"确定"_s);

        // A long text wraps at the alert's largest width instead of widening it.
        AppAlert *longAlert =
            AppAlert::present(&window, {u"数据操作失败"_s, sentence.repeated(6), {}});
        QTRY_VERIFY(longAlert->isVisible());
        QCOMPARE(longAlert->width(), m.maximumWidth);
        longAlert->press(u"确定"_s);
    }

    void alertButtonsAndEscape()
    {
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList pressed;
        AppAlert *alert = AppAlert::present(&window, {u"删除报销单"_s,
                                                      u"<b>不会</b>被当作格式"_s,
                                                      {{u"取消"_s, ButtonRole::cancel,
                                                        [&] {
                                                            pressed << u"取消"_s;
                                                        }},
                                                       {u"删除"_s, ButtonRole::destructive, [&] {
                                                            pressed << u"删除"_s;
                                                        }}}});
        QTRY_VERIFY(alert->isVisible());
        QCOMPARE(alert->accessibleName(), u"删除报销单"_s);
        QCOMPARE(alert->buttons().size(), 2);
        QCOMPARE(alert->buttons().at(1)->effectiveKind(), AppButtonKind::danger);
        QTest::keyClick(alert, Qt::Key_Escape);
        QCOMPARE(pressed, QStringList{u"取消"_s});
        QTRY_VERIFY(!alert->isVisible());
    }

    void menusShareOneLook_data() { sheetsAndAlertsInBothAppearances_data(); }

    void menusShareOneLook()
    {
        QFETCH(Appearance::Scheme, scheme);
        Appearance::setOverride(scheme);
        QMenu menu;
        menu.addAction(u"研发部"_s);
        menu.addSeparator();
        menu.addAction(u"创建团队"_s);
        menu.addAction(u"输入邀请码"_s);
        menu.popup(QPoint(200, 200));
        QTRY_VERIFY(menu.isVisible());
        const QImage picture = UiTest::grab(&menu);
        // The panel is the surface of the current appearance, not Qt's grey.
        const QColor panel = picture.pixelColor(picture.width() - 4, picture.height() / 2);
        QVERIFY2(UiTest::near(panel, Palette::surface()), qPrintable(UiTest::describe(panel)));
        // Rows are as tall as the app's dropdown rows.
        const QRect row = menu.actionGeometry(menu.actions().first());
        QCOMPARE(row.height(), AppStyle::menuMetrics().rowHeight);
        // Every label fits its row whole.
        const QFontMetrics metrics(uiFont(AppStyle::menuMetrics().textPixelSize));
        for (QAction *action : menu.actions()) {
            if (!action->isSeparator())
                QVERIFY(menu.actionGeometry(action).width() >=
                        metrics.horizontalAdvance(action->text()) +
                            2 * AppStyle::menuMetrics().rowHorizontalPadding);
        }
        UiTest::saveShot(picture, u"AppLook-menu"_s + suffixFor(scheme));
        menu.close();
    }

    void contextMenuSpeaksChinese()
    {
        QLineEdit field;
        field.setText(u"HK$120.00"_s);
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        }
        QVERIFY2(texts.contains(u"复制(C)"_s) || texts.contains(u"复制"_s),
                 qPrintable(texts.join(u", "_s)));
        QVERIFY2(texts.contains(u"粘贴(P)"_s) || texts.contains(u"粘贴"_s),
                 qPrintable(texts.join(u", "_s)));
        for (const QString &text : texts) {
            for (const QString &english : {u"Copy"_s, u"Paste"_s, u"Undo"_s, u"Select All"_s})
                QVERIFY2(!text.contains(english), qPrintable(text));
        }
        if (!TestSupport::shotsFolder().isEmpty()) {
            for (Appearance::Scheme scheme :
                 {Appearance::Scheme::light, Appearance::Scheme::dark}) {
                Appearance::setOverride(scheme);
                std::unique_ptr<QMenu> shown(field.createStandardContextMenu());
                shown->popup(QPoint(100, 100));
                QTRY_VERIFY(shown->isVisible());
                UiTest::saveShot(UiTest::grab(shown.get()),
                                 u"AppLook-context-menu"_s + suffixFor(scheme));
            }
        }
    }

    // A wrapping label measures itself once per width; what it measures
    // follows its text, font and margins (a new label is the reference).
    void labelMeasuresFollowChanges()
    {
        const QString shortText = QStringLiteral("短句");
        const QString longText = QStringLiteral("一段足够长、在窄宽度下一定会折成好几行的说明文字，"
                                                "用来检查标签量出的高度。");
        const auto same = [](const PaletteLabel &label, const PaletteLabel &reference) {
            for (int width : {60, 140, 400, 140})
                QCOMPARE(label.heightForWidth(width), reference.heightForWidth(width));
            QCOMPARE(label.sizeHint(), reference.sizeHint());
            QCOMPARE(label.minimumSizeHint(), reference.minimumSizeHint());
        };
        PaletteLabel label(shortText, nullptr, uiFont(13));
        same(label, PaletteLabel(shortText, nullptr, uiFont(13)));
        label.setText(longText);
        same(label, PaletteLabel(longText, nullptr, uiFont(13)));
        label.setFont(uiFont(20));
        same(label, PaletteLabel(longText, nullptr, uiFont(20)));
        label.setContentsMargins(10, 4, 10, 4);
        PaletteLabel padded(longText, nullptr, uiFont(20));
        padded.setContentsMargins(10, 4, 10, 4);
        same(label, padded);
        QVERIFY(label.heightForWidth(140) >
                PaletteLabel(shortText, nullptr, uiFont(20)).heightForWidth(140));
    }

    void oneFontForLatinAndChinese()
    {
        QCOMPARE(QApplication::font().family(), appFontFamily());
        const QFontInfo info(QApplication::font());
        QCOMPARE(info.family(), appFontFamily());
    }

    void scrollBarsFloatOverTheirContent()
    {
        QScrollArea area;
        area.resize(300, 200);
        auto *content = new QWidget;
        content->setFixedSize(280, 800);
        area.setWidget(content);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QTRY_VERIFY(area.verticalScrollBar()->isVisible());
        // The bar lies over the content: the viewport keeps the whole width.
        QCOMPARE(area.viewport()->width(), area.contentsRect().width());

        // Without overflow there is no bar at all.
        content->setFixedSize(280, 100);
        QTRY_VERIFY(!area.verticalScrollBar()->isVisible());
    }
};

QTEST_MAIN(TestAppLook)
#include "tst_AppLook.moc"
