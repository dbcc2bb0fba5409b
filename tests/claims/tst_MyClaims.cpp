/*
 * Tests the member's own-claims pages in two layers. The pure data builders come first:
 * needs-action lists, per-budget tab filtering and search, home sections and group-card figures,
 * each checked against a WorkspaceStore filled from hand-built records. Then the widgets
 * (NeedsActionPanel, MyClaimsHome, MyBudgetClaims and MyClaimsScreen) are shown and driven through
 * clicks, row activation and deletion sheets. MemberWorkspace is the shared fixture: its
 * constructor sets up the budgets, `add` appends claims, and `fill` must run after every `add` the
 * test wants the store to see. Later tests swap in a guest store on a local file, whose writes can
 * be blocked, or a signed-in store on FakeBackend.
 */
#include "app/AppTestSupport.h"
#include "app/ContentView.h"
#include "app/VestranoApp.h"
#include "app/WorkspaceDetail.h"
#include "claims/ClaimAllowance.h"
#include "claims/ClaimComposer.h"
#include "claims/ClaimDetails.h"
#include "claims/MyBudgetClaims.h"
#include "claims/MyClaimsData.h"
#include "claims/MyClaimsHome.h"
#include "claims/MyClaimsScreen.h"
#include "claims/NeedsActionPanel.h"
#include "model/BudgetRules.h"
#include "model/Formatters.h"
#include "store/ClaimDeletion.h"
#include "store/WorkspaceNavigation.h"
#include "store/WorkspaceRecordWriter.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/Appearance.h"
#include "ui/CollapsibleSection.h"
#include "ui/ContentUnavailableView.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/FormField.h"
#include "ui/Headings.h"
#include "ui/InteractiveSurface.h"
#include "ui/PageHeading.h"
#include "ui/Panel.h"
#include "ui/ScrollablePage.h"
#include "ui/SectionTabs.h"
#include "ui/TextLink.h"
#include "ui/UiTestSupport.h"

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Returns a fixed instant n whole days (86400 seconds each) after a constant base, so test dates
// compare by n alone. For example, day(5) is later than day(1) and equal to any other day(5),
// which the draft tie case depends on.
Date day(int n)
{
    return Date(800000000 + 86400.0 * n);
}

// Each event gets a fresh id; only its date matters to the ordering tests, the action and actor
// are filler.
ClaimEvent historyEntry(const Date &date)
{
    ClaimEvent e;
    e.id = QUuid::createUuid();
    e.date = date;
    e.action = u"Submitted"_s;
    e.actorName = u"Me"_s;
    return e;
}

// Keeps list order, so one QCOMPARE checks both which claims came back and the order they came in.
QStringList titles(const QList<Claim> &claims)
{
    QStringList out;
    for (const Claim &claim : claims)
        out.append(claim.title);
    return out;
}

// Whole-number Decimal, so expected amounts compare with the store's Decimal results without
// conversion.
Decimal hkd(int value)
{
    return Decimal(value);
}

// A small local workspace of "me": budgets of every kind the home sorts,
// and claims of several statuses.
struct MemberWorkspace {
    // The member whose pages are tested. "other" shares most budgets so that claims paid to
    // someone else can be shown to stay out of every result.
    PayeeProfile me = Fixtures::person(u"me"_s);
    PayeeProfile other = Fixtures::person(u"other"_s);
    // Ungrouped and current, so it is the one card in current.budgets. Its member limit of 1000 is
    // set in the constructor.
    Budget solo = Fixtures::budget(u"Books"_s);
    Budget archived = Fixtures::budget(u"Old kit"_s);
    // Lists "me" only as an administrator and never as a member, so no section of the home may
    // show it.
    Budget adminOnly = Fixtures::budget(u"Not mine"_s);
    Budget may = Fixtures::budget(u"Travel · May"_s);
    Budget april = Fixtures::budget(u"Travel · April"_s);
    Budget past = Fixtures::budget(u"Travel · 2024"_s);
    Budget outside = Fixtures::budget(u"Travel trips"_s);
    // Holds the four Travel budgets. "past" is archived and the other three are current batches
    // ordered by deadline.
    BudgetGroup travel;
    QList<Claim> claims;

    MemberWorkspace()
    {
        // Every budget but adminOnly gets both people as members.
        // homeWithoutBudgetsStillListsWaitingClaims overwrites this list to drop "me".
        for (Budget *b : {&solo, &archived, &may, &april, &past, &outside})
            b->memberIDs = {me.accountID, other.accountID};
        adminOnly.administratorIDs = {me.accountID};
        archived.archived = true;
        past.archived = true;
        // Deadlines rise outside < april < may, so sorting batches earliest first must give
        // outside, april, may.
        may.deadline = Date(900000000);
        april.deadline = Date(890000000);
        outside.deadline = Date(880000000);
        travel.id = QUuid::createUuid();
        travel.name = u"Travel"_s;
        // "outside" joins the group even though its name lacks the group prefix, so grouping goes
        // by id and not by name.
        travel.budgetIDs = {may.id, april.id, past.id, outside.id};
        solo.memberLimits = {Fixtures::memberLimit(u"me"_s, 1000)};
    }

    // Returns a copy for its id and fields; later edits to the returned value do not reach
    // `claims` or the store.
    Claim add(const Budget &budget, ClaimStatus status, const QString &title, int amount,
              const PayeeProfile *payee = nullptr)
    {
        Claim claim = Fixtures::claim(payee ? *payee : me, budget.id, status);
        claim.title = title;
        claim.amount = hkd(amount);
        // Approved claims get their whole amount allowed, so approved totals equal the amounts
        // given here.
        if (status == ClaimStatus::approved)
            claim.allowedAmount = hkd(amount);
        // Only drafts stay unsubmitted; every other status is stamped as submitted on its document
        // date.
        if (status != ClaimStatus::draft)
            claim.submittedAt = claim.documentDate;
        claims.append(claim);
        return claim;
    }

    // Writes profile, all seven budgets, the group and the claims while one ChangeBatch is held.
    // Claims added after this call reach the store only if they are written again, as
    // homeOpensBudgetsAndFoldsArchived does.
    void fill(WorkspaceStore &store) const
    {
        const WorkspaceRecordWriter records(store);
        WorkspaceStore::ChangeBatch batch(store);
        records.setProfile(me);
        records.setBudgets({solo, archived, adminOnly, may, april, past, outside});
        records.setGroups({travel});
        records.setClaims(claims);
    }
};

// Returns null for hidden widgets, which is how tests show that the cards of a folded section are
// not on screen.
template <typename T> T *visibleChild(QWidget *root, const QString &name)
{
    return UiTest::findVisibleByAccessibleName<T>(root, name);
}

} // namespace

// QTest runs each private slot as a test function, and a slot ending in _data supplies rows for
// the slot of the same name. The backend is a member so that it outlives the signed-in store built
// on it for the whole test function; cleanup releases it.
class TestMyClaims : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;

