#include "platform/engine/RecordCursor.h"

#include "platform/engine/Connection.h"

#include <algorithm>

namespace engine {

namespace {

constexpr int PageSize = 256;
constexpr size_t PagesKept = 8;
// Keys are checked for repeats with a bitmap while they stay below this bound (8 MiB),
// then by sorting a copy.
constexpr qint64 BitmapLimit = qint64(64) << 20;

bool allUnique(const std::vector<qint64>& keys)
{
    std::vector<bool> seen;
    for (const qint64 key : keys) {
        if (key < 0 || key >= BitmapLimit) {
            std::vector<qint64> sorted = keys;
            std::sort(sorted.begin(), sorted.end());
            return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
        }
        if (size_t(key) >= seen.size())
            seen.resize(std::max(size_t(key) + 1, seen.size() * 2));
        if (seen[size_t(key)])
            return false;
        seen[size_t(key)] = true;
    }
    return true;
}

} // namespace

KeysetCursor::KeysetCursor(Connection& connection, const RecordSource& source)
    : connection_(connection), source_(source), pageSql_(source.rowsByKeySql(PageSize)),
      rangeSql_(source.rowsByKeyRangeSql()), generation_(connection.generation())
{
    PreparedStatement statement(connection, source.keySql());
    statement.bindAll(source.values);
    while (statement.step())
        keys_.push_back(statement.columnInt(0));
    keys_.shrink_to_fit();
    unique_ = allUnique(keys_);
    columns_ = describing().columnCount() - 1;   // without the trailing row key
}

PreparedStatement& KeysetCursor::describing()
{
    return connection_.cached(pageSql_);
}

qint64 KeysetCursor::positionOf(Bookmark key) const
{
    const auto it = std::find(keys_.begin(), keys_.end(), key);
    return it == keys_.end() ? -1 : qint64(it - keys_.begin());
}

const Row* KeysetCursor::row(qint64 position)
{
    if (position < 0 || position >= count())
        return nullptr;
    if (generation_ != connection_.generation()) {
        dropPages();
        generation_ = connection_.generation();
    }
    Page& p = page(position / PageSize);
    const size_t slot = size_t(position % PageSize);
    return p.present[slot] ? &p.rows[slot] : nullptr;
}

KeysetCursor::Page& KeysetCursor::page(qint64 index)
{
    if (index == lastIndex_ && last_)
        return *last_;
    auto found = pages_.find(index);
    if (found != pages_.end()) {
        recent_.splice(recent_.begin(), recent_, found->second.second);
        lastIndex_ = index;
        last_ = &found->second.first;
        return *last_;
    }
    if (pages_.size() >= PagesKept) {
        if (recent_.back() == lastIndex_) {
            lastIndex_ = -1;
            last_ = nullptr;
        }
        pages_.erase(recent_.back());
        recent_.pop_back();
    }
    recent_.push_front(index);
    auto& entry = pages_[index];
    entry.second = recent_.begin();
    lastIndex_ = -1;
    readPage(index, entry.first);
    lastIndex_ = index;
    last_ = &entry.first;
    return entry.first;
}

void KeysetCursor::readPage(qint64 index, Page& p)
{
    const qint64 first = index * PageSize;
    const qint64 last = std::min(first + PageSize, count());
    p.rows.assign(size_t(last - first), Row());
    p.present.assign(size_t(last - first), false);

    // Keys that rise and lie close together are read in one pass over their range (rows
    // of the range that are not in the set are passed over); others one by one.
    bool rising = true;
    for (qint64 k = first + 1; k < last && rising; ++k)
        rising = keys_[size_t(k)] > keys_[size_t(k - 1)];
    const qint64 span = last > first ? keys_[size_t(last - 1)] - keys_[size_t(first)] + 1 : 0;
    const bool byRange = rising && span <= 2 * (last - first);

    PreparedStatement& statement = byRange ? connection_.cached(rangeSql_) : describing();
    statement.reset();
    statement.bindAll(source_.values);
    const int base = source_.parameterCount();
    if (byRange) {
        statement.bind(base + 1, QVariant(keys_[size_t(first)]));
        statement.bind(base + 2, QVariant(keys_[size_t(last - 1)]));
    } else {
        // Unused key slots stay null and match nothing.
        for (qint64 k = first; k < last; ++k)
            statement.bind(base + int(k - first) + 1, QVariant(keys_[size_t(k)]));
    }

    std::unordered_map<qint64, size_t> slotOf;
    slotOf.reserve(size_t(last - first));
    for (qint64 k = first; k < last; ++k)
        slotOf.emplace(keys_[size_t(k)], size_t(k - first));
    while (statement.step()) {
        const auto slot = slotOf.find(statement.columnInt(columns_));
        if (slot == slotOf.end() || p.present[slot->second])
            continue;
        Row& values = p.rows[slot->second];
        values.reserve(size_t(columns_));
        for (int c = 0; c < columns_; ++c)
            values.push_back(statement.column(c));
        p.present[slot->second] = true;
    }
    statement.reset();
}

void KeysetCursor::dropPages()
{
    lastIndex_ = -1;
    last_ = nullptr;
    pages_.clear();
    recent_.clear();
}

void KeysetCursor::removeKey(Bookmark key)
{
    const qint64 position = positionOf(key);
    if (position < 0)
        return;
    keys_.erase(keys_.begin() + position);
    dropPages();
}

void KeysetCursor::appendKey(Bookmark key)
{
    keys_.push_back(key);
    forget(key);
}

void KeysetCursor::forget(Bookmark key)
{
    const qint64 position = positionOf(key);
    if (position < 0)
        return;
    const qint64 index = position / PageSize;
    const auto found = pages_.find(index);
    if (found != pages_.end()) {
        recent_.erase(found->second.second);
        pages_.erase(found);
        if (lastIndex_ == index) {
            lastIndex_ = -1;
            last_ = nullptr;
        }
    }
}

} // namespace engine
