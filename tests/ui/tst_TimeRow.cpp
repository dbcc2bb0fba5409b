/*
 * Tests TimeRow and the TimeComponent helpers it uses. The pure parsing, stepping and setting
 * functions are table-driven. The widget tests build a RowFixture in a shown window, find children
 * by accessible name, then type, click or change focus. They check the row's selection, the field
 * text and how many times selectionEdited fired. All instants are built and printed in Hong Kong
 * time, and accessibility is switched on before any widget exists.
 */
#include "model/Formatters.h"
#include "ui/TimeRow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Failures print the instant in Hong Kong time.
char *toString(const Date &date)
{
    // QTest uses this overload when a QCOMPARE of two Dates fails. Printing in Hong Kong time
    // makes the message match the wall-clock values the tests build.
    return QTest::toString(date.toDateTime().toTimeZone(hongKongTimeZone()));
}

namespace {
Date hongKong(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // Builds a Date from Hong Kong wall-clock parts; the time defaults to midnight.
    return Date::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), hongKongTimeZone()));
}

template <typename T> T *named(QWidget *root, const QString &name)
{
    // Returns the first descendant of type T whose accessible name matches, or nullptr. Some tests
    // dereference the result without checking it.
    for (T *child : root->findChildren<T *>()) {
        if (child->accessibleName() == name)
            return child;
    }
    return nullptr;
}

// A shown row between two other focusable fields, as in a form.
struct RowFixture {
    explicit RowFixture(const Date &selection, TimeRow::Clamp clamp = {})
    {
        auto *layout = new QVBoxLayout(&window);
        // The clamp is moved into the row; the default empty clamp is what the tests without a
        // range use.
        row = new TimeRow(selection, std::move(clamp), &window);
        // A second focusable field, so a test can move focus out of the row and trigger commit on
        // focus loss.
        elsewhere = new QLineEdit(&window);
        layout->addWidget(row);
        layout->addWidget(elsewhere);
        window.show();
        // If the window never becomes active, QVERIFY returns from the constructor early, and hour
        // and minute stay null.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The hour and minute line edits are found by their accessible names.
        hour = named<QLineEdit>(row, QStringLiteral("时"));
        minute = named<QLineEdit>(row, QStringLiteral("分"));
    }

    void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        // Selecting everything first makes the typed keys replace the current text rather than
        // append to it.
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    QWidget window;
    TimeRow *row = nullptr;
    QLineEdit *elsewhere = nullptr;
    QLineEdit *hour = nullptr;
    QLineEdit *minute = nullptr;
};
} // namespace

class TestTimeRow : public QObject {
    Q_OBJECT

private slots:
    // Before any widget exists, so every field is seen as assistive
    // technology sees it.
    void initTestCase() { QAccessible::setActive(true); }

