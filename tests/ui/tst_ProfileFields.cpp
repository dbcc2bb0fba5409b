/*
 * Tests the profile input widgets and the free function removingCJKCharacters. Each GUI test
 * builds one field, places it in a Window, shows it, finds the inner UniformTextField by its
 * accessible name, then drives it with key clicks, a clipboard paste, an input-method commit or a
 * kind menu choice. It compares the wrapper's text() with the cleaned result. Windows are shown
 * before any lookup by accessible name, and reduced motion is switched on once for the whole run.
 */
#include "ui/ChoiceMenu.h"
#include "ui/ProfileFields.h"
#include "ui/UiTestSupport.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>

using UiTest::findVisibleByAccessibleName;

namespace {
// Hosts one field at the top of a vertical layout, with a stretch below so the field keeps its
// natural height; adding it to the layout reparents it, so the Window deletes the field that the
// tests create with new.
struct Window : UiTest::Stage {
    explicit Window(QWidget *content)
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(content);
        layout->addStretch(1);
        resize(460, 200);
    }
};

UniformTextField *fieldNamed(QWidget *root, const QString &name)
{
    // Tests call this only after showActive, and check the result with QVERIFY before using it.
    return findVisibleByAccessibleName<UniformTextField>(root, name);
}

// How Chinese, Japanese and Korean text reaches a field: committed by the
// input method.
void commitThroughInputMethod(QLineEdit *field, const QString &text)
{
    // The text arrives as one committed string with no key presses, so these cases check cleaning
    // of text that does not come through typing.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

void paste(QLineEdit *field, const QString &text)
{
    // This overwrites the application clipboard, and focus is set before paste() so the field
    // takes the text as user input.
    QGuiApplication::clipboard()->setText(text);
    field->setFocus();
    field->paste();
}

// Picks a kind from the number field's menu, as a click would.
void chooseKind(MemberNumberField *field, const QString &title)
{
    // Clicking the menu opens its QMenu, whose actions are then matched by their exact visible
    // title.
    ChoiceMenu *menu = field->kindMenu();
    QTest::mouseClick(menu, Qt::LeftButton);
    QMenu *open = menu->menu();
    QVERIFY(open);
    for (QAction *action : open->actions()) {
        if (action->text() == title) {
            action->trigger();
            open->close();
            return;
        }
    }
    // Reached only when no action's text equals the title.
    QFAIL(qPrintable(QStringLiteral("no menu item ") + title));
}
} // namespace

