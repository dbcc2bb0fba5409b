/*
 * Drives ClaimComposer, the sheet that creates, edits, copies or administers a claim, against a
 * fake backend or a guest workspace. After the store, the constructor takes an optional budget, an
 * own claim to edit, a template to copy, and another member's claim to administer; which of these
 * is given picks the mode and the buttons. Tests fill fields through widgets or setters, call
 * submit, saveDraft or the buttons, then read field errors, the action bar message, alerts, and
 * the workspace PATCH bodies the backend recorded. A sheet that succeeds deletes itself, so tests
 * wait for its guarded pointer to clear before reading what was pushed. The clock is pinned in
 * init, and every global override is undone in cleanup.
 */
#include "app/AppTestSupport.h"
#include "claims/AttachmentCategorySection.h"
#include "claims/ClaimAllowance.h"
#include "claims/ClaimComposer.h"
#include "claims/CurrencyField.h"
#include "claims/PayeeSummaryRow.h"
#include "cloud/CloudAPI.h"
#include "model/BudgetRules.h"
#include "model/Formatters.h"
#include "model/Json.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/AppAlert.h"
#include "ui/AppButton.h"
#include "ui/Appearance.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/FormField.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/ReadingOrder.h"
#include "ui/SheetActionBar.h"
#include "ui/UiTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// "Now" for every test: between the fixtures' earliest document date and deadline.
const Date now(850000000);

// value() assumes a well-formed literal.
Decimal decimal(const char *text)
{
    return Decimal::fromString(QByteArray(text)).value();
}

// A sheet made by the test: it deletes itself when it closes, so the test
// holds it by a guarded pointer and deletes what is left at the end.
struct Owned {
    QPointer<ClaimComposer> sheet;
    // Delete-on-close means the sheet can vanish while the test runs; the QPointer clears itself
    // when it does.
    explicit Owned(ClaimComposer *made)
        : sheet(made)
    {
        sheet->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Deleting a null pointer does nothing, so a sheet that already closed is not deleted twice.
    ~Owned() { delete sheet.data(); }
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    ClaimComposer *operator->() const { return sheet.data(); }
    ClaimComposer *get() const { return sheet.data(); }
};

// Replaces the whole text in one edit instead of key by key; a missing field records a failure
// here.
void paste(QLineEdit *edit, const QString &text)
{
    QVERIFY(edit);
    edit->selectAll();
    edit->insert(text);
}

// Finds only a visible button, so a hidden action with the same name is never clicked.
AppButton *button(QWidget *root, const QString &name)
{
    return UiTest::findVisibleByAccessibleName<AppButton>(root, name);
}

// Names come in the action bar's child order, and visibility is judged relative to the composer,
// so this works before the sheet is shown.
QStringList visibleButtons(ClaimComposer *composer)
{
    QStringList names;
    for (AppButton *b : composer->actionBar()->findChildren<AppButton *>()) {
        if (b->isVisibleTo(composer))
            names.append(UiTest::accessibleNameOf(b));
    }
    return names;
}

// A small real picture on disk.
QString writePicture(const QDir &dir, const QString &name)
{
    // A small filled image, well under the attachment size limit.
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

ClaimAttachment attachmentOf(const QString &name, const QString &category)
{
    // The content begins like a PDF, so the attachment is a non-empty file.
    ClaimAttachment attachment = Fixtures::attachment(name, "%PDF-1.4 test");
    attachment.category = category;
    return attachment;
}

// The claims of the last workspace PATCH the backend received.
QJsonArray pushedClaims(const FakeBackend &backend)
{
    // Only the last PATCH is read; with none sent the result is empty, so callers that take
    // first() assume a push happened.
    const QList<RecordedRequest> patches = backend.requests(u"PATCH"_s, u"v1/workspace"_s);
    if (patches.isEmpty())
        return {};
    return patches.last().json().value(u"claims"_s).toObject().value(u"upsert"_s).toArray();
}

} // namespace

class TestClaimComposer : public QObject {
    Q_OBJECT

    // A signed-in session: "alice" is a member and administrator of one open
    // budget with a cap of 1000; "bob" is a member.
    std::unique_ptr<FakeBackend> m_backend;
    // Kept from sign-in beside the store; cleanup releases the store, then the API, then the
    // backend.
    std::shared_ptr<CloudAPI> m_api;
    std::unique_ptr<WorkspaceStore> m_store;
    Budget m_budget;
    FakeBackend::Account m_alice;
    FakeBackend::Account m_bob;
    // Folder for pictures and PDFs written by the file tests, made once for the whole run.
    QTemporaryDir m_files;

    // Seeds the backend's budgets and claims before opening the workspace, so the store's first
    // load already holds them. Tests that need an own claim sign in once to learn the profile,
    // build the claim, reset the store and sign in again with it.
    void signIn(const QList<Claim> &claims = {})
    {
        m_backend->setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{m_budget}));
        m_backend->setCollection(u"claims"_s, Fixtures::jsonArray(claims));
        auto signedIn = TestSupport::openSignedInWorkspace(*m_backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        m_api = signedIn.api;
        m_store = std::move(signedIn.store);
        QVERIFY(m_store);
    }

    // Uses the second account's ID so claims built from it belong to another member.
    PayeeProfile bobProfile() const { return Fixtures::person(u"bob"_s, m_bob.accountID); }

    // A claim of the signed-in member's that passes every check.
    Claim ownClaim(ClaimStatus status) const
    {
        // A receipt plus the gift-card flag meet every attachment rule, and the category is one of
        // the preset kinds.
        Claim claim = Fixtures::claim(m_store->profile(), m_budget.id, status,
                                      {attachmentOf(u"receipt.pdf"_s, u"Receipt"_s)});
        claim.paidWithAppleGiftCard = true;
        claim.category = u"AI tools"_s;
        return claim;
    }

    // Fills a new member's form so that it passes every field check.
    void fillValidForm(ClaimComposer *composer, const QString &amount = u"120.5"_s)
    {
        // The amount goes through the field as a member would enter it; the gift card removes the
        // statement requirement, and the document date is earlier than the pinned now.
        paste(UiTest::findByAccessibleName<QLineEdit>(composer, u"单据金额（HKD）"_s), amount);
        auto *title = UiTest::findByAccessibleName<QPlainTextEdit>(composer, u"描述"_s);
        QVERIFY(title);
        title->setPlainText(u"ChatGPT subscription"_s);
        composer->setPaidWithAppleGiftCard(true);
        composer->setAttachments({attachmentOf(u"receipt.pdf"_s, u"Receipt"_s)});
        composer->setDocumentDate(Date(800000000));
    }

    // Waits for the store to reload from the backend.
    void refreshStore() { TestSupport::await(m_store->refresh()); }

private slots:
    void initTestCase()
    {
        Animations::setReducedMotion(true);
        QVERIFY(m_files.isValid());
    }

    void init()
    {
        // Pinned again in every test because some tests move the clock.
        Clock::setNow(now);
        m_backend = std::make_unique<FakeBackend>();
        // Two users, both members with a cap of 1000; only the first is an administrator.
        m_alice = m_backend->addUser(u"alice"_s, u"pw-alice-1"_s);
        m_bob = m_backend->addUser(u"bob"_s, u"pw-bob-1"_s);
        m_budget = Fixtures::budget(u"Software"_s);
        m_budget.memberIDs = {m_alice.accountID, m_bob.accountID};
        m_budget.administratorIDs = {m_alice.accountID};
        m_budget.memberLimits = {Fixtures::memberLimit(u"alice"_s, 1000),
                                 Fixtures::memberLimit(u"bob"_s, 1000)};
    }

    void cleanup()
    {
        // Released in reverse order of creation, then the global appearance and clock overrides
        // are dropped.
        m_store.reset();
        m_api.reset();
        m_backend.reset();
        Appearance::setOverride(std::nullopt);
        Clock::setNow(std::nullopt);
    }

    // --- Initialisation ---

    void aCopyStartsFromItsTemplateWithoutFiles()
    {
        // The template goes in the copy position with no budget, so the budget comes from the
        // template.
        signIn();
        Claim source = ownClaim(ClaimStatus::approved);
        source.currency = u"USD"_s;
        source.rate = decimal("7.8");
        source.amount = decimal("12.5");
        source.category = u"Cloud hosting"_s;
        Owned copy(
            new ClaimComposer(m_store.get(), std::nullopt, std::nullopt, source, std::nullopt));
        QCOMPARE(copy->mode(), ClaimComposer::Mode::copy);
        QCOMPARE(copy->currency(), u"USD"_s);
        QCOMPARE(copy->amount(), u"12.5"_s);
        // Rate 7.8 is shown with three decimals as 7.800, and a category outside the preset kinds
        // becomes Other with its text kept.
        QCOMPARE(copy->rate(), u"7.800"_s);
        QCOMPARE(copy->categoryKind(), u"Other"_s);
        QCOMPARE(copy->otherCategory(), u"Cloud hosting"_s);
        QCOMPARE(copy->title(), source.title);
        QCOMPARE(copy->remarks(), source.remarks);
        QCOMPARE(copy->documentDate(), source.documentDate);
        // Neither files nor the link to the source claim are carried into a copy.
        QVERIFY(copy->attachments().isEmpty());
        QVERIFY(!copy->originalClaim());
        QCOMPARE(copy->budgetID(), std::optional(m_budget.id));
        QCOMPARE(UiTest::findByAccessibleName<QLineEdit>(copy.get(), u"汇率"_s)->text(),
                 u"7.800"_s);

        // A budget passed beside the template wins; a missing category is "AI tools".
        const Budget other = Fixtures::budget(u"Other"_s);
        // A template with no category, a zero amount and HKD, opened beside another budget.
        source.category.reset();
        source.amount = Decimal();
        source.currency = u"HKD"_s;
        Owned second(new ClaimComposer(m_store.get(), other, std::nullopt, source, std::nullopt));
        QCOMPARE(second->budgetID(), std::optional(other.id));
        QCOMPARE(second->categoryKind(), u"AI tools"_s);
        // A zero amount shows as an empty field; in HKD the rate value is empty while its disabled
        // field shows 1.
        QVERIFY(second->amount().isEmpty());
        QVERIFY(second->rate().isEmpty());
        QCOMPARE(UiTest::findByAccessibleName<QLineEdit>(second.get(), u"汇率"_s)->text(), u"1"_s);
        // No budget in the store: the heading asks for one and nothing can be sent.
        second->submit(false);
        QCOMPARE(second->error(), u"请选择所属预算。"_s);
        // Saving a draft stops on the missing budget too, with its own message.
        second->saveDraft();
        QCOMPARE(second->error(), u"请选择预算后再保存草稿。"_s);
    }

