/*
 * Helpers for writing a whole byte array to a file descriptor and for turning errno values into
 * text.
 */
#include "session/FileWrites.h"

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
    // write may take fewer bytes than asked, so the loop resumes after what was written. An
    // interruption by a signal retries; any other failure returns its text. Empty input writes
    // nothing and succeeds.
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return systemErrorText(errno);
        }
        next += written;
        left -= written;
    }
    return std::nullopt;
}

} // namespace FileWrites
