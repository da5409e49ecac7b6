/*
 * Builds the SQL pieces a copy needs and checks its result. Field shapes and stored indexes become
 * dialect text, with names in brackets, while quotedList() quotes names for the server. For the
 * check, each side's rows go through a RowsDigest, which encodes a row's values, hashes them and
 * adds the hash to a running 128-bit sum; checkSame() then compares the two sums and row counts
 * and throws when they differ.
 */
#include "platform/engine/postgres/copy/CopyParts.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/sql/Translator.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cstring>

namespace engine::postgres {

// The name a]b becomes [a]]b]. The inner QString is a copy, as replace() changes the string it is
// called on.
QString bracketed(const QString& name) { return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']'; }

QString dialectType(const FieldShape& shape)
{
    // Tested before the type, because a counter also has an ordinary type, which would otherwise
    // be chosen below.
    if (shape.autoIncrement)
        return QStringLiteral("COUNTER");
    switch (shape.type) {
    case dbBoolean: return QStringLiteral("YESNO");
    case dbByte: return QStringLiteral("BYTE");
    case dbInteger: return QStringLiteral("SMALLINT");
    case dbLong: return QStringLiteral("LONG");
    case dbCurrency: return QStringLiteral("CURRENCY");
    case dbSingle: return QStringLiteral("SINGLE");
    case dbDouble: return QStringLiteral("DOUBLE");
    case dbDate: return QStringLiteral("DATETIME");
    // A size of 0 or less means none was given, and the default size of a text field is written
    // instead.
    case dbText: return QStringLiteral("TEXT(%1)").arg(shape.size > 0 ? shape.size : defaultSize(dbText));
    case dbLongBinary: return QStringLiteral("LONGBINARY");
    case dbMemo: return QStringLiteral("MEMO");
    }
    return QStringLiteral("TEXT");
}

QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << sql::quoteIdentifier(name);
    return quoted.join(QStringLiteral(", "));
}

QString indexSql(const QString& table, const StoredIndex& index, const QList<IndexDefinition>& known, QStringList& notes)
{
    // The stored index only says that it is partial, not under which condition, so the whole
    // statement is taken from the known definition of the same name, compared without regard to
    // case. Without one, the note is added and the code goes on to build an index over all rows.
    if (index.partial) {
        for (const IndexDefinition& definition : known)
            if (definition.name.compare(index.name, Qt::CaseInsensitive) == 0)
                return definition.statement;
        notes << QStringLiteral("The index '%1' of the table '%2' holds some rows only, under a condition kept in the "
                                "other side's SQL alone; in the copy it holds all rows.")
                     .arg(index.name, table);
    }
    QStringList columns;
    for (const IndexColumn& column : index.columns)
        columns << bracketed(column.name) + (column.descending ? QStringLiteral(" DESC") : QString());
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), bracketed(index.name), bracketed(table),
             columns.join(QStringLiteral(", ")));
}

// Needs a type for every value of the row. The hashes are added, not combined with XOR, under
// which two equal rows would cancel each other out.
void RowsDigest::add(const std::vector<QVariant>& row, const std::vector<DataType>& types)
{
    bytes_.clear();
    for (size_t i = 0; i < row.size(); ++i)
        append(row[i], types[i]);
    const QByteArray hash = QCryptographicHash::hash(bytes_, QCryptographicHash::Sha256);
    quint64 part[2];
    std::memcpy(part, hash.constData(), sizeof part);
    low_ += part[0];
    // Carries into the upper half: an unsigned sum smaller than what was added has wrapped. With
    // low_ at 2^64 - 1 and part[0] at 1, low_ becomes 0, which is less than 1, so high_ gets 1
    // more.
    high_ += part[1] + (low_ < part[0] ? 1 : 0);
    ++rows_;
}

QString RowsDigest::text() const
{
    // Each half is padded to 16 hex digits, so the text always has 32: high_ 1 and low_ 255 end in
    // 1 and ff, with zeros before them.
    return QStringLiteral("%1%2").arg(high_, 16, 16, QLatin1Char('0')).arg(low_, 16, 16, QLatin1Char('0'));
}

// The field type, not the variant's own, picks the encoding, so a 5 held as an integer on one side
// and as a double on the other gives the same bytes in a dbDouble column. The leading letter keeps
// kinds apart: null is n, an empty text s0:.
void RowsDigest::append(const QVariant& value, DataType type)
{
    if (!value.isValid() || value.isNull()) {
        bytes_ += 'n';
        return;
    }
    switch (type) {
    case dbBoolean:
    case dbByte:
    case dbInteger:
    case dbLong: {
        bytes_ += 'i';
        const qint64 number = qToBigEndian<qint64>(value.toLongLong());
        bytes_.append(reinterpret_cast<const char*>(&number), sizeof number);
        return;
    }
    case dbSingle:
    case dbDouble:
    case dbCurrency: {
        bytes_ += 'f';
        double number = value.toDouble();
        // Negative zero equals 0 but has other bits, which would change the hash.
        if (number == 0)
            number = 0;   // no negative zero
        bytes_.append(reinterpret_cast<const char*>(&number), sizeof number);
        return;
    }
    case dbLongBinary: {
        const QByteArray data = value.toByteArray();
        bytes_ += 'b' + QByteArray::number(data.size()) + ':' + data;
        return;
    }
    default: {
        // The length in front marks where a value ends: ab, c gives s2:abs1:c, while a, bc gives
        // s1:as2:bc.
        const QByteArray data = value.toString().toUtf8();
        bytes_ += 's' + QByteArray::number(data.size()) + ':' + data;
    }
    }
}

void checkSame(const QString& table, const RowsDigest& original, const RowsDigest& copy)
{
    if (original == copy)
        return;
    // Only throws and undoes nothing itself, so the caller's transaction has to be rolled back for
    // the message to hold.
    throw EngineError(err::Unexpected,
                      QStringLiteral("The copy of the table '%1' differs from its original (%2 rows, digest %3 in the "
                                     "original; %4 rows, digest %5 in the copy); nothing was copied.")
                          .arg(table)
                          .arg(original.rows())
                          .arg(original.text())
                          .arg(copy.rows())
                          .arg(copy.text()));
}

} // namespace engine::postgres
