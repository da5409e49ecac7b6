/*
 * Maps function names of the dialect to SQLite text through one constant table. A caller looks a
 * name up with findBuiltInFunction and hands the printed arguments to print, which either runs the
 * entry's own printer or writes a plain call of its SQLite function. The small printers ahead of
 * the table serve calls that become a CASE or COALESCE, or whose arguments need rearranging. They
 * index the argument list directly and print does not count it, so the count has to be checked
 * against minArguments and maxArguments beforehand.
 */
#include "platform/engine/sql/Functions.h"

#include "platform/engine/sql/Translator.h"

#include <algorithm>
#include <array>

namespace engine::sql {

namespace {

QString iif(const QStringList& a)
{
    // One arg call with all three texts fills the places in a single pass. Chained calls would
    // also replace a %2 that happens to stand inside an argument, for instance in a quoted text.
    return QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(a[0], a[1], a[2]);
}

// Nz(x) is an empty text where x is Null, which reads as 0 in arithmetic.
QString nz(const QStringList& a)
{
    // Nz(x, 5) prints COALESCE(x, 5), which gives 5 just where x is Null.
    return QStringLiteral("COALESCE(%1, %2)").arg(a[0], a.size() > 1 ? a[1] : QStringLiteral("''"));
}

// True is -1 in the dialect.
QString isNull(const QStringList& a)
{
    return QStringLiteral("(CASE WHEN %1 IS NULL THEN -1 ELSE 0 END)").arg(a[0]);
}

// InStr([start,] text, part[, compare]): the start is optional in front.
QString inStr(const QStringList& a)
{
    // Three arguments are taken as start, text and part, so a compare argument needs a start in
    // front of it. InStr('abc', 'c') prints tv_instr(1, 'abc', 'c').
    QStringList arguments = a;
    if (arguments.size() == 2)
        arguments.prepend(QStringLiteral("1"));
    return QStringLiteral("tv_instr(%1)").arg(arguments.join(QStringLiteral(", ")));
}

// Count(*) arrives with the argument "*".
QString count(const QStringList& a) { return QStringLiteral("count(%1)").arg(a.value(0)); }

// Switch(test, value, ...): the value of the first test that holds, else Null.
QString switchCase(const QStringList& a)
{
    // The limits in the table cannot say that the count must be even; with an odd one the loop
    // below would read a[i + 1] past the end of the list.
    if (a.size() % 2 != 0)
        throw SyntaxError(syntax::InExpression, QStringLiteral("Switch takes pairs of a test and a value."));
    QString text = QStringLiteral("(CASE");
    for (qsizetype i = 0; i < a.size(); i += 2)
        text += QStringLiteral(" WHEN %1 THEN %2").arg(a[i], a[i + 1]);
    // Switch(a, 1, b, 2) prints (CASE WHEN a THEN 1 WHEN b THEN 2 END); the absent ELSE is what
    // yields Null.
    return text + QStringLiteral(" END)");
}

// Choose(index, value, ...): the value at the whole part of index, else Null.
QString choose(const QStringList& a)
{
    // The index is the operand of the CASE and so is written once, however many values follow.
    // Choose(2.7, 'x', 'y') compares tv_fix(2.7), which is 2, and gives 'y'; an index below 1 or
    // beyond the last value meets no WHEN.
    QString text = QStringLiteral("(CASE tv_fix(%1)").arg(a[0]);
    // The list position doubles as the index to compare with, since a[0] is the index and the
    // first value sits at a[1].
    for (qsizetype i = 1; i < a.size(); ++i)
        text += QStringLiteral(" WHEN %1 THEN %2").arg(i).arg(a[i]);
    return text + QStringLiteral(" END)");
}

constexpr QLatin1StringView operator""_l1(const char* text, size_t size) { return QLatin1StringView(text, qsizetype(size)); }

// Fields run in the order of BuiltInFunction: name, fewest and most arguments, SQLite function,
// own printer, aggregate, testsFirst. An entry needs either a SQLite function or a printer. The
// limit of one argument matters for Min and Max, because SQLite treats min and max with several
// arguments as scalar functions, not aggregates. Lookups hand out pointers into this array, so it
// has to stay constant.
const std::array BuiltInFunctions = {
    // Dates and times.
    BuiltInFunction{"Date"_l1, 0, 0, "tv_date"_l1},
    BuiltInFunction{"Now"_l1, 0, 0, "tv_now"_l1},
    BuiltInFunction{"Time"_l1, 0, 0, "tv_time"_l1},
    BuiltInFunction{"Year"_l1, 1, 1, "tv_year"_l1},
    BuiltInFunction{"Month"_l1, 1, 1, "tv_month"_l1},
    BuiltInFunction{"Day"_l1, 1, 1, "tv_day"_l1},
    BuiltInFunction{"Hour"_l1, 1, 1, "tv_hour"_l1},
    BuiltInFunction{"Minute"_l1, 1, 1, "tv_minute"_l1},
    BuiltInFunction{"Second"_l1, 1, 1, "tv_second"_l1},
    BuiltInFunction{"Weekday"_l1, 1, 2, "tv_weekday"_l1},
    BuiltInFunction{"DateValue"_l1, 1, 1, "tv_datevalue"_l1},
    BuiltInFunction{"TimeValue"_l1, 1, 1, "tv_timevalue"_l1},
    BuiltInFunction{"DateSerial"_l1, 3, 3, "tv_dateserial"_l1},
    BuiltInFunction{"TimeSerial"_l1, 3, 3, "tv_timeserial"_l1},
    BuiltInFunction{"DateAdd"_l1, 3, 3, "tv_dateadd"_l1},
    // After their dates, the first day of the week and the first week of the year (which
    // no difference depends on).
    BuiltInFunction{"DateDiff"_l1, 3, 5, "tv_datediff"_l1},
    BuiltInFunction{"DatePart"_l1, 2, 4, "tv_datepart"_l1},
    BuiltInFunction{"IsDate"_l1, 1, 1, "tv_isdate"_l1},
    BuiltInFunction{"Format"_l1, 1, 2, "tv_format"_l1},
    // Choices and nulls.
    BuiltInFunction{"IIf"_l1, 3, 3, {}, iif, false, true},
    BuiltInFunction{"Nz"_l1, 1, 2, {}, nz},
    BuiltInFunction{"IsNull"_l1, 1, 1, {}, isNull},
    BuiltInFunction{"Switch"_l1, 2, 254, {}, switchCase},
    BuiltInFunction{"Choose"_l1, 2, 254, {}, choose},
    // Text.
    BuiltInFunction{"Len"_l1, 1, 1, "tv_len"_l1},
    BuiltInFunction{"Left"_l1, 2, 2, "tv_left"_l1},
    BuiltInFunction{"Right"_l1, 2, 2, "tv_right"_l1},
    BuiltInFunction{"Mid"_l1, 2, 3, "tv_mid"_l1},
    BuiltInFunction{"InStr"_l1, 2, 4, {}, inStr},
    BuiltInFunction{"InStrRev"_l1, 2, 4, "tv_instrrev"_l1},
    BuiltInFunction{"StrComp"_l1, 2, 3, "tv_strcomp"_l1},
    BuiltInFunction{"String"_l1, 2, 2, "tv_string"_l1},
    BuiltInFunction{"UCase"_l1, 1, 1, "tv_ucase"_l1},
    BuiltInFunction{"LCase"_l1, 1, 1, "tv_lcase"_l1},
    BuiltInFunction{"Trim"_l1, 1, 1, "tv_trim"_l1},
    BuiltInFunction{"LTrim"_l1, 1, 1, "tv_ltrim"_l1},
    BuiltInFunction{"RTrim"_l1, 1, 1, "tv_rtrim"_l1},
    BuiltInFunction{"Space"_l1, 1, 1, "tv_space"_l1},
    BuiltInFunction{"Replace"_l1, 3, 3, "tv_replace"_l1},
    BuiltInFunction{"Chr"_l1, 1, 1, "tv_chr"_l1},
    BuiltInFunction{"Asc"_l1, 1, 1, "tv_asc"_l1},
    // Conversions and numbers.
    BuiltInFunction{"Val"_l1, 1, 1, "tv_val"_l1},
    BuiltInFunction{"Str"_l1, 1, 1, "tv_str"_l1},
    BuiltInFunction{"Hex"_l1, 1, 1, "tv_hex"_l1},
    BuiltInFunction{"IsNumeric"_l1, 1, 1, "tv_isnumeric"_l1},
    BuiltInFunction{"CStr"_l1, 1, 1, "tv_cstr"_l1},
    BuiltInFunction{"CLng"_l1, 1, 1, "tv_clng"_l1},
    BuiltInFunction{"CInt"_l1, 1, 1, "tv_cint"_l1},
    BuiltInFunction{"CDbl"_l1, 1, 1, "tv_cdbl"_l1},
    BuiltInFunction{"CSng"_l1, 1, 1, "tv_cdbl"_l1},
    BuiltInFunction{"CCur"_l1, 1, 1, "tv_cdbl"_l1},
    BuiltInFunction{"CBool"_l1, 1, 1, "tv_cbool"_l1},
    BuiltInFunction{"CDate"_l1, 1, 1, "tv_cdate"_l1},
    BuiltInFunction{"Int"_l1, 1, 1, "tv_int"_l1},
    BuiltInFunction{"Fix"_l1, 1, 1, "tv_fix"_l1},
    BuiltInFunction{"Abs"_l1, 1, 1, "abs"_l1},
    BuiltInFunction{"Round"_l1, 1, 2, "tv_round"_l1},
    BuiltInFunction{"Sgn"_l1, 1, 1, "tv_sgn"_l1},
    BuiltInFunction{"Sqr"_l1, 1, 1, "tv_sqr"_l1},
    // Aggregates.
    BuiltInFunction{"Count"_l1, 1, 1, {}, count, true},
    BuiltInFunction{"Sum"_l1, 1, 1, "sum"_l1, nullptr, true},
    BuiltInFunction{"Avg"_l1, 1, 1, "avg"_l1, nullptr, true},
    BuiltInFunction{"Min"_l1, 1, 1, "min"_l1, nullptr, true},
    BuiltInFunction{"Max"_l1, 1, 1, "max"_l1, nullptr, true},
    BuiltInFunction{"First"_l1, 1, 1, "tv_first"_l1, nullptr, true},
    BuiltInFunction{"Last"_l1, 1, 1, "tv_last"_l1, nullptr, true},
    BuiltInFunction{"StDev"_l1, 1, 1, "tv_stdev"_l1, nullptr, true},
    BuiltInFunction{"StDevP"_l1, 1, 1, "tv_stdevp"_l1, nullptr, true},
    BuiltInFunction{"Var"_l1, 1, 1, "tv_var"_l1, nullptr, true},
    BuiltInFunction{"VarP"_l1, 1, 1, "tv_varp"_l1, nullptr, true},
};

} // namespace

QString BuiltInFunction::print(const QStringList& arguments) const
{
    // The printer wins over sqliteName, which is why entries with a printer can leave that name
    // empty.
    if (custom)
        return custom(arguments);
    return QStringLiteral("%1(%2)").arg(sqliteName, arguments.join(QStringLiteral(", ")));
}

const BuiltInFunction* findBuiltInFunction(const QString& name)
{
    // One trailing '$' is dropped from whatever name comes in, so "left$" is compared as "left"
    // and finds Left.
    const QString bare = name.endsWith(u'$') ? name.chopped(1) : name;
    const auto found = std::find_if(BuiltInFunctions.begin(), BuiltInFunctions.end(), [&](const BuiltInFunction& function) {
        return bare.compare(function.name, Qt::CaseInsensitive) == 0;
    });
    return found == BuiltInFunctions.end() ? nullptr : &*found;
}

} // namespace engine::sql
