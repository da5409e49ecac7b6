#pragma once

// The rights a signed-in account holds on one database: the rows of the database's rights
// table for the account and its groups, or-ed together. A database that defines no rights
// at all is open to everyone, so the default map allows everything.

#include "platform/engine/security/RightBits.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace engine::security {

class RightsMap {
public:
    // No rights defined: everything is allowed.
    RightsMap() = default;
    // Rights defined; bitsByObject names the database as "" and every table and saved
    // query as "*". Names that differ only in case are one object.
    explicit RightsMap(const QHash<QString, unsigned>& bitsByObject);

    bool defined() const { return defined_; }
    bool mayOpen() const { return on(QString()) & Rights::Open; }
    // The object's own rights or-ed with those on "*"; on("") is the database's own.
    unsigned on(const QString& object) const;
    // Whether any Update, Insert or Delete is held anywhere; without, the database opens
    // read-only.
    bool mayWriteAnything() const;
    // The tables and saved queries that have rights of their own (case-folded).
    QStringList objects() const;

private:
    bool defined_ = false;
    QHash<QString, unsigned> bitsByObject_; // keys case-folded
};

} // namespace engine::security
