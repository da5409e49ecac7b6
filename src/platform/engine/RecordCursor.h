#pragma once

// How a record set reaches its rows: by key (dynaset), from a copy (snapshot) or as a
// stream (forward-only), on either backend. Rows are held in their stored form, one cell
// per column: a file's read straight from SQLite, a server's from the storage form.

#include "platform/engine/Backend.h"
#include "platform/engine/Cell.h"
#include "platform/engine/Connection.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/RecordSource.h"
#include "platform/engine/RowKeys.h"

#include <QVariant>

#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

using Row = std::vector<Cell>;
// The values of one row, one per column, as a cursor holds them; nullptr for a row that has
// gone from its table.
using RowValues = const Cell*;

class RecordCursor {
public:
    explicit RecordCursor(std::shared_ptr<BackendConnection> connection);
    virtual ~RecordCursor() = default;

    // Rows known now; a stream knows the rows it has read, a keyset the keys it has read.
    virtual qint64 count() const = 0;
    // Whether the number of rows is final; populate() makes every row known (a stream stays
    // as it is).
    virtual bool populated() const { return true; }
    virtual void populate() {}
    // Makes the number of rows final, reading no more than that takes.
    virtual void settleCount() { populate(); }
    // Makes row `position` known if it exists (a stream reads on up to it).
    virtual bool reach(qint64 position) = 0;
    // Values of a row; nullptr when the row has gone from the table since the set opened.
    virtual RowValues row(qint64 position) = 0;
    // Whether the values of a row are at hand without reading.
    virtual bool holds(qint64 /*position*/) const { return true; }
    virtual Bookmark key(qint64 position) const = 0;
    virtual qint64 positionOf(Bookmark key) = 0;
    virtual bool keyed() const { return false; }
    // False when some base row appears more than once (a join that repeats rows): such a
    // result cannot be edited by key.
    virtual bool keysUnique() const { return true; }

    // Column descriptions come from the statement that reads rows, the source's values bound:
    // its first fieldCount() columns are the fields.
    virtual BackendStatement& describing() = 0;
    virtual int fieldCount() { return describing().columnCount(); }

    // Changes whenever the values row() gave may have moved or a position may have come to
    // hold another record: a caller keeping a row's values compares it before using them.
    std::pair<quint64, quint64> stamp() const { return {stamp_, connection_->generation()}; }

    // Changes made through the set (keyed cursors only).
    virtual void removeKey(Bookmark) {}
    virtual void appendKey(Bookmark) {}
    // The record was written or its edit given up: read it again when it is next shown.
    virtual void forget(Bookmark, qint64 /*positionHint*/ = -1) {}
    // The record was written and these are its stored values where `stored` is true; the
    // others stay as they were read.
    virtual void store(Bookmark, qint64 /*positionHint*/, const std::vector<QVariant>& /*values*/,
                       const std::vector<bool>& /*stored*/) {}
    // The file's write mark when the values held for a record were read (see
    // Connection::writeMark); empty for a record not held, read without the write lock, or
    // read from a server.
    virtual std::optional<WriteMark> readMark(qint64 /*position*/) const { return std::nullopt; }
    // The set's own write of a record, and nothing else, moved the mark from `before` to
    // `after`, and what it holds of the record is as written: the values it holds of the
    // record and of those read with it are still as stored.
    virtual void carryMark(qint64 /*position*/, const WriteMark& /*before*/,
                           const WriteMark& /*after*/) {}

protected:
    void rowsMoved() { ++stamp_; }
    // Takes the first `count` columns of the statement's current row.
    void readCells(const BackendStatement& statement, Cell* cells, int count) const;
    std::optional<WriteMark> writeMark() const { return file_ ? file_->writeMark() : std::nullopt; }

    std::shared_ptr<BackendConnection> connection_;   // kept open while the set reads from it
    Connection* file_;   // the same connection when it is a file's, read straight from SQLite

private:
    quint64 stamp_ = 0;
};

// The keys of all rows, read as they are needed (all at once under a rollback journal and on
// a server, where a statement reads in a snapshot of its own); the values of a page of rows
// read by key when needed. Counting the rows leaves a gap: the keys of the last rows are
// read from the end, those between when a row there is asked for. The statements reading on
// keep one snapshot of the file open, so that both ends agree.
class KeysetCursor final : public RecordCursor, private Connection::PendingRead {
public:
    KeysetCursor(std::shared_ptr<BackendConnection> connection, const RecordSource& source,
                 std::shared_ptr<RowKeys> rowKeys);
    ~KeysetCursor() override;
    bool keysUnique() const override { return unique_; }

    qint64 count() const override { return total_ >= 0 ? total_ : qint64(keys_.size()); }
    bool populated() const override { return !keyReader_ || total_ >= 0; }
    void populate() override;
    void settleCount() override;
    bool reach(qint64 position) override;
    RowValues row(qint64 position) override;
    bool holds(qint64 position) const override;
    Bookmark key(qint64 position) const override
    {
        return position < qint64(keys_.size()) ? keys_[size_t(position)] : tail_[size_t(total_ - 1 - position)];
    }
    qint64 positionOf(Bookmark key) override;
    bool keyed() const override { return true; }
    BackendStatement& describing() override;
    int fieldCount() override { return columns_; }

