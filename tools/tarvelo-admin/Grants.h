#pragma once

// Rights of accounts in a shipments database. The right to open belongs to the database
// itself and the right to administer its design and rights too; the rights on rows
// (read, update, insert, delete) belong to a table or saved query, or to all of them ("*").

#include <QString>

namespace admin {

inline const QString EveryObject = QStringLiteral("*");

// Adds the rights to those the account holds. Whoever may write the file may change its
// rights: this is the administrator's tool, not a signed-in session.
void grantRights(const QString& databasePath, const QString& account, unsigned rights,
                 const QString& object = EveryObject);

} // namespace admin
