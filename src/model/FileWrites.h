#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Writing a file through the system's own calls, so that a failure is told
// in the system's words: Qt drops the reason of a write the system cut
// short (a disk that filled up midway) and says only "Unknown error". Also
// the clean-up of the copies that writes killed midway leave behind.
namespace FileWrites {

// The system's description of `error` (an errno value), in the language the
// system speaks to the user.
[[nodiscard]] QString systemErrorText(int error);

// Writes all of `bytes` to the open descriptor `fd`, going on after writes
// the system took only part of. Nothing when all were written, else the
// system's description of why not.
[[nodiscard]] std::optional<QString> writeWhole(int fd, const QByteArray &bytes);

// Removes the files directly in `folder` whose whole name matches the
// regular expression `pattern`, hidden ones included. Folders, and files
// whose name only begins or ends like that, stay.
void removeFilesNamed(const QString &folder, const QString &pattern);

} // namespace FileWrites
