#include "platform/engine/sql/SqlitePrinter.h"

#include "platform/engine/sql/Functions.h"

#include <QHash>
#include <QLocale>

namespace engine::sql {

namespace {

// An empty optional equals none of these, so an operand of unknown type is not whole. Yes/No
// counts as whole because it is held as -1 or 0.
bool isWhole(const std::optional<DataType>& type)
{
    return type == dbBoolean || type == dbByte || type == dbInteger || type == dbLong;
}

// False for an unknown type too, so a parameter is never taken for text here.
bool isText(const std::optional<DataType>& type) { return type == dbText || type == dbMemo; }

// Whether the server computes the value as a whole number: one of a whole type, or whole
// numbers added, subtracted, multiplied or negated (asNumber makes them bigint), or divided
// by \ or Mod.
bool wholeOnServer(const ast::Expr& expr)
{
    if (isWhole(expr.type))
        return true;
    if (expr.kind == ast::Expr::Kind::Unary)
        return expr.op == ast::Operator::Negate && wholeOnServer(*expr.operands[0]);
    if (expr.kind != ast::Expr::Kind::Binary)
        return false;
    switch (expr.op) {
    case ast::Operator::IntegerDivide:
    case ast::Operator::Modulo: return true;
    case ast::Operator::Add:
    case ast::Operator::Subtract:
    case ast::Operator::Multiply: return wholeOnServer(*expr.operands[0]) && wholeOnServer(*expr.operands[1]);
    default: return false;
    }
}

// True only for a Null written in the statement. A column or call that may turn out Null at run
// time is not caught, and the casts pass its Null through.
bool isNullLiteral(const ast::Expr& expr)
{
    return expr.kind == ast::Expr::Kind::Literal && (!expr.value.isValid() || expr.value.isNull());
}

bool isParameter(const ast::Expr& expr) { return expr.kind == ast::Expr::Kind::Name && expr.role == ast::NameRole::Parameter; }

// Read as a number by the schema's tv_number: text (a type mismatch where it is no number),
// a date (its day number), and a value whose type only the server knows. A parameter keeps
// the type it is bound with.
bool readAsNumber(const ast::Expr& expr)
{
    return isText(expr.type) || expr.type == dbDate || (!expr.type && !isParameter(expr) && !isNullLiteral(expr));
}

// The server is strict about types where the dialect converts: an operand of arithmetic is
// a whole number (64 bits, as the dialect reckons) or a real.
QString asNumber(const QString& printed, const ast::Expr& expr)
{
    if (isNullLiteral(expr))
        return QStringLiteral("CAST(NULL AS double precision)");
    if (readAsNumber(expr))
        return QStringLiteral("tv_number(%1)").arg(printed);
    if (!expr.type || expr.type == dbDouble)
        return printed;
    return isWhole(expr.type) ? QStringLiteral("CAST(%1 AS bigint)").arg(printed)
                              : QStringLiteral("CAST(%1 AS double precision)").arg(printed);
}

QString asReal(const QString& printed, const ast::Expr& expr)
{
    if (expr.type == dbDouble && !isNullLiteral(expr))
        return printed;
    return QStringLiteral("CAST(%1 AS double precision)").arg(readAsNumber(expr) ? asNumber(printed, expr) : printed);
}

// For counts, positions and options, which the server's functions take as integers. A real is
// rounded half to even, so 2.5 becomes 2 and 3.5 becomes 4; a rounded value beyond 32 bits makes
// the cast fail.
QString asWhole(const QString& printed, const ast::Expr& expr)
{
    return isWhole(expr.type) ? printed : QStringLiteral("CAST(round(%1) AS integer)").arg(asReal(printed, expr));
}

// The server's to_char pattern of a Qt date format: d dd ddd dddd, M MM MMM MMMM, yy yyyy,
// 'quoted text'; other letters are quoted, other characters kept.
QString toCharPattern(const QString& format)
{
    // Works run by run, a run being one character repeated. For example d/M/yyyy becomes
    // FMDD/FMMM/YYYY, where FM drops the leading zero that DD and MM would print.
    QString pattern;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if (c == u'\'') {
            // The search starts after the opening quote. If there is no closing one, close is
            // negative and the rest of the format is taken as literal text.
            const qsizetype close = format.indexOf(u'\'', i + 1);
            // In d 'de' MMMM the quotes stand at 2 and 5, so this takes 5 - 2 - 1 = 2 characters
            // from position 3, giving de.
            const QString literal = format.mid(i + 1, (close < 0 ? format.size() : close) - i - 1);
            // to_char marks literal text with double quotes, so one inside the literal would end
            // it early and is dropped.
            pattern += u'"' + QString(literal).remove(u'"') + u'"';
            i = close < 0 ? format.size() : close + 1;
            continue;
        }
        // Runs longer than four fall into the last choice, the full name. For y, only a run of
        // exactly two gives the short year.
        if (c == u'd')
            pattern += run == 1 ? QStringLiteral("FMDD") : run == 2 ? QStringLiteral("DD") : run == 3 ? QStringLiteral("Dy") : QStringLiteral("FMDay");
        else if (c == u'M')
            pattern += run == 1 ? QStringLiteral("FMMM") : run == 2 ? QStringLiteral("MM") : run == 3 ? QStringLiteral("Mon") : QStringLiteral("FMMonth");
        else if (c == u'y')
            pattern += run == 2 ? QStringLiteral("YY") : QStringLiteral("YYYY");
        else if (c.isLetter())
            pattern += u'"' + QString(run, c) + u'"';
        else
            pattern += QString(run, c);
        // Skips the whole run, so that its remaining letters are not translated a second time.
        i += run;
    }
    return pattern;
}

// The user's short date as a to_char pattern.
QString shortDatePattern() { return quoteText(toCharPattern(QLocale().dateFormat(QLocale::ShortFormat))); }

// A value as the dialect's text: numbers in their shortest form, dates as the user reads
// them (the short date of the user's locale, and the time when there is one).
QString asText(const QString& printed, const ast::Expr& expr)
{
    if (isText(expr.type) || isNullLiteral(expr))
        return printed;
    if (expr.type == dbDate)
        return QStringLiteral("tv_cstr(%1, %2)").arg(printed, shortDatePattern());
    return QStringLiteral("CAST(%1 AS text)").arg(printed);
}

// Text, a day number or a date, read as a date (Null for text that is none).
QString asDate(const QString& printed, const ast::Expr& expr)
{
    // An operand of unknown type goes through tv_asdate as well, since a parameter may be bound
    // with text or a number.
    return expr.type == dbDate || isNullLiteral(expr) ? printed : QStringLiteral("tv_asdate(%1)").arg(printed);
}

// A moment to the second, as the dialect keeps them, in the years a date may have.
QString moment(const QString& timestamp) { return QStringLiteral("tv_dateresult(%1)").arg(timestamp); }

using Arguments = QStringList;
using Operands = std::vector<ast::ExprPtr>;
using Form = QString (*)(const Operands& e, const Arguments& a);

// EXTRACT does not return an integer, so the cast gives the result the whole type that later
// arithmetic and comparisons expect.
QString part(const char* field, const Operands& e, const Arguments& a)
{
    return QStringLiteral("CAST(EXTRACT(%1 FROM %2) AS integer)").arg(QLatin1String(field), asDate(a[0], *e[0]));
}

// Uses the first argument only, as does realFunction. A function with further arguments needs a
// form of its own.
QString textFunction(const char* name, const Operands& e, const Arguments& a)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name), asText(a[0], *e[0]));
}

