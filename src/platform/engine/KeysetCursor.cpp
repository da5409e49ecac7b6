#include "platform/engine/RecordCursor.h"

#include "platform/engine/Connection.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

constexpr int PageSize = 256;
constexpr size_t PagesKept = 8;
// Keys read when the set opens; the rest as rows further on are asked for.
constexpr qint64 FirstKeys = 1024;
// Keys are checked for repeats with a bitmap while they stay below this bound (8 MiB).
constexpr qint64 BitmapLimit = qint64(64) << 20;

} // namespace

KeysetCursor::KeysetCursor(std::shared_ptr<Connection> connection, const RecordSource& source)
    : RecordCursor(std::move(connection)), source_(source), pageSql_(source.rowsByKeySql(PageSize)),
      rangeSql_(source.rowsByKeyRangeSql()), singleSql_(source.rowsByKeySql(1)), generation_(connection_->generation())
{
    keyReader_ = std::make_unique<PreparedStatement>(*connection_, source.keySql());
    keyReader_->bindAll(source.values);
    connection_->addPendingRead(this);
    readKeys(connection_->mayReadLazily() ? FirstKeys : std::numeric_limits<qint64>::max());
    columns_ = describing().columnCount() - 1;   // without the trailing row key
}

KeysetCursor::~KeysetCursor()
{
    if (keyReader_)
        connection_->removePendingRead(this);
}

void KeysetCursor::readKeys(qint64 count)
{
    if (!keyReader_)
        return;
    while (qint64(keys_.size()) < count) {
        if (!keyReader_->step()) {
            keyReader_.reset();
            connection_->removePendingRead(this);
            keys_.shrink_to_fit();
            seen_ = std::vector<bool>();
            seenLarge_ = std::unordered_set<qint64>();
            return;
        }
        const qint64 key = keyReader_->columnInt(0);
        if (key < 0 || key >= BitmapLimit) {
            // Keys this large are rare: kept apart.
            if (!seenLarge_.insert(key).second)
                unique_ = false;
        } else {
            if (size_t(key) >= seen_.size())
                seen_.resize(std::max(size_t(key) + 1, seen_.size() * 2));
            if (seen_[size_t(key)])
                unique_ = false;
            seen_[size_t(key)] = true;
        }
        rising_ = rising_ && (keys_.empty() || key > keys_.back());
        keys_.push_back(key);
    }
}

bool KeysetCursor::reach(qint64 position)
{
    if (position >= count())
        readKeys(position + 1);
    return position >= 0 && position < count();
}

PreparedStatement& KeysetCursor::describing()
{
    return connection_->cached(pageSql_);
}

qint64 KeysetCursor::positionOf(Bookmark key)
{
    if (rising_ && populated()) {
        const auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
        return it != keys_.end() && *it == key ? qint64(it - keys_.begin()) : -1;
    }
    auto it = std::find(keys_.begin(), keys_.end(), key);
    if (it == keys_.end() && !populated()) {
        const size_t searched = keys_.size();
        populate();
        it = std::find(keys_.begin() + qint64(searched), keys_.end(), key);
    }
    return it == keys_.end() ? -1 : qint64(it - keys_.begin());
}

RowValues KeysetCursor::row(qint64 position)
{
    if (position < 0 || position >= count())
        return nullptr;
    if (generation_ != connection_->generation()) {
        dropPages();
        generation_ = connection_->generation();
    }
    const qint64 index = position / PageSize;
    const qint64 previous = std::exchange(lastPosition_, position);
    if (!pages_.count(index) && std::abs(position - previous) > 1) {
        // A record away from the one read before (a command going through selected rows)
        // is read alone; reading on to its neighbour (a grid, a walk) reads the page.
        return single(position);
    }
    Page& p = page(index);
    const size_t slot = size_t(position % PageSize);
    return p.present[slot] ? &p.cells[slot * size_t(columns_)] : nullptr;
}

