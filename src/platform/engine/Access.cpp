/*
 * Answers permission questions from one rights map, filled either from the rights of the given
 * accounts on a file connection or from a server's grants. While that map is undefined each check
 * passes, so a default-made object restricts nothing. The checks either return a bool or throw
 * NoPermission, and the install methods hand the same map to the connection to guard its
 * statements.
 */
#include "platform/engine/Access.h"

#include "platform/engine/Connection.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/postgres/ServerSecurity.h"
#include "platform/engine/security/Names.h"
#include "platform/engine/security/Refusals.h"
#include "platform/engine/security/RightsMap.h"
#include "platform/engine/security/Rights.h"

namespace engine {

namespace R = security::Rights;

Access::Access() : rights_(std::make_shared<security::RightsMap>()) {}

Access Access::load(Connection& connection, const QStringList& accounts, const QString& schema)
{
    Connection::TrustedScope trusted(connection);
    Access access;
    access.rights_ = std::make_shared<security::RightsMap>(R::load(connection.handle(), accounts, schema));
    return access;
}

Access Access::ofServer(postgres::Connection& connection)
{
    // A database without accounts keeps the default map here, but onServer_ is set either way
    // because checkQuery depends on it.
    Access access;
    access.onServer_ = true;
    const postgres::ServerSecurity grants(connection);
    if (grants.carriesAccounts())
        access.rights_ = std::make_shared<security::RightsMap>(grants.signedInRights());
    return access;
}

bool Access::mayOpen() const { return !rights_->defined() || rights_->mayOpen(); }

bool Access::mayWriteAnything() const { return !rights_->defined() || rights_->mayWriteAnything(); }

bool Access::allows(const QString& table, Change change) const
{
    if (!rights_->defined())
        return true;
    // Each change maps to one right, so an Insert passes only if the table's mask has the
    // R::Insert bit.
    const unsigned needed = change == Change::Update ? R::Update : change == Change::Insert ? R::Insert : R::Delete;
    return rights_->on(table) & needed;
}

bool Access::mayRead(const QString& object) const
{
    return !rights_->defined() || (rights_->on(object) & R::Read);
}

void Access::checkQuery(const QString& name) const
{
    // The map is searched by folded name. A query the server lists no rights for passes here
    // instead of being refused for lacking Read.
    if (onServer_ && !rights_->objects().contains(security::foldName(name)))
        return;
    if (!mayRead(name))
        throw EngineError(err::NoPermission, security::queryRefusal(name));
}

void Access::checkDesign() const
{
    // Design rights are looked up under the empty object name, not under a table or query.
    if (rights_->defined() && !(rights_->on(QString()) & R::Administer))
        throw EngineError(err::NoPermission, security::designRefusal());
}

void Access::install(Connection& connection) const
{
    connection.guard(*rights_);
}

void Access::installAttached(Connection& connection, const QString& schema) const
{
    connection.guardAttached(schema, *rights_);
}

} // namespace engine
