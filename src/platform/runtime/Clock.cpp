/*
 * Answers today and now from one optional override guarded by a mutex, and reads the system clock
 * while that override is empty.
 */
#include "platform/runtime/Clock.h"

#include "platform/runtime/Dates.h"

#include <mutex>
#include <optional>

namespace runtime {
namespace {

std::mutex fixedMutex;
std::optional<QDateTime> fixedNow;

} // namespace

QDate Clock::today()
{
    return now().date();
}

QDateTime Clock::now()
{
    const std::lock_guard lock(fixedMutex);
    return fixedNow ? *fixedNow : WallClock(QDateTime::currentDateTime());
}

void Clock::fix(const QDateTime& now)
{
    const std::lock_guard lock(fixedMutex);
    // Converted on the way in, so now() returns a wall-clock value in both cases.
    fixedNow = WallClock(now);
}

void Clock::release()
{
    const std::lock_guard lock(fixedMutex);
    fixedNow.reset();
}

} // namespace runtime
