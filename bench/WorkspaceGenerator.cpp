/*
 * Builds a large team workspace from a fixed-seed generator, so every call with the same shape
 * yields the same people, ids, amounts and dates. People are made first; budgets, groups and
 * claims then pick them by index modulo `shape.people`, so `shape.people` must be at least one.
 * Each id and amount is the next draw of the one generator, so adding, removing or reordering a
 * draw changes every value after it. Every claim's attachments carry a storage key and a `.pdf` or
 * `.png` name, which is what a caller needs to serve a file for each one.
 */
#include "WorkspaceGenerator.h"

#include <QRandomGenerator>

namespace {

// Turns two 64-bit draws into a version 4, variant 1 id: the third field keeps the low 12 bits of
// `high` under a version nibble of 4, and the clock byte keeps 6 bits of `low` under the bits 10.
QUuid nextId(QRandomGenerator &random)
{
    const quint64 high = random.generate64();
    const quint64 low = random.generate64();
    // Version 4, variant 1, like the ids the app makes.
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort((high & 0x0fff) | 0x4000),
                 uchar(((low >> 56) & 0x3f) | 0x80), uchar(low >> 48), uchar(low >> 40),
                 uchar(low >> 32), uchar(low >> 24), uchar(low >> 16), uchar(low >> 8), uchar(low));
}

// The whole draw is below `maxWhole * 100` and is passed with 2, as every amount here is: for
// 5000, a draw from 0 to 499999. `maxWhole * 100` is an int, which holds the largest case here,
// 1000000.
Decimal money(QRandomGenerator &random, int maxWhole)
{
    return Decimal(int64_t(random.bounded(maxWhole * 100)), 2);
}

} // namespace

