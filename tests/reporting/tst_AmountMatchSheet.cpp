/*
 * Tests the amount match sheet, which searches a list of claims for combinations whose total
 * relates to a target amount under a chosen rule. The search runs on the sheet's own search queue,
 * and the ids of the confirmed combination are handed to a callback. Each test opens sheets on a
 * fresh stage from init, with a callback that appends each handed-back id set to m_chosen. search
 * drives the button and waits for searchFinished. QueueGate occupies the queue's thread, so a new
 * search stays pending while the test changes an input, stops it or closes the sheet, after which
 * the dropped outcome is checked. Expected figures come from three claims of 1,000, 300 and 400.
 */
#include "model/Formatters.h"
#include "reporting/AmountMatchSheet.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/Appearance.h"
#include "ui/ChoiceMenu.h"
#include "ui/FormField.h"
#include "ui/Headings.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/ProfileFields.h"
#include "ui/SheetActionBar.h"
#include "ui/UiTestSupport.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

// isVisibleTo(root) skips labels hidden inside the sheet, such as rows of a combination not shown.
QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    for (PaletteLabel *label : root->findChildren<PaletteLabel *>()) {
        if (label->isVisibleTo(root))
            texts.append(label->text());
    }
    return texts;
}

// Builds an approved claim with the given first name, a shared last name, a category, a document
// date at noon Hong Kong time on the given day, and the amount parsed from text. The dereference
// expects the amount to parse. Rate 1 leaves the amount unchanged, so the shown totals match: 1000
// + 300 + 400 = 1700.
Claim candidate(const QString &first, const QString &category, int day, const char *amount)
{
    Claim claim =
        Fixtures::claim(Fixtures::person(first.toLower()), QUuid(), ClaimStatus::approved);
    claim.payee.firstName = first;
    claim.payee.lastName = u"Chan"_s;
    claim.category = category;
    claim.documentDate =
        Date::fromDateTime(QDateTime(QDate(2024, 3, day), QTime(12, 0), hongKongTimeZone()));
    claim.amount = *Decimal::fromString(QByteArray(amount));
    claim.rate = Decimal(1);
    return claim;
}

// A 1,000.00, B 300.00, C 400.00, by date.
QList<Claim> candidates()
{
    // Dated on successive days in list order.
    return {candidate(u"Amy"_s, u"Travel"_s, 1, "1000"), candidate(u"Ben"_s, u"Meals"_s, 2, "300"),
            candidate(u"Cat"_s, u"Books"_s, 3, "400")};
}

} // namespace

class TestAmountMatchSheet : public QObject {
    Q_OBJECT

    UiTest::Stage *m_stage = nullptr;
    // One entry per confirmed combination, in order.
    QList<QSet<QUuid>> m_chosen;

    // The target text is prefilled into the sheet's target field.
    AmountMatchSheet *openSheet(const QList<Claim> &claims, const QString &target)
    {
        return AmountMatchSheet::present(m_stage, claims, target,
                                         [this](const QSet<QUuid> &ids) { m_chosen.append(ids); });
    }

    // Starts a search through the button and waits for its outcome.
    void search(AmountMatchSheet *sheet)
    {
        // The spy is attached before the click so that a quick finish is still counted.
        QSignalSpy finished(sheet, &AmountMatchSheet::searchFinished);
        QVERIFY(sheet->searchButton()->isEnabled());
        sheet->searchButton()->click();
        // Allows up to ten seconds for the background search.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QVERIFY(!sheet->isBusy());
    }

    // Keeps the search queue's one thread busy until released, so that a
    // search started meanwhile is still running when the test acts.
    struct QueueGate {
        // Starts at zero permits, so the queued task blocks on acquire until release.
        QSemaphore open;
        QueueGate()
        {
            // The queue's thread is taken by this blocked task, so later searches wait behind it.
            AmountMatchSheet::searchQueue().start([this] { open.acquire(); });
        }
        // Releases on destruction too, so a failing test does not leave the queue's thread
        // blocked.
        ~QueueGate() { release(); }
        void release()
        {
            // The flag makes release run only once, whether the test calls it or the destructor
            // does.
            if (!released) {
                released = true;
                open.release();
            }
        }
        bool released = false;
    };

