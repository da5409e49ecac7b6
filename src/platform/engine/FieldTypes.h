#pragma once

// Field types and attributes of the engine, with the declared SQLite column types that
// carry them in a database file. One table, used by table definitions, by the dialect's
// CREATE TABLE and by record-set fields, so all three agree.

#include <QString>

#include <optional>

namespace engine {

enum DataType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,   // 16-bit
    dbLong = 4,      // 32-bit
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
};

enum FieldAttribute : int {
    dbFixedField = 1,
    dbVariableField = 2,
    dbAutoIncrField = 16,
    dbUpdatableField = 32,
};

// The declared type written into CREATE TABLE for a field. Text takes its size
// ("TEXT(255)"); a counter is "INTEGER PRIMARY KEY AUTOINCREMENT".
QString declaredType(DataType type, int size = 0, bool autoIncrement = false);

struct FieldShape {
    DataType type = dbText;
    int size = 0;       // characters for text, bytes for the fixed types
    bool autoIncrement = false;
};

// Reads a declared type back: our own spellings and the dialect's type names
// (TEXT(n), VARCHAR, MEMO, LONGTEXT, LONG, INTEGER, INT, SHORT, SMALLINT, BYTE, BIT, YESNO,
// LOGICAL, BOOLEAN, DOUBLE, FLOAT, NUMBER, SINGLE, REAL, CURRENCY, MONEY, DATETIME, DATE,
// TIME, COUNTER, AUTOINCREMENT, LONGBINARY, OLEOBJECT, BLOB). Unknown names give nullopt.
std::optional<FieldShape> shapeOfDeclaredType(const QString& declared);

// The rules a column's declaration holds it to in the file, after its type, so that no
// program can store what the engine would refuse: NOT NULL when required, a DEFAULT, and a
// CHECK of the stored form (whole numbers in range, dates in their canonical text, text
// within its size). A Yes/No column is never Null: written Null, it takes its default
// (No unless `defaultSql` gives another). Nothing for a counter.
QString columnRules(const QString& column, const FieldShape& shape, bool required, const QString& defaultSql = {});
// The same for a database server: the column definition after its name, its server type
// (varchar(n) and text with the text collation, smallint, integer, real, double precision,
// numeric(19,4), timestamp(0), bytea; a counter an identity) with the same rules.
QString serverColumnDefinition(const QString& column, const FieldShape& shape, bool required,
                               const QString& defaultSql = {});

// Default size of a type (the engine's default when none is given: 255 for text).
int defaultSize(DataType type);

} // namespace engine
