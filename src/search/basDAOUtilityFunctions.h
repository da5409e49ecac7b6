#pragma once

// Database-file routines shared by the windows that print (open a database file, making it
// when it is missing or damaged; a table shaped like a record set), and the two routines
// that bridge record sets and multi-select lists.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QListWidget;
class QObject;

namespace engine {
class Database;
class Recordset;
} // namespace engine

namespace basDAOUtilityFunctions {

// Result codes of MakeTableFromRecordset.
constexpr qint16 TableMade = 0;
constexpr qint16 DatabaseNotOpened = 1;
constexpr qint16 TableRefused = 2;

// Opens the database file at path through the program's engine. A missing file or folder,
// a failed connection, and a file of another format on drive "C:" (written upper-case) are
// replaced by a new, empty database. Null when the file cannot be opened; engine errors
// while creating the new file reach the caller. The caller closes the database.
std::shared_ptr<engine::Database> OpenDatabaseFile(const QString& path);

// Adds an empty table shaped like source (names, types and attributes of its fields, default
// sizes) to the database at databasePath. "Error Opening Database" is shown when the file
// cannot be opened (DatabaseNotOpened); a table the database refuses, for example one whose
// name is taken, gives TableRefused without a message.
qint16 MakeTableFromRecordset(const QString& databasePath, const QString& tableName,
                              engine::Recordset& source);

// Replaces the list's items by the non-null values of one field of every row of source.
void FillListFromRecordset(engine::Recordset& source, QListWidget& list, const QString& fieldName);

// The values a list box's selection names: its selected items in list order (the current
// item of a single-selection list); none for no selection or another kind of control.
QStringList SelectedListValues(const QObject* control);

// "IN (\"a\",\"b\")" over the selected items of a list box, in list order (the current item
// of a single-selection list), quotes doubled; empty text for no selection or another kind
// of control. The caller writes the column in front of it.
QString MakeInClause(const QObject* control);

} // namespace basDAOUtilityFunctions