// For the statistical aggregates the cast lands inside the aggregate's parentheses, so each row's
// value is converted before it is gathered.
QString realFunction(const char* name, const Operands& e, const Arguments& a)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name), asReal(a[0], *e[0]));
}

// The dialect's functions as the server's SQL has them, or as calls of the functions the
// server schema creates (ServerSchema.h). Functions not listed keep the SQLite printer's
// form (IIf, IsNull, Count, Sum, Avg, Min, Max; First and Last are the schema's aggregates).
const QHash<QString, Form>& serverForms()
{
    static const QHash<QString, Form> forms = {
        {QStringLiteral("date"), [](const Operands&, const Arguments&) { return QStringLiteral("tv_today()"); }},
        {QStringLiteral("now"), [](const Operands&, const Arguments&) { return QStringLiteral("tv_now()"); }},
        {QStringLiteral("time"), [](const Operands&, const Arguments&) { return QStringLiteral("tv_time()"); }},
        {QStringLiteral("year"), [](const Operands& e, const Arguments& a) { return part("YEAR", e, a); }},
        {QStringLiteral("month"), [](const Operands& e, const Arguments& a) { return part("MONTH", e, a); }},
        {QStringLiteral("day"), [](const Operands& e, const Arguments& a) { return part("DAY", e, a); }},
        {QStringLiteral("hour"), [](const Operands& e, const Arguments& a) { return part("HOUR", e, a); }},
        {QStringLiteral("minute"), [](const Operands& e, const Arguments& a) { return part("MINUTE", e, a); }},
        {QStringLiteral("second"), [](const Operands& e, const Arguments& a) { return part("SECOND", e, a); }},
        {QStringLiteral("weekday"), [](const Operands& e, const Arguments& a) {
             // 1 for the first day of the week, Sunday unless the second argument says.
             const QString first = a.size() > 1 ? QStringLiteral("GREATEST(%1, 1)").arg(asWhole(a[1], *e[1])) : QStringLiteral("1");
             return QStringLiteral("((CAST(EXTRACT(DOW FROM %1) AS integer) + 8 - %2) % 7 + 1)").arg(asDate(a[0], *e[0]), first);
         }},
        {QStringLiteral("datevalue"), [](const Operands& e, const Arguments& a) {
             return moment(QStringLiteral("date_trunc('day', %1)").arg(asDate(a[0], *e[0])));
         }},
        {QStringLiteral("timevalue"), [](const Operands& e, const Arguments& a) {
             return moment(QStringLiteral("TIMESTAMP '1899-12-30 00:00:00' + CAST(%1 AS time)").arg(asDate(a[0], *e[0])));
         }},
        {QStringLiteral("dateserial"), [](const Operands& e, const Arguments& a) {
             return QStringLiteral("tv_dateserial(%1, %2, %3)").arg(asReal(a[0], *e[0]), asReal(a[1], *e[1]), asReal(a[2], *e[2]));
         }},
        {QStringLiteral("timeserial"), [](const Operands& e, const Arguments& a) {
             return moment(QStringLiteral("TIMESTAMP '1899-12-30 00:00:00' + (round(%1) * 3600 + round(%2) * 60 + round(%3)) * INTERVAL '1 second'")
                               .arg(asReal(a[0], *e[0]), asReal(a[1], *e[1]), asReal(a[2], *e[2])));
         }},
        {QStringLiteral("dateadd"), [](const Operands& e, const Arguments& a) {
             return QStringLiteral("tv_dateadd(%1, %2, %3)").arg(asText(a[0], *e[0]), asReal(a[1], *e[1]), asDate(a[2], *e[2]));
         }},
        {QStringLiteral("datediff"), [](const Operands& e, const Arguments& a) {
             const QString first = a.size() > 3 ? asWhole(a[3], *e[3]) : QStringLiteral("1");
             return QStringLiteral("tv_datediff(%1, %2, %3, %4)")
                 .arg(asText(a[0], *e[0]), asDate(a[1], *e[1]), asDate(a[2], *e[2]), first);
         }},
        {QStringLiteral("datepart"), [](const Operands& e, const Arguments& a) {
             const QString first = a.size() > 2 ? asWhole(a[2], *e[2]) : QStringLiteral("1");
             const QString week = a.size() > 3 ? asWhole(a[3], *e[3]) : QStringLiteral("1");
             return QStringLiteral("tv_datepart(%1, %2, %3, %4)").arg(asText(a[0], *e[0]), asDate(a[1], *e[1]), first, week);
         }},
        {QStringLiteral("isdate"), [](const Operands& e, const Arguments& a) {
             return QStringLiteral("(CASE WHEN %1 IS NULL THEN 0 ELSE -1 END)").arg(asDate(a[0], *e[0]));
         }},
        {QStringLiteral("format"), [](const Operands& e, const Arguments& a) {
             const bool number = e[0]->type && !isText(e[0]->type) && e[0]->type != dbDate;
             const QString value = e[0]->type == dbDate ? a[0] : number ? asReal(a[0], *e[0]) : asText(a[0], *e[0]);
             return QStringLiteral("tv_format(%1, %2, %3)")
                 .arg(value, a.size() > 1 ? asText(a[1], *e[1]) : QStringLiteral("''"), shortDatePattern());
         }},
        {QStringLiteral("nz"), [](const Operands& e, const Arguments& a) {
             // Null reads as empty text, or as 0 where the value is a number.
             if (a.size() > 1)
                 return QStringLiteral("COALESCE(%1, %2)").arg(a[0], a[1]);
             const bool number = e[0]->type && !isText(e[0]->type) && e[0]->type != dbDate;
             return QStringLiteral("COALESCE(%1, %2)").arg(a[0], number ? QStringLiteral("0") : QStringLiteral("''"));
         }},
        {QStringLiteral("switch"), [](const Operands&, const Arguments& a) {
             if (a.size() % 2 != 0)
                 throw SyntaxError(syntax::InExpression, QStringLiteral("Switch takes pairs of a test and a value."));
             QString text = QStringLiteral("(CASE");
             for (qsizetype i = 0; i < a.size(); i += 2)
                 text += QStringLiteral(" WHEN %1 <> 0 THEN %2").arg(a[i], a[i + 1]);
             return text + QStringLiteral(" END)");
         }},
        {QStringLiteral("choose"), [](const Operands& e, const Arguments& a) {
             QString text = QStringLiteral("(CASE trunc(%1)").arg(asReal(a[0], *e[0]));
             for (qsizetype i = 1; i < a.size(); ++i)
                 text += QStringLiteral(" WHEN %1 THEN %2").arg(i).arg(a[i]);
             return text + QStringLiteral(" END)");
         }},
        {QStringLiteral("len"), [](const Operands& e, const Arguments& a) { return textFunction("char_length", e, a); }},
        {QStringLiteral("left"), [](const Operands& e, const Arguments& a) {
             return QStringLiteral("left(%1, %2)").arg(asText(a[0], *e[0]), asWhole(a[1], *e[1]));
         }},
        {QStringLiteral("right"), [](const Operands& e, const Arguments& a) {
             return QStringLiteral("right(%1, %2)").arg(asText(a[0], *e[0]), asWhole(a[1], *e[1]));
         }},
        {QStringLiteral("mid"), [](const Operands& e, const Arguments& a) {
             return QStringLiteral("substr(%1, %2%3)")
                 .arg(asText(a[0], *e[0]), asWhole(a[1], *e[1]), a.size() > 2 ? QStringLiteral(", ") + asWhole(a[2], *e[2]) : QString());
         }},
        {QStringLiteral("instr"), [](const Operands& e, const Arguments& a) {
             // InStr([start,] text, part[, compare]).
             QStringList arguments;
             const size_t text = a.size() == 2 ? 0 : 1;
             arguments << (a.size() == 2 ? QStringLiteral("1") : asWhole(a[0], *e[0])) << asText(a[text], *e[text])
                       << asText(a[text + 1], *e[text + 1]);
             if (a.size() > 3)
                 arguments << asWhole(a[3], *e[3]);
             return QStringLiteral("tv_instr(%1)").arg(arguments.join(QStringLiteral(", ")));
         }},
        {QStringLiteral("instrrev"), [](const Operands& e, const Arguments& a) {
             return QStringLiteral("tv_instrrev(%1, %2, %3, %4)")
                 .arg(asText(a[0], *e[0]), asText(a[1], *e[1]), a.size() > 2 ? asWhole(a[2], *e[2]) : QStringLiteral("-1"),
                      a.size() > 3 ? asWhole(a[3], *e[3]) : QStringLiteral("1"));
         }},
        {QStringLiteral("strcomp"), [](const Operands& e, const Arguments& a) {
             return QStringLiteral("tv_strcomp(%1, %2, %3)")
                 .arg(asText(a[0], *e[0]), asText(a[1], *e[1]), a.size() > 2 ? asWhole(a[2], *e[2]) : QStringLiteral("1"));
         }},
        {QStringLiteral("string"), [](const Operands& e, const Arguments& a) {
             // The first character of a text, or the character of a code.
             const QString character = isText(e[1]->type)
                 ? QStringLiteral("left(%1, 1)").arg(a[1])
                 : QStringLiteral("tv_chr(CAST(CAST(round(%1) AS bigint) % 256 AS double precision))").arg(asReal(a[1], *e[1]));
             return QStringLiteral("repeat(%1, %2)").arg(character, asWhole(a[0], *e[0]));
         }},
        {QStringLiteral("ucase"), [](const Operands& e, const Arguments& a) { return textFunction("upper", e, a); }},
        {QStringLiteral("lcase"), [](const Operands& e, const Arguments& a) { return textFunction("lower", e, a); }},
        {QStringLiteral("trim"), [](const Operands& e, const Arguments& a) { return QStringLiteral("btrim(%1, ' ')").arg(asText(a[0], *e[0])); }},
        {QStringLiteral("ltrim"), [](const Operands& e, const Arguments& a) { return QStringLiteral("ltrim(%1, ' ')").arg(asText(a[0], *e[0])); }},
        {QStringLiteral("rtrim"), [](const Operands& e, const Arguments& a) { return QStringLiteral("rtrim(%1, ' ')").arg(asText(a[0], *e[0])); }},
        {QStringLiteral("space"), [](const Operands& e, const Arguments& a) { return QStringLiteral("repeat(' ', %1)").arg(asWhole(a[0], *e[0])); }},
        {QStringLiteral("replace"), [](const Operands& e, const Arguments& a) {
             // Replace finds its text exactly, which a nondeterministic collation refuses to.
             return QStringLiteral("replace(%1 COLLATE \"C\", %2, %3)").arg(asText(a[0], *e[0]), asText(a[1], *e[1]), asText(a[2], *e[2]));
         }},
        {QStringLiteral("chr"), [](const Operands& e, const Arguments& a) { return realFunction("tv_chr", e, a); }},
        {QStringLiteral("asc"), [](const Operands& e, const Arguments& a) { return textFunction("ascii", e, a); }},
        {QStringLiteral("val"), [](const Operands& e, const Arguments& a) { return textFunction("tv_val", e, a); }},
        {QStringLiteral("str"), [](const Operands& e, const Arguments& a) { return realFunction("tv_str", e, a); }},
        {QStringLiteral("hex"), [](const Operands& e, const Arguments& a) {
             // Negative numbers in 32-bit two's complement.
             return QStringLiteral("upper(to_hex(CAST(round(%1) AS integer)))").arg(asReal(a[0], *e[0]));
         }},
        {QStringLiteral("isnumeric"), [](const Operands& e, const Arguments& a) {
             if (e[0]->type && !isText(e[0]->type) && e[0]->type != dbDate)
                 return QStringLiteral("(CASE WHEN %1 IS NULL THEN 0 ELSE -1 END)").arg(a[0]);
             return QStringLiteral("tv_isnumeric(%1)").arg(asText(a[0], *e[0]));
         }},
        {QStringLiteral("cstr"), [](const Operands& e, const Arguments& a) { return asText(a[0], *e[0]); }},
        {QStringLiteral("clng"), [](const Operands& e, const Arguments& a) {
             return QStringLiteral("CAST(round(%1) AS integer)").arg(asReal(a[0], *e[0]));
         }},
        {QStringLiteral("cint"), [](const Operands& e, const Arguments& a) {
             return QStringLiteral("CAST(round(%1) AS smallint)").arg(asReal(a[0], *e[0]));
         }},
        {QStringLiteral("cdbl"), [](const Operands& e, const Arguments& a) { return asReal(a[0], *e[0]); }},
        {QStringLiteral("csng"), [](const Operands& e, const Arguments& a) { return asReal(a[0], *e[0]); }},
        {QStringLiteral("ccur"), [](const Operands& e, const Arguments& a) { return asReal(a[0], *e[0]); }},
        {QStringLiteral("cbool"), [](const Operands& e, const Arguments& a) {
             return QStringLiteral("(- CAST(%1 <> 0 AS integer))").arg(asReal(a[0], *e[0]));
         }},
        {QStringLiteral("cdate"), [](const Operands& e, const Arguments& a) { return asDate(a[0], *e[0]); }},
        {QStringLiteral("int"), [](const Operands& e, const Arguments& a) { return realFunction("floor", e, a); }},
        {QStringLiteral("fix"), [](const Operands& e, const Arguments& a) { return realFunction("trunc", e, a); }},
        {QStringLiteral("abs"), [](const Operands&, const Arguments& a) { return QStringLiteral("abs(%1)").arg(a[0]); }},
        {QStringLiteral("round"), [](const Operands& e, const Arguments& a) {
             // round() of a double rounds half to even, as the dialect does.
             if (a.size() == 1)
                 return realFunction("round", e, a);
             return QStringLiteral("tv_round(%1, %2)").arg(asReal(a[0], *e[0]), asReal(a[1], *e[1]));
         }},
        {QStringLiteral("sum"), [](const Operands& e, const Arguments& a) {
             // A sum of whole numbers is one, and overflows as the file's does.
             return wholeOnServer(*e[0]) ? QStringLiteral("CAST(sum(%1) AS bigint)").arg(a[0]) : QStringLiteral("sum(%1)").arg(a[0]);
         }},
        {QStringLiteral("sgn"), [](const Operands& e, const Arguments& a) {
             return QStringLiteral("CAST(sign(%1) AS integer)").arg(asReal(a[0], *e[0]));
         }},
        {QStringLiteral("sqr"), [](const Operands& e, const Arguments& a) { return realFunction("sqrt", e, a); }},
        {QStringLiteral("stdev"), [](const Operands& e, const Arguments& a) { return realFunction("stddev_samp", e, a); }},
        {QStringLiteral("stdevp"), [](const Operands& e, const Arguments& a) { return realFunction("stddev_pop", e, a); }},
        {QStringLiteral("var"), [](const Operands& e, const Arguments& a) { return realFunction("var_samp", e, a); }},
        {QStringLiteral("varp"), [](const Operands& e, const Arguments& a) { return realFunction("var_pop", e, a); }},
    };
    return forms;
}

} // namespace

