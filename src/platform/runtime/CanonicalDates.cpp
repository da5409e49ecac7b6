#include "platform/runtime/Dates.h"

namespace runtime {
namespace {

constexpr QStringView dateTimeForm = u"yyyy-MM-dd HH:mm:ss";
constexpr QStringView dateForm = u"yyyy-MM-dd";

} // namespace

QString CanonicalDateText(const QDateTime& value)
{
    return value.toString(dateTimeForm);
}

std::optional<QDateTime> FromCanonicalDateText(const QString& text)
{
    const QDateTime value = QDateTime::fromString(text, dateTimeForm);
    if (value.isValid())
        return value;
    const QDate date = QDate::fromString(text, dateForm);
    if (date.isValid())
        return QDateTime(date, QTime(0, 0));
    return std::nullopt;
}

} // namespace runtime
