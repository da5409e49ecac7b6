#include "platform/engine/TableUpgrade.h"

#include "platform/engine/Connection.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/FieldTypes.h"
#include "platform/engine/Statements.h"
#include "platform/engine/StoredValue.h"
#include "platform/engine/sql/SqlitePrinter.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace engine {

namespace {

// The new table is built under this name, then takes the old one's.
const QString Rebuilt = QStringLiteral("tv_upgrade");

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << sql::quoteIdentifier(name);
    return quoted.join(QStringLiteral(", "));
}

struct Column {
    QString name;
    QString declared;
    std::optional<FieldShape> shape;   // none for a type the engine does not know
    bool notNull = false;
    // SQL text rather than a plain value, so a text default carries its quotes; empty when the
    // column has none.
    QString defaultSql;
    int keyOrder = 0;                  // place in the primary key; 0 outside it
    bool counter = false;
    QString collation;                 // empty for the binary one
};

struct Table {
    QString name;
    std::vector<Column> columns;
    QStringList constraints;   // UNIQUE and FOREIGN KEY
    QStringList dependents;    // its indexes and triggers, as created
    bool rowidAlias = false;   // its one INTEGER key column is the row key
    // The counter position in sqlite_sequence, none where the table has no row there. It has to be
    // read before the old table is dropped, because SQLite removes the row with the table.
    std::optional<qint64> sequence;
};

QStringList strings(Connection& connection, const QString& sqlText, const QString& argument)
{
    PreparedStatement statement(connection, sqlText);
    statement.bind(1, argument);
    QStringList values;
    while (statement.step())
        values << statement.column(0).toString();
    return values;
}

void readColumns(Connection& connection, Table& table, const QList<ColumnDefault>& defaults)
{
    PreparedStatement info(connection, QStringLiteral(
        "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1) ORDER BY cid"));
    info.bind(1, table.name);
    while (info.step()) {
        Column column;
        column.name = info.column(0).toString();
        column.declared = info.column(1).toString();
        column.shape = shapeOfDeclaredType(column.declared);
        column.notNull = info.columnInt(2) != 0;
        column.defaultSql = info.column(3).toString();
        column.keyOrder = int(info.columnInt(4));
        column.counter = connection.columnFacts(table.name, column.name).counter;
        const char* collation = nullptr;
        sqlite3_table_column_metadata(connection.handle(), "main", table.name.toUtf8().constData(),
                                      column.name.toUtf8().constData(), nullptr, &collation, nullptr, nullptr, nullptr);
        if (collation && qstricmp(collation, "BINARY") != 0)
            column.collation = QString::fromUtf8(collation);
        // A default given by the caller replaces the one read from the database, and the last
        // match wins. It is converted for the field type first, so a default the type refuses
        // raises an error before this table is rebuilt. Entries for a column of unknown type have
        // no effect.
        for (const ColumnDefault& given : defaults)
            if (column.shape && sameName(given.table, table.name) && sameName(given.column, column.name))
                column.defaultSql = sql::literalSql(storedValue(given.value, column.shape->type, column.shape->size, column.name));
        table.columns.push_back(column);
    }
    const auto keys = std::count_if(table.columns.begin(), table.columns.end(), [](const Column& c) { return c.keyOrder > 0; });
    // SQLite lets a column stand for the rowid only when it is the single key column and its type
    // is exactly INTEGER. A key declared INT, or one made of two columns, leaves the rowid
    // separate, and copyRows must then carry it over on its own.
    table.rowidAlias = keys == 1
        && std::any_of(table.columns.begin(), table.columns.end(), [](const Column& c) {
               return c.keyOrder == 1 && c.declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
           });
}

