#pragma once

// What a crosstab's record set reads: the statement with the column headings the rows give
// now, and where the crosstab reads its source in one grouped pass, the rows of that pass
// already pivoted, so that opening the set reads the source once.

#include "platform/engine/RecordSource.h"

namespace engine {

class BackendConnection;

// `crosstab` is a translated TRANSFORM statement; the source's values are bound to it.
void readCrosstab(BackendConnection& connection, const sql::Statement& crosstab, RecordSource& source);

} // namespace engine
