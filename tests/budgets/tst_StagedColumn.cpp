#include "budgets/StagedColumn.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {
constexpr int rowCount = 30;
constexpr int rowHeight = 50;

// A line edit as tall as a row.
class RowEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    [[nodiscard]] QSize sizeHint() const override { return {120, rowHeight}; }
};

// A scrolling page whose column is filled by a StagedColumn of line edits
// named "row N", each built with the column's widget as parent or without
// one.
struct StagedPage {
    QScrollArea area;
    QWidget *content = new QWidget;
    QVBoxLayout *layout = new QVBoxLayout(content);
    StagedColumn *column = new StagedColumn(layout, content);

    explicit StagedPage(bool buildsWithParent)
    {
        area.setWidgetResizable(true);
        area.setWidget(content);
        area.resize(400, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        for (int i = 0; i < rowCount; ++i)
            column->append(
                [this, i, buildsWithParent]() -> QWidget * {
                    auto *edit = new RowEdit(buildsWithParent ? content : nullptr);
                    edit->setObjectName(QStringLiteral("row %1").arg(i));
                    return edit;
                },
                rowHeight - 10);
    }

    [[nodiscard]] QList<QLineEdit *> rows() const
    {
        QList<QLineEdit *> result;
        for (int i = 0; i < rowCount; ++i)
            if (auto *edit = content->findChild<QLineEdit *>(QStringLiteral("row %1").arg(i)))
                result.append(edit);
        return result;
    }
};
} // namespace

class TestStagedColumn : public QObject {
    Q_OBJECT

private slots:
    void buildsInOrderIntoTheWindow_data()
    {
        QTest::addColumn<bool>("buildsWithParent");
        QTest::newRow("built with the column's widget as parent") << true;
        QTest::newRow("built without a parent") << false;
    }

    // What covers the first pixels is there at once; the rest follows on
    // later turns, in order, shown, in the page's window and reachable with
    // Tab in the order of the column.
    void buildsInOrderIntoTheWindow()
    {
        QFETCH(bool, buildsWithParent);
        StagedPage page(buildsWithParent);
        page.column->start(200);
        const int atOnce = int(page.rows().size());
        QVERIFY(atOnce >= 200 / (rowHeight - 10));
        QVERIFY(atOnce < rowCount);
        QVERIFY(!page.column->isComplete());

        QTRY_VERIFY(page.column->isComplete());
        const QList<QLineEdit *> rows = page.rows();
        QCOMPARE(rows.size(), rowCount);
        for (int i = 0; i < rowCount; ++i) {
            QLineEdit *edit = rows.at(i);
            QCOMPARE(edit->window(), &page.area);
            QVERIFY(edit->isVisibleTo(&page.area));
            if (i > 0)
                QTRY_COMPARE(edit->mapTo(page.content, QPoint(0, 0)).y() -
                                 rows.at(i - 1)->mapTo(page.content, QPoint(0, 0)).y(),
                             rowHeight + page.layout->spacing());
        }
        // Tab walks the rows top to bottom.
        for (int i = 0; i + 1 < rowCount; ++i) {
            QWidget *next = rows.at(i)->nextInFocusChain();
            while (next && !qobject_cast<QLineEdit *>(next))
                next = next->nextInFocusChain();
            QCOMPARE(next, rows.at(i + 1));
        }
        // The column is as tall as its rows: no place held is left behind.
        page.area.verticalScrollBar()->setValue(page.area.verticalScrollBar()->maximum());
        QTRY_VERIFY(!rows.last()->visibleRegion().isEmpty());
    }
};

QTEST_MAIN(TestStagedColumn)
#include "tst_StagedColumn.moc"
