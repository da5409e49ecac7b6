#include "platform/engine/RecordCursor.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

constexpr int PageSize = 256;
constexpr size_t PagesKept = 8;
// A walk reading on from one page to the next reads this many pages with one statement:
// each run of a statement pays for its setup (SQLite builds the lookups' automatic indexes
// afresh every time).
constexpr qint64 PagesAhead = 8;
static_assert(size_t(PagesAhead) <= PagesKept);
// Keys read when the set opens; the rest as rows further on are asked for.
constexpr qint64 FirstKeys = 1024;
// Keys are checked for repeats with a bitmap while they stay below this bound (8 MiB).
constexpr qint64 BitmapLimit = qint64(64) << 20;

} // namespace

KeysetCursor::KeysetCursor(std::shared_ptr<BackendConnection> connection, const RecordSource& source,
                           std::shared_ptr<RowKeys> rowKeys)
    : RecordCursor(std::move(connection)), source_(source), rowKeys_(std::move(rowKeys)),
      pageSql_(source.rowsByKeySql(PageSize)), singleSql_(source.rowsByKeySql(1)), generation_(connection_->generation())
{
    if (rowKeys_->whole())
        rangeSql_ = source.rowsByKeyRangeSql();
    // The lookups are left out when the database, in the snapshot the keys are read from, lets them.
    const LookupChecks checks(*connection_, source);
    leaveOutLookups_ = checks.leaveOut();
    keyReader_ = prepareKeys(*connection_, source, RecordSource::Keys::Forward, leaveOutLookups_);
    keyReader_->bindAll(source.values);
    const bool lazily = file_ && file_->mayReadLazily();
    if (lazily)
        file_->addPendingRead(this);
    readKeys(lazily ? FirstKeys : std::numeric_limits<qint64>::max());
    columns_ = describing().columnCount() - rowKeys_->columns();   // without the trailing row key
}

KeysetCursor::~KeysetCursor()
{
    if (keyReader_ && file_)
        file_->removePendingRead(this);
}

void KeysetCursor::note(qint64 key)
{
    if (key < 0 || key >= BitmapLimit) {
        // Keys this large are rare: kept apart.
        if (!seenLarge_.insert(key).second)
            unique_ = false;
        return;
    }
    if (size_t(key) >= seen_.size())
        seen_.resize(std::max(size_t(key) + 1, seen_.size() * 2));
    if (seen_[size_t(key)])
        unique_ = false;
    seen_[size_t(key)] = true;
}

void KeysetCursor::stopReading()
{
    keyReader_.reset();
    tailReader_.reset();
    if (file_)
        file_->removePendingRead(this);
    keys_.shrink_to_fit();
    seen_ = std::vector<bool>();
    seenLarge_ = std::unordered_set<qint64>();
}

void KeysetCursor::readKeys(qint64 count)
{
    if (!keyReader_)
        return;
    if (total_ >= 0)
        count = std::min(count, gapEnd());
    while (qint64(keys_.size()) < count) {
        if (!keyReader_->step()) {
            // The end came before the keys read from it: they are not needed.
            tail_.clear();
            total_ = -1;
            stopReading();
            return;
        }
        const qint64 key = rowKeys_->read(*keyReader_, 0);
        note(key);
        rising_ = rising_ && (keys_.empty() || key > keys_.back());
        keys_.push_back(key);
    }
    if (total_ >= 0 && gapStart() >= gapEnd())
        join();
}

void KeysetCursor::readTail(qint64 count)
{
    if (!tailReader_) {
        tailReader_ = prepareKeys(*connection_, source_, RecordSource::Keys::Backward, leaveOutLookups_);
        tailReader_->bindAll(source_.values);
    }
    count = std::min(count, total_ - gapStart());
    while (qint64(tail_.size()) < count) {
        if (!tailReader_->step()) {
            // Fewer rows than counted: read them all from the start instead.
            tail_.clear();
            total_ = -1;
            tailReader_.reset();
            populate();
            return;
        }
        const qint64 key = rowKeys_->read(*tailReader_, 0);
        note(key);
        tail_.push_back(key);
    }
    if (gapStart() >= gapEnd())
        join();
}

