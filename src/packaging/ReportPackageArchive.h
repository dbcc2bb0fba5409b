#pragma once

#include "cloud/CloudFailure.h"
#include "packaging/ReportPackage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class CloudAPI;
class WorkspaceStore;

namespace ReportPackage {

// The stored ZIP archive of one package: "summary.csv" first, then every
// attachment of the items in plan order. Attachments come from their inline
// bytes, else from the store's cloud client one download at a time; the
// first failure ends the assembly with its status and text and nothing is
// returned. The store is read only before the first download, so the task
// may outlive it.
[[nodiscard]] QCoro::Task<CloudResult<QByteArray>> archiveEntries(QList<Item> items,
                                                                  const WorkspaceStore &store);

// One attachment's bytes: inline, or downloaded through the client's file
// cache; 404 "此附件没有可用的存储引用。" for an attachment with neither. Without
// a client, the inline bytes (possibly none).
[[nodiscard]] QCoro::Task<CloudResult<QByteArray>> attachmentData(std::shared_ptr<CloudAPI> api,
                                                                  ClaimAttachment attachment);

// "“<title>”的附件“<name>”无法读取。"
[[nodiscard]] QString unreadableAttachmentMessage(const QString &claimTitle,
                                                  const QString &attachmentName);

} // namespace ReportPackage

// A character that has no place in a proposed file name: one that shows
// nothing or changes how the text around it is shown (control and format
// characters such as U+202E, line and paragraph separators).
[[nodiscard]] bool isInvisibleNameCharacter(QChar c);

// A display name made into a file base name (no extension): the characters
// that file systems or shells treat specially become "-", one each; the
// other invisible characters are dropped; the ends are trimmed; "报销包" when
// nothing is left.
[[nodiscard]] QString exportFileBaseName(const QString &name);
