// The people picker's selection rules: which ids bulk actions touch, how a
// group's check box reads, and what confirming hands back.

#include "people/PeopleSelection.h"
#include "support/WorkspaceFixtures.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Starts from the shared fixture profile and then overrides the names, so the search tests have
// full names with blanks to match against.
PayeeProfile named(const QString &username, const QString &first, const QString &last)
{
    PayeeProfile person = Fixtures::person(username);
    person.firstName = first;
    person.lastName = last;
    return person;
}

// Four people; G1 lists a and b, G2 lists b and c and has no administrator
// list, so its owner d counts among all its members.
struct World {
    // The order matters: id() finds a person by the letter's offset from 'a', so ann, bob, cat and
    // dan are letters a to d, and confirm is expected to return people in this order.
    QList<PayeeProfile> people{
        named(u"ann"_s, u"Ann"_s, u"Lee"_s), named(u"bob"_s, u"Bob"_s, u"Chan"_s),
        named(u"cat"_s, u"Cat"_s, u"Müller"_s), named(u"dan"_s, u"Dan"_s, u"Ho"_s)};
    MemberGroup g1;
    MemberGroup g2;
    // G1 has an administrator list and G2 does not; the allGroups and filterGroups cases rely on
    // this to count G2's owner d as a member.
    World()
    {
        g1.name = u"G1"_s;
        g1.ownerID = id('a');
        g1.memberIDs = {id('a'), id('b')};
        g1.administratorIDs = QList<QUuid>{id('a')};
        g2.name = u"G2"_s;
        g2.ownerID = id('d');
        g2.memberIDs = {id('b'), id('c')};
    }
    // For example, 'c' - 'a' = 2 gives cat's accountID. Any letter past 'd' is outside the list,
    // and at() fails on it.
    [[nodiscard]] QUuid id(char letter) const { return people.at(letter - 'a').accountID; }
    // Repeated letters collapse into one id, and an empty string gives an empty set. The tables
    // rely on the empty case for "nobody".
    [[nodiscard]] QSet<QUuid> ids(const QString &letters) const
    {
        QSet<QUuid> set;
        for (QChar c : letters)
            set.insert(id(char(c.unicode())));
        return set;
    }
};
} // namespace

// Registering SelectionTick with the meta-type system lets it serve as a QTest data column.
Q_DECLARE_METATYPE(SelectionTick)

class TestPeopleSelection : public QObject {
    Q_OBJECT

private slots:
    // Each id column is a string of person letters, decoded by World::ids. The action column picks
    // the branch in bulkActions, and g1Tick is how G1's check box should read once the action has
    // run.
    void bulkActions_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("protectedIDs");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("after");
        QTest::addColumn<SelectionTick>("g1Tick");

