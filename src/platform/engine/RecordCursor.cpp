#include "platform/engine/RecordCursor.h"

namespace engine {

RecordCursor::RecordCursor(std::shared_ptr<BackendConnection> connection)
    : connection_(std::move(connection)), file_(dynamic_cast<Connection*>(connection_.get()))
{
}

void RecordCursor::readCells(const BackendStatement& statement, Cell* cells, int count) const
{
    if (file_) {
        // A file's statements are its own: their values read without a copy.
        sqlite3_stmt* handle = static_cast<const PreparedStatement&>(statement).handle();
        for (int c = 0; c < count; ++c)
            cells[c].read(handle, c);
        return;
    }
    for (int c = 0; c < count; ++c)
        cells[c] = Cell(statement.column(c));
}

} // namespace engine
