/*
 * Qt Test cases for the claim composer's controls: rate text normalisation, the currency picker,
 * the per-category attachment section and the payee summary row. Most section cases go through
 * SectionHarness, which gives the section a list the test holds and records each preview, upload
 * and drop callback in plain fields. The checks then read those fields instead of spying on
 * signals. Reduced motion is switched on once, before any case runs. Each data-driven case pairs
 * an _data table with a function that fetches that row's columns.
 */
#include "claims/AttachmentCategorySection.h"
#include "claims/CurrencyField.h"
#include "claims/PayeeSummaryRow.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/FormField.h"
#include "ui/PaintedButton.h"
#include "ui/PaletteLabel.h"
#include "ui/UiTestSupport.h"

#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Builds a fixture attachment with a fixed PDF header as its bytes and then sets its category, so
// a test decides which section counts the file.
ClaimAttachment file(const QString &name, const QString &category)
{
    ClaimAttachment attachment = Fixtures::attachment(name, "%PDF-1.4");
    attachment.category = category;
    return attachment;
}

// A section over a list the test owns, recording what it hands back.
struct SectionHarness {
    // The list the section reads and writes back; a write replaces it whole, so tests can compare
    // it directly after a removal.
    QList<ClaimAttachment> list;
    // Ids handed to the preview action, in call order, so repeated previews of one file show up
    // twice.
    QList<QUuid> previewed;
    int uploads = 0;
    // One entry per drop that reached the drop action, holding that drop's URLs.
    QList<QList<QUrl>> drops;
    std::unique_ptr<AttachmentCategorySection> section;

    SectionHarness(const QString &category, bool required, QList<ClaimAttachment> files)
        : list(std::move(files))
    {
        AttachmentCategorySection::Binding binding;
        binding.read = [this] {
            return list;
        };
        // Stores the new list and then calls refresh, so the section re-reads the list and its
        // labels, such as the status count, reflect the change.
        binding.write = [this](QList<ClaimAttachment> changed) {
            list = std::move(changed);
            section->refresh();
        };
        AttachmentCategorySection::Actions actions;
        actions.preview = [this](const ClaimAttachment &a) {
            previewed.append(a.id);
        };
        actions.upload = [this] {
            ++uploads;
        };
        actions.drop = [this](const QList<QUrl> &urls) {
            drops.append(urls);
        };
        // The category decides which files this section counts, and required controls whether the
        // 必交 marker is visible.
        section = std::make_unique<AttachmentCategorySection>(u"收据"_s, category, required,
                                                              binding, actions);
    }
};

} // namespace

class TestComposerControls : public QObject {
    Q_OBJECT

private slots:
    // Set once for the whole run, before any case creates widgets.
    void initTestCase() { Animations::setReducedMotion(true); }

