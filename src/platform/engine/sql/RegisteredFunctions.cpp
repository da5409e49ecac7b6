/*
 * Gives an SQLite connection the functions, aggregates and text collation for the engine's SQL.
 * For a scalar function SQLite calls callScalar with its entry of the Scalars table; that tries a
 * shortcut for plain arithmetic, turns the arguments into QVariants, answers Null where the entry
 * says so, runs the body and writes the result back. Bodies report failure by throwing, which
 * callScalar turns into an SQLite error. Aggregates keep their state in memory that SQLite holds
 * for each group, filled by a step function and read by a final one. tv_store converts values to
 * their column's type, which it caches.
 */
#include "platform/engine/sql/Functions.h"

#include "platform/engine/sql/DateFunctions.h"
#include "platform/engine/sql/Formatting.h"
#include "platform/engine/sql/LikePattern.h"
#include "platform/engine/sql/Values.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/StoredValue.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"
#include "platform/runtime/Numbers.h"

#include <sqlite3.h>

#include <QLocale>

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
    // From here on a whole number is LongLong, a real number Double, text QString and a blob
    // QByteArray; the type tests in the bodies rely on this. Null becomes an invalid QVariant.
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return qint64(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return sqlite3_value_double(value);
    case SQLITE_TEXT:
        // The length is passed along, so text with a zero character inside is not cut short.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    default: return {};
    }
}