void readConstraints(Connection& connection, Table& table)
{
    // Origin 'u' marks the indexes SQLite made for UNIQUE constraints. They have no CREATE text to
    // save, so each is written back as a constraint from its columns, in index order.
    for (const QString& index : strings(connection, QStringLiteral(
             "SELECT name FROM pragma_index_list(?1) WHERE origin = 'u' ORDER BY seq"), table.name))
        table.constraints << QStringLiteral("UNIQUE (%1)").arg(quotedList(strings(connection, QStringLiteral(
                                 "SELECT name FROM pragma_index_info(?1) ORDER BY seqno"), index)));

    PreparedStatement keys(connection, QStringLiteral(
        "SELECT id, \"table\", \"from\", \"to\", on_update, on_delete FROM pragma_foreign_key_list(?1) ORDER BY id, seq"));
    keys.bind(1, table.name);
    // Foreign key ids start at 0, so -1 means that no key has been gathered yet. For a table
    // without foreign keys both uses of flush then add nothing.
    qint64 current = -1;
    QString referenced, actions;
    QStringList from, to;
    const auto flush = [&] {
        if (current < 0)
            return;
        QString text = QStringLiteral("FOREIGN KEY (%1) REFERENCES %2").arg(quotedList(from), sql::quoteIdentifier(referenced));
        // The parent columns are Null when the constraint named none. The list is then left out,
        // and the reference goes to the parent's primary key as before.
        if (!to.join(QString()).isEmpty())
            text += QStringLiteral(" (%1)").arg(quotedList(to));
        table.constraints << text + actions;
        from.clear();
        to.clear();
    };
    while (keys.step()) {
        // There is one row per column pair, and the sort keeps the rows of a key together. A key
        // over two columns gives two rows with id 0: the first starts the key, the second only
        // adds to from and to. A row with id 1 writes out key 0 before starting its own.
        if (keys.columnInt(0) != current) {
            flush();
            current = keys.columnInt(0);
            referenced = keys.column(1).toString();
            actions.clear();
            for (const auto& [column, word] : {std::pair{4, "UPDATE"}, std::pair{5, "DELETE"}}) {
                const QString action = keys.column(column).toString();
                if (!action.isEmpty() && action != QLatin1String("NO ACTION"))
                    actions += QStringLiteral(" ON %1 %2").arg(QLatin1String(word), action);
            }
        }
        from << keys.column(2).toString();
        to << keys.column(3).toString();
    }
    // The loop writes a key only when the next one begins, so the last is still pending here.
    flush();
}

Table readTable(Connection& connection, const QString& name, const QList<ColumnDefault>& defaults)
{
    Table table;
    table.name = name;
    readColumns(connection, table, defaults);
    readConstraints(connection, table);
    // Automatic indexes have Null sql and stay out, since the constraints of the new table make
    // them again. Sorting by type puts indexes before triggers.
    table.dependents = strings(connection, QStringLiteral(
        "SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND tbl_name = ?1 COLLATE NOCASE "
        "AND sql IS NOT NULL ORDER BY type, name"), name);
    // SQLite creates sqlite_sequence with the first AUTOINCREMENT table, so in a database without
    // one the query below would fail.
    if (hasTable(connection, QStringLiteral("sqlite_sequence"))) {
        PreparedStatement sequence(connection, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1"));
        sequence.bind(1, name);
        if (sequence.step())
            table.sequence = sequence.columnInt(0);
    }
    return table;
}

QString definition(const Table& table)
{
    QStringList elements, key;
    std::vector<const Column*> keyColumns;
    for (const Column& column : table.columns) {
        QString text = sql::quoteIdentifier(column.name) + u' '
            + (column.counter ? declaredType(dbLong, 0, true) : column.declared);
        if (column.keyOrder > 0)
            keyColumns.push_back(&column);
        // A counter takes its whole declaration from declaredType; collation, key and rules are
        // added to the other columns only.
        if (!column.counter) {
            if (!column.collation.isEmpty())
                text += QStringLiteral(" COLLATE ") + column.collation;
            if (table.rowidAlias && column.keyOrder == 1)
                text += QStringLiteral(" PRIMARY KEY");
            if (column.shape) {
                text += columnRules(column.name, *column.shape, column.notNull, column.defaultSql);
            } else {
                if (column.notNull)
                    text += QStringLiteral(" NOT NULL");
                if (!column.defaultSql.isEmpty())
                    text += QStringLiteral(" DEFAULT ") + column.defaultSql;
            }
        }
        elements << text;
    }
    // A rowid key was declared with its column above, and a second PRIMARY KEY would be an error.
    // Other keys follow their place in the key, not in the table: with column a at place 2 and b
    // at place 1 the result is PRIMARY KEY (b, a).
    if (!table.rowidAlias && !keyColumns.empty()) {
        std::sort(keyColumns.begin(), keyColumns.end(), [](const Column* a, const Column* b) { return a->keyOrder < b->keyOrder; });
        for (const Column* column : keyColumns)
            key << column->name;
        elements << QStringLiteral("PRIMARY KEY (%1)").arg(quotedList(key));
    }
    // SQLite accepts table constraints only after the last column definition.
    elements << table.constraints;
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(sql::quoteIdentifier(Rebuilt), elements.join(QStringLiteral(", ")));
}

// Copies the rows with their row keys, each value converted for its column; returns how
// many Null Yes/No values took their column's default.
qint64 copyRows(Connection& connection, const Table& table)
{
    QStringList names, marks;
    for (const Column& column : table.columns) {
        names << column.name;
        marks << QStringLiteral("?");
    }
    // The key column of a table keyed by its row key carries that key already.
    const bool withRowid = !table.rowidAlias;
    // The marks are all alike, so only their number matters: three columns and a separate rowid
    // make four. The values do have an order, and the rowid goes first to match the column list of
    // the INSERT.
    if (withRowid)
        marks << QStringLiteral("?");
    PreparedStatement read(connection, QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid")
                                           .arg(quotedList(names), sql::quoteIdentifier(table.name)));
    PreparedStatement write(connection, QStringLiteral("INSERT INTO %1 (%2%3) VALUES (%4)")
                                            .arg(sql::quoteIdentifier(Rebuilt), withRowid ? QStringLiteral("rowid, ") : QString(),
                                                 quotedList(names), marks.join(QStringLiteral(", "))));
    qint64 defaulted = 0;
    std::vector<QVariant> values;
    while (read.step()) {
        const qint64 key = read.columnInt(0);
        values.clear();
        if (withRowid)
            values.push_back(key);
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const Column& column = table.columns[i];
            // Column 0 of the result is the rowid, so the table's columns start at 1.
            QVariant value = read.column(int(i) + 1);
            // Counters and columns of unknown type are copied unconverted.
            if (column.shape && !column.counter) {
                if (column.shape->type == dbBoolean && value.isNull())
                    ++defaulted;   // the column's default takes its place
                try {
                    value = storedValue(value, column.shape->type, column.shape->size, column.name);
                } catch (const EngineError& error) {
                    // The error number is kept, so callers can still tell the kind of failure,
                    // while the text gains the table and row key needed to find the value.
                    throw EngineError(error.number(),
                                      QStringLiteral("Nothing was upgraded: the row with the key %2 of the table '%1' "
                                                     "holds a value the engine refuses. %3 Correct the value and upgrade again.")
                                          .arg(table.name).arg(key).arg(error.text()));
                }
            }
            values.push_back(value);
        }
        // SQLite refuses new bindings on a statement that has run and not been reset.
        write.reset();
        write.bindAll(values);
        write.run();
    }
    return defaulted;
}

