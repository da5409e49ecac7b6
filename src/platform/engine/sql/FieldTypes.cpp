#include "platform/engine/FieldTypes.h"

#include <QHash>

namespace engine {

namespace {

// Our spellings give SQLite the right affinity: TEXT for text and memo (so digits stay
// text), INTEGER for whole numbers, REAL for floating point, NUMERIC for the rest.
QString spelling(DataType type)
{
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
    if (simplified == QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"))
        return FieldShape{dbLong, defaultSize(dbLong), true};
    QString name = simplified;
    int size = 0;
    const qsizetype open = simplified.indexOf(u'(');
    if (open >= 0) {
        if (!simplified.endsWith(u')'))
            return std::nullopt;
        bool number = false;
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
    shape.size = shape.type == dbText && size > 0 ? size : defaultSize(shape.type);
    return shape;
}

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