void KeysetCursor::join()
{
    keys_.insert(keys_.end(), tail_.rbegin(), tail_.rend());
    tail_ = std::vector<qint64>();
    total_ = -1;
    rising_ = std::is_sorted(keys_.begin(), keys_.end())
        && std::adjacent_find(keys_.begin(), keys_.end()) == keys_.end();
    stopReading();
}

void KeysetCursor::populate()
{
    readKeys(std::numeric_limits<qint64>::max());
}

void KeysetCursor::settleCount()
{
    if (!keyReader_ || total_ >= 0)
        return;
    // Counted while the key statement still reads, so in the same snapshot of the file.
    const std::unique_ptr<BackendStatement> counter = prepareKeys(*connection_, source_, RecordSource::Keys::Count, leaveOutLookups_);
    counter->bindAll(source_.values);
    const qint64 counted = counter->step() ? counter->columnInt(0) : 0;
    if (counted <= qint64(keys_.size())) {
        populate();
        return;
    }
    total_ = counted;
}

void KeysetCursor::know(qint64 first, qint64 last)
{
    if (total_ < 0) {
        readKeys(last);
        return;
    }
    const qint64 from = std::max(first, gapStart());
    const qint64 to = std::min(last, gapEnd());
    if (from >= to)
        return;
    // From the nearer end; the gap closes when they meet.
    if (to - gapStart() <= gapEnd() - from)
        readKeys(to);
    else
        readTail(total_ - from);
}

bool KeysetCursor::reach(qint64 position)
{
    if (position >= 0)
        know(position, position + 1);
    return position >= 0 && position < count();
}

BackendStatement& KeysetCursor::describing()
{
    // The server tells the columns of a statement by the types of its values.
    BackendStatement& statement = connection_->cached(pageSql_);
    statement.reset();
    statement.bindAll(source_.values);
    return statement;
}

qint64 KeysetCursor::positionOf(Bookmark key)
{
    // Rising keys read so far are in order: found by binary search.
    auto it = keys_.end();
    if (rising_) {
        it = std::lower_bound(keys_.begin(), keys_.end(), key);
        if (it != keys_.end() && *it != key)
            it = keys_.end();
    } else {
        it = std::find(keys_.begin(), keys_.end(), key);
    }
    if (it != keys_.end())
        return qint64(it - keys_.begin());
    if (const auto end = std::find(tail_.begin(), tail_.end(), key); end != tail_.end())
        return total_ - 1 - qint64(end - tail_.begin());
    if (!keyReader_)
        return -1;
    const size_t searched = keys_.size();
    populate();
    it = std::find(keys_.begin() + qint64(searched), keys_.end(), key);
    return it == keys_.end() ? -1 : qint64(it - keys_.begin());
}

RowValues KeysetCursor::row(qint64 position)
{
    const bool current = generation_ == connection_->generation();
    const qint64 index = position / PageSize;
    const size_t slot = size_t(position % PageSize);
    if (current && position >= 0 && index == lastIndex_ && last_ && slot < last_->present.size()) {
        // The page read last, as a walk or a grid's screen reads it, field after field.
        lastPosition_ = position;
        return last_->present[slot] ? &last_->cells[slot * size_t(columns_)] : nullptr;
    }
    if (!reach(position))
        return nullptr;
    if (!current) {
        dropPages();
        generation_ = connection_->generation();
    }
    const qint64 previous = std::exchange(lastPosition_, position);
    if (!pages_.count(index) && std::abs(position - previous) > 1) {
        // A record away from the one read before (a command going through selected rows)
        // is read alone; reading on to its neighbour (a grid, a walk) reads the page.
        return single(position);
    }
    // A walk reading on into the next page reads ahead; the first page is read alone.
    Page& p = page(index, previous >= 0 && position == previous + 1 ? PagesAhead : 1);
    return p.present[slot] ? &p.cells[slot * size_t(columns_)] : nullptr;
}

