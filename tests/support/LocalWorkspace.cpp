/*
 * Gives each test its own emptied settings and a throwaway workspace file in a temporary folder. A
 * guest WorkspaceStore writes that file, and savedSnapshot reads it back. blockWrites and
 * unblockWrites swap the file for a folder at the same path, so saves made in between fail.
 */
#include "support/LocalWorkspace.h"

#include "model/Json.h"
#include "store/WorkspaceRecordWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace TestSupport {

void useOwnSettings(const QString &applicationName)
{
    QCoreApplication::setOrganizationName(u"VestranoTests"_s);
    QCoreApplication::setApplicationName(applicationName);
    // QSettings() opens the store named by the organization and application names set just above,
    // so it must come after them.
    QSettings().clear();
}

LocalWorkspaceFile::LocalWorkspaceFile()
    : m_path(m_dir.filePath(u"workspace.json"_s))
{
}

bool LocalWorkspaceFile::isValid() const
{
    return m_dir.isValid();
}

const QString &LocalWorkspaceFile::path() const
{
    return m_path;
}

std::unique_ptr<WorkspaceStore> LocalWorkspaceFile::openGuestStore() const
{
    auto store = std::make_unique<WorkspaceStore>(m_path, true);
    WorkspaceRecordWriter(*store).setIsGuest(true);
    return store;
}

bool LocalWorkspaceFile::blockWrites() const
{
    QFile::remove(m_path);
    return QDir().mkpath(m_path);
}

void LocalWorkspaceFile::unblockWrites() const
{
    QDir().rmdir(m_path);
}

std::optional<WorkspaceSnapshot> LocalWorkspaceFile::savedSnapshot() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto decoded = decodeJson<WorkspaceSnapshot>(file.readAll(), WorkspaceSnapshot::fromJson);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace TestSupport