// Tells whether the table was created WITHOUT ROWID. copyRows selects and sorts by rowid, which
// such a table lacks, so upgradeTables passes over it and does not count it.
bool withoutRowid(Connection& connection, const QString& table)
{
    const QStringList flags = strings(connection, QStringLiteral("SELECT wr FROM pragma_table_list(?1) WHERE schema = 'main'"), table);
    return !flags.isEmpty() && flags.front() != QLatin1String("0");
}

// The rename back to the old name must not check the views that name the table while it
// is gone; SQLite's own procedure for rebuilding a table turns the check off meanwhile.
class LegacyRename {
public:
    explicit LegacyRename(Connection& connection) : connection_(connection)
    {
        connection_.exec(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    }
    ~LegacyRename()
    {
        // An exception leaving a destructor would end the program, above all while another error
        // is already unwinding the stack.
        try {
            connection_.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        } catch (const EngineError&) {
        }
    }
    // A copy's destructor would switch the setting off while the first object still needs it.
    LegacyRename(const LegacyRename&) = delete;
    LegacyRename& operator=(const LegacyRename&) = delete;

private:
    Connection& connection_;
};

} // namespace

UpgradeResult upgradeTables(Database& database, const QList<ColumnDefault>& defaults)
{
    database.access().checkDesign();
    if (database.readOnly())
        throw EngineError(err::ReadOnly, QStringLiteral("The database '%1' is open read-only.").arg(database.Name()));
    Connection& connection = database.connection();
    Connection::TrustedScope trusted(connection);
    // Declared before the transaction and therefore destroyed after it, so the setting holds until
    // the transaction has ended, also when an error leaves the function.
    const LegacyRename legacy(connection);
    UpgradeResult result;
    WriteTransaction transaction(connection);
    // The names are gathered before the first rebuild, so creating and dropping tables does not
    // disturb the loop.
    for (const QString& name : tableNames(connection)) {
        if (withoutRowid(connection, name))
            continue;
        const Table table = readTable(connection, name, defaults);
        connection.exec(definition(table));
        result.defaulted += copyRows(connection, table);
        // The old name has to be free before the rename. Dropping the table also removes its
        // indexes and triggers, which frees their names for the statements below.
        connection.exec(QStringLiteral("DROP TABLE %1").arg(sql::quoteIdentifier(table.name)));
        connection.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(sql::quoteIdentifier(Rebuilt), sql::quoteIdentifier(table.name)));
        // The saved texts name the table by its old name, so they can run only after the rename.
        // Creating the triggers this late also keeps them from firing for the copied rows.
        for (const QString& dependent : table.dependents)
            connection.exec(dependent);
        if (table.sequence) {
            // Keys of rows deleted at the end are not given out again.
            PreparedStatement sequence(connection, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = ?2"));
            sequence.bind(1, *table.sequence);
            sequence.bind(2, table.name);
            sequence.run();
        }
        ++result.tables;
    }
    transaction.commit();
    return result;
}


QStringList indexNames(Database& database, const QString& table)
{
    Connection& connection = database.connection();
    Connection::TrustedScope trusted(connection);
    // Origin 'c' selects the indexes made by CREATE INDEX; those behind UNIQUE constraints and
    // primary keys are left out. An unknown table gives an empty list.
    return strings(connection, QStringLiteral("SELECT name FROM pragma_index_list(?1) WHERE origin = 'c'"), table);
}

} // namespace engine