    // Plain digits with an optional point are rounded half up to three decimals, so 0.1235 becomes
    // 0.124 and 7.80049 becomes 7.800. Anything else comes back unchanged, including an empty
    // string, a leading point, a comma, a sign, an exponent, thirteen integer digits and
    // full-width digits.
    void rateTextIsNormalised_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one decimal") << u"7.8"_s << u"7.800"_s;
        // Surrounding spaces and a tab are trimmed, yet the later row shows that a trailing line
        // break leaves the text untouched.
        QTest::newRow("spaces around") << u" 7.8\t"_s << u"7.800"_s;
        QTest::newRow("trailing point") << u"12."_s << u"12.000"_s;
        QTest::newRow("leading zeros") << u"007.8"_s << u"7.800"_s;
        QTest::newRow("half up") << u"0.1235"_s << u"0.124"_s;
        QTest::newRow("smallest half") << u"0.0005"_s << u"0.001"_s;
        QTest::newRow("rounded down") << u"7.80049"_s << u"7.800"_s;
        QTest::newRow("twelve digits") << u"123456789012"_s << u"123456789012.000"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("leading point") << u".5"_s << u".5"_s;
        QTest::newRow("comma") << u"7,8"_s << u"7,8"_s;
        QTest::newRow("letters") << u"abc"_s << u"abc"_s;
        QTest::newRow("exponent") << u"1e3"_s << u"1e3"_s;
        QTest::newRow("minus") << u"-7.8"_s << u"-7.8"_s;
        QTest::newRow("thirteen digits") << u"1234567890123"_s << u"1234567890123"_s;
        QTest::newRow("line break kept") << u"7.8\n"_s << u"7.8\n"_s;
        QTest::newRow("full-width digits") << u"７.８"_s << u"７.８"_s;
    }

    void rateTextIsNormalised()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(normalizedRateText(typed), shown);
    }

    void theCurrencyFieldShowsAndStoresCodes()
    {
        // Takes the accessible name, the currency list and the starting code; the accessible value
        // pairs a label with the code.
        CurrencyField field(u"币种"_s, claimCurrencies(), u"HKD"_s);
        QCOMPARE(UiTest::accessibleNameOf(&field), u"币种"_s);
        QCOMPARE(UiTest::accessibleValueOf(&field), u"港币 HKD"_s);
        QSignalSpy chosen(&field, &ChoiceMenu::selectionChanged);
        field.openMenu();
        QVERIFY(field.menu());
        const QList<QAction *> actions = field.menu()->actions();
        // Five entries, with the starting HKD first and checked; triggering the second one emits
        // USD once and updates the shown title.
        QCOMPARE(actions.size(), 5);
        QVERIFY(actions.first()->isChecked());
        actions.at(1)->trigger();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), u"USD"_s);
        QCOMPARE(field.shownTitle(), u"美元 USD"_s);
        field.menu()->close();

        // A code missing from the list is shown bare, with no label in front.
        CurrencyField unknown(u"币种"_s, claimCurrencies(), u"JPY"_s);
        QCOMPARE(unknown.shownTitle(), u"JPY"_s);
    }

    void aSectionCountsItsOwnFiles()
    {
        // Only files whose category matches the section's own are counted, so the same two-file
        // list gives Receipt one file and Other none. The status text and the upload button text
        // both switch once a file is present.
        const ClaimAttachment receipt = file(u"r.pdf"_s, u"Receipt"_s);
        const ClaimAttachment statement = file(u"s.pdf"_s, u"Credit Card Statement"_s);
        SectionHarness receipts(u"Receipt"_s, true, {receipt, statement});
        QCOMPARE(receipts.section->statusLabel()->text(), u"已上传 1 个文件"_s);
        QCOMPARE(receipts.section->uploadButton()->text(), u"继续上传"_s);
        QVERIFY(UiTest::findByAccessibleName(receipts.section.get(), u"必交"_s)
                    ->isVisibleTo(receipts.section.get()));

        SectionHarness others(u"Other"_s, false, {receipt, statement});
        QCOMPARE(others.section->statusLabel()->text(), u"尚未上传"_s);
        QCOMPARE(others.section->uploadButton()->text(), u"上传"_s);
        QVERIFY(!UiTest::findByAccessibleName(others.section.get(), u"必交"_s)
                     ->isVisibleTo(others.section.get()));
        // Clicking upload only calls the upload action and leaves the list alone.
        others.section->uploadButton()->click();
        QCOMPARE(others.uploads, 1);
    }

    // At four files the upload button stays enabled; at five it is disabled.
    void uploadsStopAtFiveFilesButDropsStillArrive_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("four") << 4 << true;
        QTest::newRow("five") << 5 << false;
    }

    void uploadsStopAtFiveFilesButDropsStillArrive()
    {
        QFETCH(int, count);
        QFETCH(bool, enabled);
        QList<ClaimAttachment> files;
        for (int i = 0; i < count; ++i)
            files.append(file(u"f%1.pdf"_s.arg(i), u"Receipt"_s));
        // None of them is "Other": the limit counts the whole list.
        SectionHarness others(u"Other"_s, false, files);
        QCOMPARE(others.section->uploadButton()->isEnabled(), enabled);

        // A local file URL is accepted on drag enter and marks the section as targeted. The drop
        // passes the URLs to the drop action and clears the mark, even when five files have
        // disabled the upload button.
        QMimeData local;
        local.setUrls({QUrl::fromLocalFile(u"/tmp/a.pdf"_s)});
        QDragEnterEvent localEnter(QPoint(5, 5), Qt::CopyAction, &local, Qt::LeftButton,
                                   Qt::NoModifier);
        QCoreApplication::sendEvent(others.section.get(), &localEnter);
        QVERIFY(localEnter.isAccepted());
        QVERIFY(others.section->isTargeted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &local, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(others.section.get(), &drop);
        QCOMPARE(others.drops.size(), 1);
        QVERIFY(!others.section->isTargeted());

        // Remote addresses are never taken.
        QMimeData remote;
        remote.setUrls({QUrl(u"https://example.com/a.pdf"_s)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &remote, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(others.section.get(), &enter);
        QVERIFY(!enter.isAccepted());
        QVERIFY(!others.section->isTargeted());
        QDropEvent remoteDrop(QPointF(5, 5), Qt::CopyAction, &remote, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(others.section.get(), &remoteDrop);
        // A drop carrying only a remote URL is ignored, so the count stays at the one local drop.
        QCOMPARE(others.drops.size(), 1);
    }

    void removingAndPreviewingAFile()
    {
        const ClaimAttachment a = file(u"a.pdf"_s, u"Receipt"_s);
        const ClaimAttachment b = file(u"b.pdf"_s, u"Other"_s);
        const ClaimAttachment c = file(u"c.pdf"_s, u"Receipt"_s);
        SectionHarness receipts(u"Receipt"_s, true, {a, b, c});
        // Each file row carries the file name as its accessible name; both its preview button and
        // its name button call preview with that file.
        QWidget *row = UiTest::findByAccessibleName(receipts.section.get(), u"c.pdf"_s);
        QVERIFY(row);
        UiTest::findByAccessibleName<AppButton>(row, u"预览"_s)->click();
        UiTest::findByAccessibleName<PaintedButton>(row, u"c.pdf"_s)->click();
        QCOMPARE(receipts.previewed, (QList<QUuid>{c.id, c.id}));

        row = UiTest::findByAccessibleName(receipts.section.get(), u"a.pdf"_s);
        UiTest::findByAccessibleName<AppButton>(row, u"移除"_s)->click();
        // Removing a drops only that file and keeps b, from another category, in place. The count
        // then recounts to one, because b is not a Receipt.
        QCOMPARE(receipts.list, (QList<ClaimAttachment>{b, c}));
        QCOMPARE(receipts.section->statusLabel()->text(), u"已上传 1 个文件"_s);
    }

    // The highlight frame reaches 8 points beyond the section without taking
    // room: lighting it up for a drop, or marking an error, moves nothing.
    void theHighlightFrameMovesNothing()
    {
        // The stage outlives the section it holds.
        UiTest::Stage stage;
        // The harness is declared after the stage, so it is destroyed first. Deleting a widget
        // detaches it from its parent, which keeps the stage from deleting the section a second
        // time.
        SectionHarness receipts(u"Receipt"_s, true, {file(u"a.pdf"_s, u"Receipt"_s)});
        stage.resize(500, 400);
        auto *layout = new QVBoxLayout(&stage);
        // The 24-point margins exceed the frame's 8-point overhang, so the whole frame stays
        // inside the stage.
        layout->setContentsMargins(24, 24, 24, 24);
        auto *above = new QWidget;
        above->setFixedHeight(20);
        layout->addWidget(above);
        layout->addWidget(receipts.section.get());
        layout->addStretch();
        stage.showActive();
        AttachmentCategorySection *section = receipts.section.get();
        // The section's content lines up with its neighbours.
        QCOMPARE(section->geometry().left(), above->geometry().left());
        QCOMPARE(section->uploadButton()->mapTo(&stage, QPoint(0, 0)).x() +
                     section->uploadButton()->width(),
                 above->geometry().right() + 1);
        QWidget *frame = section->highlightFrame();
        QVERIFY(frame);
        QVERIFY(frame->isVisible());
        // Both geometries are in the same parent's coordinates. With the section at x 24 and 452
        // wide, the frame sits at x 16 and is 468 wide.
        QCOMPARE(frame->geometry(), section->geometry().adjusted(-8, -8, 8, 8));
        // The frame covers the section's edges, so it must not catch clicks or drags meant for the
        // controls beneath.
        QVERIFY(frame->testAttribute(Qt::WA_TransparentForMouseEvents));

        const QRect before = section->geometry();
        const QRect button = section->uploadButton()->geometry();
        QMimeData local;
        local.setUrls({QUrl::fromLocalFile(u"/tmp/a.pdf"_s)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &local, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(section, &enter);
        QVERIFY(section->isTargeted());
        section->setError(u"请上传收据。"_s);
        // Flushes pending layout so the targeted state and the error have taken effect before
        // positions are compared.
        UiTest::layOut();
        QCOMPARE(section->geometry().topLeft(), before.topLeft());
        QCOMPARE(section->uploadButton()->geometry(), button);
        QCOMPARE(frame->geometry(), section->geometry().adjusted(-8, -8, 8, 8));

        // The frame follows the section when it hides.
        section->hide();
        QVERIFY(!frame->isVisible());
        section->show();
        QVERIFY(frame->isVisible());
    }

    void anErrorIsShownUnderTheRows()
    {
        SectionHarness receipts(u"Receipt"_s, true, {});
        // message() is an empty optional until setError is called.
        QVERIFY(!receipts.section->errorText()->message());
        receipts.section->setError(u"请上传收据。"_s);
        QCOMPARE(receipts.section->errorText()->message(), std::optional(u"请上传收据。"_s));
    }

    void thePayeeRowSpellsOutTheFPSIdentity_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("fpsName");
        QTest::addColumn<QString>("line");
        // The phone gets a +852 prefix and is joined to the name with a full-width comma; a
        // missing field gets its own placeholder. Whitespace is not trimmed, so two spaces still
        // count as a phone.
        QTest::newRow("complete") << u"91234567"_s << u"CHAN TAI MAN"_s
                                  << u"FPS +852 91234567，CHAN TAI MAN"_s;
        QTest::newRow("missing") << QString() << QString() << u"FPS 未填写，未填写 FPS 收款姓名"_s;
        QTest::newRow("spaces count")
            << u"  "_s << QString() << u"FPS +852   ，未填写 FPS 收款姓名"_s;
    }

    void thePayeeRowSpellsOutTheFPSIdentity()
    {
        QFETCH(QString, phone);
        QFETCH(QString, fpsName);
        QFETCH(QString, line);
        PayeeProfile profile = Fixtures::person(u"alice"_s);
        // The name label title-cases the names and puts first before last, so "tai man" and "chan"
        // give "Tai Man Chan".
        profile.firstName = u"tai man"_s;
        profile.lastName = u"chan"_s;
        profile.phone = phone;
        profile.fpsName = fpsName;
        int edits = 0;
        // true shows an edit button whose click runs the callback once.
        PayeeSummaryRow row(profile, true, [&edits] { ++edits; });
        QCOMPARE(row.fpsLabel()->text(), line);
        QCOMPARE(row.nameLabel()->text(), u"收款人：Tai Man Chan"_s);
        QVERIFY(row.editButton());
        row.editButton()->click();
        QCOMPARE(edits, 1);

        // With false there is no edit button, so an empty callback is enough.
        PayeeSummaryRow fixed(profile, false, {});
        QVERIFY(!fixed.editButton());
        profile.firstName.clear();
        profile.lastName.clear();
        // setProfile rebuilds the labels; with both names empty only the prefix remains.
        fixed.setProfile(profile);
        QCOMPARE(fixed.nameLabel()->text(), u"收款人："_s);
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestComposerControls)
#include "tst_ComposerControls.moc"
