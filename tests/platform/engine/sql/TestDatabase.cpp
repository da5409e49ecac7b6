/*
 * Runs SQL on a private in-memory SQLite connection and hands the results back as rows of
 * QVariant. A dialect statement enters through query(), which is translated with this object as
 * the catalog, has its named values put into the order the translation asks for and goes on to
 * run(). The catalog lookups read the live schema of the same connection, so a table has to exist
 * before a statement that needs its columns is translated. Errors from exec(), run() and
 * columnNames() are thrown as std::runtime_error with SQLite's message and the SQL text.
 */
#include "TestDatabase.h"

#include "platform/engine/sql/Functions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

namespace {

[[noreturn]] void fail(sqlite3* db, const QString& sql)
{
    throw std::runtime_error(QStringLiteral("%1 -- in: %2").arg(QString::fromUtf8(sqlite3_errmsg(db)), sql).toStdString());
}

// NULL and blobs both fall to the default and come back as an invalid QVariant.
QVariant column(sqlite3_stmt* statement, int i)
{
    switch (sqlite3_column_type(statement, i)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(statement, i));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, i);
    case SQLITE_TEXT: return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
    default: return {};
    }
}

// Types without a branch of their own go in as text: a bool true is bound as 'true', not as a
// number.
void bind(sqlite3_stmt* statement, int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(statement, index);
    } else if (value.typeId() == QMetaType::Double) {
        sqlite3_bind_double(statement, index, value.toDouble());
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        sqlite3_bind_int64(statement, index, value.toLongLong());
    } else {
        const QByteArray utf8 = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, since utf8 is gone before the statement
        // is stepped.
        sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
}

} // namespace

TestDatabase::TestDatabase(const QString& script)
{
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK)
        fail(db_, QStringLiteral(":memory:"));
    // Registered before the script runs, so that the script can already call these functions.
    engine::sql::registerFunctions(db_);
    if (!script.isEmpty())
        exec(script);
}

TestDatabase::~TestDatabase() { sqlite3_close(db_); }

std::optional<QStringList> TestDatabase::tableColumns(const QString& table) const
{
    QStringList columns;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info(?1)", -1, &statement, nullptr);
    bind(statement, 1, table);
    while (sqlite3_step(statement) == SQLITE_ROW)
        columns << column(statement, 0).toString();
    sqlite3_finalize(statement);
    if (columns.isEmpty())
        return std::nullopt;
    return columns;
}

QString TestDatabase::columnType(const QString& table, const QString& name) const
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, "SELECT type FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE", -1, &statement, nullptr);
    bind(statement, 1, table);
    bind(statement, 2, name);
    const QString type = sqlite3_step(statement) == SQLITE_ROW ? column(statement, 0).toString() : QString();
    sqlite3_finalize(statement);
    return type;
}

std::optional<QString> TestDatabase::savedQuery(const QString& name) const
{
    // saveQuery() stores names in lower case, so the lookup has to fold the name too.
    const auto found = queries_.constFind(name.toLower());
    if (found == queries_.constEnd())
        return std::nullopt;
    return *found;
}

void TestDatabase::exec(const QString& sqliteScript)
{
    if (sqlite3_exec(db_, sqliteScript.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db_, sqliteScript);
}

Rows TestDatabase::run(const QString& sql, const QVariantList& values)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &statement, &tail) != SQLITE_OK)
        fail(db_, sql);
    // SQLite compiles just the first statement and points tail at the rest. "SELECT 1; " passes,
    // while "SELECT 1; SELECT 2" records a failure and still runs the first.
    EXPECT_EQ(QByteArray(tail).trimmed(), QByteArray()) << "more than one statement: " << sql.toStdString();
    // Surplus values are ignored, and parameters left without a value stay NULL.
    for (qsizetype i = 0; i < values.size() && i < sqlite3_bind_parameter_count(statement); ++i)
        bind(statement, int(i) + 1, values[i]);
    Rows rows;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            row << column(statement, i);
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        fail(db_, sql);
    return rows;
}

Rows TestDatabase::query(const QString& dialect, const Values& values)
{
    const engine::sql::Statement statement = engine::sql::translate(dialect, *this);
    QHash<QString, QVariant> byName;
    for (auto it = values.begin(); it != values.end(); ++it)
        byName.insert(it.key().toLower(), it.value());
    QVariantList bound;
    // A missing value is reported but still takes its place as NULL, so the values after it keep
    // their positions.
    for (const QString& name : statement.parameters) {
        EXPECT_TRUE(byName.contains(name.toLower())) << "no value for parameter " << name.toStdString();
        bound << byName.value(name.toLower());
    }
    return run(statement.sql, bound);
}

QVariant TestDatabase::value(const QString& dialectExpression, const Values& values)
{
    const Rows rows = query(QStringLiteral("SELECT ") + dialectExpression + QStringLiteral(" AS v"), values);
    // Any other shape yields a marker text that a comparison in a test will show, not an
    // exception.
    return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0] : QVariant(QStringLiteral("<not one value>"));
}

// The statement is prepared but never stepped, so asking for the names of a write changes nothing.
QStringList TestDatabase::columnNames(const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        fail(db_, sql);
    QStringList names;
    for (int i = 0; i < sqlite3_column_count(statement); ++i)
        names << QString::fromUtf8(sqlite3_column_name(statement, i));
    sqlite3_finalize(statement);
    return names;
}

QString text(const Rows& rows)
{
    QStringList lines;
    for (const Row& row : rows) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells << (cell.isNull() ? QStringLiteral("NULL") : cell.toString());
        lines << cells.join(u'|');
    }
    return lines.join(u';');
}

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