WorkspaceSnapshot generateWorkspace(const WorkspaceShape &shape)
{
    // A fixed seed, so runs with one shape compare like for like.
    QRandomGenerator random(20250101);
    const QStringList firstNames{"Ka Ho", "Mei Ling", "Wing", "Chi Yan", "Tsz Hin", "Hoi Ying"};
    const QStringList lastNames{"Chan", "Wong", "Lee", "Cheung", "Lau", "Ng", "Ho", "Leung"};

    QList<PayeeProfile> people;
    for (int i = 0; i < shape.people; ++i) {
        // Names cycle through both lists at once: person 7 is firstNames[1] with lastNames[7].
        // Student and phone numbers pad the index to 5 and 7 digits, and every third person, from
        // 0, has an avatar key.
        PayeeProfile person{
            .firstName = firstNames[i % firstNames.size()],
            .lastName = lastNames[i % lastNames.size()],
            .studentNumber = QStringLiteral("30351%1").arg(i, 5, 10, QLatin1Char('0')),
            .phone = QStringLiteral("6%1").arg(i, 7, 10, QLatin1Char('0')),
            .username = QStringLiteral("member%1").arg(i),
            .accountID = nextId(random),
            .avatarStorageKey =
                i % 3 == 0 ? std::optional(QStringLiteral("avatars/%1.jpg").arg(i)) : std::nullopt,
            .avatarData = std::nullopt,
            .email = QStringLiteral("member%1@example.com").arg(i),
            .fpsName = QString(),
        };
        // The payee name is the last name, a space and the first name in capitals, as "CHAN KA HO"
        // for person 0.
        person.fpsName = (person.lastName + QLatin1Char(' ') + person.firstName).toUpper();
        people.append(person);
    }

    WorkspaceSnapshot snapshot;
    // Person 0 is the signed-in profile.
    snapshot.profile = people.first();
    // Usernames are "member" plus a distinct index, so the map gets one entry per person.
    snapshot.usernameOwners = QMap<QString, QUuid>();
    for (const PayeeProfile &person : people)
        snapshot.usernameOwners->insert(person.username, person.accountID);

    // Budget b's deadline falls 30 + b days after this start.
    const Date start(760000000);
    for (int b = 0; b < shape.budgets; ++b) {
        // Every tenth budget, from 0, is archived. The creator and sole administrator is person b
        // modulo the team size.
        Budget budget{
            .id = nextId(random),
            .name = QStringLiteral("Budget %1").arg(b),
            .total = money(random, 500000),
            .earliestDocumentDate = start,
            .deadline = start.addingSeconds(86400.0 * (30 + b)),
            .endedEarlyAt = std::nullopt,
            .memberLimits = {},
            .archived = b % 10 == 0 ? std::optional(true) : std::nullopt,
            .payouts = {},
            .fundingReceivedAmount = std::nullopt,
            .fundingReceivedAt = std::nullopt,
            .transferredToPayoutAt = std::nullopt,
            .reportedAmount = std::nullopt,
            .report = std::nullopt,
            .lastExport = std::nullopt,
            .creatorID = people[b % shape.people].accountID,
            .administratorIDs = {people[b % shape.people].accountID},
            .memberIDs = {},
        };
        // Each budget has a window of 30 members starting at person 7b, wrapping around: budget 1
        // holds people 7 to 36. With fewer than 30 people a budget lists someone twice.
        for (int m = 0; m < 30; ++m) {
            const PayeeProfile &member = people[(b * 7 + m) % shape.people];
            budget.memberIDs.append(member.accountID);
            budget.memberLimits.append(MemberLimit{.id = nextId(random),
                                                   .username = member.username,
                                                   .amount = money(random, 5000),
                                                   .isAssigned = std::nullopt,
                                                   .isUnlimited = std::nullopt});
        }
        // Five payouts to people b to b+4, each dated 3600.5 s after the one before.
        for (int p = 0; p < 5; ++p) {
            budget.payouts.append(Payout{.id = nextId(random),
                                         .payeeID = people[(b + p) % shape.people].accountID,
                                         .amount = money(random, 3000),
                                         .date = start.addingSeconds(3600.5 * p),
                                         .reference = QStringLiteral("FPS-%1-%2").arg(b).arg(p)});
        }
        snapshot.budgets.append(budget);
    }

    snapshot.groups = QList<BudgetGroup>();
    // Each group takes an equal run of consecutive budgets: with 200 budgets and 40 groups, group
    // g holds budgets 5g to 5g+4. Any remainder stays ungrouped. With more groups than budgets the
    // run is 0 and groups come out empty.
    const int budgetsPerGroup = shape.groups > 0 ? shape.budgets / shape.groups : 0;
    for (int g = 0; g < shape.groups; ++g) {
        BudgetGroup group{.id = nextId(random),
                          .name = QStringLiteral("Group %1").arg(g),
                          .budgetIDs = {},
                          .memberLimits = {},
                          .total = money(random, 1000000)};
        for (int b = 0; b < budgetsPerGroup; ++b)
            group.budgetIDs.append(snapshot.budgets[g * budgetsPerGroup + b].id);
        // Twenty assigned limits per group, for people 5g to 5g+19 modulo the team size.
        for (int m = 0; m < 20; ++m) {
            group.memberLimits.append(
                MemberLimit{.id = nextId(random),
                            .username = people[(g * 5 + m) % shape.people].username,
                            .amount = money(random, 8000),
                            .isAssigned = true,
                            .isUnlimited = std::nullopt});
        }
        snapshot.groups->append(group);
    }
    // Set to empty lists, so the snapshot holds no member groups and no deleted budgets.
    snapshot.memberGroups = QList<MemberGroup>();
    snapshot.deletedBudgets = QList<Budget>();

    const QList<ClaimStatus> statuses = allClaimStatuses();
    // Claim c goes to budget c modulo the budget count and to person c modulo the team size. Its
    // status cycles through every status in order.
    for (int c = 0; c < shape.claims; ++c) {
        const PayeeProfile &payee = people[c % shape.people];
        const ClaimStatus status = statuses[c % statuses.size()];
        // Document dates step 61.25 s. Every fourth claim, from 0, is in USD at the 7825/3 rate,
        // the rest in HKD at 1. Every 17th is over allowance. `qMax` keeps the group name's modulo
        // off zero when there are no groups. Drafts have no submission time; the others are
        // submitted 100 s after the document date.
        Claim claim{
            .id = nextId(random),
            .budgetID = snapshot.budgets[c % shape.budgets].id,
            .title = QStringLiteral("Subscription %1").arg(c),
            .refNo = QStringLiteral("C-%1").arg(c, 6, 10, QLatin1Char('0')),
            .payee = payee,
            .documentDate = start.addingSeconds(c * 61.25),
            .currency = c % 4 == 0 ? QStringLiteral("USD") : QStringLiteral("HKD"),
            .amount = money(random, 2000),
            .rate = c % 4 == 0 ? Decimal(7825, 3) : Decimal(1),
            .remarks = QStringLiteral("Paid by card"),
            .attachments = {},
            .status = status,
            .overAllowance = c % 17 == 0,
            .overGroupAllowance = std::nullopt,
            .overBudgetTotal = false,
            .overGroupTotal = std::nullopt,
            .groupNameAtSubmission = QStringLiteral("Group %1").arg(c % qMax(1, shape.groups)),
            .reviewNote = QString(),
            .history = QList<ClaimEvent>(),
            .paidWithAppleGiftCard = false,
            .submittedAt = status == ClaimStatus::draft
                               ? std::nullopt
                               : std::optional(start.addingSeconds(c * 61.25 + 100)),
            .allowedAmount = std::nullopt,
            .allowanceFrozen = std::nullopt,
            .category = QStringLiteral("AI tools"),
        };
        // Set after the claim is built, since `hkdAmount()` reads its amount and rate. Only
        // approved claims get an allowed amount.
        claim.allowedAmount =
            status == ClaimStatus::approved ? std::optional(claim.hkdAmount()) : std::nullopt;
        for (int a = 0; a < shape.attachmentsPerClaim; ++a) {
            const QUuid id = nextId(random);
            // The first attachment is a PDF receipt and every later one a PNG statement. The
            // storage key comes from the attachment's own id, so no two keys clash. The size is
            // drawn from 50000 to 949999.
            claim.attachments.append(ClaimAttachment{
                .id = id,
                .name = a == 0 ? QStringLiteral("receipt.pdf") : QStringLiteral("statement.png"),
                .category =
                    a == 0 ? QStringLiteral("Receipt") : QStringLiteral("Credit Card Statement"),
                .data = QByteArray(),
                .byteCount = 50000 + random.bounded(900000),
                .storageKey = QStringLiteral("files/%1").arg(Json::uuidText(id)),
            });
        }
        // One submission event per claim, drafts included, at the submission time.
        claim.history->append(ClaimEvent{.id = nextId(random),
                                         .date = start.addingSeconds(c * 61.25 + 100),
                                         .action = QStringLiteral("提交报销单"),
                                         .actorName = payee.firstName,
                                         .note = QString()});
        snapshot.claims.append(claim);
    }
    return snapshot;
}
