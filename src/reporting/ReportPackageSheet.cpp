/*
 * Builds and runs the package download sheet: a header with the claim count and HKD total, one row
 * per plan with a download button, a spinner and a saved mark, a note on the archive's layout, and
 * a done button. A click on a row's button calls download, which starts one assembly at a time
 * through the runDownload coroutine. While it runs, m_busy holds the plan's name, and refresh()
 * keeps every row's spinner, the enabled buttons and the sheet's dismissibility in step with it. A
 * finished archive waits in m_document for the save dialog, whose chosen path goes to saveTo.
 * saveTo writes the file whole or not at all, marks the plan saved and calls the exported callback
 * at most once.
 */
#include "reporting/ReportPackageSheet.h"

#include "model/Formatters.h"
#include "packaging/ReportPackageArchive.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/DisabledFocus.h"
#include "ui/EditorHeader.h"
#include "ui/FileDialogs.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/ProgressSpinner.h"
#include "ui/ScrollablePage.h"
#include "ui/SheetActionBar.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QSaveFile>
#include <QVBoxLayout>

namespace ReportPackage {

// Gathers the claims in plan order, then item order within each plan; no plans or no items give an
// empty list.
QList<Claim> planClaims(const QList<Plan> &plans)
{
    QList<Claim> claims;
    for (const Plan &plan : plans) {
        for (const Item &item : plan.items)
            claims.append(item.claim);
    }
    return claims;
}

// Takes only the first plan's first item. An empty plan list, or a first plan without items,
// yields no example even when later plans have items.
std::optional<QString> examplePath(const QList<Plan> &plans)
{
    if (plans.isEmpty() || plans.first().items.isEmpty())
        return std::nullopt;
    const Plan &plan = plans.first();
    const Item &item = plan.items.first();
    if (!item.files.isEmpty())
        return item.files.first().path;
    // Without sections the folder is empty, so the built path starts with the separator alone.
    const QString folder = plan.sections.isEmpty() ? QString() : plan.sections.first().folder;
    // With no files, the path follows the naming scheme: the section folder, the item code, "_HKD"
    // and the item's HKD amount text, for example folder + "/" + code + "_HKD" + amount.
    return folder + QLatin1Char('/') + item.code + QStringLiteral("_HKD") +
           amountText(item.claim.hkdAmount());
}

} // namespace ReportPackage