    void removeKey(Bookmark key) override;
    void appendKey(Bookmark key) override;
    void forget(Bookmark key, qint64 positionHint = -1) override;
    void store(Bookmark key, qint64 positionHint, const std::vector<QVariant>& values,
               const std::vector<bool>& stored) override;
    std::optional<WriteMark> readMark(qint64 position) const override;
    void carryMark(qint64 position, const WriteMark& before, const WriteMark& after) override;

private:
    struct Page {
        std::vector<Cell> cells;   // row after row, one allocation a page
        std::vector<bool> present;
        std::optional<WriteMark> mark;   // when it was read
    };
    // The page, read with up to `ahead` - 1 pages after it that are not held yet.
    Page& page(qint64 index, qint64 ahead = 1);
    void readPages(qint64 index, const std::vector<Page*>& pages);
    void dropPages();
    void dropPage(qint64 index);
    RowValues single(qint64 position);
    qint64 positionHinted(Bookmark key, qint64 positionHint);
    // Reads keys from the start until `count` are known or there are no more.
    void readKeys(qint64 count);
    // Reads keys from the end until `count` are known there.
    void readTail(qint64 count);
    void note(qint64 key);
    // Makes the keys of positions first .. last - 1 known, from the nearer end.
    void know(qint64 first, qint64 last);
    // The two ends have met: one list of keys.
    void join();
    void stopReading();
    qint64 gapStart() const { return qint64(keys_.size()); }
    qint64 gapEnd() const { return total_ - qint64(tail_.size()); }
    void finish() override { populate(); }

    RecordSource source_;
    std::shared_ptr<RowKeys> rowKeys_;
    QString pageSql_;
    QString runSql_;   // pages read ahead by their keys
    QString rangeSql_;
    QString singleSql_;
    std::vector<qint64> keys_;
    std::unique_ptr<BackendStatement> keyReader_;   // while keys remain to be read
    std::unique_ptr<BackendStatement> tailReader_;  // keys from the end, while the gap lasts
    std::vector<qint64> tail_;   // keys read from the end: tail_[i] is at total_ - 1 - i
    qint64 total_ = -1;          // the number of rows once counted, while keys remain
    std::vector<bool> seen_;                         // keys met so far, for repeats
    std::unordered_set<qint64> seenLarge_;
    bool unique_ = true;
    bool rising_ = true;   // keys in ascending order: found by binary search
    bool leaveOutLookups_ = false;
    int columns_ = 0;
    std::unordered_map<qint64, std::pair<Page, std::list<qint64>::iterator>> pages_;
    std::list<qint64> recent_;      // page indexes, most recent first
    qint64 lastIndex_ = -1;         // the page read last, for reads of one row after another
    Page* last_ = nullptr;
    qint64 lastPosition_ = -1;      // the record read before
    qint64 singlePosition_ = -1;    // the record read alone, kept until another is
    std::vector<Cell> singleCells_;
    std::optional<WriteMark> singleMark_;
    quint64 generation_ = 0;
};

// Every row read at once and kept; or the rows given, read before.
class SnapshotCursor final : public RecordCursor {
public:
    SnapshotCursor(std::shared_ptr<BackendConnection> connection, const RecordSource& source,
                   std::optional<std::vector<Row>> rows = std::nullopt);
    qint64 count() const override { return qint64(rows_.size()); }
    bool reach(qint64 position) override { return position >= 0 && position < count(); }
    RowValues row(qint64 position) override { return rows_[size_t(position)].data(); }
    Bookmark key(qint64 position) const override { return position; }
    qint64 positionOf(Bookmark key) override { return key >= 0 && key < count() ? key : -1; }
    BackendStatement& describing() override { return *statement_; }

private:
    std::unique_ptr<BackendStatement> statement_;
    std::vector<Row> rows_;
};

// Rows read one after another; only the current one is kept. Given rows, read before, are
// passed one after another the same way.
class ForwardCursor final : public RecordCursor {
public:
    ForwardCursor(std::shared_ptr<BackendConnection> connection, const RecordSource& source,
                  std::optional<std::vector<Row>> rows = std::nullopt);
    qint64 count() const override { return read_; }
    bool reach(qint64 position) override;
    RowValues row(qint64 position) override;
    Bookmark key(qint64 position) const override { return position; }
    qint64 positionOf(Bookmark key) override { return key == read_ - 1 ? key : -1; }
    BackendStatement& describing() override { return *statement_; }

private:
    std::unique_ptr<BackendStatement> statement_;
    std::vector<QVariant> values_;
    std::optional<std::vector<Row>> given_;
    Row current_;
    qint64 read_ = 0;
    bool done_ = false;
};

} // namespace engine
