/*
 * Prepares attachment bytes for export. It lists the content types an exporter offers and writes
 * through QSaveFile, committing only a complete write. Helpers reduce an incoming name to one
 * file-name component and map its extension to a MIME type and a file dialog filter.
 * exportNameFilter builds on exportContentType, and both fall back to the generic octet-stream
 * type.
 */
#include "claims/ExportDocument.h"

#include "packaging/ReportPackageArchive.h"

#include <QMimeDatabase>
#include <QSaveFile>

namespace {
// Fallback for a missing or unknown extension, and also the last entry of writableContentTypes.
const QString genericData = QStringLiteral("application/octet-stream");
}

const QStringList &ExportDocument::writableContentTypes()
{
    static const QStringList types{
        QStringLiteral("text/csv"),
        QStringLiteral("application/zip"),
        QStringLiteral("application/pdf"),
        QStringLiteral("image/jpeg"),
        QStringLiteral("image/png"),
        QStringLiteral("image/heic"),
        genericData,
    };
    return types;
}

bool ExportDocument::writeTo(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write cancels, so the target is left as it was instead of being committed partly
    // written.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString safeExportFileName(const QString &name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    // Each separator empties what was gathered so far, so "docs/../report.pdf" comes out as
    // "report.pdf".
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\') {
            // Only the last component is kept.
            cleaned.clear();
            continue;
        }
        if (isInvisibleNameCharacter(c))
            continue;
        cleaned.append(c);
    }
    cleaned = cleaned.trimmed();
    // No hidden files and no "." or "..".
    while (cleaned.startsWith(u'.'))
        cleaned.remove(0, 1);
    // A name made only of dots, separators or blanks, such as "..", is empty by now.
    if (cleaned.isEmpty())
        return QStringLiteral("attachment");
    return cleaned;
}

QString exportContentType(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "report" and "report." have no usable extension, so they skip the MIME lookup.
    if (dot < 0 || dot == fileName.size() - 1)
        return genericData;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // isDefault catches the database's own fallback type, so an unrecognised extension also
    // reports generic data.
    if (!type.isValid() || type.isDefault())
        return genericData;
    return type.name();
}

QString exportNameFilter(const QString &fileName)
{
    const QString typeName = exportContentType(fileName);
    const QMimeType type = QMimeDatabase().mimeTypeForName(typeName);
    // Generic data gets the all-files filter "*" rather than the octet-stream type's own pattern
    // list.
    if (typeName == genericData || !type.isValid())
        return QStringLiteral("所有文件 (*)");
    return type.filterString();
}