namespace {

// Takes the system fixed-width font and sets its pixel size and weight; plan names and the example
// path use it.
QFont monospaced(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// A one-symbol note line in the primary text colour; the caller's layout takes ownership of the
// new label.
QWidget *symbolNote(const QString &symbol, const QString &text, int pixelSize)
{
    SymbolLabelParts parts;
    parts.symbol = symbol;
    parts.text = text;
    parts.color = roleColor(PaletteRole::primaryText);
    parts.font = uiFont(pixelSize);
    return new SymbolLabel(parts);
}

// "例如 " and a path: one unbroken line that can be longer than the sheet is
// wide. Too long, it is cut in the middle, so that both the folder it starts
// with and the file name it ends with stay; its tooltip and what assistive
// technology reads hold it whole.
class ExamplePathLabel : public PaletteLabel {
public:
    // The full text is kept apart because text() is replaced by the elided form whenever the width
    // changes.
    ExamplePathLabel(const QString &text, const QFont &font)
        : PaletteLabel(text, roleColor(PaletteRole::secondaryText), font, TextWrap::singleLine)
        , m_whole(text)
    {
        setAccessibleName(text);
        setToolTip(text);
        // As wide as the panel gives, never wider for a longer path.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // A zero minimum width lets the layout shrink the label below the path's natural width
        // instead of widening the sheet.
        setMinimumWidth(0);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        PaletteLabel::resizeEvent(event);
        // The base class handles the event first, so contentsRect() already has the new size when
        // the text is re-elided.
        fitText();
    }
    void changeEvent(QEvent *event) override
    {
        PaletteLabel::changeEvent(event);
        // A new font changes the glyph widths, so the same width may now fit more or less of the
        // path.
        if (event->type() == QEvent::FontChange)
            fitText();
    }

private:
    void fitText()
    {
        // The text is always elided from m_whole, never from the previously shortened text, so
        // widening the label restores more of the path.
        const QString shown =
            fontMetrics().elidedText(m_whole, Qt::ElideMiddle, contentsRect().width());
        // The text is set only when the elided form changes, which avoids needless relayouts
        // during a continuous resize.
        if (shown != text())
            setText(shown);
    }

    QString m_whole;
};

} // namespace

// One shared instance holding the metrics' default values, built on the first call.
const ReportPackageSheetMetrics &ReportPackageSheet::metrics()
{
    static const ReportPackageSheetMetrics m;
    return m;
}

ReportPackageSheet *ReportPackageSheet::present(QWidget *parent, WorkspaceStore *store,
                                                const PackageRequest &request, Exported exported)
{
    // When the request does not record an export, an empty callback is passed, so saveTo never
    // reports entries for it.
    auto *sheet =
        new ReportPackageSheet(store, request.plans, request.title,
                               request.records ? std::move(exported) : Exported(), parent);
    // The sheet is heap-allocated with `parent` as its Qt parent and is returned already open, so
    // the caller can reach its state.
    sheet->open();
    return sheet;
}

// Worked values: 3,460,300 bytes is at least 1 MiB and gives "3.3 MB". 1,536 bytes gives (1536 +
// 512) / 1024 = "2 KB". 500 bytes rounds to 0 and is lifted to "1 KB". A negative count is treated
// as 0 and also gives "1 KB".
QString ReportPackageSheet::sizeText(qint64 byteCount)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    constexpr qint64 kibibyte = 1024;
    if (byteCount >= mebibyte)
        return QString::asprintf("%.1f MB", double(byteCount) / double(mebibyte));
    const qint64 kib =
        std::max<qint64>(1, (std::max<qint64>(0, byteCount) + kibibyte / 2) / kibibyte);
    return QString::number(kib) + QStringLiteral(" KB");
}

