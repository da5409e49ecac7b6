#include "platform/engine/sql/Functions.h"

#include "platform/engine/sql/DateFunctions.h"
#include "platform/engine/sql/Formatting.h"
#include "platform/engine/sql/LikePattern.h"
#include "platform/engine/sql/Values.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Numbers.h"

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <limits>

namespace engine::sql {

namespace {

using namespace values;
using Arguments = QVariantList;

// --- SQLite values ----------------------------------------------------------------------

QVariant fromSqlite(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return qint64(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return sqlite3_value_double(value);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    default: return {};
    }
}

void toSqlite(sqlite3_context* context, const QVariant& value)
{
    if (isNull(value)) {
        sqlite3_result_null(context);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong: sqlite3_result_int64(context, value.toLongLong()); return;
    case QMetaType::Double: sqlite3_result_double(context, value.toDouble()); return;
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

// --- the functions ----------------------------------------------------------------------

constexpr qint64 True = -1;

QVariant flag(bool value) { return value ? True : qint64(0); }

QVariant whole(double value)
{
    if (std::fabs(value) >= 9.0e18)
        throw FunctionError("Overflow");
    return qint64(value);
}

double rounded(const QVariant& value) { return runtime::RoundHalfEven(number(value)); }

// Integer arithmetic where both are whole numbers, as SQLite does; otherwise real. An
// empty text, which Nz gives for Null, counts as 0.
template <typename Op>
QVariant arithmetic(QVariant a, QVariant b, Op op)
{
    for (QVariant* operand : {&a, &b})
        if (operand->typeId() == QMetaType::QString && operand->toString().isEmpty())
            *operand = qint64(0);
    qint64 result = 0;
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong
        && !op(a.toLongLong(), b.toLongLong(), result))
        return result;
    return op(number(a), number(b));
}

struct Add {
    bool operator()(qint64 a, qint64 b, qint64& out) const { return __builtin_add_overflow(a, b, &out); }
    double operator()(double a, double b) const { return a + b; }
};
struct Subtract {
    bool operator()(qint64 a, qint64 b, qint64& out) const { return __builtin_sub_overflow(a, b, &out); }
    double operator()(double a, double b) const { return a - b; }
};

// + joins two texts, moves a date by days, else adds.
QVariant add(const Arguments& a)
{
    if (a[0].typeId() == QMetaType::QString && a[1].typeId() == QMetaType::QString)
        return a[0].toString() + a[1].toString();
    if (isStoredDate(a[0]) || isStoredDate(a[1]))
        return dateResult(fromDayNumber(number(a[0]) + number(a[1])));
    return arithmetic(a[0], a[1], Add());
}

// - gives days between two dates, moves a date back by days, else subtracts.
QVariant subtract(const Arguments& a)
{
    if (isStoredDate(a[0]) && isStoredDate(a[1]))
        return numberResult(number(a[0]) - number(a[1]));
    if (isStoredDate(a[0]))
        return dateResult(fromDayNumber(number(a[0]) - number(a[1])));
    return arithmetic(a[0], a[1], Subtract());
}

// & treats Null as empty text; Null & Null stays Null.
QVariant concat(const Arguments& a)
{
    if (isNull(a[0]) && isNull(a[1]))
        return {};
    return (isNull(a[0]) ? QString() : text(a[0])) + (isNull(a[1]) ? QString() : text(a[1]));
}

QVariant integerDivide(const Arguments& a)
{
    const double divisor = rounded(a[1]);
    if (divisor == 0)
        throw FunctionError("Division by zero");
    return whole(std::trunc(rounded(a[0]) / divisor));
}

QVariant modulo(const Arguments& a)
{
    const double divisor = rounded(a[1]);
    if (divisor == 0)
        throw FunctionError("Division by zero");
    return whole(std::fmod(rounded(a[0]), divisor));
}

QVariant today(const Arguments&) { return dateResult(runtime::Clock::today().startOfDay()); }

QVariant now(const Arguments&)
{
    const QDateTime moment = runtime::Clock::now();
    return dateResult(QDateTime(moment.date(), QTime(0, 0).addSecs(moment.time().msecsSinceStartOfDay() / 1000)));
}

// A time alone is a moment of day zero.
QVariant timeOfDay(const Arguments&)
{
    const QTime time = runtime::Clock::now().time();
    return dateResult(QDateTime(QDate(1899, 12, 30), QTime(time.hour(), time.minute(), time.second())));
}

QVariant dateSerial(const Arguments& a)
{
    const QDate day = dates::dateSerial(int(rounded(a[0])), int(rounded(a[1])), int(rounded(a[2])));
    if (!day.isValid())
        throw FunctionError("Invalid procedure call");
    return dateResult(day.startOfDay());
}

qsizetype count(const QVariant& value)
{
    const double n = rounded(value);
    if (n < 0)
        throw FunctionError("Invalid procedure call");
    return qsizetype(std::min(n, double(std::numeric_limits<int>::max())));
}

QVariant mid(const Arguments& a)
{
    const qsizetype start = count(a[1]);
    if (start < 1)
        throw FunctionError("Invalid procedure call");
    return text(a[0]).mid(start - 1, a.size() > 2 ? count(a[2]) : -1);
}

// InStr(start, text, part, compare): compare 0 is binary, anything else ignores case.
QVariant inStr(const Arguments& a)
{
    const qsizetype start = count(a[0]);
    if (start < 1)
        throw FunctionError("Invalid procedure call");
    const Qt::CaseSensitivity sensitivity =
        a.size() > 3 && number(a[3]) == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString haystack = text(a[1]);
    if (start > haystack.size())
        return qint64(0);
    return qint64(haystack.indexOf(text(a[2]), start - 1, sensitivity) + 1);
}

QVariant trimmed(const QString& text, bool left, bool right)
{
    qsizetype begin = 0, end = text.size();
    while (left && begin < end && text[begin] == u' ')
        ++begin;
    while (right && end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

QVariant roundTo(const Arguments& a)
{
    const double places = a.size() > 1 ? rounded(a[1]) : 0;
    if (places < 0)
        throw FunctionError("Invalid procedure call");
    const double scale = std::pow(10.0, places);
    const double result = runtime::RoundHalfEven(number(a[0]) * scale) / scale;
    return a[0].typeId() == QMetaType::LongLong ? numberResult(result) : QVariant(result);
}

QVariant asc(const Arguments& a)
{
    const QString value = text(a[0]);
    if (value.isEmpty())
        throw FunctionError("Invalid procedure call");
    return qint64(value.front().unicode());
}

struct ScalarFunction {
    const char* name;
    int arguments;          // -1: any number
    bool deterministic;
    bool nullGivesNull;     // any Null argument makes the result Null
    QVariant (*body)(const Arguments&);
};

const std::array scalars = {
    ScalarFunction{"tv_add", 2, true, true, add},
    ScalarFunction{"tv_subtract", 2, true, true, subtract},
    ScalarFunction{"tv_concat", 2, true, false, concat},
    ScalarFunction{"tv_intdiv", 2, true, true, integerDivide},
    ScalarFunction{"tv_mod", 2, true, true, modulo},
    ScalarFunction{"tv_power", 2, true, true, [](const Arguments& a) -> QVariant { return std::pow(number(a[0]), number(a[1])); }},
    ScalarFunction{"tv_like", 2, true, true, [](const Arguments& a) -> QVariant { return qint64(likeMatches(text(a[0]), text(a[1]))); }},
    // Today is one day for a whole statement: SQLite computes it once each time the statement
    // runs, and can then use an index for a comparison with it.
    ScalarFunction{"tv_date", 0, true, true, today},
    ScalarFunction{"tv_now", 0, false, true, now},
    ScalarFunction{"tv_time", 0, false, true, timeOfDay},
    ScalarFunction{"tv_year", 1, true, true, [](const Arguments& a) -> QVariant { return qint64(date(a[0]).date().year()); }},
    ScalarFunction{"tv_month", 1, true, true, [](const Arguments& a) -> QVariant { return qint64(date(a[0]).date().month()); }},
    ScalarFunction{"tv_day", 1, true, true, [](const Arguments& a) -> QVariant { return qint64(date(a[0]).date().day()); }},
    ScalarFunction{"tv_hour", 1, true, true, [](const Arguments& a) -> QVariant { return qint64(date(a[0]).time().hour()); }},
    ScalarFunction{"tv_minute", 1, true, true, [](const Arguments& a) -> QVariant { return qint64(date(a[0]).time().minute()); }},
    ScalarFunction{"tv_second", 1, true, true, [](const Arguments& a) -> QVariant { return qint64(date(a[0]).time().second()); }},
    ScalarFunction{"tv_weekday", -1, true, true, [](const Arguments& a) -> QVariant {
        const int first = a.size() > 1 && rounded(a[1]) >= 1 ? int(rounded(a[1])) : 1;
        return qint64(dates::weekday(date(a[0]).date(), first));
    }},
    ScalarFunction{"tv_datevalue", 1, true, true, [](const Arguments& a) { return dateResult(date(a[0]).date().startOfDay()); }},
    ScalarFunction{"tv_timevalue", 1, true, true, [](const Arguments& a) {
        return dateResult(QDateTime(QDate(1899, 12, 30), date(a[0]).time()));
    }},
    ScalarFunction{"tv_cdate", 1, true, true, [](const Arguments& a) { return dateResult(date(a[0])); }},
    ScalarFunction{"tv_dateserial", 3, true, true, dateSerial},
    ScalarFunction{"tv_dateadd", 3, true, true, [](const Arguments& a) {
        return dateResult(dates::dateAdd(text(a[0]), number(a[1]), date(a[2])));
    }},
    ScalarFunction{"tv_datediff", 3, true, true, [](const Arguments& a) -> QVariant {
        return dates::dateDiff(text(a[0]), date(a[1]), date(a[2]));
    }},
    ScalarFunction{"tv_datepart", 2, true, true, [](const Arguments& a) -> QVariant { return dates::datePart(text(a[0]), date(a[1])); }},
    ScalarFunction{"tv_format", -1, true, false, [](const Arguments& a) -> QVariant {
        return isNull(a[0]) ? QVariant() : QVariant(formatValue(a[0], a.size() > 1 && !isNull(a[1]) ? text(a[1]) : QString()));
    }},
    ScalarFunction{"tv_len", 1, true, true, [](const Arguments& a) -> QVariant { return qint64(text(a[0]).size()); }},
    ScalarFunction{"tv_left", 2, true, true, [](const Arguments& a) -> QVariant { return text(a[0]).left(count(a[1])); }},
    ScalarFunction{"tv_right", 2, true, true, [](const Arguments& a) -> QVariant { return text(a[0]).right(count(a[1])); }},
    ScalarFunction{"tv_mid", -1, true, true, mid},
    ScalarFunction{"tv_instr", -1, true, true, inStr},
    ScalarFunction{"tv_ucase", 1, true, true, [](const Arguments& a) -> QVariant { return text(a[0]).toUpper(); }},
    ScalarFunction{"tv_lcase", 1, true, true, [](const Arguments& a) -> QVariant { return text(a[0]).toLower(); }},
    ScalarFunction{"tv_trim", 1, true, true, [](const Arguments& a) { return trimmed(text(a[0]), true, true); }},
    ScalarFunction{"tv_ltrim", 1, true, true, [](const Arguments& a) { return trimmed(text(a[0]), true, false); }},
    ScalarFunction{"tv_rtrim", 1, true, true, [](const Arguments& a) { return trimmed(text(a[0]), false, true); }},
    ScalarFunction{"tv_space", 1, true, true, [](const Arguments& a) -> QVariant { return QString(count(a[0]), u' '); }},
    ScalarFunction{"tv_replace", 3, true, true, [](const Arguments& a) -> QVariant {
        const QString find = text(a[1]);
        return find.isEmpty() ? text(a[0]) : text(a[0]).replace(find, text(a[2]));
    }},
    ScalarFunction{"tv_chr", 1, true, true, [](const Arguments& a) -> QVariant { return QString(QChar(char16_t(count(a[0])))); }},
    ScalarFunction{"tv_asc", 1, true, true, asc},
    ScalarFunction{"tv_val", 1, true, true, [](const Arguments& a) -> QVariant { return runtime::Val(text(a[0])); }},
    ScalarFunction{"tv_cstr", 1, true, true, [](const Arguments& a) -> QVariant { return text(a[0]); }},
    ScalarFunction{"tv_clng", 1, true, true, [](const Arguments& a) -> QVariant { return qint64(runtime::CLng(number(a[0]))); }},
    ScalarFunction{"tv_cint", 1, true, true, [](const Arguments& a) -> QVariant { return qint64(runtime::CInt(number(a[0]))); }},
    ScalarFunction{"tv_cdbl", 1, true, true, [](const Arguments& a) -> QVariant { return number(a[0]); }},
    ScalarFunction{"tv_cbool", 1, true, true, [](const Arguments& a) { return flag(number(a[0]) != 0); }},
    ScalarFunction{"tv_int", 1, true, true, [](const Arguments& a) { return numberResult(std::floor(number(a[0]))); }},
    ScalarFunction{"tv_fix", 1, true, true, [](const Arguments& a) { return numberResult(std::trunc(number(a[0]))); }},
    ScalarFunction{"tv_round", -1, true, true, roundTo},
    ScalarFunction{"tv_sgn", 1, true, true, [](const Arguments& a) -> QVariant {
        const double n = number(a[0]);
        return qint64(n > 0 ? 1 : n < 0 ? -1 : 0);
    }},
    ScalarFunction{"tv_sqr", 1, true, true, [](const Arguments& a) -> QVariant {
        const double n = number(a[0]);
        if (n < 0)
            throw FunctionError("Invalid procedure call");
        return std::sqrt(n);
    }},
};

void callScalar(sqlite3_context* context, int count, sqlite3_value** values)
{
    const auto* function = static_cast<const ScalarFunction*>(sqlite3_user_data(context));
    Arguments arguments;
    for (int i = 0; i < count; ++i)
        arguments << fromSqlite(values[i]);
    if (function->nullGivesNull && std::any_of(arguments.begin(), arguments.end(), isNull)) {
        sqlite3_result_null(context);
        return;
    }
    try {
        toSqlite(context, function->body(arguments));
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

// First and Last: the value of the first or last row of the group, Null included.
struct Kept {
    sqlite3_value* value;
    bool seen;
};

template <bool keepLast>
void keepStep(sqlite3_context* context, int, sqlite3_value** values)
{
    auto* kept = static_cast<Kept*>(sqlite3_aggregate_context(context, sizeof(Kept)));
    if (!kept || (kept->seen && !keepLast))
        return;
    sqlite3_value_free(kept->value);
    kept->value = sqlite3_value_dup(values[0]);
    kept->seen = true;
}

void keepFinal(sqlite3_context* context)
{
    auto* kept = static_cast<Kept*>(sqlite3_aggregate_context(context, 0));
    if (!kept || !kept->value) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_value(context, kept->value);
    sqlite3_value_free(kept->value);
}

} // namespace

void registerFunctions(sqlite3* db)
{
    for (const ScalarFunction& function : scalars)
        sqlite3_create_function_v2(db, function.name, function.arguments,
                                   SQLITE_UTF8 | (function.deterministic ? SQLITE_DETERMINISTIC : 0),
                                   const_cast<ScalarFunction*>(&function), callScalar, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tv_first", 1, SQLITE_UTF8, nullptr, nullptr, keepStep<false>, keepFinal, nullptr);
    sqlite3_create_function_v2(db, "tv_last", 1, SQLITE_UTF8, nullptr, nullptr, keepStep<true>, keepFinal, nullptr);
}

} // namespace engine::sql