RowValues KeysetCursor::single(qint64 position)
{
    if (position != singlePosition_) {
        PreparedStatement& statement = connection_->cached(singleSql_);
        statement.reset();
        statement.bindAll(source_.values);
        statement.bind(source_.parameterCount() + 1, QVariant(keys_[size_t(position)]));
        const bool present = statement.step();
        singleCells_.assign(size_t(columns_), QVariant());
        for (int c = 0; present && c < columns_; ++c)
            singleCells_[size_t(c)] = statement.column(c);
        statement.reset();
        singlePosition_ = present ? position : -1;
        if (!present)
            return nullptr;
    }
    return singleCells_.data();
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
    // A page is read whole: all its keys are known first (only the set's last page is short).
    readKeys((index + 1) * PageSize);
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
    const size_t rows = size_t(last - first);
    p.cells.assign(rows * size_t(columns_), QVariant());
    p.present.assign(rows, false);

    bool rising = true;
    for (qint64 k = first + 1; k < last && rising; ++k)
        rising = keys_[size_t(k)] > keys_[size_t(k - 1)];
    const qint64 span = last > first ? keys_[size_t(last - 1)] - keys_[size_t(first)] + 1 : 0;
    const bool byRange = rising && span <= 2 * (last - first);

    PreparedStatement& statement = byRange ? connection_->cached(rangeSql_) : describing();
    statement.reset();
    statement.bindAll(source_.values);
    const int base = source_.parameterCount();
    if (byRange) {
        statement.bind(base + 1, QVariant(keys_[size_t(first)]));
        statement.bind(base + 2, QVariant(keys_[size_t(last - 1)]));
    } else {
        // Unused key keySlots stay null and match nothing.
        for (qint64 k = first; k < last; ++k)
            statement.bind(base + int(k - first) + 1, QVariant(keys_[size_t(k)]));
    }

    // The rows come in key order, not in the page's: find each one's slot.
    std::vector<std::pair<qint64, size_t>> keySlots;
    keySlots.reserve(rows);
    for (qint64 k = first; k < last; ++k)
        keySlots.emplace_back(keys_[size_t(k)], size_t(k - first));
    if (!byRange)
        std::sort(keySlots.begin(), keySlots.end());
    while (statement.step()) {
        const qint64 key = statement.columnInt(columns_);
        const auto slot = std::lower_bound(keySlots.begin(), keySlots.end(), std::make_pair(key, size_t(0)));
        if (slot == keySlots.end() || slot->first != key || p.present[slot->second])
            continue;
        QVariant* values = &p.cells[slot->second * size_t(columns_)];
        for (int c = 0; c < columns_; ++c)
            values[c] = statement.column(c);
        p.present[slot->second] = true;
    }
    statement.reset();
}

void KeysetCursor::dropPages()
{
    singlePosition_ = -1;
    lastIndex_ = -1;
    last_ = nullptr;
    pages_.clear();
    recent_.clear();
}

void KeysetCursor::removeKey(Bookmark key)
{
    // Removing keeps the keys in order; appending keeps it only for a larger key.
    const qint64 position = positionOf(key);
    if (position < 0)
        return;
    keys_.erase(keys_.begin() + position);
    dropPages();
}

void KeysetCursor::appendKey(Bookmark key)
{
    populate();   // a new record joins the set after all the others
    rising_ = rising_ && (keys_.empty() || key > keys_.back());
    keys_.push_back(key);
    dropPage((count() - 1) / PageSize);   // the last page grows by one
    singlePosition_ = -1;
}

void KeysetCursor::dropPage(qint64 index)
{
    const auto found = pages_.find(index);
    if (found == pages_.end())
        return;
    recent_.erase(found->second.second);
    pages_.erase(found);
    if (lastIndex_ == index) {
        lastIndex_ = -1;
        last_ = nullptr;
    }
}

void KeysetCursor::forget(Bookmark key, qint64 positionHint)
{
    const qint64 position = (positionHint >= 0 && positionHint < count() && keys_[size_t(positionHint)] == key)
        ? positionHint : positionOf(key);
    if (position < 0)
        return;
    if (position == singlePosition_)
        singlePosition_ = -1;
    const auto found = pages_.find(position / PageSize);
    if (found == pages_.end())
        return;
    // Read just this record again into its page: the others are as they were.
    Page& p = found->second.first;
    const size_t slot = size_t(position % PageSize);
    PreparedStatement& statement = connection_->cached(singleSql_);
    statement.reset();
    statement.bindAll(source_.values);
    statement.bind(source_.parameterCount() + 1, QVariant(key));
    p.present[slot] = statement.step();
    QVariant* values = &p.cells[slot * size_t(columns_)];
    for (int c = 0; c < columns_; ++c)
        values[c] = p.present[slot] ? statement.column(c) : QVariant();
    statement.reset();
}

} // namespace engine