    void type(QLineEdit *field, const QString &text)
    {
        // Selecting everything first makes insert replace the field's whole text.
        field->selectAll();
        field->insert(text);
    }

private slots:
    void initTestCase() { Animations::setReducedMotion(true); }

    void init()
    {
        m_chosen.clear();
        m_stage = new UiTest::Stage;
        m_stage->resize(900, 800);
        m_stage->showActive();
    }

    void cleanup()
    {
        delete m_stage;
        m_stage = nullptr;
        Appearance::setOverride(std::nullopt);
    }

    // Rows give the typed text and the parsed value's text, empty when parsing fails.
    void parsesMatchAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value"); // empty: none
        QTest::newRow("whole") << u"12"_s << u"12"_s;
        QTest::newRow("two decimals") << u"12.34"_s << u"12.34"_s;
        // Surrounding spaces are trimmed; as the "12.5" row shows, no zero is added when printing.
        QTest::newRow("spaces around") << u" 12.5 "_s << u"12.5"_s;
        QTest::newRow("three decimals") << u"12.345"_s << u""_s;
        QTest::newRow("grouping") << u"1,000"_s << u""_s;
        QTest::newRow("sign") << u"-5"_s << u""_s;
        QTest::newRow("leading point") << u".5"_s << u""_s;
        QTest::newRow("trailing point") << u"5."_s << u""_s;
        QTest::newRow("full-width digits") << u"１２"_s << u""_s;
        QTest::newRow("empty") << u""_s << u""_s;
    }
    void parsesMatchAmounts()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        const auto parsed = AmountMatchSheet::parseMatchAmount(text);
        // toString of the parsed value is compared with the row's text, and no parse maps to the
        // empty string.
        QCOMPARE(parsed ? parsed->toString() : QString(), value);
    }

    // The checks run in order and stop at the first failure; a passing
    // input starts the search.
    void validation_data()
    {
        // Rows give the target, the upper bound, whether the range rule is on, whether one claim
        // gets a bad amount, and the expected error.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<bool>("range");
        QTest::addColumn<bool>("badClaim");
        QTest::addColumn<QString>("error"); // empty: the search starts
        const QString targetError = AmountMatchSheet::targetError;
        const QString upperError = AmountMatchSheet::upperError;
        QTest::newRow("three decimals") << u"12.345"_s << u""_s << false << false << targetError;
        QTest::newRow("grouping comma") << u"1,000"_s << u""_s << false << false << targetError;
        QTest::newRow("sign") << u"-5"_s << u""_s << false << false << targetError;
        QTest::newRow("leading point") << u".5"_s << u""_s << false << false << targetError;
        QTest::newRow("trailing point") << u"5."_s << u""_s << false << false << targetError;
        QTest::newRow("zero") << u"0"_s << u""_s << false << false << targetError;
        QTest::newRow("beyond the cents limit")
            << u"23058430092136939.52"_s << u""_s << false << false << targetError;
        // Everything is wrong here, yet only the target is reported, because it is checked first.
        QTest::newRow("target before the upper bound")
            << u"x"_s << u"x"_s << true << true << targetError;
        QTest::newRow("spaces around the target")
            << u" 12.5 "_s << u""_s << false << false << u""_s;
        // An upper bound equal to the target passes.
        QTest::newRow("range with equal bounds") << u"100"_s << u"100"_s << true << false << u""_s;
        QTest::newRow("range with a smaller upper bound")
            << u"100"_s << u"99.99"_s << true << false << upperError;
        QTest::newRow("range without an upper bound")
            << u"100"_s << u""_s << true << false << upperError;
        // A malformed upper bound is reported before the bad claim.
        QTest::newRow("upper bound before the claims")
            << u"100"_s << u"1,000"_s << true << true << upperError;
        // Outside the range rule the upper bound is ignored, even when malformed.
        QTest::newRow("a malformed upper bound outside range")
            << u"100"_s << u"abc"_s << false << false << u""_s;
        // The claim of -1 set below must stop the search with the candidate error.
        QTest::newRow("a claim without a cents value")
            << u"100"_s << u""_s << false << true << AmountMatchSheet::candidateError;
    }
    void validation()
    {
        QFETCH(QString, target);
        QFETCH(QString, upper);
        QFETCH(bool, range);
        QFETCH(bool, badClaim);
        QFETCH(QString, error);
        QList<Claim> claims = candidates();
        // Gives the second claim a negative amount.
        if (badClaim)
            claims[1].amount = *Decimal::fromString(QByteArray("-1"));
        // Opens with no target, so only the typed value counts.
        auto *sheet = openSheet(claims, u""_s);
        if (range)
            sheet->setRule(AmountMatchRule::range);
        // The upper field shows only under the range rule.
        QVERIFY(sheet->upperField()->isVisibleTo(sheet) == range);
        type(sheet->targetField()->textField(), target);
        if (range)
            type(sheet->upperField()->textField(), upper);
        else
            sheet->setUpper(upper);
        if (error.isEmpty()) {
            search(sheet);
            QCOMPARE(sheet->error(), QString());
            QVERIFY(sheet->result());
        } else {
            // A failed check reports at once: the sheet is not busy straight after the click, and
            // no wait is needed.
            sheet->searchButton()->click();
            QVERIFY(!sheet->isBusy());
            QCOMPARE(sheet->error(), error);
            // The same error also shows in the footer.
            QCOMPARE(sheet->footer()->error(), error);
            QVERIFY(!sheet->result());
        }
        delete sheet;
    }

    void noCandidates()
    {
        auto *sheet = openSheet({}, u"100"_s);
        // With no claims, search is disabled and the summary reads 0 claims totalling zero.
        QVERIFY(!sheet->searchButton()->isEnabled());
        QVERIFY(shownTexts(sheet).contains(u"从当前筛选出的 0 张报销单中挑选，合计 "_s +
                                           formatHKD(Decimal(0))));
        delete sheet;
    }

    // A result of several combinations: the first shown, the others in the
    // picker, and the chosen one handed back.
    void showsAndChoosesCombinations()
    {
        const QList<Claim> claims = candidates();
        // The target is 1,200. By the expected list, the default rule keeps combinations not above
        // the target, best first: 1000 (200 under), 300 + 400 = 700 (500 under), 400, then 300.
        // 1,300, 1,400 and 1,700 exceed it.
        auto *sheet = openSheet(claims, u"1200"_s);
        QVERIFY(shownTexts(sheet).contains(u"从当前筛选出的 3 张报销单中挑选，合计 "_s +
                                           formatHKD(Decimal(1700))));
        // Nothing found yet: confirming asks for a search.
        sheet->footer()->confirmButton()->click();
        QCOMPARE(sheet->error(), u"请先查找组合。"_s);
        QVERIFY(sheet->isVisible());

        search(sheet);
        // Starting a search cleared the error.
        QCOMPARE(sheet->error(), QString());
        // Every subset of the three claims was tried.
        QVERIFY(sheet->result()->exhaustive);
        QCOMPARE(sheet->resultPanel()->heading()->text(), u"匹配结果"_s);
        QStringList texts = shownTexts(sheet);
        QVERIFY2(texts.contains(formatHKD(Decimal(1000))), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(u"1 张报销单，低于目标 "_s + formatHKD(Decimal(200))));
        QVERIFY(texts.contains(u"Amy Chan：Travel"_s));

        ChoiceMenu *picker = sheet->solutionMenu();
        QVERIFY(picker);
        QCOMPARE(UiTest::accessibleNameOf(picker), u"其他方案"_s);
        QStringList titles;
        for (const Choice &choice : picker->choices())
            titles.append(choice.title);
        QCOMPARE(titles, (QStringList{u"方案 1："_s + formatHKD(Decimal(1000)) + u"（1 张）"_s,
                                      u"方案 2："_s + formatHKD(Decimal(700)) + u"（2 张）"_s,
                                      u"方案 3："_s + formatHKD(Decimal(400)) + u"（1 张）"_s,
                                      u"方案 4："_s + formatHKD(Decimal(300)) + u"（1 张）"_s}));

        // The second combination, chosen through the picker's menu.
        picker->openMenu();
        QTRY_VERIFY(picker->menu());
        // Action 1 is the second combination; selectedSolution counts from zero.
        picker->menu()->actions().at(1)->trigger();
        QCOMPARE(sheet->selectedSolution(), 1);
        texts = shownTexts(sheet);
        QVERIFY2(texts.contains(formatHKD(Decimal(700))), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(u"2 张报销单，低于目标 "_s + formatHKD(Decimal(500))));
        QVERIFY(texts.contains(u"Ben Chan：Meals"_s));
        QVERIFY(texts.contains(u"Cat Chan：Books"_s));
        QVERIFY(!texts.contains(u"Amy Chan：Travel"_s));

        // Confirming may delete the sheet, so a QPointer watches it.
        QPointer<AmountMatchSheet> guard(sheet);
        sheet->footer()->confirmButton()->click();
        // The callback runs once, with the ids of the 300 and 400 claims.
        QCOMPARE(m_chosen, (QList<QSet<QUuid>>{{claims[1].id, claims[2].id}}));
        QTRY_VERIFY(!guard || !guard->isVisible());
    }

    void equalTotalSaysSo()
    {
        // 1000 + 300 equals the target of 1,300 exactly.
        auto *sheet = openSheet(candidates(), u"1300"_s);
        search(sheet);
        QVERIFY(shownTexts(sheet).contains(u"2 张报销单，与目标金额一致"_s));
        // One combination only: no picker.
        sheet->setRule(AmountMatchRule::exact);
        search(sheet);
        QCOMPARE(sheet->result()->combinations.size(), 1);
        QVERIFY(!sheet->solutionMenu());
        delete sheet;
    }

    void exactWithoutMatchOffersNearest()
    {
        // No combination sums to exactly 1, so the sheet offers switching to nearest.
        auto *sheet = openSheet(candidates(), u"1"_s);
        sheet->setRule(AmountMatchRule::exact);
        search(sheet);
        QVERIFY2(
            shownTexts(sheet).contains(u"没有找到满足金额要求的组合。请调整金额要求或筛选条件。"_s),
            qPrintable(shownTexts(sheet).join(u'|')));
        auto *nearest =
            UiTest::findVisibleByAccessibleName<AppButton>(sheet, u"改为查找最接近目标金额"_s);
        QVERIFY(nearest);
        nearest->click();
        QCOMPARE(sheet->rule(), AmountMatchRule::nearest);
        QCOMPARE(sheet->ruleMenu()->shownTitle(), u"合计最接近目标金额，允许高于或低于"_s);
        // Switching the rule drops the result at once, and the panel goes afterwards, hence the
        // QTRY.
        QVERIFY(!sheet->result());
        QTRY_VERIFY(!sheet->resultPanel());
        delete sheet;
    }

    // Changing an input while the search runs cancels it: the progress row
    // goes, no error shows, and the late outcome is dropped.
    void inputChangesCancelTheSearch_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("rule") << u"rule"_s;
        QTest::newRow("target") << u"target"_s;
        QTest::newRow("stop") << u"stop"_s;
    }
    void inputChangesCancelTheSearch()
    {
        QFETCH(QString, change);
        auto *sheet = openSheet(candidates(), u"1200"_s);
        // Counts finishes, which must stay zero because the search is cancelled.
        QSignalSpy finished(sheet, &AmountMatchSheet::searchFinished);
        // Holds the queue so the search below is still pending when the input changes.
        QueueGate gate;
        sheet->searchButton()->click();
        QVERIFY(sheet->isBusy());
        QVERIFY(sheet->stopButton()->isVisibleTo(sheet));
        QVERIFY(!sheet->searchButton()->isEnabled());
        if (change == u"rule"_s) {
            sheet->ruleMenu()->openMenu();
            QTRY_VERIFY(sheet->ruleMenu()->menu());
            // Action 1 is the at-least rule.
            sheet->ruleMenu()->menu()->actions().at(1)->trigger();
            QCOMPARE(sheet->rule(), AmountMatchRule::atLeast);
        } else if (change == u"target"_s)
            type(sheet->targetField()->textField(), u"1300"_s);
        else
            sheet->stopButton()->click();
        // Cancelling is immediate: the stop button hides and search is enabled again.
        QVERIFY(!sheet->isBusy());
        QVERIFY(!sheet->stopButton()->isVisibleTo(sheet));
        QVERIFY(sheet->searchButton()->isEnabled());
        // Lets the queued search run to its end, then delivers anything it posted, so a dropped
        // outcome would have surfaced by now.
        gate.release();
        AmountMatchSheet::searchQueue().waitForDone();
        // What the finished search posted back has been delivered.
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(finished.size(), 0);
        QVERIFY(!sheet->result());
        QVERIFY(!sheet->resultPanel());
        QCOMPARE(sheet->error(), QString());
        delete sheet;
    }

    void closingCancelsTheSearch()
    {
        auto *sheet = openSheet(candidates(), u"1200"_s);
        QPointer<AmountMatchSheet> guard(sheet);
        QueueGate gate;
        sheet->searchButton()->click();
        QVERIFY(sheet->isBusy());
        // Cancelling the footer while searching ends the busy state at once; the sheet then
        // deletes itself.
        sheet->footer()->cancelButton()->click();
        QVERIFY(!sheet->isBusy());
        QTRY_VERIFY(!guard);
        gate.release();
        AmountMatchSheet::searchQueue().waitForDone();
        QVERIFY(TestSupport::waitForPostedWork());
        // The callback never ran.
        QVERIFY(m_chosen.isEmpty());
        delete guard.data();
    }

    void screenshots_data()
    {
        QTest::addColumn<Appearance::Scheme>("scheme");
        QTest::newRow("light") << Appearance::Scheme::light;
        QTest::newRow("dark") << Appearance::Scheme::dark;
    }
    void screenshots()
    {
        // Skipped unless a shots folder is configured.
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");
        QFETCH(Appearance::Scheme, scheme);
        Appearance::setOverride(scheme);
        auto *sheet = openSheet(candidates(), u"1200"_s);
        search(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        UiTest::layOut();
        const QString suffix = scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s;
        UiTest::saveShot(UiTest::grab(sheet), u"AmountMatchSheet-"_s + suffix);
        auto *scroll = sheet->findChild<QScrollArea *>();
        QVERIFY(scroll);
        // Scrolls to the bottom so the second shot shows the result panel.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        UiTest::layOut();
        UiTest::saveShot(UiTest::grab(sheet), u"AmountMatchSheet-result-"_s + suffix);
        // The range rule shows the upper field for the third shot.
        sheet->setRule(AmountMatchRule::range);
        UiTest::layOut();
        UiTest::saveShot(UiTest::grab(sheet), u"AmountMatchSheet-range-"_s + suffix);
        delete sheet;
    }
};

QTEST_MAIN(TestAmountMatchSheet)
#include "tst_AmountMatchSheet.moc"
