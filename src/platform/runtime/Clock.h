#pragma once

// The one source of "today" and "now".

#include <QDate>
#include <QDateTime>

namespace runtime {

// "Today" and "now" for the whole program. Tests fix them.
class Clock {
public:
    static QDate today();
    static QDateTime now();
    static void fix(const QDateTime& now); // time stands still at this moment
    static void release();                 // back to the system clock
};

} // namespace runtime
