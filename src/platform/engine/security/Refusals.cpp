/*
 * Builds the sentences shown for a refused action, inserting the object's name where there is one.
 */
#include "platform/engine/security/Refusals.h"

#include "platform/engine/security/RightBits.h"

namespace engine::security {

QString rowsRefusal(unsigned right, const QString& object)
{
    switch (right) {
    case Rights::Read: return QStringLiteral("No permission to read '%1'.").arg(object);
    case Rights::Insert: return QStringLiteral("No permission to add rows to '%1'.").arg(object);
    case Rights::Update: return QStringLiteral("No permission to change rows of '%1'.").arg(object);
    // Delete shares this branch with every value not listed above, so pass a single bit: Read |
    // Update (6) would be worded as a deletion.
    default: return QStringLiteral("No permission to delete rows of '%1'.").arg(object);
    }
}

QString queryRefusal(const QString& query)
{
    return QStringLiteral("No permission to run the query '%1'.").arg(query);
}

QString designRefusal()
{
    return QStringLiteral("No permission to change the design of this database.");
}

} // namespace engine::security