// The type a value has within expressions, which can differ from that of its column: currency and
// single are reckoned as double precision here, while stored() casts them to numeric(19,4) and
// real.
QString serverValueType(DataType type)
{
    switch (type) {
    case dbBoolean:
    case dbByte:
    case dbInteger: return QStringLiteral("smallint");
    case dbLong: return QStringLiteral("integer");
    case dbCurrency:
    case dbSingle:
    case dbDouble: return QStringLiteral("double precision");
    case dbDate: return QStringLiteral("timestamp(0)");
    case dbText:
    case dbMemo: return QStringLiteral("text");
    case dbLongBinary: return QStringLiteral("bytea");
    }
    // Reached only by a value outside the cases above, which is then treated as text.
    return QStringLiteral("text");
}

// ORDER BY terms that put groups in ascending order of their keys, since the server promises no
// order for grouped rows. GROUP BY a, b gives a NULLS FIRST, b NULLS FIRST. The result is empty
// for SQLite and for a statement without GROUP BY, and then no ORDER BY may be written from it.
QString SqlitePrinter::groupOrder(const ast::SelectCore& core) const
{
    if (!server())
        return {};
    QStringList terms;
    for (const ast::ExprPtr& group : core.groupBy)
        terms << expression(*group) + direction(false);
    return terms.join(QStringLiteral(", "));
}