// Writes a body's result to SQLite. LongLong, Double and QByteArray keep their kind and anything
// else goes out as text, so a body that means a whole number has to return qint64, not int.
void toSqlite(sqlite3_context* context, const QVariant& value)
{
    if (isNull(value)) {
        sqlite3_result_null(context);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong: sqlite3_result_int64(context, value.toLongLong()); return;
    case QMetaType::Double:
        // Catches infinite and not-a-number results for bodies that do not check themselves, such
        // as tv_power: 10 to the power 400 is infinite and fails here as an Overflow.
        if (!std::isfinite(value.toDouble()))
            throw FunctionError(failure::Overflow);
        sqlite3_result_double(context, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because the local
        // array is gone when this function returns.
        sqlite3_result_blob(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

// --- the functions ----------------------------------------------------------------------

constexpr qint64 True = -1;

// The cast on 0 keeps both branches qint64, so toSqlite writes -1 or 0 as an integer.
QVariant flag(bool value) { return value ? True : qint64(0); }

QVariant whole(double value)
{
    // The limit lies below 2^63, about 9.22e18, so a finite value that passes this test fits the
    // cast below.
    if (std::fabs(value) >= 9.0e18)
        throw FunctionError(failure::Overflow);
    return qint64(value);
}

// Arguments that should be whole are rounded, not cut: 2.7 counts as 3.
double rounded(const QVariant& value) { return runtime::RoundHalfEven(number(value)); }

// An empty text, which Nz gives for Null, counts as 0 in arithmetic.
QVariant operandOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QString && value.toString().isEmpty() ? QVariant(qint64(0)) : value;
}

// Integer arithmetic where both are whole numbers, as SQLite does; otherwise real.
template <typename Op>
QVariant arithmetic(QVariant a, QVariant b, Op op)
{
    // The whole-number form of op returns true on overflow, and the real form then gives the
    // result: 9223372036854775807 + 1 comes back as a real number near 9.22e18. Empty text is
    // replaced first, so "" + 5 still takes the whole-number path and gives 5.
    a = operandOf(a);
    b = operandOf(b);
    qint64 result = 0;
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong
        && !op(a.toLongLong(), b.toLongLong(), result))
        return result;
    return op(number(a), number(b));
}

// Used by arithmetic() once multiply() has dealt with two whole numbers. The integer form is still
// reached when an empty text has been replaced by 0.
struct Multiply {
    bool operator()(qint64 a, qint64 b, qint64& out) const { return __builtin_mul_overflow(a, b, &out); }
    double operator()(double a, double b) const { return a * b; }
};

// Whole numbers multiply exactly; beyond 64 bits the product overflows.
QVariant multiply(const Arguments& a)
{
    // Tested before arithmetic() is called, because that would answer an overflow with a real
    // number, as it does for sums and differences.
    if (a[0].typeId() == QMetaType::LongLong && a[1].typeId() == QMetaType::LongLong) {
        qint64 product = 0;
        if (__builtin_mul_overflow(a[0].toLongLong(), a[1].toLongLong(), &product))
            throw FunctionError(failure::Overflow);
        return product;
    }
    return arithmetic(a[0], a[1], Multiply());
}

// / is real division, also of two whole numbers.
QVariant divide(const Arguments& a)
{
    const double dividend = number(operandOf(a[0]));
    const double divisor = number(operandOf(a[1]));
    // 0 / 0 is reported as Overflow and 5 / 0 as DivisionByZero. Empty text counts as 0 here too,
    // so 5 / "" is a division by zero.
    if (divisor == 0)
        throw FunctionError(dividend == 0 ? failure::Overflow : failure::DivisionByZero);
    return dividend / divisor;
}

// Text, a day number or a date compared with a date is read as a date; text that is no
// date stays as it is and compares as text.
QVariant asDate(const Arguments& a)
{
    if (a[0].typeId() == QMetaType::QString) {
        const std::optional<QDateTime> date = toDate(a[0]);
        return date ? dateResult(*date) : a[0];
    }
    return dateResult(values::date(a[0]));
}

struct Add {
    bool operator()(qint64 a, qint64 b, qint64& out) const { return __builtin_add_overflow(a, b, &out); }
    double operator()(double a, double b) const { return a + b; }
};
struct Subtract {
    bool operator()(qint64 a, qint64 b, qint64& out) const { return __builtin_sub_overflow(a, b, &out); }
    double operator()(double a, double b) const { return a - b; }
};

// + moves a date by days (text that is a number too), joins two texts, else adds.
QVariant add(const Arguments& a)
{
    // Dates are tested first because a stored date arrives as text, and a date and the text "3"
    // would otherwise be joined. Two plain texts "5" and "3" give "53", while "5" and the number 3
    // give 8.
    if (isStoredDate(a[0]) || isStoredDate(a[1]))
        return dateResult(fromDayNumber(number(a[0]) + number(a[1])));
    if (a[0].typeId() == QMetaType::QString && a[1].typeId() == QMetaType::QString)
        return a[0].toString() + a[1].toString();
    return arithmetic(a[0], a[1], Add());
}

// - gives days between two dates, moves a date back by days, else subtracts.
QVariant subtract(const Arguments& a)
{
    // The test for two dates has to come before the test for one, or a span between dates would be
    // returned as a date. A number minus a date matches neither and goes on to arithmetic().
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
    // Both operands are rounded before the division: 7.6 and 2 give 8 / 2 = 4, and a divisor of
    // 0.4 becomes 0 and fails. The quotient is cut towards zero, so -7 and 2 give -3.
    const double divisor = rounded(a[1]);
    if (divisor == 0)
        throw FunctionError(failure::DivisionByZero);
    return whole(std::trunc(rounded(a[0]) / divisor));
}

QVariant modulo(const Arguments& a)
{
    // Operands are rounded as in integerDivide. fmod keeps the sign of the dividend: -7 and 3 give
    // -1, 7 and -3 give 1.
    const double divisor = rounded(a[1]);
    if (divisor == 0)
        throw FunctionError(failure::DivisionByZero);
    return whole(std::fmod(rounded(a[0]), divisor));
}

QVariant today(const Arguments&) { return dateResult(runtime::WallClock(runtime::Clock::today())); }

QVariant now(const Arguments&)
{
    // The clock is read once, so date and time belong to the same moment even around midnight. The
    // division by 1000 drops the milliseconds: 12:30:15.900 becomes 12:30:15.
    const QDateTime moment = runtime::Clock::now();
    return dateResult(runtime::WallClock(moment.date(), QTime(0, 0).addSecs(moment.time().msecsSinceStartOfDay() / 1000)));
}

// A time alone is a moment of day zero.
QVariant timeOfDay(const Arguments&)
{
    const QTime time = runtime::Clock::now().time();
    // Day zero is 30 December 1899; tv_timevalue puts its times on the same date, so the two can
    // be compared.
    return dateResult(runtime::WallClock(QDate(1899, 12, 30), QTime(time.hour(), time.minute(), time.second())));
}

QVariant dateSerial(const Arguments& a)
{
    return dateResult(runtime::WallClock(dates::dateSerial(rounded(a[0]), rounded(a[1]), rounded(a[2]))));
}

// A time of day zero; hours, minutes and seconds out of range carry over.
QVariant timeSerial(const Arguments& a)
{
    // The parts are summed as seconds and then made a fraction of a day: 1, 90, 0 is 3600 + 5400 =
    // 9000 seconds, which is 2:30. A total of 10,000 days or more in either direction is an
    // Overflow.
    const double seconds = rounded(a[0]) * 3600 + rounded(a[1]) * 60 + rounded(a[2]);
    if (std::fabs(seconds) >= 86'400.0 * 10'000)
        throw FunctionError(failure::Overflow);
    return dateResult(fromDayNumber(seconds / 86'400.0));
}

// The week arguments of DatePart and DateDiff: the first day of the week and of the year.
int firstDayOfWeek(const Arguments& a, qsizetype at) { return a.size() > at && !isNull(a[at]) ? int(rounded(a[at])) : 1; }

dates::FirstWeek firstWeekOfYear(const Arguments& a, qsizetype at)
{
    // A missing or Null argument means rule 1. Rule 0 is mapped by hand, while 1 to 3 are cast, so
    // the values of FirstWeek have to stay in step with these numbers.
    const int rule = a.size() > at && !isNull(a[at]) ? int(rounded(a[at])) : 1;
    if (rule < 0 || rule > 3)
        throw FunctionError(failure::InvalidCall, QStringLiteral("the first week of the year is 0 to 3"));
    return rule == 0 ? dates::FirstWeek::January1 : dates::FirstWeek(rule);
}

// Reads a length or position for the text functions: rounded, refused when negative, and capped at
// 2147483647. The cap comes before the cast because converting a double as large as 1e300 to an
// integer is undefined.
qsizetype count(const QVariant& value)
{
    const double n = rounded(value);
    if (n < 0)
        throw FunctionError(failure::InvalidCall);
    return qsizetype(std::min(n, double(std::numeric_limits<int>::max())));
}

QVariant mid(const Arguments& a)
{
    // Positions count from 1 here and from 0 in Qt, hence start - 1 below; a start of 0 passes
    // count() and is refused here. Without a length, -1 makes Qt take the rest. "abcdef" with 2
    // and 3 gives "bcd".
    const qsizetype start = count(a[1]);
    if (start < 1)
        throw FunctionError(failure::InvalidCall);
    return text(a[0]).mid(start - 1, a.size() > 2 ? count(a[2]) : -1);
}

// InStr(start, text, part, compare): compare 0 is binary, anything else ignores case.
QVariant inStr(const Arguments& a)
{
    const qsizetype start = count(a[0]);
    if (start < 1)
        throw FunctionError(failure::InvalidCall);
    const Qt::CaseSensitivity sensitivity =
        a.size() > 3 && number(a[3]) == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString haystack = text(a[1]);
    // A start past the end gives 0, and so does a search in an empty text. Below, indexOf returns
    // -1 for no match, which + 1 turns into 0; "abcabc" searched for "b" from 3 is found at index
    // 4 and gives 5.
    if (start > haystack.size())
        return qint64(0);
    return qint64(haystack.indexOf(text(a[2]), start - 1, sensitivity) + 1);
}

// Removes spaces and nothing else, so tabs and line breaks stay. The comparison of begin and end
// stops both loops on a text made only of spaces, which becomes empty.
QVariant trimmed(const QString& text, bool left, bool right)
{
    qsizetype begin = 0, end = text.size();
    while (left && begin < end && text[begin] == u' ')
        ++begin;
    while (right && end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

// Round(number, places): places 0 to 22; a number with fewer places is itself.
QVariant roundTo(const Arguments& a)
{
    const double places = a.size() > 1 ? rounded(a[1]) : 0;
    if (places < 0 || places > 22)
        throw FunctionError(failure::InvalidCall, QStringLiteral("Round takes 0 to 22 places"));
    const double value = number(a[0]);
    const double scale = std::pow(10.0, places);
    // A very large number times the scale can leave the range of a double. Such a number has no
    // decimals to round, so it is returned as given. In the usual case 12.34 to 1 place becomes
    // 123.4, then 123, then 12.3.
    if (!std::isfinite(value * scale))
        return a[0].typeId() == QMetaType::LongLong ? a[0] : QVariant(value);
    const double result = runtime::RoundHalfEven(value * scale) / scale;
    return a[0].typeId() == QMetaType::LongLong ? numberResult(result) : QVariant(result);
}

// Chr(code): a character of the Unicode code points, surrogates excepted.
QVariant chr(const Arguments& a)
{
    const double code = rounded(a[0]);
    // Codes D800 to DFFF are halves of a surrogate pair, not characters. The range is tested on
    // the double, before the cast to char32_t, which is undefined for values that do not fit.
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        throw FunctionError(failure::InvalidCall, QStringLiteral("Chr takes a code from 0 to 1114111"));
    const char32_t point = char32_t(code);
    return QString::fromUcs4(&point, 1);
}

bool isDateValue(const QVariant& value)
{
    if (isNull(value))
        return false;
    // A number is not a date here, although asDate accepts day numbers: 45000 gives False.
    if (value.typeId() == QMetaType::QString)
        return toDate(value).has_value();
    return false;
}

bool isNumericValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double: return true;
    case QMetaType::QString: {
        bool ok = false;
        // The C locale keeps the answer independent of the user's settings. Blanks around the
        // number are allowed, and an empty text is not a number.
        QLocale::c().toDouble(value.toString().trimmed(), &ok);
        return ok;
    }
    default: return false;
    }
}

// Upper case comes first because folding alone keeps one letter as one: ß becomes SS and then ss.
// strComp and the collation both use this, so they agree on which texts are equal.
QString folded(const QString& text) { return text.toUpper().toCaseFolded(); }

// StrComp(a, b[, compare]): -1, 0 or 1; compare 0 is binary, otherwise as text compares.
QVariant strComp(const Arguments& a)
{
    // Only the two texts make the result Null. The table entry leaves nullGivesNull off because a
    // Null in the third argument means the default comparison.
    if (isNull(a[0]) || isNull(a[1]))
        return {};
    const bool binary = a.size() > 2 && !isNull(a[2]) && rounded(a[2]) == 0;
    const int order = binary ? text(a[0]).compare(text(a[1])) : folded(text(a[0])).compare(folded(text(a[1])));
    return qint64(order < 0 ? -1 : order > 0 ? 1 : 0);
}

// String(count, character): the first character of a text, or the character of a code.
QVariant repeated(const Arguments& a)
{
    const qsizetype times = count(a[0]);
    QString character;
    if (a[1].typeId() == QMetaType::QString) {
        character = text(a[1]).left(1);
        if (character.isEmpty())
            throw FunctionError(failure::InvalidCall);
    } else {
        // The code is taken modulo 256: 321 gives 65, which is "A". fmod keeps the sign, so a code
        // of -1 stays negative and is refused by chr.
        character = chr({QVariant(std::fmod(rounded(a[1]), 256.0))}).toString();
    }
    // Tested before the text is built, since count() alone would let through lengths up to
    // 2147483647.
    if (times > 65'535)
        throw FunctionError(failure::InvalidCall, QStringLiteral("String makes at most 65535 characters"));
    return character.repeated(times);
}

// Str(number): a leading space for the sign of a number that is not negative.
QVariant str(const Arguments& a)
{
    const QString digits = text(numberResult(number(a[0])));
    return digits.startsWith(u'-') ? digits : u' ' + digits;
}

// Hex(number): of the rounded number; negative numbers in 32-bit two's complement.
QVariant hex(const Arguments& a)
{
    const double value = rounded(a[0]);
    // 255 gives FF and -1 gives FFFFFFFF, as does 4294967295. A negative value goes through qint32
    // below because converting a negative double straight to an unsigned type is undefined.
    if (value < -2'147'483'648.0 || value > 4'294'967'295.0)
        throw FunctionError(failure::Overflow);
    const quint32 bits = value < 0 ? quint32(qint32(value)) : quint32(value);
    return QString::number(bits, 16).toUpper();
}

// InStrRev(text, part[, start[, compare]]): the last place of part that ends by start.
QVariant inStrRev(const Arguments& a)
{
    const QString haystack = text(a[0]);
    const QString needle = text(a[1]);
    // -1, which is also the default, means the end of the text. 0 and other negative starts are
    // refused.
    const double start = a.size() > 2 ? rounded(a[2]) : -1;
    if (start == 0 || start < -1)
        throw FunctionError(failure::InvalidCall);
    // A start beyond the text is cut to one more than its size. That is enough to give 0 on the
    // next test and keeps a huge double out of the cast.
    const qsizetype end = start == -1 ? haystack.size() : qsizetype(std::min(start, double(haystack.size() + 1)));
    if (end > haystack.size())
        return qint64(0);
    const Qt::CaseSensitivity sensitivity = a.size() > 3 && number(a[3]) == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (needle.isEmpty())
        return qint64(end);
    // A match has to end by end, so it starts no later than end minus the length of the part.
    // "banana" with "an": end is 6, from is 4, the match at index 3 gives 4; with start 4, from is
    // 2 and the result is 2. A negative from must not reach lastIndexOf, which would count it from
    // the end of the text.
    const qsizetype from = end - needle.size();
    if (from < 0)
        return qint64(0);
    return qint64(haystack.lastIndexOf(needle, from, sensitivity) + 1);
}


QVariant asc(const Arguments& a)
{
    const QString value = text(a[0]);
    if (value.isEmpty())
        throw FunctionError(failure::InvalidCall);
    return qint64(value.front().unicode());
}

// One row of the function table, which SQLite hands back to callScalar as user data. Where
// arguments is -1, SQLite accepts any count, so the body has to test a.size() before it reads an
// optional argument.
struct ScalarFunction {
    const char* name;
    int arguments;          // -1: any number
    // Allows SQLite to reuse a result for the same arguments within a statement. It is false for
    // tv_now and tv_time, whose result moves with the clock.
    bool deterministic;
    // Off where Null has a meaning of its own: tv_concat joins it as empty text, tv_isdate and
    // tv_isnumeric answer it with False, and some functions read a Null option as its default.
    bool nullGivesNull;     // any Null argument makes the result Null
    QVariant (*body)(const Arguments&);
    char arithmetic = 0;    // + - * /: plain numbers are reckoned without the body
};

// An arithmetic operator on two plain numbers, the common case, reckoned on SQLite's values
// with the result its body gives; false for anything else, which the body handles (dates,
// text, a division by zero, an overflow).
bool plainArithmetic(char op, sqlite3_context* context, sqlite3_value** values)
{
    // Null is neither of the two number types, so it also returns false and is answered by
    // callScalar's Null rule.
    const int leftType = sqlite3_value_type(values[0]);
    const int rightType = sqlite3_value_type(values[1]);
    if ((leftType != SQLITE_INTEGER && leftType != SQLITE_FLOAT) || (rightType != SQLITE_INTEGER && rightType != SQLITE_FLOAT))
        return false;
    // Division is kept out of the whole-number branch because 7 / 2 is 3.5, not 3.
    if (leftType == SQLITE_INTEGER && rightType == SQLITE_INTEGER && op != '/') {
        const sqlite3_int64 a = sqlite3_value_int64(values[0]);
        const sqlite3_int64 b = sqlite3_value_int64(values[1]);
        sqlite3_int64 result = 0;
        const bool overflow = op == '+' ? __builtin_add_overflow(a, b, &result)
            : op == '-' ? __builtin_sub_overflow(a, b, &result) : __builtin_mul_overflow(a, b, &result);
        if (!overflow) {
            sqlite3_result_int64(context, result);
            return true;
        }
        // An overflowing sum or difference goes on below as real numbers, as in arithmetic(). An
        // overflowing product is handed back so that multiply() can fail it.
        if (op == '*')
            return false;
    }
    const double a = sqlite3_value_double(values[0]);
    const double b = sqlite3_value_double(values[1]);
    // Left to divide(), which chooses between DivisionByZero and Overflow.
    if (op == '/' && b == 0)
        return false;
    const double result = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : a / b;
    // No result has been set yet, so the body can still run, and toSqlite then reports the
    // Overflow.
    if (!std::isfinite(result))
        return false;
    sqlite3_result_double(context, result);
    return true;
}

// The operator at the end of an entry opens the shortcut in callScalar. It may only stand with a
// body whose results plainArithmetic reproduces, so a change to one of these four bodies has to be
// made in both places.
const std::array Scalars = {
    ScalarFunction{"tv_add", 2, true, true, add, '+'},
    ScalarFunction{"tv_subtract", 2, true, true, subtract, '-'},
    ScalarFunction{"tv_concat", 2, true, false, concat},
    ScalarFunction{"tv_intdiv", 2, true, true, integerDivide},
    ScalarFunction{"tv_mod", 2, true, true, modulo},
    ScalarFunction{"tv_multiply", 2, true, true, multiply, '*'},
    ScalarFunction{"tv_divide", 2, true, true, divide, '/'},
    ScalarFunction{"tv_asdate", 1, true, true, asDate},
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
        // A first day below 1 after rounding counts as 1, the same as a missing one. Null does not
        // get this far, because the entry has nullGivesNull set.
        const int first = a.size() > 1 && rounded(a[1]) >= 1 ? int(rounded(a[1])) : 1;
        return qint64(dates::weekday(date(a[0]).date(), first));
    }},
    ScalarFunction{"tv_datevalue", 1, true, true, [](const Arguments& a) { return dateResult(runtime::WallClock(date(a[0]).date())); }},
    ScalarFunction{"tv_timevalue", 1, true, true, [](const Arguments& a) {
        return dateResult(runtime::WallClock(QDate(1899, 12, 30), date(a[0]).time()));
    }},
    ScalarFunction{"tv_cdate", 1, true, true, [](const Arguments& a) { return dateResult(date(a[0])); }},
    ScalarFunction{"tv_dateserial", 3, true, true, dateSerial},
    ScalarFunction{"tv_timeserial", 3, true, true, timeSerial},
    ScalarFunction{"tv_dateadd", 3, true, true, [](const Arguments& a) {
        return dateResult(dates::dateAdd(text(a[0]), number(a[1]), date(a[2])));
    }},
    ScalarFunction{"tv_datediff", -1, true, false, [](const Arguments& a) -> QVariant {
        // The three required arguments are tested here and not by nullGivesNull, since a Null
        // first day of the week falls back to 1 in firstDayOfWeek.
        if (isNull(a[0]) || isNull(a[1]) || isNull(a[2]))
            return {};
        return dates::dateDiff(text(a[0]), date(a[1]), date(a[2]), firstDayOfWeek(a, 3));
    }},
    ScalarFunction{"tv_datepart", -1, true, false, [](const Arguments& a) -> QVariant {
        if (isNull(a[0]) || isNull(a[1]))
            return {};
        return dates::datePart(text(a[0]), date(a[1]), firstDayOfWeek(a, 2), firstWeekOfYear(a, 3));
    }},
    ScalarFunction{"tv_format", -1, true, false, [](const Arguments& a) -> QVariant {
        // A Null format is treated like a missing one; only a Null value gives Null.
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
        // Given an empty search text, Qt's replace would insert the new text at every position, so
        // the text is returned as it is.
        return find.isEmpty() ? text(a[0]) : text(a[0]).replace(find, text(a[2]));
    }},
    ScalarFunction{"tv_chr", 1, true, true, chr},
    ScalarFunction{"tv_strcomp", -1, true, false, strComp},
    ScalarFunction{"tv_string", 2, true, true, repeated},
    ScalarFunction{"tv_str", 1, true, true, str},
    ScalarFunction{"tv_hex", 1, true, true, hex},
    ScalarFunction{"tv_instrrev", -1, true, true, inStrRev},
    ScalarFunction{"tv_isdate", 1, true, false, [](const Arguments& a) { return flag(isDateValue(a[0])); }},
    ScalarFunction{"tv_isnumeric", 1, true, false, [](const Arguments& a) { return flag(isNumericValue(a[0])); }},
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
        // Without this test the root would be not a number, and toSqlite would report it as an
        // Overflow instead of an invalid call.
        if (n < 0)
            throw FunctionError(failure::InvalidCall);
        return std::sqrt(n);
    }},
};

void callScalar(sqlite3_context* context, int count, sqlite3_value** values)
{
    const auto* function = static_cast<const ScalarFunction*>(sqlite3_user_data(context));
    // The shortcut has already set the result when it returns true. It reads both values without a
    // count check, which holds because the four entries with an operator are registered with two
    // arguments.
    if (function->arithmetic && plainArithmetic(function->arithmetic, context, values))
        return;
    Arguments arguments;
    for (int i = 0; i < count; ++i)
        arguments << fromSqlite(values[i]);
    // Answered before the body runs, so bodies with nullGivesNull set need no Null tests of their
    // own.
    if (function->nullGivesNull && std::any_of(arguments.begin(), arguments.end(), isNull)) {
        sqlite3_result_null(context);
        return;
    }
    // Exceptions must not travel through SQLite's C code, so they end here. toSqlite is inside the
    // block because it throws too; -1 lets SQLite measure the message up to its closing zero.
    try {
        toSqlite(context, function->body(arguments));
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

// First and Last: the value of the first or last row of the group, Null included.
struct Kept {
    // An owned copy, to be freed with sqlite3_value_free. A kept SQL Null is still an object here;
    // the pointer itself is null only while there is no copy.
    sqlite3_value* value;
    bool seen;
};

template <bool keepLast>
void keepStep(sqlite3_context* context, int, sqlite3_value** values)
{
    // On the first call for a group SQLite returns zeroed memory, so value starts as null and seen
    // as false. A null pointer means the memory could not be had.
    auto* kept = static_cast<Kept*>(sqlite3_aggregate_context(context, sizeof(Kept)));
    if (!kept || (kept->seen && !keepLast))
        return;
    // Frees the copy of the previous row; on the first row the pointer is null, which
    // sqlite3_value_free ignores. The argument is valid only during this call, so it has to be
    // duplicated to be kept.
    sqlite3_value_free(kept->value);
    kept->value = sqlite3_value_dup(values[0]);
    kept->seen = true;
}

void keepFinal(sqlite3_context* context)
{
    // Size 0 asks for the state without creating it, so null means that no row was seen and the
    // result is Null.
    auto* kept = static_cast<Kept*>(sqlite3_aggregate_context(context, 0));
    if (!kept || !kept->value) {
        sqlite3_result_null(context);
        return;
    }
    // SQLite takes its own copy of the value here, so the kept one can be freed, but only after
    // this call.
    sqlite3_result_value(context, kept->value);
    sqlite3_value_free(kept->value);
}

// StDev, StDevP, Var and VarP: the spread of a group's numbers, Nulls left out (Welford's
// running mean and sum of squares). The sample forms need two numbers, else Null.
struct Spread {
    qint64 count;
    double mean;
    // The sum of squared distances from the mean, not yet divided by a count.
    double squares;
};

void spreadStep(sqlite3_context* context, int, sqlite3_value** values)
{
    // The zeroed memory of a new group is a valid empty Spread: count 0, mean 0, squares 0.
    auto* spread = static_cast<Spread*>(sqlite3_aggregate_context(context, sizeof(Spread)));
    const QVariant value = fromSqlite(values[0]);
    if (!spread || isNull(value))
        return;
    const std::optional<double> x = toNumber(value);
    // Text that reads as a number has been accepted by toNumber; a value that does not fails the
    // query as a type mismatch instead of being skipped.
    if (!x) {
        sqlite3_result_error(context, FunctionError(failure::TypeMismatch).what(), -1);
        return;
    }
    ++spread->count;
    // delta is taken from the old mean, and the last factor below from the new one, so these lines
    // must keep their order. For 2, 4, 6 the mean goes 2, 3, 4 and squares goes 0, 0 + 2 * 1 = 2,
    // 2 + 3 * 2 = 8.
    const double delta = *x - spread->mean;
    spread->mean += delta / double(spread->count);
    spread->squares += delta * (*x - spread->mean);
}

template <bool sample, bool root>
void spreadFinal(sqlite3_context* context)
{
    const auto* spread = static_cast<Spread*>(sqlite3_aggregate_context(context, 0));
    // With no rows there is no Spread, and count 0 makes the next test return Null before the
    // pointer is read.
    const qint64 count = spread ? spread->count : 0;
    if (count < (sample ? 2 : 1)) {
        sqlite3_result_null(context);
        return;
    }
    // For 2, 4, 6 squares is 8: the sample variance is 8 / 2 = 4 with root 2, and the population
    // variance is 8 / 3. A single number gives Null in the sample forms and 0 in the others.
    const double variance = spread->squares / double(sample ? count - 1 : count);
    sqlite3_result_double(context, root ? std::sqrt(variance) : variance);
}

// Text compares without regard to case, for every letter: by the case-folded text, with the
// letters whose capitals are longer folded as those ("straße" is "STRASSE"). Plain ASCII,
// the common case, is compared in place with the same result.
int compareText(void*, int leftSize, const void* leftBytes, int rightSize, const void* rightBytes)
{
    const auto* left = static_cast<const unsigned char*>(leftBytes);
    const auto* right = static_cast<const unsigned char*>(rightBytes);
    // Sizes are in bytes, and SQLite does not promise a closing zero, so every read stays within
    // them.
    const int common = std::min(leftSize, rightSize);
    int i = 0;
    // Runs while both bytes are ASCII and settles the order at the first difference, capitals
    // lowered by 32: "Zoo" against "apple" compares 122 with 97 and gives 1. A byte of 0x80 or
    // more on either side ends the loop undecided.
    for (; i < common && left[i] < 0x80 && right[i] < 0x80; ++i) {
        const int a = left[i] >= 'A' && left[i] <= 'Z' ? left[i] + 32 : left[i];
        const int b = right[i] >= 'A' && right[i] <= 'Z' ? right[i] + 32 : right[i];
        if (a != b)
            return a < b ? -1 : 1;
    }
    // One is used up and equal to the start of the other: the shorter comes first.
    if (i == common)
        return leftSize == rightSize ? 0 : leftSize < rightSize ? -1 : 1;
    // Both texts are folded from their start. The ASCII part already passed is equal apart from
    // case, so it cannot change the order.
    const int order = folded(QString::fromUtf8(reinterpret_cast<const char*>(left), leftSize))
                          .compare(folded(QString::fromUtf8(reinterpret_cast<const char*>(right), rightSize)));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// tv_store(value, schema, table, column): the value as the column stores it (see
// StoredValue.h), the column's type read from the schema once per statement. A value the
// column cannot hold fails the statement with the engine's reason: SQLITE_TOOBIG for text
// too long, SQLITE_CONSTRAINT_DATATYPE for a value of the wrong kind.
struct ColumnShape {
    // Empty when no declared type was found. That outcome is cached as well, and storeValue then
    // passes values through.
    std::optional<FieldShape> shape;
    QString name;
};

ColumnShape columnShape(sqlite3_context* context, sqlite3_value** values)
{
    constexpr int cacheArgument = 3;
    // SQLite keeps this data with the argument while it is a constant of the running statement, so
    // later rows skip the schema lookup.
    if (const auto* cached = static_cast<const ColumnShape*>(sqlite3_get_auxdata(context, cacheArgument)))
        return *cached;
    const auto utf8 = [&](int i) { return reinterpret_cast<const char*>(sqlite3_value_text(values[i])); };
    ColumnShape found;
    found.name = QString::fromUtf8(utf8(3));
    const char* declared = nullptr;
    // The call fails for an unknown table or column, and declared stays null for a column without
    // a type; in both cases shape stays empty.
    if (sqlite3_table_column_metadata(sqlite3_context_db_handle(context), utf8(1), utf8(2), utf8(3), &declared,
                                      nullptr, nullptr, nullptr, nullptr) == SQLITE_OK && declared)
        found.shape = shapeOfDeclaredType(QString::fromUtf8(declared));
    // SQLite owns the new copy from here on and may delete it at once, even within this call. The
    // result is therefore returned from the local found, not through that pointer.
    sqlite3_set_auxdata(context, cacheArgument, new ColumnShape(found),
                        [](void* shape) { delete static_cast<ColumnShape*>(shape); });
    return found;
}

void storeValue(sqlite3_context* context, int, sqlite3_value** values)
{
    const ColumnShape column = columnShape(context, values);
    const QVariant value = fromSqlite(values[0]);
    // Without a known shape there is nothing to convert to, so SQLite's own value is handed on
    // without a trip through QVariant.
    if (!column.shape) {
        sqlite3_result_value(context, values[0]);
        return;
    }
    try {
        toSqlite(context, storedValue(value, column.shape->type, column.shape->size, column.name));
    } catch (const EngineError& error) {
        // The message has to come before the code, because sqlite3_result_error sets the code to
        // SQLITE_ERROR.
        sqlite3_result_error(context, error.text().toUtf8().constData(), -1);
        sqlite3_result_error_code(context, error.number() == err::FieldTooSmall ? SQLITE_TOOBIG : SQLITE_CONSTRAINT_DATATYPE);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

} // namespace

// SQLite keeps functions and collations per connection, so this has to run on each one before it
// prepares a statement that uses them.
void registerFunctions(sqlite3* db)
{
    sqlite3_create_collation_v2(db, TextCollation, SQLITE_UTF8, nullptr, compareText, nullptr);
    // The four share one step and differ in the final: the first flag divides by count - 1 instead
    // of count, the second takes the square root.
    sqlite3_create_function_v2(db, "tv_stdev", 1, SQLITE_UTF8, nullptr, nullptr, spreadStep, spreadFinal<true, true>, nullptr);
    sqlite3_create_function_v2(db, "tv_stdevp", 1, SQLITE_UTF8, nullptr, nullptr, spreadStep, spreadFinal<false, true>, nullptr);
    sqlite3_create_function_v2(db, "tv_var", 1, SQLITE_UTF8, nullptr, nullptr, spreadStep, spreadFinal<true, false>, nullptr);
    sqlite3_create_function_v2(db, "tv_varp", 1, SQLITE_UTF8, nullptr, nullptr, spreadStep, spreadFinal<false, false>, nullptr);
    sqlite3_create_function_v2(db, "tv_store", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, storeValue, nullptr,
                               nullptr, nullptr);
    // SQLite keeps the address of the entry as user data, so the loop has to go by reference: a
    // copy would be gone by the first call, while Scalars lives as long as the program.
    for (const ScalarFunction& function : Scalars)
        sqlite3_create_function_v2(db, function.name, function.arguments,
                                   SQLITE_UTF8 | (function.deterministic ? SQLITE_DETERMINISTIC : 0),
                                   const_cast<ScalarFunction*>(&function), callScalar, nullptr, nullptr, nullptr);
    // The flag decides whether later rows replace the kept value. Which row is first or last
    // depends on the order in which SQLite delivers the group.
    sqlite3_create_function_v2(db, "tv_first", 1, SQLITE_UTF8, nullptr, nullptr, keepStep<false>, keepFinal, nullptr);
    sqlite3_create_function_v2(db, "tv_last", 1, SQLITE_UTF8, nullptr, nullptr, keepStep<true>, keepFinal, nullptr);
}

} // namespace engine::sql
