/*
 * Thin wrappers over the POSIX write and strerror calls, plus deletion of directory entries whose
 * whole name matches a regular expression.
 */
#include "model/FileWrites.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace FileWrites {

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::optional<QString> writeWhole(int fd, const QByteArray &bytes)
{
    const char *next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may accept fewer bytes than asked; the loop advances by what it took, and an empty
        // buffer writes nothing and succeeds.
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0) {
            // Interrupted by a signal before anything was written, so the same bytes are tried
            // again.
            if (errno == EINTR)
                continue;
            return systemErrorText(errno);
        }
        next += written;
        left -= written;
    }
    return std::nullopt;
}

void removeFilesNamed(const QString &folder, const QString &pattern)
{
    // The whole name, to its very end: "$" would also take a name that goes
    // on with a line break.
    const QRegularExpression named(QRegularExpression::anchoredPattern(pattern));
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Only files are listed, hidden and system ones included; the result of each QFile::remove is
    // ignored.
    for (const QString &entry : names)
        if (named.match(entry).hasMatch())
            QFile::remove(dir.filePath(entry));
}

} // namespace FileWrites
