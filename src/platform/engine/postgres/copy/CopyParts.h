#pragma once

// What copying a database between a file and a server does the same way in both
// directions: names in the dialect, indexes as dialect statements, and the digest both
// sides' rows are compared by.

#include "platform/engine/FieldTypes.h"
#include "platform/engine/postgres/copy/ServerCopy.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace engine::postgres {

// [name], its closing brackets doubled.
QString bracketed(const QString& name);
// The dialect's name of a field type ("TEXT(50)", "YESNO", "COUNTER" for a counter).
QString dialectType(const FieldShape& shape);
// "a", "b", ...
QString quotedList(const QStringList& names);

struct IndexColumn {
    QString name;
    bool descending = false;
};

struct StoredIndex {
    QString name;
    bool unique = false;
    bool partial = false;   // of some rows only: the condition is taken from the known ones
    QList<IndexColumn> columns;
};

// The dialect statement that makes the index of `table`: a partial one from the known
// definition of its name, or else over all rows (noted).
QString indexSql(const QString& table, const StoredIndex& index, const QList<IndexDefinition>& known, QStringList& notes);

// An order-free digest of a table's rows: the sum of each row's SHA-256 (its first 128
// bits), over the values in the storage form of their field type, so that the file's and
// the server's rows give the same digest whatever order they come in, and any value that
// differs, any row missing or doubled changes it.
class RowsDigest {
public:
    void add(const std::vector<QVariant>& row, const std::vector<DataType>& types);
    qint64 rows() const { return rows_; }
    QString text() const;
    bool operator==(const RowsDigest& other) const { return rows_ == other.rows_ && low_ == other.low_ && high_ == other.high_; }

private:
    void append(const QVariant& value, DataType type);

    QByteArray bytes_;
    quint64 low_ = 0;
    quint64 high_ = 0;
    qint64 rows_ = 0;
};

// 3000 naming the table and both sides' counts and digests, when they differ.
void checkSame(const QString& table, const RowsDigest& original, const RowsDigest& copy);

// The digest of every row a statement of either side reads.
template <typename Statement>
RowsDigest digestOf(Statement& rows, const std::vector<DataType>& types)
{
    RowsDigest digest;
    std::vector<QVariant> row(types.size());
    while (rows.step()) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = rows.column(int(i));
        digest.add(row, types);
    }
    return digest;
}

} // namespace engine::postgres