RowValues KeysetCursor::single(qint64 position)
{
    if (position != singlePosition_) {
        rowsMoved();
        BackendStatement& statement = connection_->cached(singleSql_);
        statement.reset();
        statement.bindAll(source_.values);
        rowKeys_->bind(statement, source_.parameterCount() + 1, key(position));
        singleMark_ = writeMark();
        const bool present = statement.step();
        singleCells_.assign(size_t(columns_), Cell());
        if (present)
            readCells(statement, singleCells_.data(), columns_);
        statement.reset();
        singlePosition_ = present ? position : -1;
        if (!present)
            return nullptr;
    }
    return singleCells_.data();
}

KeysetCursor::Page& KeysetCursor::page(qint64 index, qint64 ahead)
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
    // Pages are read whole: all their keys are known first (only the set's last page is
    // short). The run stops before a page already held.
    know(index * PageSize, (index + ahead) * PageSize);
    qint64 run = 1;
    while (run < ahead && (index + run) * PageSize < count() && !pages_.count(index + run))
        ++run;
    lastIndex_ = -1;
    last_ = nullptr;
    while (pages_.size() + size_t(run) > PagesKept) {
        rowsMoved();
        pages_.erase(recent_.back());
        recent_.pop_back();
    }
    std::vector<Page*> read;
    for (qint64 i = index + run - 1; i >= index; --i) {
        recent_.push_front(i);
        auto& entry = pages_[i];
        entry.second = recent_.begin();
        read.insert(read.begin(), &entry.first);
    }
    readPages(index, read);
    lastIndex_ = index;
    last_ = read.front();
    return *last_;
}

void KeysetCursor::readPages(qint64 index, const std::vector<Page*>& read)
{
    const qint64 first = index * PageSize;
    const qint64 last = std::min(first + qint64(read.size()) * PageSize, count());
    const size_t rows = size_t(last - first);
    const auto mark = writeMark();
    for (size_t i = 0; i < read.size(); ++i) {
        const size_t pageRows = std::min(rows - i * PageSize, size_t(PageSize));
        read[i]->cells.assign(pageRows * size_t(columns_), Cell());
        read[i]->present.assign(pageRows, false);
        read[i]->mark = mark;
    }

    bool rising = true;
    for (qint64 k = first + 1; k < last && rising; ++k)
        rising = key(k) > key(k - 1);
    const qint64 span = last > first ? key(last - 1) - key(first) + 1 : 0;
    const bool byRange = rowKeys_->whole() && rising && span <= 2 * (last - first);

    // The statement for a run by keys is made when the first is read: its text is long.
    if (!byRange && read.size() > 1 && runSql_.isEmpty())
        runSql_ = source_.rowsByKeySql(int(PagesAhead) * PageSize);
    BackendStatement& statement = byRange       ? connection_->cached(rangeSql_)
                                : read.size() > 1 ? connection_->cached(runSql_)
                                                  : connection_->cached(pageSql_);
    statement.reset();
    statement.bindAll(source_.values);
    const int base = source_.parameterCount();
    if (byRange) {
        statement.bind(base + 1, QVariant(key(first)));
        statement.bind(base + 2, QVariant(key(last - 1)));
    } else {
        // Unused key slots stay null and match nothing.
        const int keyColumns = rowKeys_->columns();
        for (qint64 k = first; k < last; ++k)
            rowKeys_->bind(statement, base + int(k - first) * keyColumns + 1, key(k));
    }

    // The rows come in key order, not in the pages' order: find each one's slot.
    std::vector<std::pair<qint64, size_t>> keySlots;
    keySlots.reserve(rows);
    for (qint64 k = first; k < last; ++k)
        keySlots.emplace_back(key(k), size_t(k - first));
    if (!byRange)
        std::sort(keySlots.begin(), keySlots.end());
    size_t next = 0;   // rows by range come in the pages' order
    while (statement.step()) {
        const qint64 rowKey = rowKeys_->find(statement, columns_);
        auto slot = keySlots.begin() + qint64(next);
        if (next >= keySlots.size() || slot->first != rowKey)
            slot = std::lower_bound(keySlots.begin(), keySlots.end(), std::make_pair(rowKey, size_t(0)));
        next = size_t(slot - keySlots.begin()) + 1;
        if (slot == keySlots.end() || slot->first != rowKey)
            continue;
        Page& p = *read[slot->second / PageSize];
        const size_t inPage = slot->second % PageSize;
        if (p.present[inPage])
            continue;
        readCells(statement, &p.cells[inPage * size_t(columns_)], columns_);
        p.present[inPage] = true;
    }
    statement.reset();
}

