/*
 * Two cursors over the rows of a record source's SELECT. The snapshot reads the whole result into
 * memory while it is constructed; the forward cursor steps the statement only as far as the
 * position asked for and holds a single row. Either one can be given ready-made rows, and then the
 * statement is prepared but not stepped.
 */
#include "platform/engine/RecordCursor.h"

#include "platform/engine/Connection.h"

namespace engine {

namespace {

Row readRow(const PreparedStatement& statement)
{
    Row values;
    const int columns = statement.columnCount();
    values.resize(size_t(columns));
    for (int c = 0; c < columns; ++c)
        values[size_t(c)].read(statement.handle(), c);
    return values;
}

} // namespace

SnapshotCursor::SnapshotCursor(std::shared_ptr<Connection> connection, const RecordSource& source,
                               std::optional<std::vector<Row>> rows)
    : RecordCursor(std::move(connection)),
      statement_(std::make_unique<PreparedStatement>(*connection_, source.selectSql()))
{
    if (rows) {
        rows_ = std::move(*rows);
        return;
    }
    statement_->bindAll(source.values);
    while (statement_->step())
        rows_.push_back(readRow(*statement_));
    statement_->reset();
}

ForwardCursor::ForwardCursor(std::shared_ptr<Connection> connection, const RecordSource& source,
                             std::optional<std::vector<Row>> rows)
    : RecordCursor(std::move(connection)),
      statement_(std::make_unique<PreparedStatement>(*connection_, source.selectSql())),
      given_(std::move(rows))
{
    statement_->bindAll(source.values);
}

bool ForwardCursor::reach(qint64 position)
{
    // read_ counts the rows taken so far, so the row in hand is at read_ - 1: with read_ at 5,
    // position 4 is still answered and 3 throws.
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
            current_ = readRow(*statement_);
            ++read_;
        } else {
            // Stays set, because stepping the statement again after its reset would run the query
            // from the start.
            done_ = true;
            statement_->reset();
        }
    }
    return position < read_;
}

RowValues ForwardCursor::row(qint64 position)
{
    // Null for any position but that of the row in hand.
    return position == read_ - 1 ? current_.data() : nullptr;
}

} // namespace engine
