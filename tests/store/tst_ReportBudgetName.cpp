/*
 * Checks the budget name used in reports: a budget in a group is named after the group, others by
 * their own name, a deleted budget by its stored name and an unknown ID by a fixed placeholder.
 * The archive's summary CSV names budgets the same way.
 */
#include "model/Formatters.h"
#include "reporting/ReportPackage.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"

#include <QTest>

class TestReportBudgetName : public QObject {
    Q_OBJECT

private slots:
    void groupThenOwnNameThenDeleted()
    {
        WorkspaceStore store(std::nullopt, true);
        const QList<Budget> budgets = store.budgets();
        // The store built this way starts with two budgets, which the lookups below rely on.
        QCOMPARE(budgets.size(), 2);

        BudgetGroup group;
        group.name = QStringLiteral("差旅");
        group.budgetIDs = {budgets[0].id};
        WorkspaceRecordWriter(store).setGroups({group});

        Budget gone;
        gone.name = QStringLiteral("旧预算");
        WorkspaceRecordWriter(store).setDeletedBudgets({gone});

        QCOMPARE(store.reportBudgetName(budgets[0].id), QStringLiteral("差旅"));
        QCOMPARE(store.reportBudgetName(budgets[1].id), budgets[1].name);
        QCOMPARE(store.reportBudgetName(gone.id), QStringLiteral("旧预算"));
        QCOMPARE(store.reportBudgetName(QUuid::createUuid()), QStringLiteral("已删除预算"));

        // The archive's summary names budgets the same way.
        ReportPackage::Item item;
        item.claim.budgetID = budgets[0].id;
        item.claim.title = QStringLiteral("Taxi");
        item.claim.amount = Decimal(12);
        item.code = QStringLiteral("1.1");
        const QByteArray csv = ReportPackage::archiveSummaryCSV({item}, store);
        QVERIFY(csv.contains(QStringLiteral("差旅").toUtf8()));
        // archiveSummaryCSV gives the same bytes as summaryCSV fed with reportBudgetNames, so the
        // two paths agree.
        QCOMPARE(csv, ReportPackage::summaryCSV({item}, ReportPackage::reportBudgetNames(store)));
    }
};

QTEST_GUILESS_MAIN(TestReportBudgetName)
#include "tst_ReportBudgetName.moc"
