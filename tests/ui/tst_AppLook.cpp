// The places where the app meets stock Qt parts: sheets, alerts, menus,
// scroll bars, the application font and Qt's own texts.

#include "UiTestSupport.h"

#include "support/LocalWorkspace.h"

#include "ui/AppAlert.h"
#include "ui/AppButton.h"
#include "ui/AppStyle.h"
#include "ui/Appearance.h"
#include "ui/EditorHeader.h"
#include "ui/FileDialogs.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/SheetActionBar.h"
#include "ui/SheetDialog.h"
#include "ui/SheetPresentation.h"

#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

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

// An editor sheet as the screens build one: a header, a column of fields,
// the footer; as tall as its content at 420 points. The fields are made in
// an order other than the one they show in.
class FormSheet : public SheetDialog {
public:
    FormSheet(QWidget *parent, int fields)
        : SheetDialog(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->setSizeConstraint(QLayout::SetNoConstraint);
        EditorHeaderArguments header;
        header.title = u"编辑资料"_s;
        column->addWidget(new EditorHeader(header, this));

        EditorFooterArguments footer;
        footer.buttonTitle = u"保存"_s;
        footer.cancel = [this] {
            reject();
        };
        footer.save = [this] {
            accept();
        };
        auto *bar = new EditorFooter(std::move(footer), this);

        body = new QWidget(this);
        bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(24, 24, 24, 24);
        bodyLayout->setSpacing(18);
        for (int i = fields; i >= 1; --i) {
            auto *field = new QLineEdit(body);
            field->setAccessibleName(u"字段%1"_s.arg(i));
            field->setFixedHeight(60);
            bodyLayout->insertWidget(0, field);
        }
        column->addWidget(body);
        column->addStretch(1);
        column->addWidget(bar);
        fitHeightToContent(420);
    }

    void addField(const QString &name)
    {
        auto *field = new QLineEdit(body);
        field->setAccessibleName(name);
        field->setFixedHeight(60);
        bodyLayout->addWidget(field);
    }

    QWidget *body;
    QVBoxLayout *bodyLayout;
};

// Notes a widget's size as its show event comes.
class ShowWatcher : public QObject {
public:
    ShowWatcher(QWidget *watched, QSize *atShow)
        : QObject(watched)
        , m_watched(watched)
        , m_atShow(atShow)
    {
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == m_watched && event->type() == QEvent::Show && !event->spontaneous())
            *m_atShow = m_watched->size();
        return false;
    }

