#include "platform/runtime/Clock.h"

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
    return fixedNow ? *fixedNow : QDateTime::currentDateTime();
}

void Clock::fix(const QDateTime& now)
{
    const std::lock_guard lock(fixedMutex);
    fixedNow = now;
}

void Clock::release()
{
    const std::lock_guard lock(fixedMutex);
    fixedNow.reset();
}

} // namespace runtime
