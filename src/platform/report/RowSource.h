#pragma once

// The rows a report prints, read on demand by position.

#include <QString>
#include <QVariant>

namespace report {

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual qint64 count() = 0;
    // The index of a field by name (without regard to case), -1 when there is none.
    virtual int column(const QString& name) const = 0;
    virtual QVariant value(qint64 row, int column) = 0;
};

} // namespace report
