#pragma once

// How a dynaset names the rows of its base table with a Bookmark. Where the row key is one
// whole number that no write through the set changes (the file's rowid, a counter primary
// key on the server) it is the bookmark itself. Any other key (text, several columns, a
// number the set may change) is numbered in the order the set meets its values: the
// bookmark is that number, and the values are kept for reading and writing the row by its
// key. The numbers are shared by a set, its clones and its requeries, so a bookmark keeps
// naming its record, also after the set changed its key.

#include "platform/engine/Backend.h"

#include <QString>
#include <QVariant>

#include <unordered_map>
#include <vector>

namespace engine {

class RowKeys {
public:
    // A key of `columns` columns; `whole`: one whole-number column the set does not change.
    RowKeys(int columns, bool whole);

    int columns() const { return columns_; }
    // Whether the bookmark is the key itself, so that neighbouring keys are near in value.
    bool whole() const { return whole_; }

    // The bookmark of the key in the statement's columns first .. first + columns() - 1,
    // numbered when it is new.
    qint64 read(const BackendStatement& statement, int first)
    {
        return whole_ ? statement.columnInt(first) : number(valuesAt(statement, first), true);
    }
    // The same for a key the set has met; -1 for another.
    qint64 find(const BackendStatement& statement, int first)
    {
        return whole_ ? statement.columnInt(first) : number(valuesAt(statement, first), false);
    }
    // Binds the key's values to the placeholders first .. first + columns() - 1.
    void bind(BackendStatement& statement, int first, qint64 key) const
    {
        if (whole_)
            statement.bind(first, QVariant(key));
        else
            bindValues(statement, first, key);
    }
    // The record numbered `key` was written with a new key: column `column` of it holds
    // `value` now (of a numbered key only).
    void change(qint64 key, int column, const QVariant& value);

private:
    std::vector<QVariant> valuesAt(const BackendStatement& statement, int first) const;
    qint64 number(std::vector<QVariant> values, bool add);
    void bindValues(BackendStatement& statement, int first, qint64 key) const;

    int columns_;
    bool whole_;
    std::vector<std::vector<QVariant>> values_;      // by number
    std::unordered_map<QString, qint64> numbers_;   // by the values, written out
};

} // namespace engine
