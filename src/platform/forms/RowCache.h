#pragma once

// The values of the rows a view has shown most recently, a bounded number of them; the row
// used longest ago makes room for a new one.

#include <QVariant>

#include <list>
#include <unordered_map>
#include <vector>

namespace forms {

class RowCache {
public:
    using Values = std::vector<QVariant>;

    explicit RowCache(size_t capacity) : capacity_(capacity) {}

    const Values* find(qint64 row);
    const Values& insert(qint64 row, Values values);
    void forget(qint64 row);
    void clear();
    size_t size() const { return rows_.size(); }

private:
    struct Entry {
        Values values;
        std::list<qint64>::iterator use;
    };
    size_t capacity_;
    std::unordered_map<qint64, Entry> rows_;
    std::list<qint64> uses_; // most recent first
};

} // namespace forms