private slots:
    void initTestCase()
    {
        // Reduced motion keeps animations from delaying the checks that follow a show or click,
        // and Qt's own dialogs replace platform ones.
        Animations::setReducedMotion(true);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        // Points QSettings at a name of this suite's own, so clearing it in init touches no other
        // settings.
        TestSupport::useOwnSettings(u"tst_MyClaims"_s);
    }
    // Clearing before each function keeps state saved by one test, such as a fold, from shaping
    // the next.
    void init() { QSettings().clear(); }
    void cleanup()
    {
        // screenshots sets a light or dark override; dropping it here keeps later functions on the
        // default appearance.
        Appearance::setOverride(std::nullopt);
        m_backend.reset();
    }

    // --- What the pages show, worked out from the store ---

    void needsActionListsOrderAndNotes()
    {
        const PayeeProfile me = Fixtures::person(u"me"_s);
        const QUuid budget = QUuid::createUuid();
        // Drafts sort by document date, latest first. newDraft and tieDraft share day(5) and come
        // out in their input order, newDraft before tieDraft, with oldDraft (day 1) last.
        Claim oldDraft = Fixtures::claim(me, budget, ClaimStatus::draft);
        oldDraft.title = u"old draft"_s;
        oldDraft.documentDate = day(1);
        Claim newDraft = Fixtures::claim(me, budget, ClaimStatus::draft);
        newDraft.title = u"new draft"_s;
        newDraft.documentDate = day(5);
        Claim tieDraft = Fixtures::claim(me, budget, ClaimStatus::draft);
        tieDraft.title = u"tie draft"_s;
        tieDraft.documentDate = day(5);
        // Sent back after submission: its latest history entry places it.
        Claim sentBack = Fixtures::claim(me, budget, ClaimStatus::changesRequested);
        sentBack.title = u"sent back"_s;
        sentBack.documentDate = day(0);
        sentBack.submittedAt = day(2);
        // The latest history entry, day(9), places this claim above "spaces" (document date day
        // 3). Sorting by its own document date, day(0), would put it below.
        sentBack.history = QList<ClaimEvent>{historyEntry(day(2)), historyEntry(day(9))};
        Claim spaces = Fixtures::claim(me, budget, ClaimStatus::changesRequested);
        spaces.title = u"spaces"_s;
        // A whitespace-only note is kept as written after the label, not replaced by the default
        // text a missing note gets.
        spaces.reviewNote = u"  "_s;
        spaces.documentDate = day(3);
        QList<Claim> claims{oldDraft, newDraft, sentBack, tieDraft, spaces};
        // These three statuses fill indices 5 to 7. On their own they yield empty lists, because
        // only drafts and claims sent back enter needs-action.
        for (ClaimStatus status :
             {ClaimStatus::submitted, ClaimStatus::approved, ClaimStatus::rejected})
            claims.append(Fixtures::claim(me, budget, status));

        const NeedsActionLists lists = needsActionLists(claims);
        QCOMPARE(titles(lists.sentBack), (QStringList{u"sent back"_s, u"spaces"_s}));
        QCOMPARE(titles(lists.drafts),
                 (QStringList{u"new draft"_s, u"tie draft"_s, u"old draft"_s}));
        // With no review note the label is followed by a fixed default text; a real note follows
        // the same label instead.
        QCOMPARE(sentBackNote(sentBack), u"审核意见：请补充材料"_s);
        QCOMPARE(sentBackNote(spaces), u"审核意见：  "_s);
        sentBack.reviewNote = u"Receipt unreadable"_s;
        QCOMPARE(sentBackNote(sentBack), u"审核意见：Receipt unreadable"_s);
        QVERIFY(needsActionLists({claims.at(5), claims.at(6), claims.at(7)}).isEmpty());
    }

    void needsActionPanelDrawsItsLists()
    {
        const PayeeProfile me = Fixtures::person(u"me"_s);
        WorkspaceStore store(std::nullopt, true);
        QList<Claim> drafts;
        for (int i = 0; i < 3; ++i)
            drafts.append(Fixtures::claim(me, QUuid::createUuid(), ClaimStatus::draft));
        QList<Claim> edited;
        // Records each claim the panel asks to edit, so the test can check which row reached the
        // callback.
        NeedsActionPanel panel(&store, true, [&](const Claim &c) { edited.append(c); });
        // With only an approved claim nothing needs action: the panel hides and builds neither
        // sub-panel, so both accessors return null.
        panel.setClaims({Fixtures::claim(me, QUuid(), ClaimStatus::approved)});
        QVERIFY(panel.isHidden());
        QVERIFY(!panel.sentBackPanel() && !panel.draftPanel());

        panel.setClaims(drafts);
        panel.resize(800, 600);
        panel.show();
        QVERIFY(panel.isVisible());
        // Drafts alone create only the draft panel.
        QVERIFY(!panel.sentBackPanel());
        QVERIFY(panel.draftPanel());
        // The list's accessible name is the drafts heading with the count, here 3.
        QCOMPARE(panel.draftList()->accessibleName(), u"草稿箱（3）"_s);
        // The tester checks the model's signals and indexes for as long as it lives, so it must be
        // created before the reads below.
        QAbstractItemModelTester tester(panel.draftList()->model());
        QCOMPARE(panel.draftList()->model()->rowCount(), 3);
        // Every row is on screen: the list is as tall as its rows.
        QVERIFY(panel.draftList()->height() >= 3 * panel.draftList()->sizeHintForRow(0));
        // Row 1 maps to the panel's own sorted drafts, not to the order passed in. The edit
        // callback fires once with that claim.
        panel.draftList()->activateRow(1);
        QCOMPARE(edited.size(), 1);
        QCOMPARE(edited.first().id, panel.lists().drafts.at(1).id);
    }

    void needsActionPanelFollowsItsListsInPlace()
    {
        const PayeeProfile me = Fixtures::person(u"me"_s);
        WorkspaceStore store(std::nullopt, true);
        Claim draft = Fixtures::claim(me, QUuid::createUuid(), ClaimStatus::draft);
        Claim sentBack = Fixtures::claim(me, QUuid::createUuid(), ClaimStatus::changesRequested);
        sentBack.reviewNote = u"Receipt unreadable"_s;
        NeedsActionPanel panel(&store, true, [](const Claim &) {});
        panel.resize(800, 600);
        panel.show();
        // Drafts first: the sent-back panel made later still goes above.
        panel.setClaims({draft});
        Panel *drafts = panel.draftPanel();
        QVERIFY(drafts && !panel.sentBackPanel());
        panel.setClaims({draft, sentBack});
        // Positions are read only after layout has run; before that the y values may not be final.
        UiTest::layOut();
        QVERIFY(panel.sentBackPanel());
        // The same Panel object is kept, not rebuilt, which is why the saved pointer stays valid
        // through the changes below.
        QCOMPARE(panel.draftPanel(), drafts);
        QVERIFY(panel.sentBackPanel()->y() < drafts->y());
        QCOMPARE(panel.sentBackList()->accessibleName(), u"需要你处理（1）"_s);
        // A row's note is the review note after the same label that sentBackNote produces.
        QCOMPARE(panel.sentBackList()
                     ->model()
                     ->index(0, 0)
                     .data(ClaimListModel::ContentRole)
                     .value<ClaimRowContent>()
                     .note,
                 u"审核意见：Receipt unreadable"_s);
        // Recorded so the next step can show that the list grows with its rows instead of
        // scrolling.
        const int oneDraftHeight = panel.draftList()->height();

        // A second draft: the same panel, its count and its height grow.
        Claim another = Fixtures::claim(me, QUuid::createUuid(), ClaimStatus::draft);
        panel.setClaims({draft, sentBack, another});
        QCOMPARE(panel.draftPanel(), drafts);
        QCOMPARE(panel.draftList()->accessibleName(), u"草稿箱（2）"_s);
        QCOMPARE(drafts->heading()->text(), u"草稿箱（2）"_s);
        QVERIFY(panel.draftList()->height() > oneDraftHeight);

        // The drafts go: their panel hides; with nothing left so does the whole.
        panel.setClaims({sentBack});
        // The accessor returns null while the old panel widget still exists hidden, so `drafts`
        // can still be queried.
        QVERIFY(!panel.draftPanel());
        QVERIFY(drafts->isHidden());
        QVERIFY(panel.isVisible());
        panel.setClaims({});
        QVERIFY(!panel.sentBackPanel());
        QVERIFY(panel.isHidden());
    }

    void tabsAndSearch_data()
    {
        // Tabs are given by their visible label and parsed by myClaimsTabFromText. Expected titles
        // are in the order the page lists them.
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{u"Café"_s,        u"Taxi"_s,           u"Hotel"_s,      u"Dinner"_s,
                              u"Draft lunch"_s, u"Blank category"_s, u"Two  spaces"_s};
        QTest::newRow("all, no search") << u"全部"_s << QString() << all;
        // The review tab holds both submitted and sent-back claims, so Taxi and Hotel.
        QTest::newRow("review holds submitted and sent back")
            << u"审核中"_s << QString() << QStringList{u"Taxi"_s, u"Hotel"_s};
        QTest::newRow("approved") << u"已通过"_s << QString()
                                  << QStringList{u"Café"_s, u"Blank category"_s};
        QTest::newRow("rejected") << u"未通过"_s << QString()
                                  << QStringList{u"Dinner"_s, u"Two  spaces"_s};
        // Case and accents are folded, so the search "CAFE" finds "Café".
        QTest::newRow("case and accents ignored")
            << u"全部"_s << u"CAFE"_s << QStringList{u"Café"_s};
        // Categories are searched after trimming, so "parking" finds Hotel's category with its
        // surrounding spaces and newline.
        QTest::newRow("category found") << u"全部"_s << u"parking"_s << QStringList{u"Hotel"_s};
        // A blank or absent category is searched as the default category the row name gives, in
        // any case and as a prefix.
        QTest::newRow("blank or absent category is AI tools")
            << u"全部"_s << u"ai TOO"_s << QStringList{u"Blank category"_s, u"Two  spaces"_s};
        // The search is not trimmed: two spaces match only the title that contains two spaces in a
        // row.
        QTest::newRow("spaces are searched as typed")
            << u"全部"_s << u"  "_s << QStringList{u"Two  spaces"_s};
        // The search applies within the tab; Hotel is in review, so the approved tab finds
        // nothing.
        QTest::newRow("search within a tab") << u"已通过"_s << u"hotel"_s << QStringList{};
    }
    void tabsAndSearch()
    {
        QFETCH(QString, tab);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        MemberWorkspace w;
        // Submission dates fall back to document dates, latest first.
        const std::pair<ClaimStatus, QString> rows[] = {
            {ClaimStatus::approved, u"Café"_s},
            {ClaimStatus::submitted, u"Taxi"_s},
            {ClaimStatus::changesRequested, u"Hotel"_s},
            {ClaimStatus::rejected, u"Dinner"_s},
            {ClaimStatus::draft, u"Draft lunch"_s},
            {ClaimStatus::approved, u"Blank category"_s},
            {ClaimStatus::rejected, u"Two  spaces"_s}};
        int n = 0;
        for (const auto &[status, title] : rows) {
            // The reference is used only inside this iteration, since the next emplace_back may
            // reallocate the list.
            Claim &claim = w.claims.emplace_back(Fixtures::claim(w.me, w.solo.id, status));
            claim.title = title;
            // Dates fall from day(100) by one per row, so "latest first" is the order of the rows
            // array.
            claim.documentDate = day(100 - n++);
            claim.category = u"Taxi fares"_s;
        }
        // Claims 2, 5 and 6 are Hotel, Blank category and Two  spaces, giving the padded, blank
        // and absent categories the search rows need.
        w.claims[2].category = u"  Parking\n"_s;
        w.claims[5].category = u"   "_s;
        w.claims[6].category = std::nullopt;
        w.claims[6].title = u"Two  spaces"_s;
        // A claim of another payee in this budget and one of "me" in another budget must both stay
        // out of every tab and of the counts.
        w.add(w.solo, ClaimStatus::approved, u"Someone else's"_s, 1, &w.other);
        w.add(w.may, ClaimStatus::approved, u"Other budget"_s, 1);
        WorkspaceStore store(std::nullopt, true);
        w.fill(store);

        const MyBudgetClaimsData data = MyBudgetClaimsData::of(store, w.solo.id);
        const std::optional<MyClaimsTab> chosen = myClaimsTabFromText(tab);
        QVERIFY(chosen);
        QCOMPARE(titles(data.visible(*chosen, search)), expected);
        // Labels count every claim of the tab, whatever the search.
        QCOMPARE(data.tabLabel(MyClaimsTab::inProgress), u"审核中 2"_s);
        QCOMPARE(data.tabLabel(MyClaimsTab::all), u"全部 7"_s);
        // Only the bare label parses; a label with its count does not.
        QVERIFY(!myClaimsTabFromText(u"全部 7"_s));
    }

    void homeSectionsAndGroupCards()
    {
        MemberWorkspace w;
        w.add(w.solo, ClaimStatus::draft, u"draft"_s, 10);
        WorkspaceStore store(std::nullopt, true);
        w.fill(store);
        const MyClaimsHomeData data = MyClaimsHomeData::of(store);
        QVERIFY(data.hasBudgets);
        // Only solo is current and ungrouped. The archived budget goes to the archived section,
        // and adminOnly appears nowhere because "me" is not a member.
        QCOMPARE(data.current.budgets.size(), 1);
        QCOMPARE(data.current.budgets.first().id, w.solo.id);
        QCOMPARE(data.current.groups.size(), 1);
        // Batches by deadline, earliest first; the archived batch elsewhere.
        QList<QUuid> batches;
        for (const Budget &b : data.current.groups.first().batches)
            batches.append(b.id);
        QCOMPARE(batches, (QList<QUuid>{w.outside.id, w.april.id, w.may.id}));
        // The count is 2: the archived ungrouped budget plus the archived Travel batch. That batch
        // sits in its own archived group card.
        QCOMPARE(data.archivedCount, 2);
        QCOMPARE(data.archived.budgets.size(), 1);
        QCOMPARE(data.archived.budgets.first().id, w.archived.id);
        QCOMPARE(data.archived.groups.size(), 1);
        QCOMPARE(data.archived.groups.first().batches.size(), 1);
        QCOMPARE(data.archived.groups.first().batches.first().id, w.past.id);
        QCOMPARE(data.needsAction.drafts.size(), 1);
        // The ungrouped card's figures are the store's own.
        QCOMPARE(data.current.figures.first(),
                 AllowanceFigures::of(store, w.solo, std::nullopt, std::nullopt, false));
    }

    void groupCardFigures_data()
    {
        QTest::addColumn<QString>("groupCap");
        QTest::addColumn<QString>("batchCaps");
        QTest::addColumn<QString>("limit");
        // Caps: a number, "unassigned", "unlimited" or "none", per batch.
        QTest::newRow("group cap") << u"800"_s << u"500 500 500"_s << u"800"_s;
        QTest::newRow("unassigned group cap is 0") << u"unassigned"_s << u"500 500 500"_s << u"0"_s;
        QTest::newRow("batch caps summed") << u"none"_s << u"500 500 500"_s << u"1500"_s;
        QTest::newRow("a batch without an entry") << u"none"_s << u"500 none 500"_s << QString();
        QTest::newRow("an unlimited batch") << u"none"_s << u"500 500 unlimited"_s << QString();
    }
    void groupCardFigures()
    {
        QFETCH(QString, groupCap);
        QFETCH(QString, batchCaps);
        QFETCH(QString, limit);
        // "none" gives no entry. Every other text starts from an entry of 0 for "me" and then
        // marks it unassigned, unlimited, or sets the number.
        const auto cap = [](const QString &text) -> std::optional<MemberLimit> {
            if (text == u"none"_s)
                return std::nullopt;
            MemberLimit entry = Fixtures::memberLimit(u"me"_s, 0);
            if (text == u"unassigned"_s)
                entry.isAssigned = false;
            else if (text == u"unlimited"_s)
                entry.isUnlimited = true;
            else
                entry.amount = Decimal(text.toInt());
            return entry;
        };
        MemberWorkspace w;
        if (const auto entry = cap(groupCap))
            w.travel.memberLimits = {*entry};
        const QStringList caps = batchCaps.split(u' ');
        // Same order as the three words in batchCaps, so caps.at(i) belongs to batches[i].
        Budget *batches[] = {&w.outside, &w.april, &w.may};
        for (int i = 0; i < 3; ++i) {
            // Cleared first so a batch whose word is "none" really has no entry.
            batches[i]->memberLimits.clear();
            if (const auto entry = cap(caps.at(i)))
                batches[i]->memberLimits = {*entry};
        }
        // Approved 100 in May and 50 in the archived batch (not on this card);
        // 30 in review in April; April's approved 40 exceeds nothing.
        w.add(w.may, ClaimStatus::approved, u"a"_s, 100);
        w.add(w.past, ClaimStatus::approved, u"b"_s, 50);
        w.add(w.april, ClaimStatus::submitted, u"c"_s, 30);
        w.add(w.april, ClaimStatus::approved, u"d"_s, 40, &w.other);
        WorkspaceStore store(std::nullopt, true);
        w.fill(store);

        const MyGroupCard card = MyClaimsHomeData::of(store).current.groups.first();
        // An empty expected string means the card has no limit. Otherwise the limit is the group's
        // own cap (800, or 0 if unassigned), or the batch caps summed (500 × 3 = 1500) when every
        // batch has a number.
        QCOMPARE(card.limit.has_value(), !limit.isEmpty());
        if (!limit.isEmpty())
            QCOMPARE(*card.limit, Decimal(limit.toInt()));
        QCOMPARE(card.used, hkd(150));
        QCOMPARE(card.waiting, hkd(30));
        QCOMPARE(card.used,
                 store.approvedTotal({w.may.id, w.april.id, w.past.id, w.outside.id}, u"me"_s));
        // Batch bars only where the member has a capped entry.
        for (int i = 0; i < 3; ++i) {
            // A bar exists for numeric and unassigned entries. A missing or unlimited entry gets
            // no bar.
            const bool capped = caps.at(i) != u"none"_s && caps.at(i) != u"unlimited"_s;
            QCOMPARE(card.bars.contains(batches[i]->id), capped);
        }
        // May's bar has the 100 approved and nothing waiting. April's waiting 30 is the submitted
        // claim.
        if (card.bars.contains(w.may.id)) {
            QCOMPARE(card.bars.value(w.may.id).used, hkd(100));
            QCOMPARE(card.bars.value(w.may.id).waiting, hkd(0));
        }
        if (card.bars.contains(w.april.id))
            QCOMPARE(card.bars.value(w.april.id).waiting, hkd(30));
    }

    // --- The home ---

    void homeWithoutBudgetsStillListsWaitingClaims()
    {
        MemberWorkspace w;
        // "me" is removed from every membership, and adminOnly names "me" only as administrator,
        // so the member has no budget to claim from.
        for (Budget *b : {&w.solo, &w.archived, &w.may, &w.april, &w.past, &w.outside})
            b->memberIDs = {w.other.accountID};
        w.add(w.solo, ClaimStatus::draft, u"left behind"_s, 10);
        Claim back = w.add(w.solo, ClaimStatus::changesRequested, u"sent back"_s, 10);
        WorkspaceStore store(std::nullopt, true);
        w.fill(store);
        MyClaimsScreen screen(&store);
        screen.resize(1000, 800);
        screen.show();
        MyClaimsHome *home = screen.home();
        // QTRY polls because the home may build its content after being shown.
        QTRY_VERIFY(home->emptyState());
        QCOMPARE(home->emptyState()->title(), u"暂无可报销预算"_s);
        QVERIFY(home->emptyState()->isVisible());
        // Needs-action still shows the draft and the sent-back claim even though no budget card is
        // listed.
        QVERIFY(home->needsAction()->isVisible());
        QVERIFY(home->needsAction()->sentBackPanel());
        QVERIFY(home->needsAction()->draftPanel());
        // No archived section, though two archived budgets exist, because "me" belongs to neither.
        QVERIFY(!home->archivedSection());
        UiTest::saveShot(UiTest::grab(&screen), u"MyClaims-home-empty"_s);

        // A sent-back claim opens the composer on it.
        home->needsAction()->sentBackList()->activateRow(0);
        QVERIFY(screen.composing());
        QVERIFY(screen.composing()->editing);
        QCOMPARE(screen.composing()->editing->id, back.id);
        QVERIFY(!screen.composing()->budget);
        // The QPointer becomes null once the closed composer is deleted, and then the composing
        // request is cleared too.
        QPointer<ClaimComposer> composer = screen.composer();
        QVERIFY(composer);
        QCOMPARE(composer->mode(), ClaimComposer::Mode::edit);
        composer->close();
        QTRY_VERIFY(!composer);
        QVERIFY(!screen.composing());
    }

    void homeOpensBudgetsAndFoldsArchived()
    {
        MemberWorkspace w;
        w.add(w.solo, ClaimStatus::approved, u"Books for class"_s, 300);
        w.add(w.may, ClaimStatus::submitted, u"Flight"_s, 900);
        WorkspaceStore store(std::nullopt, true);
        w.fill(store);
        MyClaimsScreen screen(&store);
        screen.resize(1100, 900);
        screen.show();
        MyClaimsHome *home = screen.home();
        CollapsibleSection *archived = nullptr;
        QTRY_VERIFY(archived = home->archivedSection());
        QVERIFY(!home->emptyState());
        // Only approved and submitted claims exist, so nothing needs action and the panel hides.
        QVERIFY(home->needsAction()->isHidden());
        // The header counts the two archived budgets, and the section starts folded, hiding their
        // cards.
        QCOMPARE(archived->header()->text(), u"已归档的预算（2）"_s);
        QVERIFY(!archived->isExpanded());
        QVERIFY(!visibleChild<InteractiveSurface>(home, u"Old kit"_s));
        // The fold stays as the member left it when the cards are made anew.
        archived->setExpanded(true);
        QVERIFY(visibleChild<InteractiveSurface>(home, u"Old kit"_s));
        w.add(w.past, ClaimStatus::approved, u"Late refund"_s, 5);
        // Rewriting the claims makes the home rebuild its cards. A new section object replaces the
        // old one and keeps the expanded state.
        WorkspaceRecordWriter(store).setClaims(w.claims);
        QTRY_VERIFY(home->archivedSection() != archived);
        QVERIFY(home->archivedSection()->isExpanded());
        QVERIFY(visibleChild<InteractiveSurface>(home, u"Old kit"_s));

        auto *card = visibleChild<InteractiveSurface>(home, u"Books"_s);
        QVERIFY(card);
        // Clicking the card opens that budget. The page's back title names the home, and its back
        // link closes the budget again.
        card->click();
        QCOMPARE(screen.budgetID(), std::optional(w.solo.id));
        MyBudgetClaims *page = nullptr;
        QTRY_VERIFY(page = screen.budgetPage());
        QCOMPARE(page->heading()->arguments().backTitle, std::optional(u"全部预算"_s));
        page->heading()->backLink()->click();
        QVERIFY(!screen.budgetID());

        // A batch tile opens its batch.
        auto *tile = visibleChild<InteractiveSurface>(home, u"May"_s);
        QVERIFY(tile);
        tile->click();
        QCOMPARE(screen.budgetID(), std::optional(w.may.id));
    }

    void longHomeBuildsEveryCardInOrder()
    {
        // More cards than a screen holds, under a long needs-action list:
        // the top is built at once, the rest follows, none lost or moved.
        MemberWorkspace w;
        QList<Budget> budgets;
        for (int i = 0; i < 30; ++i) {
            // Zero-padded numbers ("Budget 05") make creation order the expected top-to-bottom
            // order.
            Budget budget = Fixtures::budget(u"Budget %1"_s.arg(i, 2, 10, QLatin1Char('0')));
            budget.memberIDs = {w.me.accountID};
            budgets.append(budget);
        }
        // Twelve drafts make the needs-action list long, pushing the cards further down the page.
        for (int i = 0; i < 12; ++i)
            w.add(budgets.at(i), ClaimStatus::draft, u"Draft %1"_s.arg(i), 10);
        WorkspaceStore store(std::nullopt, true);
        WorkspaceRecordWriter records(store);
        records.setProfile(w.me);
        records.setBudgets(budgets);
        records.setClaims(w.claims);
        MyClaimsScreen screen(&store);
        screen.resize(1000, 700);
        screen.show();
        MyClaimsHome *home = screen.home();
        // Some cards exist right after showing; QTRY then waits until all 30 have been built.
        QVERIFY(!home->budgetCards().isEmpty());
        QTRY_COMPARE(home->budgetCards().size(), budgets.size());
        UiTest::layOut();
        QList<InteractiveSurface *> cards = home->budgetCards();
        // Sorting by each card's y in home coordinates gives on-screen order, which must equal
        // creation order with none lost.
        std::sort(cards.begin(), cards.end(), [home](QWidget *a, QWidget *b) {
            return a->mapTo(home, QPoint()).y() < b->mapTo(home, QPoint()).y();
        });
        QStringList names;
        for (QWidget *card : cards)
            names.append(card->accessibleName());
        QStringList expected;
        for (const Budget &budget : budgets)
            expected.append(budget.name);
        QCOMPARE(names, expected);
    }

    // --- Arrival from another page ---

    void arrival_data()
    {
        // "addressed" decides whether the request names the page this screen is tested as, or
        // payouts. The other two columns decide whether it carries a budget to open and a page to
        // return to.
        QTest::addColumn<bool>("addressed");
        QTest::addColumn<bool>("withBudget");
        QTest::addColumn<bool>("withReturn");
        QTest::newRow("budget and return page") << true << true << true;
        QTest::newRow("budget without return page") << true << true << false;
        QTest::newRow("no budget") << true << false << true;
        QTest::newRow("for another page") << false << true << true;
    }
    void arrival()
    {
        QFETCH(bool, addressed);
        QFETCH(bool, withBudget);
        QFETCH(bool, withReturn);
        MemberWorkspace w;
        WorkspaceStore store(std::nullopt, true);
        w.fill(store);
        LedgerOrigin request;
        request.page = addressed ? WorkspacePage::overview : WorkspacePage::payouts;
        if (withBudget)
            request.openID = w.solo.id;
        if (withReturn)
            request.returnTo = WorkspacePage::notifications;
        // The request is set before the screen exists, so the screen must pick it up when it is
        // shown.
        store.navigation().setReturnRequest(request);

        MyClaimsScreen screen(&store);
        screen.resize(1000, 800);
        screen.show();
        // Shown, the screen has taken what was addressed to it.
        QVERIFY(screen.isVisible());
        QVERIFY(TestSupport::waitForPostedWork());
        // The screen consumes only a request addressed to it; one for payouts is left in place.
        QCOMPARE(store.navigation().returnRequest().has_value(), !addressed);
        // A budget opens only when the request is addressed to this screen and names one.
        const bool opens = addressed && withBudget;
        QCOMPARE(screen.budgetID().has_value(), opens);
        if (!opens)
            return;
        MyBudgetClaims *page = screen.budgetPage();
        QVERIFY(page);
        // With a return page, the back title names that page; otherwise it names the home.
        QCOMPARE(*page->heading()->arguments().backTitle, withReturn ? u"动态"_s : u"全部预算"_s);
        // Another budget opened later leads back home.
        QCOMPARE(screen.backTitle(w.may.id), u"全部预算"_s);
        page->heading()->backLink()->click();
        // With a return page, going back asks the workspace to navigate there and leaves a return
        // request naming only that page, while the budget stays open on this screen. Without one,
        // the budget closes and no navigation is requested.
        if (withReturn) {
            QCOMPARE(store.navigation().navigationRequest(),
                     std::optional(WorkspacePage::notifications));
            LedgerOrigin back;
            back.page = WorkspacePage::notifications;
            QCOMPARE(store.navigation().returnRequest(), std::optional(back));
            QVERIFY(screen.budgetID());
        } else {
            QVERIFY(!screen.budgetID());
            QVERIFY(!store.navigation().navigationRequest());
        }
    }

    // --- A budget's claims ---

    void budgetPageHeadingStates_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("canCreate");
        // The warning is the third heading note, expected only for states that block new claims;
        // an empty string means no third note.
        QTest::newRow("open") << u"open"_s << QString() << true;
        QTest::newRow("archived") << u"archived"_s << u"此预算已归档，不再接受报销单。"_s << false;
        QTest::newRow("past deadline")
            << u"past"_s << u"已截止，不能新建报销单；待补件的报销单仍可修改后重新提交。"_s
            << false;
        QTest::newRow("ended early")
            << u"early"_s << u"已提前结束，不能新建报销单；待补件的报销单仍可修改后重新提交。"_s
            << false;
    }
    void budgetPageHeadingStates()
    {
        QFETCH(QString, state);
        QFETCH(QString, warning);
        QFETCH(bool, canCreate);
        MemberWorkspace w;
        const Date now = Clock::now();
        // Ten days ahead is the open case. "past" moves the deadline to yesterday, and "early"
        // sets an early end one hour ago.
        w.solo.deadline = now.addingSeconds(86400 * 10);
        if (state == u"archived"_s)
            w.solo.archived = true;
        else if (state == u"past"_s)
            w.solo.deadline = now.addingSeconds(-86400);
        else if (state == u"early"_s)
            w.solo.endedEarlyAt = now.addingSeconds(-3600);
        WorkspaceStore store(std::nullopt, true);
        w.fill(store);
        QList<ComposerRequest> requests;
        MyBudgetClaims page(
            &store, w.solo.id, [&](const ComposerRequest &r) { requests.append(r); }, u"全部预算"_s,
            [] {});
        const PageHeadingArguments &heading = page.heading()->arguments();
        QCOMPARE(heading.title, u"Books"_s);
        QCOMPARE(heading.titleStyle, HeadingTitleStyle::budget);
        QCOMPARE(heading.actionTitle, std::optional(u"新建报销单"_s));
        // The action is always offered and only its enabled state follows the budget's state.
        QCOMPARE(heading.actionDisabled, !canCreate);
        // The first note always gives the earliest document date. The second uses a lock symbol
        // for an early end and a clock otherwise, and for an early end its text comes from
        // deadlineText.
        QCOMPARE(heading.notes.first().text,
                 u"单据日期 "_s + formatDate(w.solo.earliestDocumentDate) + u" 及以后"_s);
        QCOMPARE(heading.notes.at(1).symbol, state == u"early"_s ? u"lock"_s : u"clock"_s);
        if (state == u"early"_s)
            QCOMPARE(heading.notes.at(1).text, deadlineText(w.solo));
        QCOMPARE(heading.notes.size(), warning.isEmpty() ? 2 : 3);
        if (!warning.isEmpty())
            QCOMPARE(heading.notes.last().text, warning);
        // Called directly, newClaim sends one request for this budget, with no claim to edit and
        // no template.
        page.newClaim();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().budget->id, w.solo.id);
        QVERIFY(!requests.first().editing && !requests.first().templateClaim);
        // The page is empty of claims: the invitation to start.
        QCOMPARE(page.emptyState()->title(), u"暂无报销单"_s);
        // With no claims there is nothing to manage, so the manage button is disabled.
        QVERIFY(!page.manageButton()->isEnabled());
    }

    void missingBudgetIsLocked()
    {
        MemberWorkspace w;
        WorkspaceStore store(std::nullopt, true);
        w.fill(store);
        bool backed = false;
        // A fresh uuid matches no budget in the store. No composer callback is passed, since this
        // page offers no new claim.
        MyBudgetClaims page(&store, QUuid::createUuid(), nullptr, u"全部预算"_s,
                            [&] { backed = true; });
        QCOMPARE(page.heading()->arguments().title, u"预算"_s);
        QVERIFY(!page.heading()->arguments().actionTitle);
        QVERIFY(page.heading()->arguments().notes.isEmpty());
        QCOMPARE(page.emptyState()->title(), u"无法访问此预算"_s);
        // No tabs and no list are built for a budget the page cannot read.
        QVERIFY(!page.tabs() && !page.list());
        page.heading()->backLink()->click();
        QVERIFY(backed);
    }

    void selectionAndDeletion()
    {
        TestSupport::LocalWorkspaceFile file;
        QVERIFY(file.isValid());
        auto store = file.openGuestStore();
        MemberWorkspace w;
        // A payout of 20 to "me" covers the approved 20 below, and the store then refuses any
        // change to that claim.
        Payout paid;
        paid.payeeID = w.me.accountID;
        paid.amount = hkd(20);
        paid.date = day(10);
        w.solo.payouts = {paid};
        const Claim settled = w.add(w.solo, ClaimStatus::approved, u"Paid out"_s, 20);
        const Claim a = w.add(w.solo, ClaimStatus::submitted, u"Alpha"_s, 10);
        const Claim b = w.add(w.solo, ClaimStatus::rejected, u"Beta"_s, 10);
        const Claim c = w.add(w.solo, ClaimStatus::draft, u"Gamma"_s, 10);
        w.fill(*store);
        QVERIFY(!store->canChangeClaim(settled));

        MyBudgetClaims page(store.get(), w.solo.id, nullptr, u"全部预算"_s, [] {});
        page.resize(900, 900);
        page.show();
        // Tab counts here include the draft in "all" only: four in all, one each in review
        // (Alpha), approved and rejected.
        QTRY_COMPARE(page.tabs()->options(),
                     (QStringList{u"全部 4"_s, u"审核中 1"_s, u"已通过 1"_s, u"未通过 1"_s}));
        QVERIFY(page.manageButton()->isEnabled());
        page.manageButton()->click();
        QVERIFY(page.isSelecting());
        QCOMPARE(page.manageButton()->text(), u"完成"_s);
        // Delete stays disabled until something is selected.
        QVERIFY(!page.deleteButton()->isEnabled());
        auto *model = static_cast<ClaimListModel *>(page.list()->model());
        QAbstractItemModelTester tester(model);
        // The paid-out claim has no check box; a tap opens its details.
        QVERIFY(!model->contentAt(model->rowOf(settled.id)).selected);
        QCOMPARE(model->contentAt(model->rowOf(a.id)).selected, std::optional(false));
        // Tapping the paid-out claim while selecting opens its details and selects nothing.
        page.tapRow(settled);
        QTRY_VERIFY(page.details());
        page.details()->close();
        QTRY_VERIFY(!page.details() || !page.details()->isVisible());
        QVERIFY(page.selectedIDs().isEmpty());

        // Select all, untick one: "全选" again, and it selects all again.
        page.selectAllLink()->click();
        QCOMPARE(page.selectedIDs(), (QSet<QUuid>{a.id, b.id, c.id}));
        QCOMPARE(page.selectAllLink()->text(), u"取消全选"_s);
        page.tapRow(b);
        QCOMPARE(page.selectAllLink()->text(), u"全选"_s);
        QCOMPARE(page.selectionText()->text(), u"已选择 2 张；已转入待发放的报销单不能删除"_s);
        page.selectAllLink()->click();
        QCOMPARE(page.selectedIDs().size(), 3);
        // A tab change empties the selection but keeps the mode.
        page.setTab(MyClaimsTab::rejected);
        QVERIFY(page.selectedIDs().isEmpty());
        QVERIFY(page.isSelecting());
        page.setTab(MyClaimsTab::all);
        page.toggleSelection(a.id);
        page.toggleSelection(c.id);

        // A failed save keeps the sheet open with its reason and the selection.
        QVERIFY(file.blockWrites());
        QPointer<DestructiveConfirmationSheet> sheet = page.confirmDeletion();
        QVERIFY(sheet);
        sheet->run();
        QTRY_VERIFY(!sheet->isBusy());
        QVERIFY(!sheet->error().isEmpty());
        QCOMPARE(sheet->error(), *store->persistenceError());
        QCOMPARE(page.selectedIDs(), (QSet<QUuid>{a.id, c.id}));
        QCOMPARE(store->claims().size(), 4);
        sheet->close();
        // The sheet is deleted after closing, so the QPointer goes null, and selecting mode
        // survives the failed attempt.
        QTRY_VERIFY(!sheet);
        QVERIFY(page.isSelecting());

        // Then it goes through: the claims are gone and the mode ends.
        file.unblockWrites();
        // The earlier error is cleared by hand after unblocking, before the retry.
        store->setPersistenceError(std::nullopt);
        sheet = page.confirmDeletion();
        sheet->run();
        QTRY_VERIFY(!sheet);
        // Alpha and Gamma are gone and selecting mode ends. The survivors keep list order: Paid
        // out, then Beta.
        QCOMPARE(store->claims().size(), 2);
        QVERIFY(!page.isSelecting());
        QVERIFY(page.selectedIDs().isEmpty());
        QCOMPARE(titles(page.visibleClaims()), (QStringList{u"Paid out"_s, u"Beta"_s}));
        // Only the paid-out claim and a rejected one: a search hiding all.
        page.setSearch(u"zzz"_s);
        QCOMPARE(page.emptyState()->title(), u"没有符合条件的报销单"_s);
        QVERIFY(page.emptyState()->isVisible());
    }

    void selectAllOffersOnlyWhatTheStoreDeletes_data()
    {
        // Runs the same check on a guest file store and on a signed-in store over FakeBackend.
        QTest::addColumn<bool>("cloud");
        QTest::newRow("guest") << false;
        QTest::newRow("signed in") << true;
    }

    // An approved claim of a batch reported upward may change but not go:
    // it gets no check box, so "全选" and "删除所选" delete the others.
    void selectAllOffersOnlyWhatTheStoreDeletes()
    {
        QFETCH(bool, cloud);
        // The report is in the reported state with one version, which makes the store refuse to
        // delete this budget's approved claim.
        Budget budget = Fixtures::budget(u"Books"_s);
        BatchReport report;
        report.state = BatchReport::State::reported;
        report.versions = {ReportVersion{}};
        budget.report = report;
        TestSupport::LocalWorkspaceFile file;
        std::unique_ptr<WorkspaceStore> guest;
        TestSupport::SignedInWorkspace signedIn;
        PayeeProfile me = Fixtures::person(u"mei"_s);
        // For the cloud run the payee carries the backend account's id, so the signed-in profile
        // owns these claims.
        if (cloud) {
            m_backend = std::make_unique<FakeBackend>();
            me = Fixtures::person(u"mei"_s, m_backend->addUser(u"mei"_s, u"pw-mei-1"_s).accountID);
        }
        budget.memberIDs = {me.accountID};
        QList<Claim> claims;
        for (const ClaimStatus status :
             {ClaimStatus::approved, ClaimStatus::draft, ClaimStatus::rejected}) {
            Claim claim = Fixtures::claim(me, budget.id, status);
            if (status != ClaimStatus::draft)
                claim.submittedAt = claim.documentDate;
            claims.append(claim);
        }
        // The reference stays valid because `claims` is not changed after this point.
        const Claim &reported = claims.at(0);
        WorkspaceStore *store = nullptr;
        // The cloud store is seeded through the backend's collections before signing in; the guest
        // store is written directly.
        if (cloud) {
            m_backend->setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
            m_backend->setCollection(u"claims"_s, Fixtures::jsonArray(claims));
            signedIn = TestSupport::openSignedInWorkspace(*m_backend, u"mei"_s,
                                                          TestSupport::SignInRequests::clear);
            store = signedIn.store.get();
        } else {
            QVERIFY(file.isValid());
            guest = file.openGuestStore();
            const WorkspaceRecordWriter records(*guest);
            records.setProfile(me);
            records.setBudgets({budget});
            records.setClaims(claims);
            store = guest.get();
        }
        QVERIFY(store);
        // The claim may still be edited, but claimDeletionBlocker returns a blocker, and that
        // alone withholds its check box.
        QVERIFY(store->canChangeClaim(reported));
        QVERIFY(claimDeletionBlocker(*store, reported));

        MyBudgetClaims page(store, budget.id, nullptr, u"全部预算"_s, [] {});
        page.resize(900, 900);
        page.show();
        QVERIFY(UiTest::click(page.manageButton()));
        auto *model = static_cast<ClaimListModel *>(page.list()->model());
        QVERIFY(!model->contentAt(model->rowOf(reported.id)).selected);
        page.selectAllLink()->click();
        // Select-all takes only the draft and the rejected claim.
        QCOMPARE(page.selectedIDs(), (QSet<QUuid>{claims.at(1).id, claims.at(2).id}));
        QCOMPARE(page.selectAllLink()->text(), u"取消全选"_s);
        // A tap on the reported claim opens it instead of selecting it.
        page.tapRow(reported);
        QTRY_VERIFY(page.details());
        QCOMPARE(page.selectedIDs().size(), 2);
        page.details()->close();
        QTRY_VERIFY(!page.details() || !page.details()->isVisible());

        QPointer<DestructiveConfirmationSheet> sheet = page.confirmDeletion();
        QVERIFY(sheet);
        sheet->run();
        QTRY_VERIFY(!sheet);
        // Only the reported claim remains with no persistence error. In the cloud run the
        // backend's claims collection also drops to one.
        QCOMPARE(Fixtures::claimIDs(store->claims()), QList<QUuid>{reported.id});
        QVERIFY(!store->persistenceError());
        QVERIFY(!page.isSelecting());
        if (cloud)
            QCOMPARE(m_backend->collection(u"claims"_s).toArray().size(), 1);
    }

    // --- Both session kinds, through the window's sidebar page ---

    void cloudMemberFindsOpensAndManagesClaims()
    {
        m_backend = std::make_unique<FakeBackend>();
        const FakeBackend::Account me = m_backend->addUser(u"mei"_s, u"pw-mei-1"_s);
        PayeeProfile payee = Fixtures::person(u"mei"_s, me.accountID);
        Budget budget = Fixtures::budget(u"Conference"_s);
        // A deadline 30 days ahead keeps the create action enabled, and the member limit of 2000
        // appears later as the page's own limit.
        budget.memberIDs = {me.accountID};
        budget.deadline = Clock::now().addingSeconds(86400 * 30);
        budget.memberLimits = {Fixtures::memberLimit(u"mei"_s, 2000)};
        Claim draft = Fixtures::claim(payee, budget.id, ClaimStatus::draft);
        draft.title = u"Poster printing"_s;
        Claim submitted = Fixtures::claim(payee, budget.id, ClaimStatus::submitted);
        submitted.title = u"Registration fee"_s;
        submitted.submittedAt = day(1);
        m_backend->setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
        m_backend->setCollection(u"claims"_s, Fixtures::jsonArray(QList<Claim>{draft, submitted}));
        TestSupport::SignedInWorkspace cloud = TestSupport::openSignedInWorkspace(
            *m_backend, u"mei"_s, TestSupport::SignInRequests::clear);
        QVERIFY(cloud.store);

        AppWindow window;
        auto *view = new ContentView(cloud.store.get(), [] {});
        window.setContent(view);
        window.resize(1180, 820);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Setting the overview page makes the content view create the MyClaimsScreen that
        // findChild then finds.
        view->setPage(WorkspacePage::overview);
        MyClaimsScreen *screen = nullptr;
        QTRY_VERIFY((screen = window.findChild<MyClaimsScreen *>()));
        // Waits until the signed-in store has the draft in needs-action before it is activated.
        QTRY_COMPARE(screen->home()->needsAction()->lists().drafts.size(), 1);

        // The draft opens in the composer.
        screen->home()->needsAction()->draftList()->activateRow(0);
        QPointer<ClaimComposer> composer = screen->composer();
        QVERIFY(composer);
        // The composer is opened on the backend's draft.
        QCOMPARE(composer->originalClaim()->id, draft.id);
        composer->close();
        QTRY_VERIFY(!composer);

        screen->openBudget(budget.id);
        MyBudgetClaims *page = nullptr;
        QTRY_VERIFY(page = screen->budgetPage());
        QCOMPARE(page->allowances()->figures().ownLimit, std::optional(hkd(2000)));
        // The heading action sets a composing request with this budget and opens the composer in
        // create mode.
        QVERIFY(UiTest::click(page->heading()->actionButton()));
        QVERIFY(screen->composing() && screen->composing()->budget);
        QCOMPARE(screen->composing()->budget->id, budget.id);
        composer = screen->composer();
        QCOMPARE(composer->mode(), ClaimComposer::Mode::create);
        composer->close();
        QTRY_VERIFY(!composer);

        // Deleting the draft reaches the backend.
        page->toggleSelecting();
        page->toggleSelection(draft.id);
        QPointer<DestructiveConfirmationSheet> sheet = page->confirmDeletion();
        sheet->run();
        QTRY_VERIFY(!sheet);
        QCOMPARE(cloud.store->claims().size(), 1);
        QVERIFY(!m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).isEmpty());
        QCOMPARE(m_backend->collection(u"claims"_s).toArray().size(), 1);
    }

    void guestFindsTheirClaimsFromTheSidebar()
    {
        // Uses the ready-made guest workspace, so the test searches its data instead of building
        // claims.
        auto store = AppTest::guestStore();
        AppWindow window;
        auto *view = new ContentView(store.get(), [] {});
        window.setContent(view);
        window.resize(1180, 820);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->setPage(WorkspacePage::overview);
        MyClaimsScreen *screen = nullptr;
        QTRY_VERIFY((screen = window.findChild<MyClaimsScreen *>()));
        const MyClaimsHomeData &data = screen->home()->data();
        QVERIFY(data.hasBudgets);
        QVERIFY(!data.current.isEmpty());
        // Find a budget with claims of the guest and open it.
        std::optional<QUuid> withClaims;
        // Picks the first non-draft claim paid to the guest. Its budget then has at least one
        // claim to list.
        for (const Claim &claim : store->claims()) {
            if (claim.payee.username == store->profile().username &&
                claim.status != ClaimStatus::draft) {
                withClaims = claim.budgetID;
                break;
            }
        }
        QVERIFY(withClaims);
        screen->openBudget(*withClaims);
        MyBudgetClaims *page = nullptr;
        QTRY_VERIFY(page = screen->budgetPage());
        QVERIFY(page->budget());
        QVERIFY(!page->visibleClaims().isEmpty());
        // Activating the first row opens the claim's details, which then close.
        page->list()->activateRow(0);
        QTRY_VERIFY(page->details());
        page->details()->close();
        QTRY_VERIFY(!page->details() || !page->details()->isVisible());
    }

    void screenshots_data()
    {
        QTest::addColumn<Appearance::Scheme>("scheme");
        QTest::newRow("light") << Appearance::Scheme::light;
        QTest::newRow("dark") << Appearance::Scheme::dark;
    }
    void screenshots()
    {
        // Skipped unless a folder for shots is configured.
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");
        QFETCH(Appearance::Scheme, scheme);
        // The override is reset in cleanup so later functions see the default appearance.
        Appearance::setOverride(scheme);
        const QString suffix = scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s;
        auto store = AppTest::guestStore();
        AppWindow window;
        auto *view = new ContentView(store.get(), [] {});
        window.setContent(view);
        window.resize(1180, 820);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->setPage(WorkspacePage::overview);
        MyClaimsScreen *screen = nullptr;
        QTRY_VERIFY((screen = window.findChild<MyClaimsScreen *>()));
        UiTest::layOut();
        UiTest::saveShot(UiTest::grab(&window), u"MyClaims-home-"_s + suffix);
        // The whole column, the archived section unfolded.
        if (CollapsibleSection *archived = screen->home()->archivedSection())
            archived->setExpanded(true);
        UiTest::layOut();
        UiTest::saveShot(UiTest::grab(screen->home()), u"MyClaims-home-full-"_s + suffix);
        const MyClaimsHomeData &data = screen->home()->data();
        // Opens the first ungrouped budget or, if there is none, the first batch of the first
        // group.
        const QUuid budget = !data.current.budgets.isEmpty()
                                 ? data.current.budgets.first().id
                                 : data.current.groups.first().batches.first().id;
        screen->openBudget(budget);
        QTRY_VERIFY(screen->budgetPage());
        UiTest::layOut();
        UiTest::saveShot(UiTest::grab(&window), u"MyClaims-budget-"_s + suffix);
        // Enters selecting mode and selects everything before the last shot.
        screen->budgetPage()->toggleSelecting();
        screen->budgetPage()->toggleSelectAll();
        UiTest::layOut();
        UiTest::saveShot(UiTest::grab(&window), u"MyClaims-budget-selecting-"_s + suffix);
    }
};

// QTEST_MAIN supplies main, creates the application and runs the slots. The moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMyClaims)
#include "tst_MyClaims.moc"
