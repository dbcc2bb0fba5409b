#pragma once

#include "model/BatchReport.h"
#include "reporting/ReportPackage.h"
#include "ui/SheetDialog.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class QFileDialog;
class SheetActionBar;
class WorkspaceStore;

namespace ReportPackage {
// The claims of every plan's items, plan by plan.
[[nodiscard]] QList<Claim> planClaims(const QList<Plan> &plans);
// The path shown as an example of the archive's layout: the first file of
// the first item, else that item's folder; none without a first item.
[[nodiscard]] std::optional<QString> examplePath(const QList<Plan> &plans);
} // namespace ReportPackage

// What the report tab asks the package sheet to offer: a fresh id per
// request, the plans, the title, and whether downloading records an export.
struct PackageRequest {
    QUuid id = QUuid::createUuid();
    QList<ReportPackage::Plan> plans;
    QString title;
    bool records = false;
};

struct ReportPackageSheetMetrics {
    int width = 620;
    int height = 520;
    int padding = 24;
    int spacing = 24;
    int rowPaddingY = 10;
    int rowSpacing = 12;
    int rowTextSpacing = 4;
    int rowSymbolSize = 22;
    int namePixelSize = 13;
    int captionPixelSize = 11;
    int notePixelSize = 13;
};

// Downloads the report packages of a batch, one archive at a time: each is
// assembled (attachments fetched from the cloud where needed), offered to a
// file-save dialog and written atomically. For an export, the batch's new
// entries are reported once, after the first package is saved.
class ReportPackageSheet : public SheetDialog {
    Q_OBJECT

public:
    // Called with the entries of all plans, at most once per sheet.
    using Exported = std::function<void(const QList<ReportEntry> &entries)>;

    ReportPackageSheet(WorkspaceStore *store, QList<ReportPackage::Plan> plans,
                       const QString &title, Exported exported, QWidget *parent = nullptr);

    // Opens the sheet for `request` over `parent`'s window; `exported` is
    // used only when the request records an export.
    static ReportPackageSheet *present(QWidget *parent, WorkspaceStore *store,
                                       const PackageRequest &request, Exported exported);

    [[nodiscard]] static const ReportPackageSheetMetrics &metrics();
    // "3.3 MB" from 1 MiB up, else whole KiB, at least "1 KB".
    [[nodiscard]] static QString sizeText(qint64 byteCount);

    static inline const QString saveFailedMessage =
        QStringLiteral("无法保存压缩包，请检查保存位置和写入权限。");

    [[nodiscard]] const QList<ReportPackage::Plan> &plans() const { return m_plans; }
    [[nodiscard]] std::optional<QString> busy() const { return m_busy; }
    [[nodiscard]] const QSet<QString> &saved() const { return m_saved; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool isRecorded() const { return m_recorded; }

    // Builds the named package's archive and offers it for saving.
    void download(const QString &planName);
    // Writes the archive waiting in the save dialog to `path` (what the
    // dialog does once a file is chosen).
    void saveTo(const QString &path);

    [[nodiscard]] AppButton *downloadButton(const QString &planName) const;
    [[nodiscard]] AppButton *doneButton() const { return m_done; }
    // The save dialog while it is open.
    [[nodiscard]] QFileDialog *saveDialog() const { return m_dialog; }

signals:
    // An archive is ready and its save dialog open, or the assembly failed.
    void downloadFinished();

private:
    QCoro::Task<> runDownload(QString planName, QList<ReportPackage::Item> items);
    void presentSaveDialog();
    void refresh();

    QPointer<WorkspaceStore> m_store;
    QList<ReportPackage::Plan> m_plans;
    Exported m_exported;

    bool m_recorded = false;
    std::optional<QString> m_busy;
    QSet<QString> m_saved;
    QString m_error;
    QString m_exportingName;
    QByteArray m_document;

    struct Row {
        AppButton *download = nullptr;
        QWidget *savedLabel = nullptr;
        QWidget *spinner = nullptr;
    };
    QHash<QString, Row> m_rows;
    AppButton *m_done = nullptr;
    SheetActionBar *m_actionBar = nullptr;
    QPointer<QFileDialog> m_dialog;
};