ReportPackageSheet::ReportPackageSheet(WorkspaceStore *store, QList<ReportPackage::Plan> plans,
                                       const QString &title, Exported exported, QWidget *parent)
    : SheetDialog(parent)
    , m_store(store)
    , m_plans(std::move(plans))
    , m_exported(std::move(exported))
{
    const ReportPackageSheetMetrics &m = metrics();
    setWindowTitle(title);
    setAccessibleName(title);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header's count and total cover the claims of all plans together, not one package.
    const QList<Claim> claims = ReportPackage::planClaims(m_plans);
    Decimal total;
    for (const Claim &claim : claims)
        total += claim.hkdAmount();
    EditorHeaderArguments header;
    header.title = title;
    header.subtitle =
        QString::number(claims.size()) + QStringLiteral(" 张报销单，合计 ") + formatHKD(total);
    column->addWidget(new EditorHeader(header, this));

    auto *page = new ScrollablePage(this);
    page->column()->layout()->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    page->column()->layout()->setSpacing(m.spacing);

    // The panel's title carries the number of packages.
    auto *packages = new Panel(QString::number(m_plans.size()) + QStringLiteral(" 个压缩包"));
    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (qsizetype index = 0; index < m_plans.size(); ++index) {
        const ReportPackage::Plan &plan = m_plans[index];
        // Dividers go only between rows, never above the first one.
        if (index > 0)
            rows->addWidget(new Divider);
        auto *rowWidget = new QWidget;
        auto *row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, m.rowPaddingY, 0, m.rowPaddingY);
        row->setSpacing(m.rowSpacing);
        row->addWidget(new SymbolView(QStringLiteral("doc.zipper"), roleColor(PaletteRole::accent),
                                      m.rowSymbolSize),
                       0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(m.rowTextSpacing);
        texts->addWidget(new PaletteLabel(plan.name, roleColor(PaletteRole::primaryText),
                                          monospaced(m.namePixelSize, QFont::DemiBold),
                                          TextWrap::singleLine));
        texts->addWidget(new PaletteLabel(sizeText(plan.byteCount) + QStringLiteral("，") +
                                              QString::number(plan.items.size()) +
                                              QStringLiteral(" 张报销单"),
                                          roleColor(PaletteRole::secondaryText),
                                          uiFont(m.captionPixelSize), TextWrap::singleLine));
        row->addLayout(texts);
        row->addStretch(1);

        // All three widgets are built for every row; refresh() decides which of them are visible.
        Row widgets;
        SymbolLabelParts savedParts;
        savedParts.symbol = QStringLiteral("checkmark");
        savedParts.text = QStringLiteral("已下载");
        savedParts.color = roleColor(PaletteRole::success);
        savedParts.font = uiFont(m.captionPixelSize);
        savedParts.wrap = TextWrap::singleLine;
        widgets.savedLabel = new SymbolLabel(savedParts);
        widgets.spinner = new ProgressSpinner(ProgressSpinner::Size::small);
        widgets.spinner->setAccessibleName(QStringLiteral("正在打包"));
        widgets.download = new AppButton(QStringLiteral("下载"));
        widgets.download->setSymbol(QStringLiteral("arrow.down.doc"));
        widgets.download->setAccessibleDescription(plan.name);
        row->addWidget(widgets.savedLabel, 0, Qt::AlignVCenter);
        row->addWidget(widgets.spinner, 0, Qt::AlignVCenter);
        row->addWidget(widgets.download, 0, Qt::AlignVCenter);
        // The name is copied into the lambda so the slot does not hold a reference into m_plans.
        const QString name = plan.name;
        connect(widgets.download, &AppButton::clicked, this, [this, name] { download(name); });
        // Rows are keyed by plan name. download, refresh and downloadButton all find a row by that
        // key, so two plans with the same name share one entry.
        m_rows.insert(plan.name, widgets);
        rows->addWidget(rowWidget);
    }
    packages->addLayout(rows);
    page->addWidget(packages);

    auto *contents = new Panel(QStringLiteral("压缩包内容"));
    contents->addWidget(symbolNote(
        QStringLiteral("tablecells"),
        QStringLiteral(
            "summary.csv：本包报销单的上报编号、类别、报销人、金额、合计及单据编号（英文）"),
        m.notePixelSize));
    contents->addWidget(symbolNote(
        QStringLiteral("folder"),
        QStringLiteral("按类别分文件夹，每张报销单一个文件夹，文件按“上报编号_附件类型”命名"),
        m.notePixelSize));
    // The example line is added only when examplePath finds a first item.
    if (const auto example = ReportPackage::examplePath(m_plans))
        contents->addWidget(new ExamplePathLabel(QStringLiteral("例如 ") + *example,
                                                 monospaced(m.captionPixelSize)));
    contents->addWidget(new PaletteLabel(
        QStringLiteral("每个压缩包不超过 5 MB；同一张报销单的文件不会拆到两个包里，放不下的类别"
                       "在下一个包里接着排上报编号。"),
        roleColor(PaletteRole::secondaryText), uiFont(m.captionPixelSize)));
    page->addWidget(contents);
    column->addWidget(page, 1);

    m_actionBar = new SheetActionBar(this);
    m_actionBar->addStretch();
    m_done = new AppButton(QStringLiteral("完成"), {AppButtonKind::primary, false});
    m_actionBar->addWidget(m_done);
    // The busy check repeats the disabled state set in refresh(), so a queued click cannot close
    // the sheet during an assembly.
    connect(m_done, &AppButton::clicked, this, [this] {
        if (!m_busy)
            accept();
    });
    column->addWidget(m_actionBar);
    // The first refresh hides every spinner and saved mark, since nothing is busy or saved yet.
    refresh();

    // The sheet keeps its size whatever the path or the number of packages:
    // the middle scrolls.
    setFixedSize(m.width, m.height);
}

// An unknown name yields a default Row, so the result is null.
AppButton *ReportPackageSheet::downloadButton(const QString &planName) const
{
    return m_rows.value(planName).download;
}