    void theEditedPayeeFollowsTheClaimsStatus()
    {
        signIn();
        QVERIFY(!m_store->profile().fpsName.isEmpty());
        // A sent-back claim keeps its own payee, except that a blank fpsName of spaces is taken
        // from the profile in upper case; its phone stays.
        Claim sentBack = ownClaim(ClaimStatus::changesRequested);
        sentBack.payee.fpsName = u"  "_s;
        sentBack.payee.phone = u"98765432"_s;
        Owned edit(
            new ClaimComposer(m_store.get(), std::nullopt, sentBack, std::nullopt, std::nullopt));
        QCOMPARE(edit->payee().fpsName, m_store->profile().fpsName.toUpper());
        QCOMPARE(edit->payee().phone, u"98765432"_s);
        // The payee of a sent-back claim can't be edited here.
        QVERIFY(!edit->payeeRow()->editButton());

        // A draft takes the whole current profile, dropping its stored phone, and the payee can be
        // edited.
        Claim draft = ownClaim(ClaimStatus::draft);
        draft.payee.phone = u"98765432"_s;
        Owned editDraft(
            new ClaimComposer(m_store.get(), std::nullopt, draft, std::nullopt, std::nullopt));
        QCOMPARE(editDraft->payee(), m_store->profile());
        QVERIFY(editDraft->payeeRow()->editButton());
    }

    void chineseTextNeverStaysInTheEnglishFields()
    {
        signIn();
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        auto *title = UiTest::findByAccessibleName<QPlainTextEdit>(composer.get(), u"描述"_s);
        QVERIFY(title);
        // Typed "Taxi", then inserted text with CJK characters and a full-width comma; those are
        // dropped, leaving "Taxi fare" in both the model and the widget.
        QTest::keyClicks(title, u"Taxi"_s);
        title->insertPlainText(u"出租车 fare，"_s);
        QCOMPARE(composer->title(), u"Taxi fare"_s);
        QCOMPARE(title->toPlainText(), u"Taxi fare"_s);
        composer->setCategoryKind(u"Other"_s);
        // In the other-category field the CJK character is dropped but the leading space stays,
        // and resolvedCategory trims it to "hosting".
        paste(UiTest::findByAccessibleName<QLineEdit>(composer.get(), u"其他类别"_s),
              u"云 hosting"_s);
        QCOMPARE(composer->otherCategory(), u" hosting"_s);
        QCOMPARE(composer->resolvedCategory(), u"hosting"_s);
    }

    void theFormFollowsTheCurrencyAndTheGiftCard()
    {
        signIn();
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        // In HKD the rate stays at 1: not required, disabled, and without the lookup button.
        FormField *rate = composer->formField(ComposerField::rate);
        auto *rateInput = UiTest::findByAccessibleName<QLineEdit>(composer.get(), u"汇率"_s);
        QCOMPARE(rate->title(), u"汇率"_s);
        QVERIFY(!rate->isRequired());
        QCOMPARE(rateInput->text(), u"1"_s);
        QVERIFY(!rateInput->isEnabled());
        QVERIFY(!UiTest::findVisibleByAccessibleName(composer.get(), u"去查询"_s));
        // Switching to USD names the currency in the rate title and the amount label, requires a
        // typed rate and exchange evidence, and shows the lookup button.
        composer->setCurrency(u"USD"_s);
        QCOMPARE(rate->title(), u"汇率（1 USD 兑换的港币）"_s);
        QVERIFY(rate->isRequired());
        QVERIFY(rateInput->isEnabled());
        QVERIFY(rateInput->text().isEmpty());
        QVERIFY(UiTest::findVisibleByAccessibleName(composer.get(), u"去查询"_s));
        QVERIFY(UiTest::findByAccessibleName<QLineEdit>(composer.get(), u"单据金额（USD）"_s));
        QVERIFY(composer->section(u"Exchange Rate Evidence"_s)->isRequired());

        // The statement section goes with the gift card, unless it holds a file.
        AttachmentCategorySection *statements = composer->section(u"Credit Card Statement"_s);
        QVERIFY(statements->isVisibleTo(composer.get()));
        // The gift card hides the statement section; a statement file brings it back, but not as
        // required.
        composer->setPaidWithAppleGiftCard(true);
        QVERIFY(!statements->isVisibleTo(composer.get()));
        composer->setAttachments({attachmentOf(u"s.pdf"_s, u"Credit Card Statement"_s)});
        QVERIFY(statements->isVisibleTo(composer.get()));
        QVERIFY(!statements->isRequired());
    }