        // Existing a is excluded, so G1's candidates are just {b}. Toggling adds b, and with every
        // candidate selected the box reads ticked.
        QTest::newRow("adding: a group leaves existing people out")
            << false << u"a"_s << u""_s << u""_s << u"g1"_s << u"b"_s << SelectionTick::ticked;
        QTest::newRow("adding: a group wholly in the list does nothing")
            << false << u"ab"_s << u""_s << u""_s << u"g1"_s << u""_s << SelectionTick::empty;
        QTest::newRow("adding: a shared person is selected once")
            << false << u""_s << u""_s << u"ab"_s << u"g2"_s << u"abc"_s << SelectionTick::ticked;
        QTest::newRow("adding: a mixed group selects the rest")
            << false << u""_s << u""_s << u"a"_s << u"g1"_s << u"ab"_s << SelectionTick::ticked;
        // Both G1 candidates, a and b, are already selected, so the toggle removes them and leaves
        // c.
        QTest::newRow("adding: a fully selected group is deselected")
            << false << u""_s << u""_s << u"abc"_s << u"g1"_s << u"c"_s << SelectionTick::empty;
        QTest::newRow("adding: a partly selected group reads mixed")
            << false << u""_s << u""_s << u"b"_s << u"none"_s << u"b"_s << SelectionTick::mixed;
        // The candidates are a, b, c and d, because G2's owner d joins its members when G2 has no
        // administrator list.
        QTest::newRow("adding: all groups take all members, owner included")
            << false << u""_s << u""_s << u""_s << u"allGroups"_s << u"abcd"_s
            << SelectionTick::ticked;
        QTest::newRow("adding: all groups again deselects them")
            << false << u""_s << u""_s << u"abcd"_s << u"allGroups"_s << u""_s
            << SelectionTick::empty;
        QTest::newRow("adding: select all skips existing people")
            << false << u"a"_s << u""_s << u""_s << u"allPeople"_s << u"bcd"_s
            << SelectionTick::ticked;
        // Protected a is excluded, so the candidates are {b}. Since b is selected, the toggle
        // removes it; a stays, and with b off G1 reads empty.
        QTest::newRow("editing: a bulk press never removes a protected person")
            << true << u"ab"_s << u"a"_s << u"ab"_s << u"g1"_s << u"a"_s << SelectionTick::empty;
        // No one is protected, so nothing is excluded even though a and b exist. All four are
        // candidates and all are selected, so the press clears them.
        QTest::newRow("editing: existing people count as candidates")
            << true << u"ab"_s << u""_s << u"abcd"_s << u"allPeople"_s << u""_s
            << SelectionTick::empty;
        QTest::newRow("editing: a protected row does not toggle")
            << true << u"ab"_s << u"a"_s << u"ab"_s << u"person:a"_s << u"ab"_s
            << SelectionTick::ticked;
        // Unticking b leaves a, which is one of G1's two candidates, so the box reads mixed.
        QTest::newRow("editing: an existing row unticks")
            << true << u"ab"_s << u""_s << u"ab"_s << u"person:b"_s << u"a"_s
            << SelectionTick::mixed;
    }
    void bulkActions()
    {
        QFETCH(bool, editing);
        QFETCH(QString, existing);
        QFETCH(QString, protectedIDs);
        QFETCH(QString, before);
        QFETCH(QString, action);
        QFETCH(QString, after);
        QFETCH(SelectionTick, g1Tick);
        const World w;
        PickerSetup setup;
        setup.editsExisting = editing;
        setup.existing = w.ids(existing);
        setup.protectedIDs = w.ids(protectedIDs);
        // The excluded set is computed once and used for both the action and the tick check, so
        // both judge the same candidates.
        const QSet<QUuid> excluded = PeopleSelection::excluded(setup);
        QSet<QUuid> selected = w.ids(before);
        // An action that matches no branch, such as "none", leaves the selection as it was. The
        // partly selected row depends on this.
        if (action == u"g1"_s)
            selected = PeopleSelection::toggled(
                PeopleSelection::groupCandidates(w.g1, w.people, excluded), selected);
        else if (action == u"g2"_s)
            selected = PeopleSelection::toggled(
                PeopleSelection::groupCandidates(w.g2, w.people, excluded), selected);
        else if (action == u"allGroups"_s)
            selected = PeopleSelection::toggled(
                PeopleSelection::allGroupsCandidates({w.g1, w.g2}, w.people, excluded), selected);
        else if (action == u"allPeople"_s)
            selected = PeopleSelection::toggled(
                PeopleSelection::peopleCandidates(w.people, excluded), selected);
        else if (action.startsWith(u"person:"_s))
            selected = PeopleSelection::toggledPerson(setup, w.id(char(action.back().unicode())),
                                                      selected);
        QCOMPARE(selected, w.ids(after));
        // The tick is always read for G1's candidates, whichever group or action was pressed.
        QCOMPARE(PeopleSelection::tick(PeopleSelection::groupCandidates(w.g1, w.people, excluded),
                                       selected),
                 g1Tick);
    }

    // Adding starts empty and counts existing people as joined. Editing starts from existing plus
    // protected (ab + c = abc), and there joined holds for protected c but not for existing a.
    void openingAndJoined()
    {
        const World w;
        PickerSetup adding;
        adding.existing = w.ids(u"a"_s);
        QVERIFY(PeopleSelection::initialSelection(adding).isEmpty());
        QVERIFY(PeopleSelection::joined(adding, w.id('a')));
        PickerSetup editing;
        editing.existing = w.ids(u"ab"_s);
        editing.editsExisting = true;
        editing.protectedIDs = w.ids(u"c"_s);
        QCOMPARE(PeopleSelection::initialSelection(editing), w.ids(u"abc"_s));
        QVERIFY(!PeopleSelection::joined(editing, w.id('a')));
        QVERIFY(PeopleSelection::joined(editing, w.id('c')));
    }

    void confirmation_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("required");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("chosen");

        // Existing a is dropped, and b and d come back in people-list order, not in the selected
        // order "dab".
        QTest::newRow("adding: only the newly selected, in people order")
            << false << u"a"_s << u""_s << u"dab"_s << QString() << u"bd"_s;
        QTest::newRow("adding: nothing new")
            << false << u"a"_s << u""_s << u"a"_s << PeopleSelection::nobodyNewMessage << u""_s;
        // Neither required id a nor b is selected, so the error is returned along with an empty
        // choice.
        QTest::newRow("editing: all administrators unticked")
            << true << u"ab"_s << u"ab"_s << u"c"_s << PeopleSelection::keepAdministratorMessage
            << u""_s;
        // Keeping required b is enough. When editing, the existing b is returned along with the
        // new c.
        QTest::newRow("editing: one administrator kept")
            << true << u"ab"_s << u"ab"_s << u"bc"_s << QString() << u"bc"_s;
        QTest::newRow("editing: an empty list passes without required ids")
            << true << u"ab"_s << u""_s << u""_s << QString() << u""_s;
    }
    void confirmation()
    {
        QFETCH(bool, editing);
        QFETCH(QString, existing);
        QFETCH(QString, required);
        QFETCH(QString, selected);
        QFETCH(QString, error);
        QFETCH(QString, chosen);
        const World w;
        PickerSetup setup;
        setup.editsExisting = editing;
        setup.existing = w.ids(existing);
        setup.requiredSelectionIDs = w.ids(required);
        QSet<QUuid> ticked = w.ids(selected);
        ticked.insert(QUuid::createUuid()); // an id without a profile never reaches the host
        const auto result = PeopleSelection::confirm(setup, w.people, ticked);
        // An absent error becomes a null string, so it matches the QString() given in the passing
        // rows.
        QCOMPARE(result.error.value_or(QString()), error);
        QStringList names;
        for (const PayeeProfile &person : result.chosen)
            names << person.username;
        QStringList expected;
        // The letters map to usernames in the given order, so the comparison checks order as well
        // as membership.
        for (QChar c : chosen)
            expected << w.people.at(c.unicode() - 'a').username;
        QCOMPARE(names, expected);
    }

    void summaryNamesRemovalsOnlyWhileEditing()
    {
        const World w;
        PickerSetup editing;
        editing.existing = w.ids(u"abc"_s);
        editing.editsExisting = true;
        // Existing is abc and selected is ad, so d is one addition while b and c are two removals.
        QCOMPARE(PeopleSelection::summary(editing, w.ids(u"ad"_s)), u"将新增 1 人，移除 2 人"_s);
        PickerSetup adding;
        adding.existing = w.ids(u"abc"_s);
        // The same sets give only the addition count, because removals are named only while
        // editing.
        QCOMPARE(PeopleSelection::summary(adding, w.ids(u"ad"_s)), u"将新增 1 人"_s);
    }

    void searchIsUsedAsTyped()
    {
        const World w;
        // An empty query keeps all four people.
        QCOMPARE(PeopleSelection::filterPeople(w.people, QString()).size(), 4);
        // Every full name holds a blank; no username does.
        QCOMPARE(PeopleSelection::filterPeople(w.people, u" "_s).size(), 4);
        QCOMPARE(PeopleSelection::filterPeople(w.people, u"muller"_s).size(), 1);
        // "BOB" matching bob shows that people search ignores case.
        QCOMPARE(PeopleSelection::filterPeople(w.people, u"BOB"_s).size(), 1);
        // A group matches by name or by one of all its members (the owner too).
        QCOMPARE(PeopleSelection::filterGroups({w.g1, w.g2}, w.people, u"dan"_s).size(), 1);
        // Lowercase "g1" finds G1 by its name.
        QCOMPARE(PeopleSelection::filterGroups({w.g1, w.g2}, w.people, u"g1"_s).size(), 1);
        QVERIFY(PeopleSelection::filterGroups({w.g1, w.g2}, w.people, u"zzz"_s).isEmpty());
    }
};

// Runs the tests under a core application with no GUI.
QTEST_GUILESS_MAIN(TestPeopleSelection)
#include "tst_PeopleSelection.moc"