private:
    QWidget *m_watched;
    QSize *m_atShow;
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
    void initTestCase()
    {
        TestSupport::useOwnSettings(u"tst_AppLook"_s);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        installAppLookAndFeel(*qApp);
    }

    void cleanup()
    {
        Appearance::setOverride(std::nullopt);
        for (QWidget *widget : QApplication::topLevelWidgets())
            widget->close();
        // Those that go when closed go now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

        QCOMPARE(nested->size(), QSize(300, 200));
        nested->close();
        QTRY_VERIFY(!dimmerOf(sheet));

        // One as wide but shorter keeps its own size, centred on the sheet
        // below, which its shade covers.
        auto *shorter = new TestSheet(sheet, QSize(400, 260));
        shorter->open();
        QTRY_VERIFY(shorter->isVisible());
        QCOMPARE(shorter->size(), QSize(400, 260));
        QTRY_COMPARE(shorter->geometry().center(), sheet->geometry().center());
        QVERIFY(dimmerOf(sheet));
        shorter->close();
        QTRY_VERIFY(!dimmerOf(sheet));
        QVERIFY(dimmerOf(&window));
        sheet->close();
        QTRY_VERIFY(!dimmerOf(&window));
    }

    // A sheet is put in its place, at its final size, before the window
    // system first sees it (its show event comes before it is mapped); when
    // the window system then reports it elsewhere (a window manager that
    // placed it anew, a place read while its frame was being made), it asks
    // for its place again, so that Qt's idea of its place, which popups and
    // assistive technology go by, is where it shows.
    void sheetIsPlacedBeforeItIsMappedAndKeptThere_data()
    {
        QTest::addColumn<int>("fields");
        QTest::newRow("fits its window") << 2;
        QTest::newRow("shrunk into its window") << 12;
    }
    void sheetIsPlacedBeforeItIsMappedAndKeptThere()
    {
        QFETCH(int, fields);
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *sheet = new FormSheet(&window, fields);
        QSize atShow;
        auto *watch = new ShowWatcher(sheet, &atShow);
        sheet->installEventFilter(watch);
        sheet->open();
        QTRY_VERIFY(sheet->isVisible());
        // Whatever the showing scheduled has run: the size stays as shown.
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(atShow, sheet->size());
        QCOMPARE(sheet->geometry().center(), window.geometry().center());

        // The window system says it is at the screen's corner.
        const QRect placed = sheet->geometry();
        sheet->windowHandle()->setFramePosition(QPoint(0, 0));
        QTRY_COMPARE(sheet->geometry(), placed);
        QTRY_COMPARE(sheet->windowHandle()->geometry(), placed);
        QCOMPARE(sheet->mapToGlobal(QPoint(0, 0)), placed.topLeft());
    }

    void sheetShrinksIntoItsWindowAndScrollsItsBody()
    {
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Twelve fields ask for far more than the window's 450 points.
        auto *sheet = new FormSheet(&window, 12);
        const int natural = sheet->height();
        QVERIFY(natural > 900);
        sheet->open();
        QTRY_VERIFY(sheet->isVisible());
        const int margin = SheetDialog::sheetMetrics().windowMargin;
        QTRY_COMPARE(sheet->height(), window.height() - 2 * margin);
        QCOMPARE(sheet->width(), 420);
        // Header and footer stay whole; the fields scroll between them.
        auto *footer = sheet->findChild<EditorFooter *>();
        QVERIFY(footer);
        QTRY_COMPARE(footer->geometry().bottom(), sheet->height() - 1);
        QCOMPARE(footer->height(), footer->sizeHint().height());
        auto *body = sheet->findChild<QScrollArea *>(u"sheetBody"_s);
        QVERIFY(body);
        QTRY_VERIFY(body->verticalScrollBar()->maximum() > 0);
        auto *last = UiTest::findByAccessibleName<QLineEdit>(sheet, u"字段12"_s);
        QVERIFY(last);
        QCOMPARE(last->height(), 60);

        // A taller window gives the sheet room again, up to what it asks.
        window.resize(600, 560);
        QTRY_COMPARE(sheet->height(), 560 - 2 * margin);
        auto *roomy = new FormSheet(&window, 2);
        const int small = roomy->height();
        roomy->open();
        QTRY_VERIFY(roomy->isVisible());
        QCOMPARE(roomy->height(), small);
    }

    void sheetGrowsWithAFieldShownLater()
    {
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *sheet = new FormSheet(&window, 2);
        sheet->open();
        QTRY_VERIFY(sheet->isVisible());
        const int before = sheet->height();
        // Added while the sheet shows: Qt shows the new field only later.
        sheet->addField(u"确认文字"_s);
        QTRY_COMPARE(sheet->height(), before + 60 + 18);
        for (const QString &name : {u"字段1"_s, u"字段2"_s, u"确认文字"_s})
            QCOMPARE(UiTest::findByAccessibleName<QLineEdit>(sheet, name)->height(), 60);
    }

    void sheetOpensOnItsFirstFieldAndTabsInReadingOrder()
    {
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *sheet = new FormSheet(&window, 3);
        sheet->open();
        QTRY_VERIFY(sheet->isVisible());
        QApplication::setActiveWindow(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        // The window title names the sheet.
        QCOMPARE(sheet->windowTitle(), u"编辑资料"_s);

        QStringList order;
        QWidget *focused = nullptr;
        QTRY_VERIFY((focused = QApplication::focusWidget()));
        for (int i = 0; i < 6; ++i) {
            focused = QApplication::focusWidget();
            QVERIFY(focused);
            const QString name = UiTest::accessibleNameOf(focused);
            order.append(name.isEmpty() ? QString::fromLatin1(focused->metaObject()->className())
                                        : name);
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        // No stop that shows nothing (the scrolling body) between them.
        QCOMPARE(order, (QStringList{u"字段1"_s, u"字段2"_s, u"字段3"_s, u"取消"_s, u"保存"_s,
                                     u"字段1"_s}));
    }

    void fileDialogsReportWhatWasChosen()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QSettings().remove(u"fileDialogs/lastFolder"_s);
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString start = QFileInfo(documents).isDir() ? documents : QDir::homePath();
        for (const QString &name : {u"a.pdf"_s, u"b.png"_s}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The widget dialog, chosen in as a user does: once, with local
        // paths, starting in the documents and readable.
        QStringList chosen;
        int reports = 0;
        QFileDialog *dialog = FileDialogs::openFiles(
            &window, {u"选择附件"_s, u"附件 (*.pdf *.png)"_s}, true, [&](const QStringList &paths) {
                chosen = paths;
                ++reports;
            });
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), u"选择附件"_s);
        QCOMPARE(dialog->directory().absolutePath(), QDir(start).absolutePath());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(dialog->width() >= 500);
        dialog->setDirectory(folder.path());
        dialog->selectFile(u"\"a.pdf\" \"b.png\""_s);
        QTRY_COMPARE(dialog->selectedFiles().size(), 2);
        static_cast<QDialog *>(dialog)->accept();
        QTRY_COMPARE(reports, 1);
        QCOMPARE(chosen, (QStringList{folder.filePath(u"a.pdf"_s), folder.filePath(u"b.png"_s)}));

        // The next dialog starts where the last file was chosen; a dialog
        // reporting by one file or by URLs reports once all the same.
        QString saved;
        reports = 0;
        dialog = FileDialogs::saveFile(&window, {u"导出"_s, u"CSV (*.csv)"_s, u"csv"_s, u"x"_s},
                                       [&](const QString &path) {
                                           saved = path;
                                           ++reports;
                                       });
        QCOMPARE(dialog->directory().absolutePath(), QDir(folder.path()).absolutePath());
        QCOMPARE(dialog->selectedFiles().value(0), folder.filePath(u"x.csv"_s));
        emit dialog->urlsSelected({QUrl::fromLocalFile(folder.filePath(u"y.csv"_s))});
        emit dialog->fileSelected(folder.filePath(u"z.csv"_s));
        QCOMPARE(reports, 1);
        QCOMPARE(saved, folder.filePath(u"y.csv"_s));
        dialog->close();

        // Asked from a narrow sheet, the dialog takes the main window's room,
        // not the sheet's.
        QWidget main;
        main.resize(1180, 820);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QDialog sheet(&main);
        sheet.resize(420, 300);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        dialog = FileDialogs::openFiles(&sheet, {u"上传头像"_s, u"图片 (*.png)"_s}, false,
                                        [](const QStringList &) {});
        QCOMPARE(dialog->width(), FileDialogs::metrics().width);
        dialog->close();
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

    // Every alert the app presents, with its buttons as its caller gives
    // them: they stand in that order from the leading end, Tab walks them in
    // it, and the alert opens on its default button (the first without a
    // role, else the only one).
    void alertButtonsStandInTheOrderGiven_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<AppAlertButton>>("given");
        QTest::addColumn<QString>("opensOn");
        const AppAlertButton cancel{u"取消"_s, ButtonRole::cancel, {}};
        // An alert given no buttons gets its one "确定".
        QTest::newRow("数据操作失败, the workspace window's and the account sheet's")
            << u"数据操作失败"_s << QList<AppAlertButton>{} << u"确定"_s;
        QTest::newRow("密码已更新") << u"密码已更新"_s << QList<AppAlertButton>{} << u"确定"_s;
        QTest::newRow("已申请注销") << u"已申请注销"_s << QList<AppAlertButton>{} << u"确定"_s;
        QTest::newRow("无法导出附件")
            << u"无法导出附件"_s << QList<AppAlertButton>{{u"确定"_s, ButtonRole::cancel, {}}}
            << u"确定"_s;
        QTest::newRow("超出个人额度: 取消 first")
            << u"超出个人额度"_s
            << QList<AppAlertButton>{cancel, {u"按 HK$600.00 提交"_s, ButtonRole::none, {}}}
            << u"按 HK$600.00 提交"_s;
        QTest::newRow("本单会计入发放: 取消 last")
            << u"本单会计入发放"_s
            << QList<AppAlertButton>{{u"通过并计入发放"_s, ButtonRole::none, {}}, cancel}
            << u"通过并计入发放"_s;
    }

    void alertButtonsStandInTheOrderGiven()
    {
        QFETCH(QString, title);
        QFETCH(QList<AppAlertButton>, given);
        QFETCH(QString, opensOn);
        QStringList order;
        for (const AppAlertButton &button : given)
            order.append(button.text);
        if (order.isEmpty())
            order.append(u"确定"_s);
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<AppAlert> alert = AppAlert::present(&window, {title, u"说明"_s, given});
        QTRY_VERIFY(alert && alert->isVisible());
        QApplication::setActiveWindow(alert);
        QTRY_VERIFY(alert->isActiveWindow());

        QList<AppButton *> buttons = alert->findChildren<AppButton *>();
        QCOMPARE(buttons.size(), order.size());
        QCOMPARE(UiTest::textsLeftToRight(buttons), order);
        std::sort(buttons.begin(), buttons.end(), [](AppButton *a, AppButton *b) {
            return a->geometry().left() < b->geometry().left();
        });
        for (qsizetype i = 1; i < buttons.size(); ++i)
            QVERIFY(buttons.at(i - 1)->geometry().right() < buttons.at(i)->geometry().left());

        // Tab from the button it opens on goes round in the same order.
        QTRY_VERIFY(qobject_cast<AppButton *>(QApplication::focusWidget()));
        QCOMPARE(qobject_cast<AppButton *>(QApplication::focusWidget())->text(), opensOn);
        const qsizetype start = order.indexOf(opensOn);
        QStringList expected;
        QStringList walked;
        for (qsizetype i = 0; i <= order.size(); ++i) {
            if (i > 0)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            expected.append(order.at((start + i) % order.size()));
            auto *focused = qobject_cast<AppButton *>(QApplication::focusWidget());
            QVERIFY(focused && alert->isAncestorOf(focused));
            walked.append(focused->text());
        }
        QCOMPARE(walked, expected);
        alert->reject();
        QTRY_VERIFY(!alert);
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

    // The widget dialog's size, type and date columns take what their texts
    // need and the name column the rest: nothing is cut while room is left.
    void fileDialogColumnsFitTheirTexts()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile large(folder.filePath(u"收据扫描件.jpg"_s));
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.resize(qint64(35) * 1024 * 1024 + 123456));
        large.close();
        QFile small(folder.filePath(u"a.pdf"_s));
        QVERIFY(small.open(QIODevice::WriteOnly));
        small.close();
        QSettings().setValue(u"fileDialogs/lastFolder"_s, folder.path());
        Window window;
        window.resize(980, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QFileDialog *dialog =
            FileDialogs::openFiles(&window, {u"选择附件"_s}, true, [](const QStringList &) {});
        auto *list = dialog->findChild<QTreeView *>(u"treeView"_s);
        QVERIFY(list);
        QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 2);
        QHeaderView *header = list->header();
        const QFontMetrics text(list->font());
        for (int row = 0; row < 2; ++row) {
            for (int column = 1; column < header->count(); ++column) {
                const QModelIndex index = list->model()->index(row, column, list->rootIndex());
                const QString shown = index.data().toString();
                QTRY_VERIFY2(text.horizontalAdvance(shown) < header->sectionSize(column),
                             qPrintable(u"%1 in %2"_s.arg(shown).arg(header->sectionSize(column))));
            }
        }
        // Each of them is exactly as wide as its widest text or its heading,
        // with no room to spare that the name could use.
        for (int column = 1; column < header->count(); ++column) {
            const int content =
                std::max(static_cast<QAbstractItemView *>(list)->sizeHintForColumn(column),
                         header->sectionSizeHint(column));
            QTRY_COMPARE(header->sectionSize(column), content);
        }
        // The columns fill the list's width, no more.
        QCOMPARE(header->length(), list->viewport()->width());
        dialog->close();
        QSettings().remove(u"fileDialogs/lastFolder"_s);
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
