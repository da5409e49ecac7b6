#pragma once

// The one source of "today" and "now".

#include <QDate>
#include <QDateTime>

namespace runtime {

// "Today" and "now" for the whole program. Tests fix them. "Now" is the local wall clock's
// day and time of day as a wall-clock value (see runtime::WallClock), as the dialect's dates are.
class Clock {
public:
    static QDate today();
    static QDateTime now();
    static void fix(const QDateTime& now); // time stands still at the day and time `now` shows
    static void release();                 // back to the system clock
};

} // namespace runtime