    void typedValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        // value_or(-1) turns a rejected input into -1, so -1 in this column means "no value".
        QTest::addColumn<int>("value"); // -1: ignored
        QTest::newRow("single digit") << "7" << 24 << 7;
        QTest::newRow("two digits") << "23" << 24 << 23;
        QTest::newRow("leading zero") << "07" << 24 << 7;
        QTest::newRow("spaces and tabs around") << " \t7 " << 24 << 7;
        QTest::newRow("plus sign") << "+5" << 60 << 5;
        // The limit is exclusive: 24 is rejected for hours and 60 for minutes, while 59 is
        // accepted under 60.
        QTest::newRow("hour limit") << "24" << 24 << -1;
        QTest::newRow("minute limit") << "60" << 60 << -1;
        QTest::newRow("largest minute") << "59" << 60 << 59;
        QTest::newRow("negative") << "-1" << 24 << -1;
        // "-0" parses as 0, but any other minus value is rejected.
        QTest::newRow("minus zero") << "-0" << 24 << 0;
        QTest::newRow("letter") << "a" << 24 << -1;
        QTest::newRow("empty") << "" << 24 << -1;
        QTest::newRow("blank") << "  " << 24 << -1;
        QTest::newRow("space between digits") << "1 2" << 24 << -1;
        // Spaces and tabs are trimmed but a trailing newline is not, so "7\n" is rejected.
        QTest::newRow("line break is not trimmed") << "7\n" << 24 << -1;
        // Twenty digits overflow 64 bits and must be rejected rather than wrapped into range.
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << 24 << -1;
        QTest::newRow("full-width digit") << QStringLiteral("７") << 24 << -1;
    }
    void typedValue()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(int, value);
        const std::optional<int> typed = TimeComponent::typedValue(text, limit);
        QCOMPARE(typed.value_or(-1), value);
    }

    void steppersWrap_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("down");
        // Stepping wraps modulo the limit: down from 0 gives limit − 1, and up from the last value
        // gives 0.
        QTest::newRow("hour 0") << 0 << 24 << 1 << 23;
        QTest::newRow("hour 23") << 23 << 24 << 0 << 22;
        QTest::newRow("minute 0") << 0 << 60 << 1 << 59;
        QTest::newRow("minute 59") << 59 << 60 << 0 << 58;
    }
    void steppersWrap()
    {
        QFETCH(int, value);
        QFETCH(int, limit);
        QFETCH(int, up);
        QFETCH(int, down);
        QCOMPARE(TimeComponent::steppedUp(value, limit), up);
        QCOMPARE(TimeComponent::steppedDown(value, limit), down);
    }

    void settingComponentKeepsDayAndDropsSeconds()
    {
        // 23:30:45 in Hong Kong is 08:30:45 of the same day in Los Angeles.
        const Date start = hongKong(2026, 3, 20, 23, 30, 45).addingSeconds(0.25);
        // Starting from 23:30:45.25, setting the hour to 0 gives 00:30:00 of the same Hong Kong
        // day, not the next day, and the seconds and fraction are dropped.
        QCOMPARE(TimeRow::settingComponent(start, TimeField::Hour, 0),
                 std::optional<Date>(hongKong(2026, 3, 20, 0, 30)));
        QCOMPARE(TimeRow::settingComponent(start, TimeField::Minute, 5),
                 std::optional<Date>(hongKong(2026, 3, 20, 23, 5)));
        // An out-of-range component gives no date at all.
        QVERIFY(!TimeRow::settingComponent(start, TimeField::Hour, 24));
    }

    void typedHourCommitsOnReturn()
    {
        RowFixture fixture(hongKong(2026, 3, 20, 9, 41));
        QVERIFY(fixture.hour);
        QCOMPARE(fixture.hour->text(), QStringLiteral("09"));
        QSignalSpy edited(fixture.row, &TimeRow::selectionEdited);

        // Typing "7" and pressing Return commits 07:41, reformats the text to two digits and emits
        // selectionEdited once.
        fixture.type(fixture.hour, QStringLiteral("7"));
        QTest::keyClick(fixture.hour, Qt::Key_Return);
        QCOMPARE(fixture.row->selection(), hongKong(2026, 3, 20, 7, 41));
        QCOMPARE(fixture.hour->text(), QStringLiteral("07"));
        QCOMPARE(edited.count(), 1);

        // Rejected input ("24", then "x") restores the last committed text, leaves the selection
        // alone and emits nothing more.
        fixture.type(fixture.hour, QStringLiteral("24"));
        QTest::keyClick(fixture.hour, Qt::Key_Return);
        QCOMPARE(fixture.hour->text(), QStringLiteral("07"));
        fixture.type(fixture.hour, QStringLiteral("x"));
        QTest::keyClick(fixture.hour, Qt::Key_Return);
        QCOMPARE(fixture.hour->text(), QStringLiteral("07"));
        QCOMPARE(fixture.row->selection(), hongKong(2026, 3, 20, 7, 41));
        QCOMPARE(edited.count(), 1);
    }

    void typedMinuteCommitsOnFocusLoss()
    {
        RowFixture fixture(hongKong(2026, 3, 20, 9, 41));
        // The surrounding spaces are trimmed. The commit happens only when focus leaves the field,
        // and QTRY_VERIFY waits until the focus change has been processed.
        fixture.type(fixture.minute, QStringLiteral(" 5 "));
        fixture.elsewhere->setFocus();
        QTRY_VERIFY(fixture.elsewhere->hasFocus());
        QCOMPARE(fixture.row->selection(), hongKong(2026, 3, 20, 9, 5));
        QCOMPARE(fixture.minute->text(), QStringLiteral("05"));
    }

    void steppersWrapWithoutCarry()
    {
        // Minute-up from 00:59:30 wraps to 00:00 without carrying into the hour, and drops the
        // seconds. Hour-down from 0 then wraps to 23 on the same day.
        RowFixture fixture(hongKong(2026, 3, 20, 0, 59, 30));
        named<QAbstractButton>(fixture.row, QStringLiteral("分加一"))->click();
        QCOMPARE(fixture.row->selection(), hongKong(2026, 3, 20, 0, 0));
        QCOMPARE(fixture.minute->text(), QStringLiteral("00"));
        named<QAbstractButton>(fixture.row, QStringLiteral("时减一"))->click();
        QCOMPARE(fixture.row->selection(), hongKong(2026, 3, 20, 23, 0));
        QCOMPARE(fixture.hour->text(), QStringLiteral("23"));
    }

    void lastMinuteIsClamped()
    {
        const Date upper = hongKong(2026, 3, 20, 18, 30);
        RowFixture fixture(hongKong(2026, 3, 20, 9, 0),
                           [upper](const Date &date) { return std::min(date, upper); });
        auto *lastMinute = named<QAbstractButton>(fixture.row, QStringLiteral("23:59"));
        QVERIFY(lastMinute);
        QCOMPARE(lastMinute->toolTip(), QStringLiteral("设为当天最后一分钟"));
        // The button would set 23:59, but the clamp turns that into 18:30, and both fields show
        // the clamped parts.
        lastMinute->click();
        QCOMPARE(fixture.row->selection(), upper);
        QCOMPARE(fixture.hour->text(), QStringLiteral("18"));
        QCOMPARE(fixture.minute->text(), QStringLiteral("30"));

        // A typed time past the bound shows the clamped value.
        fixture.type(fixture.minute, QStringLiteral("45"));
        QTest::keyClick(fixture.minute, Qt::Key_Return);
        QCOMPARE(fixture.minute->text(), QStringLiteral("30"));
    }

    // Each field is heard by its label with the number it holds, as a number:
    // "9", not the "09" it shows.
    void fieldsReadTheirNumberNotTheirDigits()
    {
        RowFixture fixture(hongKong(2026, 3, 20, 9, 5));
        // Returns the accessible name, the accessible value text and the value interface's current
        // value as strings. Each is empty when its interface is missing.
        const auto heard = [](QLineEdit *field) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(field);
            QAccessibleValueInterface *value = iface ? iface->valueInterface() : nullptr;
            return QStringList{iface ? iface->text(QAccessible::Name) : QString(),
                               iface ? iface->text(QAccessible::Value) : QString(),
                               value ? value->currentValue().toString() : QString()};
        };
        QCOMPARE(fixture.hour->text(), QStringLiteral("09"));
        QCOMPARE(heard(fixture.hour), (QStringList{u"时"_s, u"9"_s, u"9"_s}));
        QCOMPARE(heard(fixture.minute), (QStringList{u"分"_s, u"5"_s, u"5"_s}));
        // The text itself stays reachable for reading and editing.
        QAccessibleInterface *hour = QAccessible::queryAccessibleInterface(fixture.hour);
        // The text interface still exposes the padded "09" shown on screen, and the field stays
        // editable through accessibility.
        QVERIFY(hour->textInterface());
        QCOMPARE(hour->textInterface()->text(0, 2), QStringLiteral("09"));
        QVERIFY(hour->editableTextInterface());

        // A stepper click must update the value that accessibility reports, not just the visible
        // text.
        named<QAbstractButton>(fixture.row, QStringLiteral("分加一"))->click();
        QCOMPARE(heard(fixture.minute), (QStringList{u"分"_s, u"6"_s, u"6"_s}));
        // Set through assistive technology like a stepper would.
        hour->valueInterface()->setCurrentValue(17);
        QCOMPARE(fixture.row->selection(), hongKong(2026, 3, 20, 17, 6));
        // An out-of-range value set through accessibility is ignored, and the selection stays at
        // 17:06.
        hour->valueInterface()->setCurrentValue(24);
        QCOMPARE(fixture.row->selection(), hongKong(2026, 3, 20, 17, 6));
    }

    void lastMinuteWithoutRange()
    {
        // With no clamp, the last-minute button gives exactly 23:59, and the 12 seconds of the
        // start time are dropped.
        RowFixture fixture(hongKong(2026, 3, 20, 9, 0, 12));
        named<QAbstractButton>(fixture.row, QStringLiteral("23:59"))->click();
        QCOMPARE(fixture.row->selection(), hongKong(2026, 3, 20, 23, 59));
    }
};

QTEST_MAIN(TestTimeRow)
#include "tst_TimeRow.moc"
