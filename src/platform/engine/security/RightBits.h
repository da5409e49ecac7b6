#pragma once

// The rights an account can hold on the database or on one of its tables and saved
// queries, and their names as the administration tool reads and writes them
// ("open", "read", "update", "insert", "delete", "administer", "all").

#include <QString>

namespace engine::security::Rights {

enum Bit : unsigned {
    Open = 1u << 0,       // open the database
    Read = 1u << 1,       // read rows (of a table, or through a saved query)
    Update = 1u << 2,     // change rows
    Insert = 1u << 3,     // add rows
    Delete = 1u << 4,     // delete rows
    Administer = 1u << 5, // change rights and the design of the database
    All = (1u << 6) - 1,
};

// "read, update" -> Read | Update, in any case; "all" is every right. 3001 for an unknown
// name or an empty text.
unsigned parse(const QString& text);
// Read | Update -> "read,update"; every right -> "all"; no right -> "".
QString text(unsigned bits);

} // namespace engine::security::Rights
