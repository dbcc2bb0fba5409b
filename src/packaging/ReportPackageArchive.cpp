/*
 * Turns a planned package into its archive bytes. The summary and the cloud client are read from
 * the store first; then each file's bytes are fetched in plan order and collected as ZIP entries,
 * and the finished list goes to ZipArchive. Also builds the message shown when an attachment
 * cannot be read, and the base names offered for exported files.
 */
#include "packaging/ReportPackageArchive.h"

#include "cloud/CloudAPI.h"
#include "model/Date.h"
#include "packaging/ZipArchive.h"
#include "store/WorkspaceStore.h"

namespace ReportPackage {

namespace {
constexpr int missingFileStatus = 404;
} // namespace

QString unreadableAttachmentMessage(const QString &claimTitle, const QString &attachmentName)
{
    return QStringLiteral("“") + claimTitle + QStringLiteral("”的附件“") + attachmentName +
           QStringLiteral("”无法读取。");
}

QCoro::Task<CloudResult<QByteArray>> attachmentData(std::shared_ptr<CloudAPI> api,
                                                    ClaimAttachment attachment)
{
    // With no client there is no way to download, so the inline bytes are returned as they are,
    // even when empty; archiveEntries then refuses an empty result.
    if (!api)
        co_return attachment.data;
    co_return co_await api->attachmentData(std::move(attachment));
}

QCoro::Task<CloudResult<QByteArray>> archiveEntries(QList<Item> items, const WorkspaceStore &store)
{
    // Everything taken from the store is taken before the first suspension.
    QList<ZipArchive::Entry> entries;
    // The summary comes first so that it is the archive's first entry; the client pointer is
    // copied here so the loop never touches the store again.
    entries.append({QStringLiteral("summary.csv"), archiveSummaryCSV(items, store)});
    const std::shared_ptr<CloudAPI> api = store.cloudAPI();

    for (const Item &item : items) {
        for (const File &file : item.files) {
            CloudResult<QByteArray> data = co_await attachmentData(api, file.attachment);
            if (!data)
                co_return data.error();
            // An attachment that arrives with no bytes is reported under the same 404 status as a
            // missing one, so a package never holds an empty file.
            if (data->isEmpty())
                co_return CloudError(CloudFailure{
                    missingFileStatus,
                    unreadableAttachmentMessage(item.claim.title, file.attachment.name)});
            entries.append({file.path, std::move(data).value()});
        }
    }

    auto archive = ZipArchive::archive(entries, Clock::now());
    // ZipArchive refusals carry no HTTP status, so 0 is used to pass their text through
    // CloudFailure.
    if (!archive)
        co_return CloudError(CloudFailure{0, archive.error().message});
    co_return std::move(archive).value();
}

} // namespace ReportPackage

bool isInvisibleNameCharacter(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
           c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

QString exportFileBaseName(const QString &name)
{
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|\n\r\t");
    QString base;
    base.reserve(name.size());
    // The unsafe check runs first, so tab, CR and LF become "-" even though they are also control
    // characters; "a/b:c" gives "a-b-c".
    for (const QChar c : name) {
        if (unsafe.contains(c))
            base.append(QLatin1Char('-'));
        else if (!isInvisibleNameCharacter(c))
            base.append(c);
    }
    base = base.trimmed();
    return base.isEmpty() ? QStringLiteral("报销包") : base;
}