class TestProfileFields : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setReducedMotion(true); }

    // initial decides the kind, since six digits start as staff; fieldName and placeholder are
    // what the inner field shows for that kind. In "staff stops at six", "000000" selects staff,
    // the field is cleared, and "1234567" keeps only "123456".
    void typingKeepsDigitsUpToTheKindsLength_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letters and spaces dropped")
            << QString() << QStringLiteral("学生编号") << QStringLiteral("10 位数字")
            << QStringLiteral("12a34 5") << QStringLiteral("12345");
        QTest::newRow("staff stops at six")
            << QStringLiteral("000000") << QStringLiteral("教职工编号")
            << QStringLiteral("6 位数字") << QStringLiteral("1234567") << QStringLiteral("123456");
        QTest::newRow("student stops at ten")
            << QString() << QStringLiteral("学生编号") << QStringLiteral("10 位数字")
            << QStringLiteral("123456789012") << QStringLiteral("1234567890");
    }
    void typingKeepsDigitsUpToTheKindsLength()
    {
        QFETCH(QString, initial);
        QFETCH(QString, fieldName);
        QFETCH(QString, placeholder);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto *number = new MemberNumberField(initial);
        Window window(number);
        window.showActive();
        UniformTextField *field = fieldNamed(&window, fieldName);
        QVERIFY(field);
        QCOMPARE(field->placeholderText(), placeholder);
        // Clearing first means typed characters do not add to the initial digits.
        field->clear();
        QTest::keyClicks(field, typed);
        QCOMPARE(number->text(), shown);
    }

    void pastedFullWidthAndOtherDigitsAreDropped()
    {
        auto *number = new MemberNumberField(QString());
        Window window(number);
        window.showActive();
        UniformTextField *field = fieldNamed(&window, QStringLiteral("学生编号"));
        QVERIFY(field);
        // Full-width, Arabic-Indic and Devanagari digits among ASCII ones.
        paste(field, QStringLiteral("１２3٤4५5"));
        // Only the ASCII 3, 4 and 5 survive, in order.
        QCOMPARE(number->text(), QStringLiteral("345"));
    }

    void kindStartsFromTheNumbersLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::newRow("six digits") << QStringLiteral("123456") << QStringLiteral("staff");
        QTest::newRow("empty") << QString() << QStringLiteral("student");
        QTest::newRow("ten digits") << QStringLiteral("1234567890") << QStringLiteral("student");
        QTest::newRow("five digits") << QStringLiteral("12345") << QStringLiteral("student");
        // Six bytes in UTF-8, not six characters.
        QTest::newRow("two Chinese characters")
            << QStringLiteral("编号") << QStringLiteral("staff");
    }
    // Construction keeps the given text unchanged, and the kind menu exposes the chosen kind's
    // title as its accessible value under the fixed name "编号类型".
    void kindStartsFromTheNumbersLength()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        MemberNumberField field(text);
        QCOMPARE(field.kind(), kind);
        QCOMPARE(field.text(), text);
        QCOMPARE(UiTest::accessibleValueOf(field.kindMenu()), MemberNumberField::kindTitle(kind));
        QCOMPARE(UiTest::accessibleNameOf(field.kindMenu()), QStringLiteral("编号类型"));
    }

    // The field starts as student with ten digits. Switching to staff shows the first six,
    // "123456", and switching back restores all ten, so each kind keeps its own text.
    void eachKindRemembersItsOwnNumber()
    {
        auto *number = new MemberNumberField(QStringLiteral("1234567890"));
        Window window(number);
        window.showActive();

        chooseKind(number, QStringLiteral("教职工编号"));
        QCOMPARE(number->kind(), QStringLiteral("staff"));
        QCOMPARE(number->text(), QStringLiteral("123456"));
        QVERIFY(fieldNamed(&window, QStringLiteral("教职工编号")));

        chooseKind(number, QStringLiteral("学生编号"));
        QCOMPARE(number->text(), QStringLiteral("1234567890"));
        chooseKind(number, QStringLiteral("教职工编号"));
        QCOMPARE(number->text(), QStringLiteral("123456"));
    }

    // Trace: "654321" starts as staff. Student has nothing yet, so it shows the same six, and
    // typing "0987" gives "6543210987". Staff still holds "654321". After staff is emptied with
    // setText, student shows its ten again, and staff, now empty, shows those ten cut to six:
    // "654321".
    void switchingToAKindWithNothingTypedKeepsTheNumberCut()
    {
        auto *number = new MemberNumberField(QStringLiteral("654321"));
        Window window(number);
        window.showActive();

        chooseKind(number, QStringLiteral("学生编号"));
        QCOMPARE(number->text(), QStringLiteral("654321"));
        QTest::keyClicks(fieldNamed(&window, QStringLiteral("学生编号")), QStringLiteral("0987"));
        QCOMPARE(number->text(), QStringLiteral("6543210987"));

        // Staff remembers "654321"; clearing it first shows the cut instead.
        chooseKind(number, QStringLiteral("教职工编号"));
        QCOMPARE(number->text(), QStringLiteral("654321"));
        number->setText(QString());
        chooseKind(number, QStringLiteral("学生编号"));
        QCOMPARE(number->text(), QStringLiteral("6543210987"));
        chooseKind(number, QStringLiteral("教职工编号"));
        QCOMPARE(number->text(), QStringLiteral("654321"));
    }

    void emailLosesWhiteSpaceAndKeepsCase()
    {
        auto *email = new EmailField(QString());
        Window window(email);
        window.showActive();
        UniformTextField *field = fieldNamed(&window, QStringLiteral("邮箱"));
        QVERIFY(field);
        QVERIFY(field->placeholderText().endsWith(QStringLiteral("@example.com")));
        // The spy is attached before any input, so every emitted value is checked below.
        QSignalSpy changes(email, &ProfileField::textChanged);

        // The typed space is dropped at once, giving "TaiMan"; the paste then loses its tab,
        // space, newline and ideographic space U+3000, and the capital E is kept.
        QTest::keyClicks(field, QStringLiteral("Tai Man"));
        paste(field, QStringLiteral("\t@Ex ample.com\n\u3000"));
        QCOMPARE(email->text(), QStringLiteral("TaiMan@Example.com"));
        // Only clean texts are ever reported.
        for (const QList<QVariant> &change : changes)
            QVERIFY(!change.at(0).toString().contains(QRegularExpression(QStringLiteral("\\s"))));
    }

    // typed goes in as key clicks and committed through the input method. Latin text is
    // upper-cased; CJK, full-width forms and the ideographic comma are removed, so "ＬＥＥ、" adds
    // nothing. The space after "chan" is kept, and ë becomes Ë.
    void fpsNameIsUpperCasedWithoutCJK_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("latin with spaces")
            << QStringLiteral("chan tai man") << QString() << QStringLiteral("CHAN TAI MAN");
        QTest::newRow("digits and punctuation")
            << QStringLiteral("o'neil-2.jr") << QString() << QStringLiteral("O'NEIL-2.JR");
        QTest::newRow("chinese") << QStringLiteral("chan ") << QStringLiteral("陳大文")
                                 << QStringLiteral("CHAN ");
        QTest::newRow("japanese and korean")
            << QStringLiteral("kim") << QStringLiteral("かな김") << QStringLiteral("KIM");
        QTest::newRow("full width")
            << QStringLiteral("lee") << QStringLiteral("ＬＥＥ、") << QStringLiteral("LEE");
        QTest::newRow("accented") << QStringLiteral("zo") << QStringLiteral("ë")
                                  << QStringLiteral("ZOË");
    }
    void fpsNameIsUpperCasedWithoutCJK()
    {
        QFETCH(QString, typed);
        QFETCH(QString, committed);
        QFETCH(QString, shown);
        auto *fps = new FPSNameField(QString());
        Window window(fps);
        window.showActive();
        UniformTextField *field = fieldNamed(&window, QStringLiteral("FPS 收款姓名"));
        QVERIFY(field);
        QTest::keyClicks(field, typed);
        // Rows with nothing committed send no input-method event at all.
        if (!committed.isEmpty())
            commitThroughInputMethod(field, committed);
        QCOMPARE(fps->text(), shown);
    }

    void cleaningKeepsTheCursorInPlace()
    {
        auto *fps = new FPSNameField(QStringLiteral("CHAN"));
        Window window(fps);
        window.showActive();
        UniformTextField *field = fps->textField();
        field->setFocus();
        // With "CHAN" and the cursor after "CH", typing x gives "CHXAN" with the cursor at 3.
        field->setCursorPosition(2);
        QTest::keyClicks(field, QStringLiteral("x"));
        QCOMPARE(fps->text(), QStringLiteral("CHXAN"));
        QCOMPARE(field->cursorPosition(), 3);
        // The committed 陳 is removed entirely, and the cursor stays where it was.
        commitThroughInputMethod(field, QStringLiteral("陳"));
        QCOMPARE(fps->text(), QStringLiteral("CHXAN"));
        QCOMPARE(field->cursorPosition(), 3);

        auto *number = new MemberNumberField(QStringLiteral("1234567890"));
        Window second(number);
        second.showActive();
        UniformTextField *digits = number->textField();
        digits->setFocus();
        digits->setCursorPosition(4);
        // The number field already holds ten digits, so the letter is dropped and the cursor stays
        // at 4.
        QTest::keyClicks(digits, QStringLiteral("a"));
        QCOMPARE(number->text(), QStringLiteral("1234567890"));
        QCOMPARE(digits->cursorPosition(), 4);
    }

    void textGivenAtCreationIsShownAsIs()
    {
        // Cleaning starts with the first change, not with the value the
        // screen hands in.
        EmailField email(QStringLiteral("a b@c.d"));
        FPSNameField fps(QStringLiteral("chan 陳"));
        QCOMPARE(email.text(), QStringLiteral("a b@c.d"));
        QCOMPARE(fps.text(), QStringLiteral("chan 陳"));
        // setText counts as a change, so the space is removed here while the constructor's value
        // was kept.
        email.setText(QStringLiteral("x y@z.w"));
        QCOMPARE(email.text(), QStringLiteral("xy@z.w"));
    }

    void fieldsNeverMarkThemselvesWrong()
    {
        // With true as the second argument, a visible "必填" marker appears in this test. Typing an
        // invalid address never turns on the error state; only setError does, and it also shows
        // the message.
        auto *email = new EmailField(QString(), true);
        Window window(email);
        window.showActive();
        QTest::keyClicks(email->textField(), QStringLiteral("not-an-address"));
        QVERIFY(!email->textField()->showsError());
        QVERIFY(!email->errorText()->isVisible());
        QVERIFY(findVisibleByAccessibleName(&window, QStringLiteral("必填")));

        email->setError(QStringLiteral("邮箱格式不正确"));
        QVERIFY(email->textField()->showsError());
        QVERIFY(findVisibleByAccessibleName(&window, QStringLiteral("邮箱格式不正确")));
    }

    void profileFieldIsNamedByItsTitle()
    {
        // Built with an error text, so the field shows an error from the start. The title serves
        // as its accessible name, and the placeholder stays empty.
        auto *phone = new ProfileField(QStringLiteral("电话"), QStringLiteral("91234567"), true,
                                       QStringLiteral("请填写电话"));
        Window window(phone);
        window.showActive();
        UniformTextField *field = fieldNamed(&window, QStringLiteral("电话"));
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("91234567"));
        QVERIFY(field->placeholderText().isEmpty());
        QVERIFY(field->showsError());
        QSignalSpy changes(phone, &ProfileField::textChanged);
        QTest::keyClicks(field, QStringLiteral("8"));
        // One key click gives exactly one textChanged, carrying the whole new text.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).toString(), QStringLiteral("912345678"));
    }

    void removingCJKCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        // Code points above 0xFFFF become a surrogate pair, so the "plane 2" and emoji rows check
        // that pairs are removed or kept whole.
        auto scalar = [](char32_t c) {
            return QString::fromUcs4(&c, 1);
        };
        // Each removed row joins the first and last code point of one range, and each kept row
        // lies just outside a range. For example, 0x312F is removed but the Hangul compatibility
        // jamo at 0x3130 is kept.
        QTest::newRow("before the first block") << scalar(0x2E7F) << scalar(0x2E7F);
        QTest::newRow("radicals") << scalar(0x2E80) + scalar(0x2FDF) << QString();
        QTest::newRow("after the radicals") << scalar(0x2FE0) << scalar(0x2FE0);
        QTest::newRow("punctuation, kana, bopomofo")
            << scalar(0x3000) + scalar(0x312F) << QString();
        QTest::newRow("hangul compatibility jamo kept") << scalar(0x3130) << scalar(0x3130);
        QTest::newRow("extension A and unified") << scalar(0x3400) + scalar(0x9FFF) << QString();
        QTest::newRow("hangul syllables") << scalar(0xAC00) + scalar(0xD7AF) << QString();
        QTest::newRow("compatibility ideographs") << scalar(0xF900) + scalar(0xFAFF) << QString();
        QTest::newRow("compatibility forms") << scalar(0xFE30) + scalar(0xFE4F) << QString();
        QTest::newRow("full width") << scalar(0xFF00) + scalar(0xFFEF) << QString();
        QTest::newRow("past the full-width block") << scalar(0xFFF0) << scalar(0xFFF0);
        QTest::newRow("plane 2") << scalar(0x20000) + scalar(0x2FFFF) << QString();
        QTest::newRow("emoji kept") << scalar(0x1F600) << scalar(0x1F600);
        QTest::newRow("order kept") << QStringLiteral("A陳b 1大-c") << QStringLiteral("Ab 1-c");
    }
    void removingCJKCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        // The global qualifier reaches the free function rather than this slot of the same name.
        QCOMPARE(::removingCJKCharacters(text), kept);
    }
};

// Creates the application object and runs every private slot in order; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestProfileFields)
#include "tst_ProfileFields.moc"