    void theAllowancePanelShowsWithOrWithoutABudget()
    {
        signIn();
        Owned without(new ClaimComposer(m_store.get(), std::nullopt, std::nullopt, std::nullopt,
                                        std::nullopt));
        // Shown so visibility checks reflect the laid-out panel.
        without->show();
        // No budget: the panel stays and says why it has no bars.
        QVERIFY(without->allowancePanel()->isVisibleTo(without.get()));
        QVERIFY(!without->allowances());
        bool said = false;
        // Searches the panel's labels for a visible one with the no-budget message.
        for (PaletteLabel *label : without->allowancePanel()->findChildren<PaletteLabel *>())
            said = said || (label->text() == u"未选择预算，选择预算后才能查看额度。"_s &&
                            label->isVisibleTo(without.get()));
        QVERIFY(said);

        // With a budget: the shared allowance bars, with this claim pending.
        Owned with(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        with->show();
        MemberAllowances *bars = with->allowances();
        QVERIFY(bars);
        // The cap of 1000 comes from the budget fixture; the typed amount reaches the bars as this
        // claim's pending figure under its label, and the bars are set to block submission.
        QCOMPARE(bars->figures().ownLimit, std::optional(Decimal(1000)));
        paste(UiTest::findByAccessibleName<QLineEdit>(with.get(), u"单据金额（HKD）"_s), u"250"_s);
        QCOMPARE(bars->bars()->inputs().pending, Decimal(250));
        QCOMPARE(bars->bars()->inputs().pendingLabel, u"本次"_s);
        QVERIFY(bars->bars()->inputs().blocksSubmission);
    }

    // --- Validation ---

    void validation_data()
    {
        // Each row is one form; flagged lists field names in ComposerField order, and summary is
        // the action bar text.
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("otherCategory"); // empty: "AI tools"
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("giftCard");
        QTest::addColumn<QStringList>("files"); // categories
        QTest::addColumn<QStringList>("flagged");
        QTest::addColumn<QString>("summary");

        // More than one error gives a count instead of one message: 4 for an untouched HKD form,
        // since the category has a default and the test sets the date.
        const QString four = u"还有 4 项需要填写或修改，已在表单中用红色标出。"_s;
        QTest::newRow("untouched HKD")
            << u"HKD"_s << QString() << QString() << QString() << QString() << false
            << QStringList() << QStringList{u"receipt"_s, u"amount"_s, u"title"_s, u"statement"_s}
            << four;
        // USD adds the rate and the exchange evidence, making 6.
        QTest::newRow("untouched USD")
            << u"USD"_s << QString() << QString() << QString() << QString() << false
            << QStringList() << QStringList{u"receipt"_s, u"amount"_s,    u"rate"_s,
                                            u"title"_s,   u"statement"_s, u"exchange"_s}
            << u"还有 6 项需要填写或修改，已在表单中用红色标出。"_s;
        const QStringList complete{u"Receipt"_s};
        // A single error shows its own message; a category of spaces counts as not written in
        // English.
        QTest::newRow("blank other category")
            << u"HKD"_s << u"  "_s << u"12.34"_s << QString() << u"Fee"_s << true << complete
            << QStringList{u"category"_s} << u"请用英文填写类别。"_s;
        QTest::newRow("three decimals")
            << u"HKD"_s << QString() << u"12.345"_s << QString() << u"Fee"_s << true << complete
            << QStringList{u"amount"_s}
            << u"请输入大于零的金额，最多 2 位小数，只用数字和小数点。"_s;
        QTest::newRow("zero amount") << u"HKD"_s << QString() << u"0"_s << QString() << u"Fee"_s
                                     << true << complete << QStringList{u"amount"_s}
                                     << u"请输入大于零的金额，最多 2 位小数，只用数字和小数点。"_s;
        // Spaces are a malformed amount, not an empty one, so they get the format message instead
        // of the fill-in one.
        QTest::newRow("spaces are not empty")
            << u"HKD"_s << QString() << u"  "_s << QString() << u"Fee"_s << true << complete
            << QStringList{u"amount"_s}
            << u"请输入大于零的金额，最多 2 位小数，只用数字和小数点。"_s;
        QTest::newRow("empty amount")
            << u"HKD"_s << QString() << QString() << QString() << u"Fee"_s << true << complete
            << QStringList{u"amount"_s} << u"请填写单据金额。"_s;
        // In HKD a junk rate is never read.
        QTest::newRow("HKD ignores the rate")
            << u"HKD"_s << QString() << u"12.34"_s << u"junk"_s << u"Fee"_s << true << complete
            << QStringList() << QString();
        const QStringList foreignFiles{u"Receipt"_s, u"Exchange Rate Evidence"_s};
        // USD with rate 7.8 and both files passes; 7.8001 has four decimals, one more than
        // allowed.
        QTest::newRow("rate 7.8") << u"USD"_s << QString() << u"10"_s << u"7.8"_s << u"Fee"_s
                                  << true << foreignFiles << QStringList() << QString();
        QTest::newRow("rate of four decimals")
            << u"USD"_s << QString() << u"10"_s << u"7.8001"_s << u"Fee"_s << true << foreignFiles
            << QStringList{u"rate"_s} << u"请输入大于零的汇率，最多 3 位小数。"_s;
        QTest::newRow("empty rate")
            << u"USD"_s << QString() << u"10"_s << QString() << u"Fee"_s << true << foreignFiles
            << QStringList{u"rate"_s} << u"请填写付款当天的汇率。"_s;
        // Without the gift card the statement becomes required.
        QTest::newRow("no statement without gift card")
            << u"HKD"_s << QString() << u"10"_s << QString() << u"Fee"_s << false << complete
            << QStringList{u"statement"_s}
            << u"请上传信用卡账单；使用 Apple Gift Card 付款时无需上传。"_s;
        // Any non-HKD currency needs exchange evidence, EUR here.
        QTest::newRow("no exchange evidence")
            << u"EUR"_s << QString() << u"10"_s << u"8.5"_s << u"Fee"_s << true << complete
            << QStringList{u"exchange"_s} << u"非港币报销须上传付款当天的汇率证明。"_s;
    }

    void validation()
    {
        QFETCH(QString, currency);
        QFETCH(QString, otherCategory);
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QFETCH(QString, title);
        QFETCH(bool, giftCard);
        QFETCH(QStringList, files);
        QFETCH(QStringList, flagged);
        QFETCH(QString, summary);

        signIn();
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        composer->setDocumentDate(Date(800000000));
        composer->setCurrency(currency);
        if (!otherCategory.isEmpty()) {
            composer->setCategoryKind(u"Other"_s);
            composer->setOtherCategory(otherCategory);
        }
        // The amount field is found by its label, which names the currency.
        paste(UiTest::findByAccessibleName<QLineEdit>(composer.get(),
                                                      u"单据金额（"_s + currency + u"）"_s),
              amount);
        // For HKD the rate field is disabled, so the rate is set through the setter.
        if (currency != u"HKD"_s)
            paste(UiTest::findByAccessibleName<QLineEdit>(composer.get(), u"汇率"_s), rate);
        else
            composer->setRate(rate);
        composer->setTitle(title);
        composer->setPaidWithAppleGiftCard(giftCard);
        QList<ClaimAttachment> attachments;
        for (const QString &category : files)
            attachments.append(attachmentOf(category + u".pdf"_s, category));
        composer->setAttachments(attachments);

        // Nothing shows before the first submission.
        QVERIFY(!composer->fieldError(ComposerField::amount));
        QVERIFY(composer->actionBar()->error().isEmpty());
        QVERIFY(!composer->formField(ComposerField::amount)->error());

        // Submitting a valid form would go to the store; this test only
        // looks at forms that fail.
        if (flagged.isEmpty()) {
            QVERIFY(composer->validationErrors().isEmpty());
            return;
        }
        // Submitting reveals the errors and stops before any request, so the sheet is idle
        // afterwards.
        composer->submit(false);
        QVERIFY(!composer->isBusy());
        QStringList names;
        const QMap<ComposerField, QString> errors = composer->validationErrors();
        // Indexed by the enum's integer value, so this list must follow ComposerField's
        // declaration order; QMap iterates keys in that order, so names come out in flagged's
        // order.
        static const QStringList fieldNames{u"category"_s,  u"receipt"_s, u"date"_s,
                                            u"amount"_s,    u"rate"_s,    u"title"_s,
                                            u"statement"_s, u"exchange"_s};
        for (auto it = errors.cbegin(); it != errors.cend(); ++it)
            names.append(fieldNames.at(int(it.key())));
        QCOMPARE(names, flagged);
        QCOMPARE(composer->actionBar()->error(), summary);
        // The form scrolls to the first field, in enum order, that has an error.
        QCOMPARE(composer->lastScrollTarget(), std::optional(errors.firstKey()));
        // Each place shows its own message.
        for (auto it = errors.cbegin(); it != errors.cend(); ++it) {
            if (FormField *field = composer->formField(it.key()))
                QCOMPARE(field->error(), std::optional(it.value()));
        }
        // The receipt error sits on its attachment section, not on a FormField.
        if (errors.contains(ComposerField::receipt))
            QCOMPARE(composer->section(u"Receipt"_s)->error(),
                     std::optional(errors.value(ComposerField::receipt)));
        QVERIFY(m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).isEmpty());
    }

    void theDateRuleSpeaksAtOnceAndFixesFollowLive()
    {
        signIn();
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        // A date before the budget's earliest document date is flagged at once, before any
        // submission, while the other fields stay quiet.
        composer->setDocumentDate(Date(600000000));
        const QString message =
            u"此预算仅接受 "_s + formatDate(m_budget.earliestDocumentDate) + u" 及之后的单据。"_s;
        QCOMPARE(composer->formField(ComposerField::date)->error(), std::optional(message));
        QCOMPARE(composer->fieldError(ComposerField::amount), std::nullopt);
        // The picker offers nothing later than the end of today in Hong Kong.
        QCOMPARE(composer->documentDateRange().upper, startOfDay(0).addingSeconds(86399));
        // The lower bound is the budget's earliest document date.
        QCOMPARE(composer->documentDateRange().lower, m_budget.earliestDocumentDate);

        // Submitting flags the other fields too; receipt comes before date in field order, so the
        // scroll goes there.
        composer->submit(false);
        QCOMPARE(composer->lastScrollTarget(), std::optional(ComposerField::receipt));
        composer->setAttachments({attachmentOf(u"r.pdf"_s, u"Receipt"_s)});
        composer->setPaidWithAppleGiftCard(true);
        composer->setTitle(u"Fee"_s);
        composer->setAmount(u"10"_s);
        // With every other field filled, the date is the only error left, so the action bar shows
        // its message live; a valid date clears it from both places.
        QCOMPARE(composer->actionBar()->error(), message);
        composer->setDocumentDate(Date(800000000));
        QVERIFY(composer->actionBar()->error().isEmpty());
        QVERIFY(!composer->formField(ComposerField::date)->error());
    }

    void theFormScrollsToTheFirstPlaceInError()
    {
        signIn();
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        composer->show();
        // Waits for exposure so the scroll area has a real size and can scroll.
        QVERIFY(QTest::qWaitForWindowExposed(composer.get()));
        fillValidForm(composer.get());
        // Only the title is emptied, so it is the single error and the scroll target.
        composer->setTitle(QString());
        QScrollBar *bar = composer->scrollArea()->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        composer->submit(false);
        QCOMPARE(composer->lastScrollTarget(), std::optional(ComposerField::title));
        // The scroll lands after submit returns, so the value is polled.
        QTRY_VERIFY(bar->value() > 0);
        QCOMPARE(composer->actionBar()->error(), u"请填写描述。"_s);
    }

    void submissionGates_data()
    {
        // Each row names a gate that lets every field pass but stops the submission, with its
        // message; an archived budget answers like a passed deadline.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("a budget total of zero")
            << u"zero total"_s << u"请联系管理员修正此预算的设置。"_s;
        QTest::newRow("past the deadline") << u"late"_s << u"已超过提交截止时间。"_s;
        QTest::newRow("archived") << u"archived"_s << u"已超过提交截止时间。"_s;
        QTest::newRow("payee details incomplete")
            << u"payee"_s << u"请先在“个人资料”中完整填写有效的收款人资料。"_s;
        QTest::newRow("closed while the cap alert is open")
            << u"closed at sending"_s << u"此预算已停止接受申请。"_s;
    }

