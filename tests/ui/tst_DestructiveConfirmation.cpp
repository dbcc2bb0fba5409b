/*
 * Exercises DestructiveConfirmationSheet through a caller that records what the sheet asks of it.
 * Fixture shows a stage window, presents the sheet over it with Caller's arguments, and finds the
 * sheet's button and field by their accessible names. Caller's confirm coroutine logs each typed
 * text, then either returns a preset result at once or waits on a Gate until the test calls
 * finish. Holding it this way keeps the sheet busy for as long as a test needs. The completed
 * callback counts successes and notes whether the sheet was already gone when it ran.
 */
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/FormField.h"
#include "ui/PaletteLabel.h"
#include "ui/SheetActionBar.h"
#include "ui/UiTestSupport.h"

#include <QCoroSignal>
#include <QLabel>

using UiTest::findVisibleByAccessibleName;

namespace {
// Holds an action open until the test lets it finish with a result.
class Gate : public QObject {
    Q_OBJECT

public:
    // The result is stored before the signal, so a coroutine resumed by finished reads the new
    // value through result().
    void finish(std::optional<QString> result)
    {
        m_result = std::move(result);
        emit finished();
    }
    std::optional<QString> result() const { return m_result; }

signals:
    void finished();

private:
    std::optional<QString> m_result;
};

// What the sheet's caller sees.
struct Caller {
    Gate gate;
    // Without holding, actions finish at once with `result`.
    bool hold = false;
    // Returned when not holding. The tests show that nullopt completes the action, while any
    // string, even an empty one, keeps the sheet open.
    std::optional<QString> result;
    QStringList confirmations;
    int completed = 0;
    // Set inside completed: true when the sheet was already hidden or deleted at that moment.
    bool sheetGoneWhenCompleted = false;
    // QPointer turns null once the sheet is deleted (it deletes itself on close), which lets tests
    // wait for the sheet to disappear.
    QPointer<DestructiveConfirmationSheet> sheet;

    DestructiveConfirmationArguments arguments(std::optional<QString> confirmationText)
    {
        DestructiveConfirmationArguments a;
        a.title = QStringLiteral("解散团队");
        a.warning = QStringLiteral("此操作无法恢复");
        a.message = QStringLiteral("团队的预算和报销都会被删除。");
        a.confirmationText = std::move(confirmationText);
        a.confirmationPrompt = QStringLiteral("请输入团队名称确认：");
        a.confirmationPlaceholder = QStringLiteral("完整输入团队名称");
        a.buttonTitle = QStringLiteral("永久解散团队");
        a.completed = [this] {
            ++completed;
            sheetGoneWhenCompleted = !sheet || !sheet->isVisible();
        };
        // The typed text is logged before anything else, so a held call is already counted when
        // the click returns.
        a.confirm = [this](QString typed) -> QCoro::Task<std::optional<QString>> {
            confirmations.append(typed);
            if (!hold)
                co_return result;
            co_await qCoro(&gate, &Gate::finished);
            co_return gate.result();
        };
        return a;
    }
};

struct Fixture {
    UiTest::Stage window;
    Caller caller;

    // The window is shown and activated before the sheet is presented over it.
    DestructiveConfirmationSheet *open(std::optional<QString> confirmationText)
    {
        window.resize(800, 600);
        window.showActive();
        caller.sheet = DestructiveConfirmationSheet::present(
            caller.arguments(std::move(confirmationText)), &window);
        // QVERIFY returns from its enclosing function on failure and only compiles in a void
        // function. The immediately called lambda lets it sit inside a function that returns a
        // pointer.
        [this] {
            QVERIFY(QTest::qWaitForWindowExposed(caller.sheet));
        }();
        return caller.sheet;
    }

    AppButton *actionButton() const
    {
        return findVisibleByAccessibleName<AppButton>(caller.sheet, QStringLiteral("永久解散团队"));
    }
    AppButton *cancelButton() const
    {
        return findVisibleByAccessibleName<AppButton>(caller.sheet, QStringLiteral("取消"));
    }
    UniformTextField *field() const
    {
        return findVisibleByAccessibleName<UniformTextField>(
            caller.sheet, QStringLiteral("请输入团队名称确认："));
    }
    // Reads the error text the sheet's footer holds, whether or not that text is visible.
    QString shownError() const { return caller.sheet->footer()->error(); }
};
} // namespace

