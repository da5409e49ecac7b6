/*
 * Opens a shipments database and adds an account's rights in one write transaction, so that a
 * failure between the two grants stores neither.
 */
#include "Grants.h"

#include "platform/engine/Connection.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/DatabaseFile.h"
#include "platform/engine/security/Rights.h"
#include "platform/runtime/Paths.h"

namespace admin {

namespace R = engine::security::Rights;

void grantRights(const QString& databasePath, const QString& account, unsigned rights,
                 const QString& object)
{
    const QString filePath = runtime::MapPath(databasePath);
    engine::checkDatabasePath(databasePath, filePath);
    const engine::DBEngine engine;
    const auto connection = engine::openConnection(engine, filePath, false, false, databasePath);
    engine::WriteTransaction change(*connection);
    // Rights on the database itself go under an empty object name, the rest under the given one.
    // "open,read" makes two grants, "read" only the second.
    if (const unsigned onDatabase = rights & (R::Open | R::Administer))
        R::grant(connection->handle(), account, QString(), onDatabase);
    if (const unsigned onObject = rights & ~(R::Open | R::Administer))
        R::grant(connection->handle(), account, object, onObject);
    change.commit();
}

} // namespace admin
