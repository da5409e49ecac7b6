/*
 * Finds, adds and drops rows in constant time on average, since each map entry keeps the position
 * of its row in uses_; every change must therefore keep rows_ and uses_ in step.
 */
#include "platform/forms/RowCache.h"

namespace forms {

const RowCache::Values* RowCache::find(qint64 row)
{
    const auto found = rows_.find(row);
    if (found == rows_.end())
        return nullptr;
    // Splicing moves the list node itself, so the iterator stored in the entry stays valid.
    uses_.splice(uses_.begin(), uses_, found->second.use);
    return &found->second.values;
}

const RowCache::Values& RowCache::insert(qint64 row, Values values)
{
    // Dropping an older entry of the same row first leaves no second list node for it, and
    // replacing a row in a full cache evicts no other.
    forget(row);
    if (rows_.size() >= capacity_) {
        rows_.erase(uses_.back());
        uses_.pop_back();
    }
    uses_.push_front(row);
    return rows_.emplace(row, Entry{std::move(values), uses_.begin()}).first->second.values;
}

void RowCache::forget(qint64 row)
{
    const auto found = rows_.find(row);
    if (found == rows_.end())
        return;
    uses_.erase(found->second.use);
    rows_.erase(found);
}

void RowCache::clear()
{
    rows_.clear();
    uses_.clear();
}

} // namespace forms