void KeysetCursor::dropPages()
{
    rowsMoved();
    singlePosition_ = -1;
    lastIndex_ = -1;
    last_ = nullptr;
    pages_.clear();
    recent_.clear();
}

void KeysetCursor::removeKey(Bookmark key)
{
    // Removing keeps the keys in order; appending keeps it only for a larger key.
    populate();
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
    rowsMoved();
    dropPage((count() - 1) / PageSize);   // the last page grows by one
    singlePosition_ = -1;
}

void KeysetCursor::dropPage(qint64 index)
{
    const auto found = pages_.find(index);
    if (found == pages_.end())
        return;
    rowsMoved();
    recent_.erase(found->second.second);
    pages_.erase(found);
    if (lastIndex_ == index) {
        lastIndex_ = -1;
        last_ = nullptr;
    }
}

qint64 KeysetCursor::positionHinted(Bookmark key, qint64 positionHint)
{
    const bool known = positionHint >= 0 && positionHint < count()
        && (positionHint < gapStart() || positionHint >= gapEnd() || total_ < 0);
    return known && this->key(positionHint) == key ? positionHint : positionOf(key);
}

std::optional<WriteMark> KeysetCursor::readMark(qint64 position) const
{
    if (generation_ != connection_->generation())
        return std::nullopt;
    // Where row() finds the record: its page first, else the record read alone.
    if (const auto found = pages_.find(position / PageSize); found != pages_.end())
        return found->second.first.mark;
    return position == singlePosition_ ? singleMark_ : std::nullopt;
}

void KeysetCursor::carryMark(qint64 position, const WriteMark& before, const WriteMark& after)
{
    if (position == singlePosition_ && singleMark_ == before)
        singleMark_ = after;
    if (const auto found = pages_.find(position / PageSize); found != pages_.end() && found->second.first.mark == before)
        found->second.first.mark = after;
}

bool KeysetCursor::holds(qint64 position) const
{
    if (generation_ != connection_->generation())
        return false;
    return position == singlePosition_ || pages_.count(position / PageSize) > 0;
}

void KeysetCursor::forget(Bookmark key, qint64 positionHint)
{
    const qint64 position = positionHinted(key, positionHint);
    if (position < 0)
        return;
    rowsMoved();
    if (position == singlePosition_)
        singlePosition_ = -1;
    const auto found = pages_.find(position / PageSize);
    if (found == pages_.end())
        return;
    // Read just this record again into its page: the others are as they were.
    Page& p = found->second.first;
    const size_t slot = size_t(position % PageSize);
    BackendStatement& statement = connection_->cached(singleSql_);
    statement.reset();
    statement.bindAll(source_.values);
    rowKeys_->bind(statement, source_.parameterCount() + 1, key);
    p.present[slot] = statement.step();
    Cell* values = &p.cells[slot * size_t(columns_)];
    if (p.present[slot])
        readCells(statement, values, columns_);
    else
        std::fill(values, values + columns_, Cell());
    statement.reset();
}

void KeysetCursor::store(Bookmark key, qint64 positionHint, const std::vector<QVariant>& values,
                         const std::vector<bool>& stored)
{
    const qint64 position = positionHinted(key, positionHint);
    if (position < 0 || generation_ != connection_->generation())
        return;
    const auto update = [&](Cell* cells) {
        for (int c = 0; c < columns_; ++c)
            if (stored[size_t(c)])
                cells[c] = Cell(values[size_t(c)]);
    };
    if (position == singlePosition_)
        update(singleCells_.data());
    const auto found = pages_.find(position / PageSize);
    if (found == pages_.end())
        return;
    Page& p = found->second.first;
    const size_t slot = size_t(position % PageSize);
    if (p.present[slot])
        update(&p.cells[slot * size_t(columns_)]);
}

} // namespace engine
