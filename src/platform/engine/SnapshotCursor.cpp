/*
 * Two cursors over the rows of one SELECT. The first reads every row into memory while it is
 * built; the second steps its statement only as far as a caller asks and keeps just the latest
 * row. Both can take rows handed to them instead of running the statement.
 */
#include "platform/engine/RecordCursor.h"

#include "platform/engine/Connection.h"

namespace engine {

SnapshotCursor::SnapshotCursor(std::shared_ptr<BackendConnection> connection, const RecordSource& source,
                               std::optional<std::vector<Row>> rows)
    : RecordCursor(std::move(connection)), statement_(connection_->prepare(source.selectSql()))
{
    if (rows) {
        rows_ = std::move(*rows);
        return;
    }
    statement_->bindAll(source.values);
    while (statement_->step()) {
        const int columns = statement_->columnCount();
        Row& row = rows_.emplace_back(size_t(columns));
        readCells(*statement_, row.data(), columns);
    }
    statement_->reset();
    statement_->bindAll(source.values);   // for describing(): the server tells columns by the values' types
}

ForwardCursor::ForwardCursor(std::shared_ptr<BackendConnection> connection, const RecordSource& source,
                             std::optional<std::vector<Row>> rows)
    : RecordCursor(std::move(connection)), statement_(connection_->prepare(source.selectSql())), values_(source.values),
      given_(std::move(rows))
{
    statement_->bindAll(values_);
}

// Positions count from 0 and read_ counts the rows fetched, so the row held is read_ - 1. With
// three rows read, reach(2) returns true at once, reach(1) throws, and reach(5) fetches until six
// are read or the rows run out, which gives false.
bool ForwardCursor::reach(qint64 position)
{
    if (position < read_ - 1)
        throw EngineError(err::OperationNotSupported,
                          QStringLiteral("A forward-only record set cannot move back."));
    while (!done_ && read_ <= position) {
        if (given_ && read_ < qint64(given_->size())) {
            rowsMoved();
            current_ = std::move((*given_)[size_t(read_)]);
            ++read_;
        } else if (!given_ && statement_->step()) {
            rowsMoved();
            current_.resize(size_t(statement_->columnCount()));
            readCells(*statement_, current_.data(), int(current_.size()));
            ++read_;
        } else {
            done_ = true;
            statement_->reset();
            statement_->bindAll(values_);   // for describing()
        }
    }
    return position < read_;
}

RowValues ForwardCursor::row(qint64 position)
{
    // The pointer leads into current_, so it is good only until reach() fetches another row.
    return position == read_ - 1 ? current_.data() : nullptr;
}

} // namespace engine
