#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The bytes a file exporter writes, unchanged, whatever the content type.
struct ExportDocument {
    QByteArray data;

    // The content types exporters offer, in order: CSV, ZIP, PDF, JPEG, PNG,
    // HEIC, then generic data.
    [[nodiscard]] static const QStringList &writableContentTypes();

    // Writes the bytes to `path` through a temporary file that replaces the
    // target only once complete, so a failed write leaves no half file. True
    // on success.
    [[nodiscard]] bool writeTo(const QString &path) const;
};

// The file name an exporter proposes for a name that came from other users:
// its last path component only, without control characters, path separators
// or a leading dot run; "attachment" when nothing is left.
[[nodiscard]] QString safeExportFileName(const QString &name);

// The content type of a file name's extension (the part after its last full
// stop), generic data when none is known.
[[nodiscard]] QString exportContentType(const QString &fileName);
// The file dialog's filter for that content type.
[[nodiscard]] QString exportNameFilter(const QString &fileName);