// SQLite sorts Null below every value and PostgreSQL above, so the server is told the place of
// Nulls in both directions to return rows in the same order as the file.
QString SqlitePrinter::direction(bool descending) const
{
    if (!server())
        return descending ? QStringLiteral(" DESC") : QString();
    return descending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" NULLS FIRST");
}

// Turns a condition into the dialect's -1 or 0. SQLite's comparisons already yield 1 or 0, but the
// server's yield a boolean, which has no minus and must be cast first.
QString SqlitePrinter::truthValue(const QString& condition) const
{
    return server() ? QStringLiteral("(- CAST(%1 AS integer))").arg(condition) : QStringLiteral("(- %1)").arg(condition);
}

// The opposite of truthValue: makes a condition from a value. SQLite accepts a number as it is,
// while the server insists on a boolean. A Null gives Null, which a WHERE treats as not true.
QString SqlitePrinter::tested(const ast::Expr& value) const
{
    // The parameter hides the method of the same name, hence this->.
    const QString printed = this->value(value);
    if (!server())
        return printed;
    return QStringLiteral("(%1 <> 0)").arg(isWhole(value.type) ? printed : asNumber(printed, value));
}

// The server sorts text as the file does, by its case-folded characters in code-point order,
// rather than in the text collation's linguistic order, which puts punctuation and letters
// beyond ASCII elsewhere. Equal under the text collation is equal folded, so ties stay ties.
QString SqlitePrinter::ordered(const ast::Expr& expr) const
{
    if (!server() || (expr.type != dbText && expr.type != dbMemo))
        return collated(expression(expr), expr);
    return QStringLiteral("tv_fold(%1) COLLATE \"C\"").arg(expression(expr));
}