    // Gates that stop a form which passes every field check.
    void submissionGates()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        // Budget changes come before sign-in so the backend serves them.
        if (situation == u"zero total"_s)
            m_budget.total = Decimal();
        if (situation == u"archived"_s)
            m_budget.archived = true;
        Claim approved;
        if (situation == u"closed at sending"_s) {
            // Most of the cap used, so that the submission asks first.
            signIn();
            approved = ownClaim(ClaimStatus::approved);
            // 900 approved of the 1000 cap leaves 100, so a claim of 200 goes through the cap
            // alert first.
            approved.amount = decimal("900");
            m_store.reset();
            signIn({approved});
        } else {
            signIn();
        }
        if (situation == u"payee"_s) {
            // A profile without a phone leaves the payee incomplete.
            PayeeProfile profile = m_store->profile();
            profile.phone.clear();
            WorkspaceRecordWriter(*m_store).setProfile(profile);
        }
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        composer->show();
        fillValidForm(composer.get(), u"200"_s);
        // The clock moves a minute past the deadline after the form is built, so only the
        // submission sees it.
        if (situation == u"late"_s)
            Clock::setNow(Date(m_budget.deadline.secondsSinceReferenceDate() + 60));
        composer->submit(false);
        if (situation == u"closed at sending"_s) {
            AppAlert *alert = nullptr;
            QTRY_VERIFY((alert = composer->findChild<AppAlert *>()));
            // The deadline passes while the alert is open.
            Clock::setNow(Date(m_budget.deadline.secondsSinceReferenceDate() + 60));
            // The alert offers the payable 100 (1000 − 900); pressing it checks the budget again
            // and finds it closed.
            QVERIFY(alert->press(u"按 "_s + formatHKD(decimal("100")) + u" 提交"_s));
            QTRY_VERIFY(!composer->findChild<AppAlert *>());
        }
        QCOMPARE(composer->error(), message);
        QCOMPARE(composer->actionBar()->error(), message);
        // The sheet stays open and idle, with the message in both places.
        QVERIFY(!composer->isBusy());
        QVERIFY(composer.get());
        // Nothing is left in flight that could still reach the backend.
        QVERIFY(TestSupport::waitForStoreIdle(*m_store));
        QVERIFY(m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).isEmpty());
    }

    void aReopenedUntitledDraftCanBeSubmitted()
    {
        signIn();
        Claim draft = ownClaim(ClaimStatus::draft);
        // The stored placeholder title.
        draft.title = ClaimComposer::untitledDraftTitle;
        draft.amount = decimal("30");
        m_store.reset();
        signIn({draft});
        Owned composer(
            new ClaimComposer(m_store.get(), std::nullopt, draft, std::nullopt, std::nullopt));
        composer->show();
        QVERIFY(QTest::qWaitForWindowExposed(composer.get()));
        // The stored default is not the member's text: the field opens empty.
        auto *title = UiTest::findByAccessibleName<QPlainTextEdit>(composer.get(), u"描述"_s);
        QVERIFY(title);
        QVERIFY(title->toPlainText().isEmpty());
        QVERIFY(composer->title().isEmpty());

        // Submitting flags the empty title and scrolls to it; with a real title the same button
        // sends the claim and the sheet closes itself.
        button(composer.get(), u"提交报销单"_s)->click();
        QCOMPARE(composer->formField(ComposerField::title)->error(),
                 std::optional(u"请填写描述。"_s));
        QCOMPARE(composer->lastScrollTarget(), std::optional(ComposerField::title));
        title->setPlainText(u"Figma subscription"_s);
        button(composer.get(), u"提交报销单"_s)->click();
        QTRY_VERIFY(!composer.get());
        // The pushed claim carries the typed title and the Submitted status.
        const QJsonObject claim = pushedClaims(*m_backend).first().toObject();
        QCOMPARE(claim[u"title"_s].toString(), u"Figma subscription"_s);
        QCOMPARE(claim[u"status"_s].toString(), u"Submitted"_s);
    }

    void theClaimCheckMarksItsField_data()
    {
        // Errors found only by the claim check at submission, each with the field it marks.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("a document date after today")
            << u"future"_s << int(ComposerField::date) << u"单据日期不能晚于今天。"_s;
        QTest::newRow("an empty statement file")
            << u"empty file"_s << int(ComposerField::statement)
            << u"附件最多 5 个，每个文件不能为空且不得超过 1 MB。"_s;
    }

    // A field error that only the claim check finds at submission still
    // marks its place and scrolls there; changing the form clears the mark.
    void theClaimCheckMarksItsField()
    {
        QFETCH(QString, situation);
        QFETCH(int, field);
        QFETCH(QString, message);
        signIn();
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        composer->show();
        QVERIFY(QTest::qWaitForWindowExposed(composer.get()));
        fillValidForm(composer.get());
        if (situation == u"future"_s) {
            // startOfDay(2) is after today, so the document date is in the future.
            composer->setDocumentDate(startOfDay(2));
        } else {
            // A statement file with no bytes: the form's own checks pass it and the claim check
            // refuses it.
            ClaimAttachment empty = attachmentOf(u"statement.pdf"_s, u"Credit Card Statement"_s);
            empty.data.clear();
            empty.byteCount = 0;
            QList<ClaimAttachment> files = composer->attachments();
            files.append(empty);
            composer->setAttachments(files);
        }
        composer->submit(false);
        const auto place = ComposerField(field);
        QCOMPARE(composer->fieldError(place), std::optional(message));
        QCOMPARE(composer->actionBar()->error(), message);
        QCOMPARE(composer->lastScrollTarget(), std::optional(place));
        // The date has a FormField; the statement has only its section, which shows the message.
        if (FormField *formField = composer->formField(place))
            QCOMPARE(formField->error(), std::optional(message));
        else
            QCOMPARE(composer->section(u"Credit Card Statement"_s)->error(),
                     std::optional(message));
        QVERIFY(m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).isEmpty());
        // Any later edit, here the amount, clears the mark.
        composer->setAmount(u"121"_s);
        QCOMPARE(composer->fieldError(place), std::nullopt);
    }

    // --- Drafts and submissions over the backend ---

    void anEmptyDraftIsSavedWithItsDefaults()
    {
        signIn();
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        // A new claim offers cancel, save draft and submit.
        QCOMPARE(visibleButtons(composer.get()),
                 (QStringList{u"取消"_s, u"保存草稿"_s, u"提交报销单"_s}));
        // While the save runs the sheet shows its progress and cannot be closed.
        m_backend->delay(u"PATCH"_s, u"v1/workspace"_s, std::chrono::milliseconds(300));
        // The 300 ms delay keeps the PATCH in flight while the busy state is checked.
        button(composer.get(), u"保存草稿"_s)->click();
        QVERIFY(composer->isBusy());
        QVERIFY(composer->busyOverlay()->isVisibleTo(composer.get()));
        QVERIFY(!composer->scrollArea()->isEnabled());
        // Rejecting during the save is ignored; the sheet closes itself once the save completes.
        composer->reject();
        QVERIFY(composer.get());
        QTRY_VERIFY(!composer.get());
        // Exactly one push for the draft.
        QCOMPARE(m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).size(), 1);
        const QJsonArray claims = pushedClaims(*m_backend);
        QCOMPARE(claims.size(), 1);
        const QJsonObject claim = claims.first().toObject();
        // An empty form saves with defaults: the placeholder title, amount 0, rate 1, HKD, no
        // submission time, one history entry for the draft save, and the signed-in member as
        // payee.
        QCOMPARE(claim[u"title"_s].toString(), u"未命名报销单"_s);
        QCOMPARE(claim[u"status"_s].toString(), u"Draft"_s);
        QCOMPARE(claim[u"amount"_s].toDouble(), 0.0);
        QCOMPARE(claim[u"rate"_s].toDouble(), 1.0);
        QCOMPARE(claim[u"currency"_s].toString(), u"HKD"_s);
        QVERIFY(!claim.contains(u"submittedAt"_s));
        const QJsonArray history = claim[u"history"_s].toArray();
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first()[u"action"_s].toString(), u"保存草稿"_s);
        QCOMPARE(claim[u"payee"_s][u"username"_s].toString(), u"alice"_s);
    }

    void draftRates_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("rate");
        // A negative value marks a refused save; otherwise it is the rate pushed.
        QTest::addColumn<double>("saved"); // < 0: refused
        // A missing foreign rate is saved as 0, a comma is refused, and HKD saves 1 whatever the
        // field holds.
        QTest::newRow("USD without rate") << u"USD"_s << QString() << 0.0;
        QTest::newRow("USD with bad rate") << u"USD"_s << u"7,8"_s << -1.0;
        QTest::newRow("HKD with junk rate") << u"HKD"_s << u"junk"_s << 1.0;
    }

    void draftRates()
    {
        QFETCH(QString, currency);
        QFETCH(QString, rate);
        QFETCH(double, saved);
        signIn();
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        composer->setCurrency(currency);
        composer->setRate(rate);
        composer->saveDraft();
        // A refused draft keeps the sheet open and idle, with the format message.
        if (saved < 0) {
            QCOMPARE(composer->error(), u"金额和汇率格式无效，请修正后再保存草稿。"_s);
            QVERIFY(!composer->isBusy());
            return;
        }
        QTRY_VERIFY(!composer.get());
        QCOMPARE(pushedClaims(*m_backend).first()[u"rate"_s].toDouble(), saved);
    }

    void aSubmissionCarriesTheFormAndItsFiles()
    {
        signIn();
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        fillValidForm(composer.get(), u"88.8"_s);
        composer->setCurrency(u"USD"_s);
        auto *rate = UiTest::findByAccessibleName<QLineEdit>(composer.get(), u"汇率"_s);
        paste(rate, u"7.8"_s);
        // Finishing the edit reformats 7.8 to three decimals.
        emit rate->editingFinished();
        QCOMPARE(composer->rate(), u"7.800"_s);
        // The import reads the file in the background; wait for it before counting two files.
        composer->beginImport({writePicture(QDir(m_files.path()), u"fx.png"_s)},
                              u"Exchange Rate Evidence"_s);
        QTRY_VERIFY(!composer->isBusy());
        QCOMPARE(composer->attachments().size(), 2);
        QVERIFY(composer->error().isEmpty());
        QVERIFY(UiTest::click(composer.get(), u"提交报销单"_s));
        QTRY_VERIFY(!composer.get());

        const QJsonObject claim = pushedClaims(*m_backend).first().toObject();
        QCOMPARE(claim[u"status"_s].toString(), u"Submitted"_s);
        QCOMPARE(claim[u"title"_s].toString(), u"ChatGPT subscription"_s);
        QCOMPARE(claim[u"currency"_s].toString(), u"USD"_s);
        // 88.8 × 7.8 = 692.64 in HKD stays under the 1000 cap, so overAllowance is false;
        // submittedAt is the pinned now.
        QCOMPARE(Decimal::fromJsonNumber(claim[u"amount"_s].toDouble()), decimal("88.8"));
        QCOMPARE(Decimal::fromJsonNumber(claim[u"rate"_s].toDouble()), decimal("7.8"));
        QCOMPARE(claim[u"category"_s].toString(), u"AI tools"_s);
        QCOMPARE(claim[u"submittedAt"_s].toDouble(), now.secondsSinceReferenceDate());
        QCOMPARE(claim[u"overAllowance"_s].toBool(), false);
        QCOMPARE(claim[u"history"_s].toArray().first()[u"action"_s].toString(), u"提交报销单"_s);
        const QJsonArray files = claim[u"attachments"_s].toArray();
        QCOMPARE(files.size(), 2);
        // Files keep their order: the receipt first, the evidence second.
        QCOMPARE(files.at(1)[u"category"_s].toString(), u"Exchange Rate Evidence"_s);
    }

    void aResubmissionAfterTheDeadlineKeepsItsFirstSubmission()
    {
        Claim sentBack;
        {
            // The claim as the backend holds it, sent back for changes.
            signIn();
            sentBack = ownClaim(ClaimStatus::changesRequested);
            // A first submission time and a review note that the resubmission must keep.
            sentBack.submittedAt = Date(810000000);
            sentBack.reviewNote = u"Please attach the invoice"_s;
            sentBack.history = QList<ClaimEvent>{};
            sentBack.refNo = u"VR2501-0007"_s;
        }
        m_store.reset();
        signIn({sentBack});
        Clock::setNow(Date(950000000)); // after the deadline
        Owned composer(
            new ClaimComposer(m_store.get(), std::nullopt, sentBack, std::nullopt, std::nullopt));
        // A sent-back claim offers only cancel and resubmit.
        QCOMPARE(visibleButtons(composer.get()), (QStringList{u"取消"_s, u"重新提交"_s}));
        button(composer.get(), u"重新提交"_s)->click();
        QTRY_VERIFY(!composer.get());
        const QJsonObject claim = pushedClaims(*m_backend).first().toObject();
        QCOMPARE(claim[u"status"_s].toString(), u"Submitted"_s);
        // Past the deadline the resubmission still goes through, keeping the first submission time
        // and the review note, with the resubmission last in its history.
        QCOMPARE(claim[u"submittedAt"_s].toDouble(), 810000000.0);
        QCOMPARE(claim[u"reviewNote"_s].toString(), u"Please attach the invoice"_s);
        QCOMPARE(claim[u"history"_s].toArray().last()[u"action"_s].toString(), u"补件后重新提交"_s);
        // The backend keeps the number it gave; the claim sent carries none.
        QVERIFY(!claim.contains(u"refNo"_s));
    }

    void theCapAlertOffersThePayablePart()
    {
        Claim approved;
        signIn();
        approved = ownClaim(ClaimStatus::approved);
        // 400 approved of 1000 leaves 600, so a claim of 1000 is 400 over.
        approved.amount = decimal("400");
        m_store.reset();
        signIn({approved});

        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        composer->show();
        fillValidForm(composer.get(), u"1000"_s);
        QCOMPARE(composer->payableAmount(), decimal("600"));
        composer->submit(false);
        AppAlert *alert = nullptr;
        QTRY_VERIFY((alert = composer->findChild<AppAlert *>()));
        QCOMPARE(alert->title(), u"超出个人额度"_s);
        // The alert states the payable part and the excess, and that the cap is used up after this
        // claim.
        QCOMPARE(alert->message(), u"本次可报 "_s + formatHKD(decimal("600")) +
                                       u"，超出个人额度的 "_s + formatHKD(decimal("400")) +
                                       u" 不予报销。提交后额度用完，不能再提交新的报销单。"_s);
        // Cancelling leaves the form as it was, without a message.
        QVERIFY(alert->press(u"取消"_s));
        QTRY_VERIFY(!composer->findChild<AppAlert *>());
        QVERIFY(composer->error().isEmpty());
        QVERIFY(m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).isEmpty());

        // A second try confirms at the payable figure; the pushed claim still carries the full
        // 1000 and is marked overAllowance.
        composer->submit(false);
        QTRY_VERIFY((alert = composer->findChild<AppAlert *>()));
        QVERIFY(alert->press(u"按 "_s + formatHKD(decimal("600")) + u" 提交"_s));
        QTRY_VERIFY(!composer.get());
        const QJsonObject claim = pushedClaims(*m_backend).first().toObject();
        QCOMPARE(claim[u"overAllowance"_s].toBool(), true);
        QCOMPARE(Decimal::fromJsonNumber(claim[u"amount"_s].toDouble()), decimal("1000"));
    }

    void aStatusChangedElsewhereStopsTheSave_data()
    {
        // Both ways of saving an existing claim: a member's resubmission and an administrator's
        // edit.
        QTest::addColumn<bool>("administrator");
        QTest::newRow("member's resubmission") << false;
        QTest::newRow("administrator's edit") << true;
    }

    void aStatusChangedElsewhereStopsTheSave()
    {
        QFETCH(bool, administrator);
        signIn();
        Claim claim = administrator
                          ? Fixtures::claim(bobProfile(), m_budget.id, ClaimStatus::submitted,
                                            {attachmentOf(u"r.pdf"_s, u"Receipt"_s)})
                          : ownClaim(ClaimStatus::changesRequested);
        claim.paidWithAppleGiftCard = true;
        m_store.reset();
        signIn({claim});

        // The claim goes in the edit position for the member and the administrator position
        // otherwise.
        Owned composer(administrator ? new ClaimComposer(m_store.get(), std::nullopt, std::nullopt,
                                                         std::nullopt, claim)
                                     : new ClaimComposer(m_store.get(), std::nullopt, claim,
                                                         std::nullopt, std::nullopt));
        composer->setAmount(u"99"_s);

        // Another device decides on the claim; the refresh brings it in.
        Claim decided = claim;
        decided.status = ClaimStatus::approved;
        m_backend->setCollection(u"claims"_s, Fixtures::jsonArray(QList<Claim>{decided}));
        refreshStore();
        QCOMPARE(m_store->claims().first().status, ClaimStatus::approved);
        // Requests from the refresh are dropped so only those of the submission would count.
        m_backend->clearRequests();

        composer->submit(false);
        // The store's newer status stops the save: the stale message, no push, and the status
        // untouched.
        QCOMPARE(composer->error(), ClaimComposer::staleStatusMessage);
        QCOMPARE(composer->actionBar()->error(), ClaimComposer::staleStatusMessage);
        QVERIFY(!composer->isBusy());
        QVERIFY(TestSupport::waitForStoreIdle(*m_store));
        QVERIFY(m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).isEmpty());
        QCOMPARE(m_store->claims().first().status, ClaimStatus::approved);
    }

    // --- The administrator's edit ---

    void anAdministratorSendsOnePatchForOneChange()
    {
        signIn();
        Claim claim = Fixtures::claim(bobProfile(), m_budget.id, ClaimStatus::submitted,
                                      {attachmentOf(u"r.pdf"_s, u"Receipt"_s)});
        claim.paidWithAppleGiftCard = true;
        claim.refNo = u"VR2501-0007"_s;
        claim.submittedAt = Date(810000000);
        claim.category = u"AI tools"_s;
        m_store.reset();
        signIn({claim});

        Owned composer(
            new ClaimComposer(m_store.get(), std::nullopt, std::nullopt, std::nullopt, claim));
        // An administrator editing a submitted claim sees only cancel and save changes, and can't
        // edit the payee.
        QCOMPARE(visibleButtons(composer.get()), (QStringList{u"取消"_s, u"保存修改"_s}));
        QVERIFY(!composer->payeeRow()->editButton());
        paste(UiTest::findByAccessibleName<QLineEdit>(composer.get(), u"单据金额（HKD）"_s),
              u"150"_s);
        button(composer.get(), u"保存修改"_s)->click();
        QTRY_VERIFY(!composer.get());
        // One change makes one push; status, payee, number and submission time stay, and a single
        // history entry names the administrator.
        QCOMPARE(m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).size(), 1);
        const Claim stored = m_store->claims().first();
        QCOMPARE(stored.amount, decimal("150"));
        QCOMPARE(stored.status, ClaimStatus::submitted);
        QCOMPARE(stored.payee.username, u"bob"_s);
        QCOMPARE(stored.refNo, claim.refNo);
        QCOMPARE(stored.submittedAt, claim.submittedAt);
        QVERIFY(stored.history);
        QCOMPARE(stored.history->size(), 1);
        QCOMPARE(stored.history->last().action, u"管理员修改"_s);
        QCOMPARE(stored.history->last().actorName, fullName(m_store->profile()));
    }

    void anUnchangedAdministratorEditSendsNothing()
    {
        signIn();
        Claim claim = Fixtures::claim(bobProfile(), m_budget.id, ClaimStatus::submitted,
                                      {attachmentOf(u"r.pdf"_s, u"Receipt"_s)});
        claim.paidWithAppleGiftCard = true;
        claim.category = u"AI tools"_s;
        m_store.reset();
        signIn({claim});
        Owned composer(
            new ClaimComposer(m_store.get(), std::nullopt, std::nullopt, std::nullopt, claim));
        // Saving with nothing changed closes the sheet without a push, and the stored claim equals
        // the one loaded.
        button(composer.get(), u"保存修改"_s)->click();
        QTRY_VERIFY(!composer.get());
        QVERIFY(TestSupport::waitForStoreIdle(*m_store));
        QVERIFY(m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).isEmpty());
        QCOMPARE(m_store->claims().first(), claim);
    }

    void anAdministratorApprovesAClaimSentBack()
    {
        signIn();
        Claim claim = Fixtures::claim(bobProfile(), m_budget.id, ClaimStatus::changesRequested,
                                      {attachmentOf(u"r.pdf"_s, u"Receipt"_s)});
        claim.paidWithAppleGiftCard = true;
        claim.category = u"AI tools"_s;
        m_store.reset();
        signIn({claim});
        Owned composer(
            new ClaimComposer(m_store.get(), std::nullopt, std::nullopt, std::nullopt, claim));
        // For a sent-back claim the administrator can save only, or save and approve.
        QCOMPARE(visibleButtons(composer.get()),
                 (QStringList{u"取消"_s, u"仅保存修改"_s, u"保存并通过"_s}));
        composer->setTitle(u"Corrected"_s);
        // Save and approve stores the edit and moves the claim to approved.
        button(composer.get(), u"保存并通过"_s)->click();
        QTRY_VERIFY(!composer.get());
        const Claim stored = m_store->claims().first();
        QCOMPARE(stored.title, u"Corrected"_s);
        QCOMPARE(stored.status, ClaimStatus::approved);
    }

    void aFailedApprovalAfterTheSaveKeepsTheCorrection_data()
    {
        // Whether the failed push leaves a persistence error on the store for the sheet to show.
        QTest::addColumn<bool>("storeGivesReason");
        QTest::newRow("the store names the reason") << true;
        QTest::newRow("the store names none") << false;
    }

    void aFailedApprovalAfterTheSaveKeepsTheCorrection()
    {
        QFETCH(bool, storeGivesReason);
        signIn();
        Claim claim = Fixtures::claim(bobProfile(), m_budget.id, ClaimStatus::changesRequested,
                                      {attachmentOf(u"r.pdf"_s, u"Receipt"_s)});
        claim.paidWithAppleGiftCard = true;
        claim.category = u"AI tools"_s;
        m_store.reset();
        signIn({claim});
        // The approval's push fails: armed once the approval has changed the
        // claim here, after the correction went through.
        bool armed = false;
        // Arms the failure on the first change that shows the claim approved locally, after the
        // correction's push; armed keeps it from being set twice.
        connect(m_store.get(), &WorkspaceStore::changed, this, [&] {
            if (!armed && !m_store->claims().isEmpty() &&
                m_store->claims().first().status == ClaimStatus::approved) {
                armed = true;
                // The backend answers the next workspace PATCH with a 500 that carries a message.
                m_backend->fail(u"PATCH"_s, u"v1/workspace"_s,
                                FakeReply(500, R"({"message":"服务暂时不可用"})"));
            }
        });
        if (!storeGivesReason) {
            // The workspace has already shown and cleared the store's text.
            connect(m_store.get(), &WorkspaceStore::persistenceErrorChanged, this, [&] {
                // Clears the error as soon as it is set, so the sheet must fall back to its own
                // message.
                if (m_store->persistenceError())
                    m_store->setPersistenceError(std::nullopt);
            });
        }
        Owned composer(
            new ClaimComposer(m_store.get(), std::nullopt, std::nullopt, std::nullopt, claim));
        composer->setTitle(u"Corrected"_s);
        button(composer.get(), u"保存并通过"_s)->click();
        QTRY_VERIFY(armed);
        QTRY_VERIFY(!composer->isBusy());
        QVERIFY(composer.get());
        // With a stored reason the sheet shows it, otherwise its own message, which the next check
        // keeps distinct from any stored reason.
        const QString expected =
            storeGivesReason ? *m_store->persistenceError() : u"已保存修改，但通过失败，请重试。"_s;
        if (storeGivesReason)
            QVERIFY(expected != u"已保存修改，但通过失败，请重试。"_s);
        QCOMPARE(composer->error(), expected);
        QCOMPARE(composer->actionBar()->error(), expected);
        // The correction stays saved with its old status.
        QCOMPARE(m_store->claims().first().title, u"Corrected"_s);
        // The failed approval leaves the status as it was, after two pushes: the correction, then
        // the failed approval.
        QCOMPARE(m_store->claims().first().status, ClaimStatus::changesRequested);
        QCOMPARE(m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).size(), 2);

        // Pressing again saves nothing more and retries the approval.
        QVERIFY(UiTest::click(composer.get(), u"保存并通过"_s));
        QTRY_VERIFY(!composer.get());
        QCOMPARE(m_store->claims().first().status, ClaimStatus::approved);
        // The third push succeeds, so the failure affected one request only.
        QCOMPARE(m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).size(), 3);
    }

    // --- Files ---

    void importRefusals_data()
    {
        // existing is how many files the form already holds; kind picks which import is tried.
        QTest::addColumn<int>("existing");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // Five files is the limit: a sixth, or two added to four, is refused as a whole.
        QTest::newRow("a sixth file") << 5 << u"picture"_s << u"每笔报销最多可上传 5 个文件。"_s;
        QTest::newRow("two more than four")
            << 4 << u"two pictures"_s << u"每笔报销最多可上传 5 个文件。"_s;
        QTest::newRow("a file gone before reading")
            << 0 << u"gone"_s << u"无法读取附件，请检查文件和读取权限。"_s;
        // The empty file's message starts with its name.
        QTest::newRow("an empty file")
            << 0 << u"empty"_s << u"empty.png为空或超过 1 MB，请压缩后再上传。"_s;
        QTest::newRow("a file that cannot be opened")
            << 0 << u"missing"_s << u"无法打开所选文件，请检查文件是否可访问。"_s;
        // A remote address and a folder named like a PDF get the same message as a missing file.
        QTest::newRow("a remote address")
            << 0 << u"remote"_s << u"无法打开所选文件，请检查文件是否可访问。"_s;
        QTest::newRow("a folder dropped")
            << 0 << u"folder"_s << u"无法打开所选文件，请检查文件是否可访问。"_s;
    }

    void importRefusals()
    {
        QFETCH(int, existing);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        signIn();
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        QList<ClaimAttachment> held;
        for (int i = 0; i < existing; ++i)
            held.append(attachmentOf(u"f%1.pdf"_s.arg(i), u"Other"_s));
        composer->setAttachments(held);
        // Upload stays enabled while fewer than five files are held.
        QCOMPARE(composer->section(u"Receipt"_s)->uploadButton()->isEnabled(), existing <= 4);

        const QDir dir(m_files.path());
        if (kind == u"picture"_s) {
            composer->importDropped({QUrl::fromLocalFile(writePicture(dir, u"six.png"_s))},
                                    u"Receipt"_s);
        } else if (kind == u"two pictures"_s) {
            composer->importChosen({QUrl::fromLocalFile(writePicture(dir, u"a.png"_s)),
                                    QUrl::fromLocalFile(writePicture(dir, u"b.png"_s))});
        } else if (kind == u"gone"_s) {
            const QString path = writePicture(dir, u"gone.png"_s);
            // Removed after writing, so the file is gone before the read.
            QVERIFY(QFile::remove(path));
            composer->beginImport({path}, u"Receipt"_s);
        } else if (kind == u"empty"_s) {
            QFile empty(dir.filePath(u"empty.png"_s));
            QVERIFY(empty.open(QIODevice::WriteOnly));
            empty.close();
            composer->importChosen({QUrl::fromLocalFile(empty.fileName())});
        } else if (kind == u"missing"_s) {
            composer->importChosen({QUrl::fromLocalFile(dir.filePath(u"nowhere.pdf"_s))});
        } else if (kind == u"remote"_s) {
            composer->importDropped({QUrl(u"https://example.com/receipt.pdf"_s)}, u"Receipt"_s);
        } else if (kind == u"folder"_s) {
            // A folder whose name ends in .pdf.
            QVERIFY(dir.mkpath(u"folder.pdf"_s));
            composer->importDropped({QUrl::fromLocalFile(dir.filePath(u"folder.pdf"_s))},
                                    u"Receipt"_s);
        }
        QTRY_VERIFY(!composer->isBusy());
        QCOMPARE(composer->error(), message);
        QCOMPARE(composer->actionBar()->error(), message);
        // A refused import leaves the held files unchanged.
        QCOMPARE(composer->attachments(), held);

        // A later successful import clears the message.
        if (existing == 0) {
            composer->importChosen({QUrl::fromLocalFile(writePicture(dir, u"ok.png"_s))});
            QTRY_VERIFY(!composer->isBusy());
            QVERIFY(composer->error().isEmpty());
            QCOMPARE(composer->attachments().size(), 1);
        }
    }

    void eachSectionFilesUnderItsOwnCategory()
    {
        signIn();
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        const QDir dir(m_files.path());
        // requestUpload opens the dialog and remembers the section; after the dialog closes,
        // importChosen still files under that category.
        composer->requestUpload(u"Receipt"_s);
        QVERIFY(composer->fileDialog());
        composer->fileDialog()->close();
        composer->importChosen({QUrl::fromLocalFile(writePicture(dir, u"r.png"_s))});
        QTRY_VERIFY(!composer->isBusy());
        composer->requestUpload(u"Other"_s);
        composer->importChosen({QUrl::fromLocalFile(writePicture(dir, u"o.png"_s))});
        QTRY_VERIFY(!composer->isBusy());
        // Dropped files go under the category passed with them, two here.
        composer->importDropped({QUrl::fromLocalFile(writePicture(dir, u"x1.png"_s)),
                                 QUrl::fromLocalFile(writePicture(dir, u"x2.png"_s))},
                                u"Exchange Rate Evidence"_s);
        QTRY_VERIFY(!composer->isBusy());
        QStringList categories;
        for (const ClaimAttachment &a : composer->attachments())
            categories.append(a.category);
        QCOMPARE(categories, (QStringList{u"Receipt"_s, u"Other"_s, u"Exchange Rate Evidence"_s,
                                          u"Exchange Rate Evidence"_s}));
        // Each section's label counts only its own files.
        QCOMPARE(composer->section(u"Exchange Rate Evidence"_s)->statusLabel()->text(),
                 u"已上传 2 个文件"_s);
    }

    void theFileDialogAddsTheChosenFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a PNG") << u"receipt.png"_s;
        QTest::newRow("a PDF") << u"receipt.pdf"_s;
    }

    // Each attachment section shows a button "上传" (or "继续上传" once it
    // holds a file); a screen reader hears each with its section, so that
    // four buttons of one label are told apart.
    void uploadButtonsAreHeardWithTheirSection_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("heard");
        QTest::addColumn<QString>("heardWithAFile");
        QTest::newRow("receipts") << u"Receipt"_s << u"上传收据"_s << u"继续上传收据"_s;
        QTest::newRow("card statements")
            << u"Credit Card Statement"_s << u"上传信用卡账单"_s << u"继续上传信用卡账单"_s;
        QTest::newRow("exchange rate evidence")
            << u"Exchange Rate Evidence"_s << u"上传汇率证明"_s << u"继续上传汇率证明"_s;
        QTest::newRow("other documents")
            << u"Other"_s << u"上传其他材料"_s << u"继续上传其他材料"_s;
    }
    void uploadButtonsAreHeardWithTheirSection()
    {
        QFETCH(QString, category);
        QFETCH(QString, heard);
        QFETCH(QString, heardWithAFile);
        // Accessibility is turned on so names are read, and the guard turns it off on any exit, a
        // failed check included.
        QAccessible::setActive(true);
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        signIn();
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        AttachmentCategorySection *section = composer->section(category);
        QVERIFY(section);
        AppButton *upload = section->uploadButton();
        QCOMPARE(upload->text(), u"上传"_s);
        QCOMPARE(UiTest::accessibleNameOf(upload), heard);
        // The heard name is unique, so a search by it finds this very button.
        QCOMPARE(UiTest::findByAccessibleName<AppButton>(composer.get(), heard), upload);

        composer->setAttachments({attachmentOf(u"file.pdf"_s, category)});
        // A held file changes both the shown text and the heard name.
        QCOMPARE(upload->text(), u"继续上传"_s);
        QCOMPARE(UiTest::accessibleNameOf(upload), heardWithAFile);
    }

    // Through the real dialog: the section's "上传" opens it, the file is
    // chosen in it, and the section shows the file.
    void theFileDialogAddsTheChosenFile()
    {
        QFETCH(QString, name);
        signIn();
        const QDir dir(m_files.path());
        if (name.endsWith(u".png"_s)) {
            writePicture(dir, name);
        } else {
            // A one-page PDF; writer and painter end with this block, which completes the file
            // before the dialog reads it.
            QPdfWriter writer(dir.filePath(name));
            QPainter painter(&writer);
            painter.drawText(QPointF(100, 100), u"Receipt"_s);
        }
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        composer->show();
        QVERIFY(QTest::qWaitForWindowExposed(composer.get()));
        AttachmentCategorySection *receipts = composer->section(u"Receipt"_s);
        QCOMPARE(receipts->statusLabel()->text(), u"尚未上传"_s);
        // Opens the dialog through the section's button, as a member would.
        receipts->uploadButton()->click();
        QPointer<QFileDialog> dialog = composer->fileDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        dialog->setDirectory(dir);
        // The Qt dialog's file-name field, typed into and confirmed with Return.
        auto *fileName = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(fileName);
        fileName->setFocus();
        QTest::keyClicks(fileName, name);
        QTest::keyClick(fileName, Qt::Key_Return);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QTRY_COMPARE(composer->attachments().size(), 1);
        QTRY_VERIFY(!composer->isBusy());
        QVERIFY(composer->error().isEmpty());
        QCOMPARE(composer->attachments().first().category, u"Receipt"_s);
        // Only the prefix of the name is checked.
        QVERIFY(composer->attachments().first().name.startsWith(u"receipt"_s));
        QCOMPARE(receipts->statusLabel()->text(), u"已上传 1 个文件"_s);
        QCOMPARE(receipts->uploadButton()->text(), u"继续上传"_s);
    }

    // Closed, with a file or without, the file dialog leaves the keyboard
    // on the button that opened it, however that was pressed.
    void theFileDialogGivesTheFocusBackToItsButton_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<bool>("choosesAFile");
        QTest::newRow("cancelled, opened by keyboard") << true << false;
        QTest::newRow("cancelled, opened by a click") << false << false;
        QTest::newRow("a file chosen") << false << true;
    }

    void theFileDialogGivesTheFocusBackToItsButton()
    {
        QFETCH(bool, byKeyboard);
        QFETCH(bool, choosesAFile);
        signIn();
        const QDir dir(m_files.path());
        writePicture(dir, u"chosen.png"_s);
        UiTest::Stage window;
        window.resize(1180, 820);
        window.showActive();
        QPointer<ClaimComposer> composer =
            ClaimComposer::presentNew(m_store.get(), m_budget, &window);
        QTRY_VERIFY(composer->isVisible());
        // Activation is forced so key events reach the sheet.
        QApplication::setActiveWindow(composer);
        QVERIFY(QTest::qWaitForWindowActive(composer));
        AppButton *upload = composer->section(u"Other"_s)->uploadButton();
        // Scrolled into view so the click or key reaches the button.
        composer->scrollArea()->ensureWidgetVisible(upload);
        if (byKeyboard) {
            upload->setFocus();
            QTest::keyClick(upload, Qt::Key_Space);
        } else {
            // A click leaves the focus where it was.
            upload->click();
        }
        QPointer<QFileDialog> dialog = composer->fileDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        if (choosesAFile) {
            dialog->setDirectory(dir);
            auto *fileName = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
            QVERIFY(fileName);
            fileName->setFocus();
            QTest::keyClicks(fileName, u"chosen.png"_s);
            QTest::keyClick(fileName, Qt::Key_Return);
            QTRY_COMPARE(composer->attachments().size(), 1);
        } else {
            dialog->reject();
        }
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QTRY_VERIFY(!composer->isBusy());
        // The sheet's own focus: the offscreen platform does not always give
        // the sheet its activation back when the file dialog closes.
        QTRY_COMPARE(composer->focusWidget(), static_cast<QWidget *>(upload));
        // The presented sheet is closed here, since no Owned holds it.
        composer->reject();
    }

    // The rate and the amount in HKD are set in the form's own face, as the
    // amount beside them is; only the currency code is monospaced.
    void theFiguresShareTheFormsFace()
    {
        signIn();
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        composer->setCurrency(u"USD"_s);
        auto *amount =
            UiTest::findByAccessibleName<QLineEdit>(composer.get(), u"单据金额（USD）"_s);
        auto *rate = UiTest::findByAccessibleName<QLineEdit>(composer.get(), u"汇率"_s);
        // Found by its accessible name, which carries the figure.
        auto *hkd =
            UiTest::findByAccessibleName<PaletteLabel>(composer.get(), u"折合港币 HK$0.00"_s);
        QVERIFY(amount && rate && hkd);
        // Resolved font families are compared, so the check holds whatever font the platform
        // picks.
        const QString face = QFontInfo(amount->font()).family();
        QCOMPARE(QFontInfo(rate->font()).family(), face);
        QCOMPARE(QFontInfo(hkd->font()).family(), face);
    }

    // A label is read by its name alone: the name carries the figure and
    // follows the amount and the rate.
    void theHKDFigureIsReadWithItsName()
    {
        signIn();
        Owned composer(
            new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt));
        auto *hkd =
            UiTest::findByAccessibleName<PaletteLabel>(composer.get(), u"折合港币 HK$0.00"_s);
        QVERIFY(hkd);
        composer->setCurrency(u"USD"_s);
        paste(UiTest::findByAccessibleName<QLineEdit>(composer.get(), u"单据金额（USD）"_s),
              u"125.5"_s);
        // 125.5 × 7.8 = 978.9, read as HK$978.90; back in HKD the rate is 1 and the figure is the
        // amount, HK$125.50.
        paste(UiTest::findByAccessibleName<QLineEdit>(composer.get(), u"汇率"_s), u"7.8"_s);
        QCOMPARE(UiTest::accessibleNameOf(hkd), u"折合港币 HK$978.90"_s);
        composer->setCurrency(u"HKD"_s);
        QCOMPARE(UiTest::accessibleNameOf(hkd), u"折合港币 HK$125.50"_s);
    }

    void deletingADraftNamesItsStoredTitle()
    {
        signIn();
        Claim draft = ownClaim(ClaimStatus::draft);
        draft.title = u"Stored title"_s;
        m_store.reset();
        signIn({draft});
        Owned composer(
            new ClaimComposer(m_store.get(), std::nullopt, draft, std::nullopt, std::nullopt));
        composer->show();
        // A stored draft adds delete before the other actions.
        QCOMPARE(visibleButtons(composer.get()),
                 (QStringList{u"删除草稿"_s, u"取消"_s, u"保存草稿"_s, u"提交报销单"_s}));
        // The unsaved title edit doesn't change the name used in the confirmation.
        composer->setTitle(u"Edited"_s);
        button(composer.get(), u"删除草稿"_s)->click();
        DestructiveConfirmationSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = composer->findChild<DestructiveConfirmationSheet *>()));
        // Deleting a draft asks for no typed confirmation.
        QVERIFY(!sheet->confirmationField());
        const QString expected = u"将删除草稿“Stored title”及其附件。"_s;
        bool named = false;
        for (PaletteLabel *label : sheet->findChildren<PaletteLabel *>())
            named = named || label->text() == expected;
        QVERIFY(named);
        // Running the sheet deletes the claim and closes the composer.
        sheet->run();
        QTRY_VERIFY(!composer.get());
        QVERIFY(m_store->claims().isEmpty());
    }

    // --- The guest workspace ---

    void aGuestSubmitsIntoTheLocalWorkspace()
    {
        auto store = AppTest::guestStore();
        std::optional<Budget> open;
        // Picks a budget the guest can claim 10 against in full: open, with the guest as member,
        // and an available allowance of the whole 10.
        for (const Budget &budget : store->budgets()) {
            if (acceptsClaims(budget) && budget.memberIDs.contains(store->profile().accountID) &&
                store->availableAllowance(budget, std::nullopt, Decimal(10)) == Decimal(10)) {
                open = budget;
                break;
            }
        }
        QVERIFY(open);
        const qsizetype before = store->claims().size();
        // Presented with no parent; Owned takes it so it is deleted at the end.
        Owned composer(ClaimComposer::presentNew(store.get(), open, nullptr));
        fillValidForm(composer.get(), u"10"_s);
        // A date that meets both the budget's earliest date and the latest date the picker allows,
        // the end of today.
        composer->setDocumentDate(std::max(open->earliestDocumentDate, startOfDay(0)));
        button(composer.get(), u"提交报销单"_s)->click();
        QTRY_VERIFY(!composer.get());
        QCOMPARE(store->claims().size(), before + 1);
        // The new claim comes first in the store's list.
        const Claim saved = store->claims().first();
        QCOMPARE(saved.status, ClaimStatus::submitted);
        QCOMPARE(saved.title, u"ChatGPT subscription"_s);
    }

    // A guest workspace has no backend to number claims again: the claim
    // sent back and resubmitted, and one withdrawn and saved as a draft,
    // keep their numbers and are still found by them.
    void aGuestClaimKeepsItsNumberThroughTheComposer()
    {
        auto store = AppTest::guestStore();
        // Looks a claim up by title; an empty Claim when none matches.
        auto stored = [&](const QString &title) {
            for (const Claim &claim : store->claims()) {
                if (claim.title == title)
                    return claim;
            }
            return Claim();
        };
        const Claim sentBack = stored(u"Reference books"_s);
        QCOMPARE(sentBack.status, ClaimStatus::changesRequested);
        QVERIFY(sentBack.refNo);
        Owned resubmit(
            new ClaimComposer(store.get(), std::nullopt, sentBack, std::nullopt, std::nullopt));
        // Resubmitting keeps the number, and the claim is still found by it within its budget.
        button(resubmit.get(), u"重新提交"_s)->click();
        QTRY_VERIFY(!resubmit.get());
        QCOMPARE(stored(u"Reference books"_s).status, ClaimStatus::submitted);
        QCOMPARE(stored(u"Reference books"_s).refNo, sentBack.refNo);
        const Budget *budget = nullptr;
        for (const Budget &b : store->budgets()) {
            if (b.id == sentBack.budgetID)
                budget = &b;
        }
        QVERIFY(budget);
        QCOMPARE(store->claimMatchingReference(*budget, *sentBack.refNo)->id, sentBack.id);

        const Claim submitted = stored(u"Data service subscription"_s);
        QVERIFY(submitted.refNo);
        // Withdrawn, then opened for editing and saved as a draft; the number stays.
        QVERIFY(TestSupport::await(store->withdrawClaim(submitted.id)));
        Owned draft(new ClaimComposer(store.get(), std::nullopt, stored(submitted.title),
                                      std::nullopt, std::nullopt));
        QVERIFY(UiTest::click(draft.get(), u"保存草稿"_s));
        QTRY_VERIFY(!draft.get());
        QCOMPARE(stored(submitted.title).status, ClaimStatus::draft);
        QCOMPARE(stored(submitted.title).refNo, submitted.refNo);
    }

    // --- Screens ---

    // Over a window at its smallest: the first field of the form has the
    // focus where it can be seen, and files added later are reached by Tab
    // where they show, not after the last button.
    void theComposerOpensOnItsFirstFieldAndTabsThroughAddedFiles()
    {
        signIn();
        UiTest::Stage window;
        window.resize(980, 700);
        window.showActive();
        QPointer<ClaimComposer> composer =
            ClaimComposer::presentNew(m_store.get(), m_budget, &window);
        QTRY_VERIFY(composer->isVisible());
        QApplication::setActiveWindow(composer);
        QVERIFY(QTest::qWaitForWindowActive(composer));
        // The category field takes the focus and lies wholly inside the viewport, with the form at
        // its top.
        QWidget *first = composer->focusWidget();
        QVERIFY(first);
        QCOMPARE(UiTest::accessibleNameOf(first), u"类别"_s);
        QScrollArea *form = composer->scrollArea();
        QCOMPARE(form->verticalScrollBar()->value(), 0);
        QVERIFY(form->viewport()->rect().contains(
            QRect(first->mapTo(form->viewport(), QPoint(0, 0)), first->size())));

        // Files added after opening bring their own controls into the tab order.
        composer->setAttachments({attachmentOf(u"receipt.pdf"_s, u"Receipt"_s),
                                  attachmentOf(u"other.pdf"_s, u"Other"_s)});
        UiTest::layOut();
        // The expected tab stops in reading order, rotated so the round starts at the focused
        // field.
        QList<QWidget *> expected = tabStopsInReadingOrder(composer);
        QVERIFY(expected.size() > 8);
        // The round starts at the focused field.
        const qsizetype start = expected.indexOf(composer->focusWidget());
        QVERIFY(start >= 0);
        expected = expected.mid(start) + expected.mid(0, start);
        QList<QWidget *> visited;
        // One press more than there are stops, so the last widget visited must wrap to the first.
        for (qsizetype i = 0; i <= expected.size(); ++i) {
            QWidget *focused = composer->focusWidget();
            QVERIFY(focused);
            visited.append(focused);
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        // Round once, in reading order, and back to the first control.
        QCOMPARE(visited.mid(0, expected.size()), expected);
        QCOMPARE(visited.last(), expected.first());
        composer->reject();
    }

    void screenshots_data()
    {
        QTest::addColumn<Appearance::Scheme>("scheme");
        QTest::newRow("light") << Appearance::Scheme::light;
        QTest::newRow("dark") << Appearance::Scheme::dark;
    }

    void screenshots()
    {
        // Only when a shots folder is configured.
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");
        QFETCH(Appearance::Scheme, scheme);
        Appearance::setOverride(scheme);
        const QString suffix = scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s;
        signIn();
        Claim sentBack = Fixtures::claim(bobProfile(), m_budget.id, ClaimStatus::changesRequested,
                                         {attachmentOf(u"receipt.pdf"_s, u"Receipt"_s)});
        sentBack.refNo = u"VR2501-0007"_s;
        sentBack.currency = u"USD"_s;
        sentBack.rate = decimal("7.8");
        Claim own = ownClaim(ClaimStatus::draft);
        m_store.reset();
        signIn({sentBack, own});

        // Each shot owns its sheet, deleted when the lambda returns; the top, middle and end of
        // the form are grabbed, with errors shown first when submit is set.
        const auto shoot = [&](ClaimComposer *made, const QString &name, bool submit) {
            Owned composer(made);
            composer->show();
            QVERIFY(QTest::qWaitForWindowExposed(composer.get()));
            if (submit)
                composer->submit(false);
            UiTest::layOut();
            UiTest::saveShot(UiTest::grab(composer.get()), u"composer-"_s + name + u"-"_s + suffix);
            QScrollBar *bar = composer->scrollArea()->verticalScrollBar();
            bar->setValue(bar->maximum() / 2);
            UiTest::layOut();
            UiTest::saveShot(UiTest::grab(composer.get()),
                             u"composer-"_s + name + u"-middle-"_s + suffix);
            bar->setValue(bar->maximum());
            UiTest::layOut();
            UiTest::saveShot(UiTest::grab(composer.get()),
                             u"composer-"_s + name + u"-end-"_s + suffix);
        };
        // A new claim, a new one with errors, the own draft edited, the same draft as a copy
        // template, and the other member's sent-back claim as administrator.
        shoot(new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt),
              u"new"_s, false);
        shoot(new ClaimComposer(m_store.get(), m_budget, std::nullopt, std::nullopt, std::nullopt),
              u"new-errors"_s, true);
        shoot(new ClaimComposer(m_store.get(), std::nullopt, own, std::nullopt, std::nullopt),
              u"edit"_s, false);
        shoot(new ClaimComposer(m_store.get(), std::nullopt, std::nullopt, own, std::nullopt),
              u"copy"_s, false);
        shoot(new ClaimComposer(m_store.get(), std::nullopt, std::nullopt, std::nullopt, sentBack),
              u"admin"_s, false);
    }
};

// Creates the application and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestClaimComposer)
#include "tst_ClaimComposer.moc"
