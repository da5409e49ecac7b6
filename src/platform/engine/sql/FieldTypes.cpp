/*
 * Translates field types to and from SQL text for two databases. For SQLite, declaredType gives
 * the type and columnRules the constraints that follow it, while shapeOfDeclaredType reads a
 * declared type back into a FieldShape. For the server, serverColumnDefinition gives type and
 * constraints in one text. SQLite does not enforce declared types or lengths by itself, so there
 * the CHECK from storedFormCheck holds values to their type. A spelling written by declaredType
 * must also be known to typesByName, or the column can't be read back.
 */
#include "platform/engine/FieldTypes.h"

#include "platform/engine/sql/Functions.h"
#include "platform/engine/sql/Translator.h"

#include <QHash>

namespace engine {

namespace {

// Our spellings give SQLite the right affinity: TEXT for text and memo (so digits stay
// text), INTEGER for whole numbers, REAL for floating point, NUMERIC for the rest.
QString spelling(DataType type)
{
    // SQLite finds the affinity by looking for parts of the name: INT in SMALLINT, TEXT in
    // LONGTEXT, DOUB in DOUBLE. BYTE, BOOLEAN, CURRENCY and DATETIME match none of its parts and
    // so become NUMERIC. A new spelling has to be chosen with this in mind.
    switch (type) {
    case dbBoolean: return QStringLiteral("BOOLEAN");
    case dbByte: return QStringLiteral("BYTE");
    case dbInteger: return QStringLiteral("SMALLINT");
    case dbLong: return QStringLiteral("INTEGER");
    case dbCurrency: return QStringLiteral("CURRENCY");
    case dbSingle: return QStringLiteral("REAL");
    case dbDouble: return QStringLiteral("DOUBLE");
    case dbDate: return QStringLiteral("DATETIME");
    case dbText: return QStringLiteral("TEXT");
    case dbLongBinary: return QStringLiteral("BLOB");
    case dbMemo: return QStringLiteral("LONGTEXT");
    }
    return QStringLiteral("TEXT");
}

// Many names lead to one type, so reading a declaration and writing it again may change the name:
// VARCHAR comes back as TEXT. Keys are in upper case, and lookups must be too.
const QHash<QString, DataType>& typesByName()
{
    static const QHash<QString, DataType> types = {
        {QStringLiteral("TEXT"), dbText}, {QStringLiteral("VARCHAR"), dbText},
        {QStringLiteral("CHAR"), dbText}, {QStringLiteral("STRING"), dbText},
        {QStringLiteral("MEMO"), dbMemo}, {QStringLiteral("LONGTEXT"), dbMemo},
        {QStringLiteral("LONG"), dbLong}, {QStringLiteral("INTEGER"), dbLong},
        {QStringLiteral("INT"), dbLong}, {QStringLiteral("SHORT"), dbInteger},
        {QStringLiteral("SMALLINT"), dbInteger}, {QStringLiteral("BYTE"), dbByte},
        {QStringLiteral("BIT"), dbBoolean}, {QStringLiteral("YESNO"), dbBoolean},
        {QStringLiteral("LOGICAL"), dbBoolean}, {QStringLiteral("BOOLEAN"), dbBoolean},
        {QStringLiteral("DOUBLE"), dbDouble}, {QStringLiteral("FLOAT"), dbDouble},
        {QStringLiteral("NUMBER"), dbDouble}, {QStringLiteral("IEEEDOUBLE"), dbDouble},
        {QStringLiteral("SINGLE"), dbSingle}, {QStringLiteral("REAL"), dbSingle},
        {QStringLiteral("IEEESINGLE"), dbSingle}, {QStringLiteral("CURRENCY"), dbCurrency},
        {QStringLiteral("MONEY"), dbCurrency}, {QStringLiteral("DATETIME"), dbDate},
        {QStringLiteral("DATE"), dbDate}, {QStringLiteral("TIME"), dbDate},
        {QStringLiteral("COUNTER"), dbLong}, {QStringLiteral("AUTOINCREMENT"), dbLong},
        {QStringLiteral("LONGBINARY"), dbLongBinary}, {QStringLiteral("OLEOBJECT"), dbLongBinary},
        {QStringLiteral("BLOB"), dbLongBinary},
    };
    return types;
}

} // namespace

QString declaredType(DataType type, int size, bool autoIncrement)
{
    // The type and size are ignored for a counter: SQLite allows AUTOINCREMENT only on a column
    // declared exactly INTEGER PRIMARY KEY.
    if (autoIncrement)
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    if (type == dbText)
        return QStringLiteral("TEXT(%1)").arg(size > 0 ? size : defaultSize(dbText));
    return spelling(type);
}

std::optional<FieldShape> shapeOfDeclaredType(const QString& declared)
{
    // "NAME", "NAME(n)" or "NAME (n)", in any case; a counter is also read back from the
    // column definition it became ("INTEGER PRIMARY KEY AUTOINCREMENT").
    const QString simplified = declared.simplified().toUpper();
    // Compared as a whole before the name lookup, because the table holds only the bare type
    // names.
    if (simplified == QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"))
        return FieldShape{dbLong, defaultSize(dbLong), true};
    QString name = simplified;
    int size = 0;
    const qsizetype open = simplified.indexOf(u'(');
    if (open >= 0) {
        if (!simplified.endsWith(u')'))
            return std::nullopt;
        bool number = false;
        // Only a single positive number is accepted: "TEXT(50)" gives 50, while "NUMBER(10,2)",
        // "TEXT()" and "TEXT(0)" give no shape at all.
        size = simplified.mid(open + 1, simplified.size() - open - 2).trimmed().toInt(&number);
        if (!number || size <= 0)
            return std::nullopt;
        name = simplified.left(open).trimmed();
    }
    const auto found = typesByName().constFind(name);
    if (found == typesByName().constEnd())
        return std::nullopt;
    FieldShape shape;
    shape.type = *found;
    shape.autoIncrement = name == QLatin1String("COUNTER") || name == QLatin1String("AUTOINCREMENT");
    // A size counts for text alone. "VARCHAR(50)" keeps 50 and "VARCHAR" gets 255, but "LONG(10)"
    // is read as a plain LONG with its default size of 4.
    shape.size = shape.type == dbText && size > 0 ? size : defaultSize(shape.type);
    return shape;
}

namespace {

// Gives the condition inside the CHECK. c must already be a quoted identifier, since it goes into
// the SQL as it stands.
QString storedFormCheck(const QString& c, const FieldShape& shape)
{
    const auto whole = [&](qint64 low, qint64 high) {
        // The typeof test refuses what affinity could not convert, such as the text 'abc' or the
        // number 1.5, which SQLite would otherwise store in a whole-number column.
        return QStringLiteral("%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN %2 AND %3)").arg(c).arg(low).arg(high);
    };
    switch (shape.type) {
    // For NULL this yields NULL, which a CHECK lets pass; columnRules keeps NULL out with NOT
    // NULL.
    case dbBoolean: return QStringLiteral("%1 IN (-1, 0)").arg(c);
    case dbByte: return whole(0, 255);
    case dbInteger: return whole(-32768, 32767);
    case dbLong: return whole(-2147483648LL, 2147483647LL);
    // 'integer' is allowed here because a column with NUMERIC affinity, such as CURRENCY, stores
    // 5.0 as the integer 5.
    case dbCurrency:
    case dbSingle:
    case dbDouble: return QStringLiteral("typeof(%1) IN ('integer', 'real', 'null')").arg(c);
    // '2023-02-30 00:00:00' comes back as March 2 and is refused. The comparison uses IS because
    // datetime() gives NULL for text it can't read: with = the result would be NULL, and the CHECK
    // would pass.
    case dbDate:
        // datetime() gives the canonical text back only for a real date in that form: a
        // day past the month's end moves on to the next month (the modifier makes it count).
        return QStringLiteral("%1 IS NULL OR (typeof(%1) = 'text' AND datetime(%1, '+0 days') IS %1)").arg(c);
    case dbText:
        return QStringLiteral("%1 IS NULL OR (typeof(%1) = 'text' AND length(%1) <= %2)")
            .arg(c).arg(shape.size > 0 ? shape.size : defaultSize(dbText));
    case dbMemo: return QStringLiteral("typeof(%1) IN ('text', 'null')").arg(c);
    case dbLongBinary: return QStringLiteral("typeof(%1) IN ('blob', 'null')").arg(c);
    }
    return {};
}

} // namespace

QString columnRules(const QString& column, const FieldShape& shape, bool required, const QString& defaultSql)
{
    // A counter's constraints are already part of the text from declaredType.
    if (shape.autoIncrement)
        return {};
    const QString c = sql::quoteIdentifier(column);
    QString rules;
    // ON CONFLICT REPLACE makes SQLite store the default where a statement writes NULL, so the
    // default has to be present: 0 when none is given. This holds whether or not the field is
    // required.
    if (shape.type == dbBoolean)
        rules += QStringLiteral(" NOT NULL ON CONFLICT REPLACE DEFAULT %1").arg(defaultSql.isEmpty() ? QStringLiteral("0") : defaultSql);
    else if (required)
        rules += QStringLiteral(" NOT NULL");
    // The default goes in unquoted, so defaultSql must be a finished SQL expression. Booleans got
    // theirs above.
    if (shape.type != dbBoolean && !defaultSql.isEmpty())
        rules += QStringLiteral(" DEFAULT ") + defaultSql;
    // Named after the column, so that a refusal names the field.
    return rules + QStringLiteral(" CONSTRAINT %1 CHECK (%2)").arg(c, storedFormCheck(c, shape));
}

QString serverColumnDefinition(const QString& column, const FieldShape& shape, bool required, const QString& defaultSql)
{
    // BY DEFAULT lets an INSERT supply its own number, which ALWAYS would refuse. An identity
    // column is NOT NULL by itself, but unlike the SQLite counter this text does not make it a
    // primary key.
    if (shape.autoIncrement)
        return QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY");
    const QString c = sql::quoteIdentifier(column);
    const QString collation = QStringLiteral(" COLLATE ") + sql::quoteIdentifier(QLatin1String(sql::TextCollation));
    QString text;
    // Booleans become smallint so that they can hold -1 and 0. The server's smallint and integer
    // have just the ranges storedFormCheck sets for dbInteger and dbLong, so those need no CHECK;
    // a byte is narrower than smallint and gets one below.
    switch (shape.type) {
    case dbText: text = QStringLiteral("varchar(%1)").arg(shape.size > 0 ? shape.size : defaultSize(dbText)) + collation; break;
    case dbMemo: text = QStringLiteral("text") + collation; break;
    case dbBoolean:
    case dbByte:
    case dbInteger: text = QStringLiteral("smallint"); break;
    case dbLong: text = QStringLiteral("integer"); break;
    case dbSingle: text = QStringLiteral("real"); break;
    case dbDouble: text = QStringLiteral("double precision"); break;
    case dbCurrency: text = QStringLiteral("numeric(19,4)"); break;
    case dbDate: text = QStringLiteral("timestamp(0) without time zone"); break;
    case dbLongBinary: text = QStringLiteral("bytea"); break;
    }
    // A Yes/No column is never Null: it has a default instead.
    if (required || shape.type == dbBoolean)
        text += QStringLiteral(" NOT NULL");
    // The default applies when an INSERT leaves the column out. An explicit NULL in a boolean
    // column is refused here, whereas columnRules has SQLite replace it.
    if (!defaultSql.isEmpty() || shape.type == dbBoolean)
        text += QStringLiteral(" DEFAULT ") + (defaultSql.isEmpty() ? QStringLiteral("0") : defaultSql);
    // The types the server lacks are held to their range, named after the column.
    if (shape.type == dbBoolean)
        text += QStringLiteral(" CONSTRAINT %1 CHECK (%1 IN (-1, 0))").arg(c);
    else if (shape.type == dbByte)
        text += QStringLiteral(" CONSTRAINT %1 CHECK (%1 BETWEEN 0 AND 255)").arg(c);
    return text;
}

// For text the size is a length in characters, used wherever a given size is zero or less. Memo
// and long binary report 0, and no length is checked for them.
int defaultSize(DataType type)
{
    switch (type) {
    case dbBoolean:
    case dbByte: return 1;
    case dbInteger: return 2;
    case dbLong:
    case dbSingle: return 4;
    case dbCurrency:
    case dbDouble:
    case dbDate: return 8;
    case dbText: return 255;
    case dbLongBinary:
    case dbMemo: return 0;
    }
    return 0;
}

} // namespace engine
