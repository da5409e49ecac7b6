#pragma once

// What the signed-in account may do in one database: the rights kept in the file for the
// account and its groups, or on a server the grants the server holds for its role. A
// database without any rights is open to everyone.

#include <QString>
#include <QStringList>

#include <memory>

namespace engine {

class Connection;
namespace postgres { class Connection; }
namespace security { class RightsMap; }

enum class Change { Update, Insert, Delete };

class Access {
public:
    Access();   // everything allowed
    // Reads the rights of these accounts from the database on the connection, or from the
    // file attached to it under `schema`.
    static Access load(Connection& connection, const QStringList& accounts, const QString& schema = QStringLiteral("main"));
    // The grants of the signed-in role on the database on the server
    // (postgres::ServerSecurity::signedInRights). The server keeps rights on objects only: a
    // saved query that is no view there has none of its own, and its tables' rights alone
    // judge it. A database that carries no accounts is open to everyone, as a file without
    // rights: the server's own privileges judge then.
    static Access ofServer(postgres::Connection& connection);

    bool mayOpen() const;
    // An account that may change nothing gets a read-only database.
    bool mayWriteAnything() const;
    bool allows(const QString& table, Change change) const;
    bool mayRead(const QString& object) const;
    // 3033 unless the account may run the saved query.
    void checkQuery(const QString& name) const;
    // 3033 unless the account may change the design (tables, saved queries).
    void checkDesign() const;
    // Makes SQLite refuse every statement that reads or writes what the account may not.
    void install(Connection& connection) const;
    // The same for the file attached under `schema`.
    void installAttached(Connection& connection, const QString& schema) const;

private:
    std::shared_ptr<const security::RightsMap> rights_;
    bool onServer_ = false;
};

} // namespace engine
