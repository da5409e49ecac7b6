/*
 * Keeps one bit mask per case-folded object name and answers what is held on an object. defined_
 * separates a database without rights, where every question is answered with yes, from one whose
 * map is merely empty, where nothing is held.
 */
#include "platform/engine/security/RightsMap.h"

#include "platform/engine/security/Names.h"

#include <algorithm>

namespace engine::security {

namespace {

const QString EveryObject = QStringLiteral("*");

} // namespace

RightsMap::RightsMap(const QHash<QString, unsigned>& bitsByObject) : defined_(true)
{
    // Or-ing merges spellings: "Orders" with 2 and "ORDERS" with 8 become "orders" with 10.
    for (auto row = bitsByObject.begin(); row != bitsByObject.end(); ++row)
        bitsByObject_[foldName(row.key())] |= row.value() & Rights::All;
}

unsigned RightsMap::on(const QString& object) const
{
    if (!defined_)
        return Rights::All;
    const unsigned own = bitsByObject_.value(foldName(object));
    // The database itself takes nothing from "*", so Administer on every table does not amount to
    // Administer on the database.
    return object.isEmpty() ? own : own | bitsByObject_.value(EveryObject);
}

bool RightsMap::mayWriteAnything() const
{
    if (!defined_)
        return true;
    constexpr unsigned writes = Rights::Update | Rights::Insert | Rights::Delete;
    return std::any_of(bitsByObject_.cbegin(), bitsByObject_.cend(), [](unsigned bits) { return bits & writes; });
}

QStringList RightsMap::objects() const
{
    QStringList names;
    for (auto row = bitsByObject_.cbegin(); row != bitsByObject_.cend(); ++row) {
        if (!row.key().isEmpty() && row.key() != EveryObject)
            names << row.key();
    }
    return names;
}

} // namespace engine::security
