#include "platform/runtime/Dates.h"

namespace runtime {

QDateTime WallClock(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

QDateTime WallClock(const QDateTime& value)
{
    // The fields as they stand, even where they are no valid local moment.
    return WallClock(value.date(), value.time());
}

} // namespace runtime