class TestDestructiveConfirmation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setReducedMotion(true); }

    void opensWindowModalOverItsWindow()
    {
        Fixture f;
        DestructiveConfirmationSheet *sheet = f.open(QStringLiteral("港大学术交流组"));
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->parentWidget(), &f.window);
        // The sheet's width is expected to be 600 inside the 800-wide window.
        QCOMPARE(sheet->width(), 600);
        QVERIFY(sheet->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(findVisibleByAccessibleName(sheet, QStringLiteral("此操作无法恢复")));
        QVERIFY(findVisibleByAccessibleName(sheet, QStringLiteral("团队的预算和报销都会被删除。")));
        QCOMPARE(f.field()->placeholderText(), QStringLiteral("完整输入团队名称"));
        QCOMPARE(f.actionButton()->effectiveKind(), AppButtonKind::danger);
    }

    // With no confirmation text there is no field, and the first press calls confirm with an empty
    // string.
    void withoutTextToTypeTheActionRunsAtTheFirstPress()
    {
        Fixture f;
        f.open(std::nullopt);
        QVERIFY(!f.caller.sheet->confirmationField());
        QVERIFY(!f.field());
        QTest::mouseClick(f.actionButton(), Qt::LeftButton);
        QTRY_COMPARE(f.caller.completed, 1);
        QCOMPARE(f.caller.confirmations, QStringList{QString()});
        // Dismissed before the caller hears of it, then gone.
        QVERIFY(f.caller.sheetGoneWhenCompleted);
        QTRY_VERIFY(!f.caller.sheet);
    }

    void typedTextMustMatchExactly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing") << QString();
        QTest::newRow("trailing space") << QStringLiteral("Team Alpha ");
        QTest::newRow("leading space") << QStringLiteral(" Team Alpha");
        QTest::newRow("other case") << QStringLiteral("team alpha");
    }
    // Each data row types a near miss. The press shows the mismatch message, never calls confirm,
    // and leaves the sheet open.
    void typedTextMustMatchExactly()
    {
        QFETCH(QString, typed);
        Fixture f;
        f.open(QStringLiteral("Team Alpha"));
        QTest::keyClicks(f.field(), typed);
        QTest::mouseClick(f.actionButton(), Qt::LeftButton);
        QCOMPARE(f.shownError(), DestructiveConfirmationSheet::mismatchMessage);
        QVERIFY(findVisibleByAccessibleName(f.caller.sheet,
                                            DestructiveConfirmationSheet::mismatchMessage));
        QVERIFY(f.caller.confirmations.isEmpty());
        QVERIFY(f.caller.sheet->isVisible());

        // Corrected, it runs and clears the message first.
        f.field()->setText(QStringLiteral("Team Alpha"));
        // Holding keeps the sheet busy, so the cleared error is checked while confirm is still
        // running, not after it returns.
        f.caller.hold = true;
        QTest::mouseClick(f.actionButton(), Qt::LeftButton);
        // Checked right after the click with no wait, because the coroutine records the text
        // before its first suspension.
        QCOMPARE(f.caller.confirmations, QStringList{QStringLiteral("Team Alpha")});
        QVERIFY(f.shownError().isEmpty());
        f.caller.gate.finish(std::nullopt);
        QTRY_COMPARE(f.caller.completed, 1);
    }

    // Two clicks and a direct run() while the first call is held still give exactly one confirm
    // call. The check after finish shows that no extra call was queued.
    void pressingTwiceRunsTheActionOnce()
    {
        Fixture f;
        f.open(QStringLiteral("Team Alpha"));
        f.caller.hold = true;
        QTest::keyClicks(f.field(), QStringLiteral("Team Alpha"));
        AppButton *action = f.actionButton();
        QTest::mouseClick(action, Qt::LeftButton);
        QTest::mouseClick(action, Qt::LeftButton);
        f.caller.sheet->run();
        QCOMPARE(f.caller.confirmations.size(), 1);
        f.caller.gate.finish(std::nullopt);
        QTRY_COMPARE(f.caller.completed, 1);
        QCOMPARE(f.caller.confirmations.size(), 1);
    }

    void busySheetCannotBeDismissed()
    {
        Fixture f;
        DestructiveConfirmationSheet *sheet = f.open(QStringLiteral("Team Alpha"));
        f.caller.hold = true;
        QTest::keyClicks(f.field(), QStringLiteral("Team Alpha"));
        QTest::mouseClick(f.actionButton(), Qt::LeftButton);
        QVERIFY(sheet->isBusy());

        AppButton *busyButton =
            findVisibleByAccessibleName<AppButton>(sheet, QStringLiteral("处理中…"));
        QVERIFY(busyButton);
        QVERIFY(!busyButton->isEnabled());
        QVERIFY(!f.cancelButton()->isEnabled());
        QVERIFY(!f.field()->isEnabled());

        // Escape, cancel, reject and close are all tried while busy.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTest::mouseClick(f.cancelButton(), Qt::LeftButton);
        sheet->reject();
        sheet->close();
        // Whatever the attempts scheduled has run: the sheet stays.
        QVERIFY(TestSupport::waitForPostedWork());
        QVERIFY(f.caller.sheet && sheet->isVisible());
        QCOMPARE(f.caller.completed, 0);

        // Releasing the gate with nullopt lets the held action complete, which shows the sheet was
        // held open, not stuck.
        f.caller.gate.finish(std::nullopt);
        QTRY_COMPARE(f.caller.completed, 1);
    }

    // A failing result keeps the sheet open and enabled, with the typed text kept, so a second
    // press retries the same text.
    void failureKeepsTheSheetOpenForAnotherTry()
    {
        Fixture f;
        DestructiveConfirmationSheet *sheet = f.open(QStringLiteral("Team Alpha"));
        f.caller.result = QStringLiteral("团队仍有未完成的报销，暂时不能解散。");
        QTest::keyClicks(f.field(), QStringLiteral("Team Alpha"));
        QTest::mouseClick(f.actionButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet->isBusy());
        QCOMPARE(f.shownError(), QStringLiteral("团队仍有未完成的报销，暂时不能解散。"));
        QVERIFY(findVisibleByAccessibleName(
            sheet, QStringLiteral("团队仍有未完成的报销，暂时不能解散。")));
        QVERIFY(sheet->isVisible());
        QVERIFY(f.field()->isEnabled());
        QVERIFY(f.actionButton()->isEnabled());
        QCOMPARE(f.field()->text(), QStringLiteral("Team Alpha"));
        QCOMPARE(f.caller.completed, 0);

        // Clearing the result makes the next press succeed. Both calls carry the same text, since
        // the field was never emptied.
        f.caller.result = std::nullopt;
        QTest::mouseClick(f.actionButton(), Qt::LeftButton);
        QTRY_COMPARE(f.caller.completed, 1);
        QCOMPARE(f.caller.confirmations,
                 (QStringList{QStringLiteral("Team Alpha"), QStringLiteral("Team Alpha")}));
    }

    // An empty string is a failure, unlike nullopt. The sheet stays open and its error line stays
    // hidden.
    void emptyFailureKeepsTheSheetOpenWithoutWords()
    {
        Fixture f;
        DestructiveConfirmationSheet *sheet = f.open(std::nullopt);
        f.caller.result = QString();
        QTest::mouseClick(f.actionButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet->isBusy());
        QVERIFY(sheet->isVisible());
        QVERIFY(!sheet->footer()->errorLine()->isVisible());
        QCOMPARE(f.caller.completed, 0);
    }

    // Cancel closes and deletes the sheet without ever calling confirm.
    void cancelClosesWithoutRunning()
    {
        Fixture f;
        f.open(QStringLiteral("Team Alpha"));
        QTest::mouseClick(f.cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.caller.sheet);
        QVERIFY(f.caller.confirmations.isEmpty());
        QCOMPARE(f.caller.completed, 0);
    }

    void expectedTextCanBeSelectedAndCopied()
    {
        Fixture f;
        DestructiveConfirmationSheet *sheet = f.open(QStringLiteral("港大学术交流组"));
        QLabel *expected = sheet->confirmationField()->expectedLabel();
        QVERIFY(expected->isVisible());
        // Plain text format shows the expected name literally, never as markup, and mouse
        // selection lets it be copied into the field.
        QCOMPARE(expected->textFormat(), Qt::PlainText);
        QVERIFY(expected->textInteractionFlags() & Qt::TextSelectableByMouse);
        expected->setSelection(0, expected->text().size());
        QCOMPARE(expected->selectedText(), QStringLiteral("港大学术交流组"));
    }
};

QTEST_MAIN(TestDestructiveConfirmation)
#include "tst_DestructiveConfirmation.moc"
