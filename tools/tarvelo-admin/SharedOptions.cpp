#include "SharedOptions.h"

#include "settings/CKelvaneOptions.h"
#include "platform/engine/postgres/ServerName.h"
#include "platform/runtime/Paths.h"

#include <QFileInfo>

namespace admin {

namespace {

// The program may start in any folder, so a relative path would name the wrong file. A
// database on a server is named as it stands.
QString absolute(const QString& path)
{
    return runtime::IsWindowsPath(path) || engine::isServerName(path) ? path : QFileInfo(path).absoluteFilePath();
}

} // namespace

void writeConnectionOptions(const ConnectionOptions& options)
{
    CKelvaneOptions shared;
    if (options.databasePath)
        shared.setDatabaseName(absolute(*options.databasePath));
    if (options.workgroupPath)
        shared.setSystemDatabase(absolute(*options.workgroupPath));
    if (options.defaultUser)
        shared.setAdminUserName(*options.defaultUser);
    if (options.defaultPassword)
        shared.setAdminUserPwd(*options.defaultPassword);
}

} // namespace admin