// A ctid is the row's physical place and changes when the row is updated, so unlike a rowid it
// must not be kept from one statement to the next. The qualifier is joined as given, so any
// quoting it needs has to be done already.
QString SqlitePrinter::rowKey(const QString& qualifier) const
{
    const QString key = server() ? QStringLiteral("ctid") : QStringLiteral("rowid");
    return qualifier.isEmpty() ? key : qualifier + u'.' + key;
}

// The server's typed columns convert what they are given as the file's do, where the
// server's cast reads the value as the dialect does: whole numbers round half to even,
// dates are read from the canonical text or as the user types them, Yes/No is -1 for
// anything not 0. Text and binary values go in as they are: the server refuses text too
// long for its column.
QString SqlitePrinter::stored(const QString& value, const QString& schema, const QString& table, const QString& column) const
{
    if (!server())
        return storedValueSql(value, schema, table, column);
    const std::optional<FieldShape> shape = catalog_ ? shapeOfDeclaredType(catalog_->columnType(table, column)) : std::nullopt;
    if (!shape)
        return value;
    switch (shape->type) {
    case dbBoolean: return QStringLiteral("(CASE WHEN CAST(%1 AS double precision) <> 0 THEN -1 ELSE 0 END)").arg(value);
    case dbByte: return QStringLiteral("CAST(tv_towhole(CAST(%1 AS double precision), 0, 255) AS smallint)").arg(value);
    case dbInteger: return QStringLiteral("CAST(tv_towhole(CAST(%1 AS double precision), -32768, 32767) AS smallint)").arg(value);
    case dbLong:
        return QStringLiteral("CAST(tv_towhole(CAST(%1 AS double precision), -2147483648, 2147483647) AS integer)").arg(value);
    case dbCurrency: return QStringLiteral("CAST(%1 AS numeric(19,4))").arg(value);
    // A Single is kept as a full double, as in the file.
    case dbSingle:
    case dbDouble: return QStringLiteral("CAST(%1 AS double precision)").arg(value);
    case dbDate: return QStringLiteral("tv_todate(%1)").arg(value);
    case dbText:
    case dbMemo:
    case dbLongBinary: return value;
    }
    return value;
}

