#pragma once

// One value of a row as a record set holds it: its stored form, kept compact (a date in its
// stored text is held as its parts, which give the same text back), and read as a field's
// type presents it.

#include "platform/engine/FieldTypes.h"
#include "platform/runtime/Dates.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <variant>

struct sqlite3_stmt;

namespace engine {

class Cell {
public:
    Cell() = default;
    // A value in the stored form either backend gives back (null, qint64, double, QString,
    // QByteArray): the server's cells are made so.
    explicit Cell(const QVariant& stored);

    // Takes column `column` of the file's statement's current row, straight from SQLite.
    void read(sqlite3_stmt* statement, int column);

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    QVariant stored() const;
    // What presentedValue(stored(), type) gives.
    QVariant presented(DataType type) const;

private:
    std::variant<std::monostate, qint64, double, QString, QByteArray, runtime::StoredMoment> value_;
};

} // namespace engine
