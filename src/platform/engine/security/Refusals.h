#pragma once

// The words of a refusal (3033), the same whichever backend refused: the file's authorizer
// at prepare time, or the database server when it ran the statement.

#include <QString>

namespace engine::security {

// Reading or changing rows of a table or saved query: one of Rights::Read, Insert, Update
// or Delete ("No permission to read 'Shipments'.").
QString rowsRefusal(unsigned right, const QString& object);
// Running a saved query.
QString queryRefusal(const QString& query);
// Changing the design of the database (its tables, saved queries and rights).
QString designRefusal();

} // namespace engine::security