QString SqlitePrinter::serverArithmetic(const ast::Expr& expr) const
{
    const ast::Expr& left = *expr.operands[0];
    const ast::Expr& right = *expr.operands[1];
    const QString a = expression(left);
    const QString b = expression(right);
    switch (expr.op) {
    case ast::Operator::Concat:
        return QStringLiteral("tv_concat(%1, %2)").arg(asText(a, left), asText(b, right));
    case ast::Operator::Add:
        // + moves a date by days and joins two texts.
        if (left.type == dbDate)
            return QStringLiteral("tv_adddays(%1, %2)").arg(a, asReal(b, right));
        if (right.type == dbDate)
            return QStringLiteral("tv_adddays(%1, %2)").arg(b, asReal(a, left));
        if (isText(left.type) && isText(right.type))
            return QStringLiteral("(%1 || %2)").arg(a, b);
        return QStringLiteral("(%1 + %2)").arg(asNumber(a, left), asNumber(b, right));
    case ast::Operator::Subtract:
        if (left.type == dbDate && right.type == dbDate)
            return QStringLiteral("CAST(EXTRACT(EPOCH FROM (%1 - %2)) / 86400 AS double precision)").arg(a, b);
        if (left.type == dbDate)
            return QStringLiteral("tv_adddays(%1, - %2)").arg(a, asReal(b, right));
        return QStringLiteral("(%1 - %2)").arg(asNumber(a, left), asNumber(b, right));
    case ast::Operator::Multiply:
        return QStringLiteral("(%1 * %2)").arg(asNumber(a, left), asNumber(b, right));
    case ast::Operator::Divide:
        // Real division, also of two whole numbers.
        return QStringLiteral("tv_divide(%1, %2)").arg(asReal(a, left), asReal(b, right));
    case ast::Operator::IntegerDivide:
        // \ and Mod round their operands (half to even) first.
        return QStringLiteral("CAST(trunc(round(%1) / round(%2)) AS bigint)").arg(asReal(a, left), asReal(b, right));
    case ast::Operator::Modulo:
        return QStringLiteral("(CAST(round(%1) AS bigint) % CAST(round(%2) AS bigint))").arg(asReal(a, left), asReal(b, right));
    case ast::Operator::Power:
        return QStringLiteral("power(%1, %2)").arg(asReal(a, left), asReal(b, right));
    default:
        return {};
    }
}

