#pragma once

// What the signed-in account may do in one database: the rights kept in the file for the
// account and its groups. A database without any rights is open to everyone.

#include <QString>
#include <QStringList>

#include <memory>

namespace engine {

class Connection;
namespace security { class RightsMap; }

enum class Change { Update, Insert, Delete };

class Access {
public:
    Access();   // everything allowed
    // Reads the rights of these accounts from the database on the connection, or from the
    // file attached to it under `schema`.
    static Access load(Connection& connection, const QStringList& accounts, const QString& schema = QStringLiteral("main"));

    bool mayOpen() const;
    // An account that may change nothing gets a read-only database.
    bool mayWriteAnything() const;
    bool allows(const QString& table, Change change) const;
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
};

} // namespace engine