void ReportPackageSheet::refresh()
{
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        // A plan shows its saved mark once any of its saves has succeeded, and the mark stays for
        // the life of the sheet.
        it->savedLabel->setVisible(m_saved.contains(it.key()));
        it->spinner->setVisible(m_busy == it.key());
        // Every download button is disabled while any assembly runs. Together with the guard in
        // download, this allows only one archive at a time.
        DisabledFocus::setPartEnabled(it->download, !m_busy);
    }
    DisabledFocus::setPartEnabled(m_done, !m_busy);
    // A running assembly keeps the sheet open: its result has nowhere else to go.
    setDismissible(!m_busy);
    // The bar always gets the current message, which is empty after a successful step.
    m_actionBar->setError(m_error);
}

void ReportPackageSheet::download(const QString &planName)
{
    // A running assembly or a destroyed store makes the click a no-op.
    if (m_busy || !m_store)
        return;
    const auto plan =
        std::find_if(m_plans.cbegin(), m_plans.cend(),
                     [&](const ReportPackage::Plan &p) { return p.name == planName; });
    // A name that matches no plan is ignored.
    if (plan == m_plans.cend())
        return;
    // The old error is cleared and the busy name set before the coroutine starts, so the spinner
    // and the disabled buttons show at once.
    m_error.clear();
    m_busy = planName;
    refresh();
    // The task is not awaited here; the result comes back through the coroutine's own
    // continuation.
    runDownload(planName, plan->items);
}

// The name and items are taken by value, so they live in the coroutine frame across the
// suspension.
QCoro::Task<> ReportPackageSheet::runDownload(QString planName, QList<ReportPackage::Item> items)
{
    // The sheet may be closed and destroyed while the archive is assembled; the QPointer shows
    // whether it still exists afterwards.
    const QPointer<ReportPackageSheet> self(this);
    CloudResult<QByteArray> archive =
        co_await ReportPackage::archiveEntries(std::move(items), *m_store);
    // If the sheet is gone, no member is touched and no signal is sent.
    if (!self)
        co_return;
    // The busy state ends on both success and failure.
    m_busy.reset();
    if (!archive) {
        // A failed assembly leaves any earlier archive and m_exportingName as they were, shows the
        // error and still emits downloadFinished.
        m_error = archive.error().description();
        refresh();
        emit downloadFinished();
        co_return;
    }
    // The bytes stay here until saveTo runs. The plan name becomes the dialog's suggested file
    // name and the key for the saved mark.
    m_document = std::move(archive).value();
    m_exportingName = planName;
    refresh();
    presentSaveDialog();
    emit downloadFinished();
}

void ReportPackageSheet::presentSaveDialog()
{
    // Only one save dialog is open at a time; a newer archive replaces the dialog of the older
    // one.
    if (m_dialog)
        m_dialog->close();
    // A cancelled dialog saves nothing and says nothing.
    m_dialog =
        FileDialogs::saveFile(this,
                              {QStringLiteral("存储压缩包"), QStringLiteral("ZIP 压缩包 (*.zip)"),
                               QStringLiteral("zip"), m_exportingName},
                              [this](const QString &path) { saveTo(path); });
}

void ReportPackageSheet::saveTo(const QString &path)
{
    // Without a prepared archive there is nothing to write.
    if (m_exportingName.isEmpty())
        return;
    // Written beside the target and renamed over it only when complete, so a
    // failed save leaves no partial archive behind.
    QSaveFile file(path);
    // Each step short-circuits the next. A short write fails too, and only commit() replaces the
    // target file.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(m_document) == m_document.size() && file.commit();
    if (!written) {
        // A failure leaves the plan unsaved and shows a fixed message instead of the system error.
        m_error = saveFailedMessage;
        refresh();
        return;
    }
    m_saved.insert(m_exportingName);
    m_error.clear();
    refresh();
    // m_recorded makes the callback fire on the first successful save only, and it is given the
    // entries of all plans, not just the saved one.
    if (m_exported && !m_recorded) {
        m_recorded = true;
        m_exported(ReportPackage::entries(m_plans));
    }
}