// Gives the rest of the printer access to asNumber, which is local to this file; serverText does
// the same for asText.
QString SqlitePrinter::serverNumber(const ast::Expr& expr) const { return asNumber(expression(expr), expr); }

QString SqlitePrinter::serverText(const ast::Expr& expr) const { return asText(expression(expr), expr); }

// The server's LIKE cannot compare under the text collation and knows neither # nor [...]:
// the dialect's pattern becomes a regular expression (tv_like_regex), matched against the
// case-folded text.
QString SqlitePrinter::serverLike(const ast::Expr& expr) const
{
    // The explicit collation overrides the text column's own for the match. Both operands go
    // through serverText, so numbers and dates are matched by their text form.
    const QString match = QStringLiteral("(tv_fold(%1) COLLATE %2 ~ tv_like_regex(%3))")
                              .arg(serverText(*expr.operands[0]), quoteIdentifier(QLatin1String(FoldCollation)),
                                   serverText(*expr.operands[1]));
    // NOT is put around the whole match, so a Null operand gives Null either way and the row
    // passes neither Like nor Not Like.
    return expr.negated ? QStringLiteral("(NOT %1)").arg(match) : match;
}

// Takes the arguments already printed, in the order of call.operands. The server's own form is
// preferred, and the printer shared with SQLite serves names that have none.
QString SqlitePrinter::serverCall(const ast::Expr& call, const QStringList& arguments) const
{
    const BuiltInFunction* function = findBuiltInFunction(call.name);
    // Names are matched without regard to case, and the $ variants share the plain form, so Left$
    // is found as left.
    QString name = call.name.toLower();
    if (name.endsWith(u'$'))
        name.chop(1);
    if (const auto form = serverForms().constFind(name); form != serverForms().constEnd())
        return (*form)(call.operands, arguments);
    // The lookup result is used without a test, so a name with no server form must be one of the
    // built-in functions.
    return function->print(arguments);
}

} // namespace engine::sql
