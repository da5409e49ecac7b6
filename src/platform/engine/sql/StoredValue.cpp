/*
 * Converts values on their way into a field and back out, and tells whether SQLite would keep a
 * bound value unchanged. storedValue brings a value to the one form its field type is kept in: -1
 * or 0 for Yes/No, canonical text for dates, four decimals for currency. Input that does not fit
 * throws an EngineError naming the field. presentedValue goes the other way and is lenient,
 * handing on most values it does not recognise as they are. Null stays Null in both directions.
 * The functions keep no state, though reading numbers from text depends on the default locale.
 */
#include "platform/engine/StoredValue.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/sql/Values.h"
#include "platform/runtime/Dates.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/RuntimeError.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// Being noreturn, it lets callers use it as the last statement of a branch that would otherwise
// have to return a value; typeWord completes the phrase "which holds".
[[noreturn]] void conversionError(const QVariant& value, const QString& fieldName, const char* typeWord)
{
    throw EngineError(err::ConversionError,
                      QStringLiteral("The value '%1' cannot be stored in the field '%2', which holds %3.")
                          .arg(value.toString(), fieldName, QLatin1String(typeWord)));
}

// A currency amount keeps four decimals: the amount its 15 significant digits give (as
// the server reads a double), rounded half away from zero (as its numeric(19,4) does).
double currencyAmount(double number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.14e", std::fabs(number));   // d.dddddddddddddde±X
    // The sign was taken off, so the layout is fixed: a digit at 0, the point at 1, fourteen
    // decimals at 2 to 15, "e" at 16 and the exponent from 17. For 1.00005 digits is
    // 100005000000000 and shift is -10. Dividing by 10^10 gives 10000 with a remainder of exactly
    // one half, which rounds up to 10001, or 1.0001. Working on the printed digits keeps the
    // binary error of the double out of that decision.
    qint64 digits = text[0] - '0';
    for (int i = 2; i < 16; ++i)
        digits = digits * 10 + (text[i] - '0');
    // The amount is digits × 10^(exponent - 14); in ten-thousandths, × 10^(exponent - 10).
    const int shift = std::atoi(text + 17) - 10;
    if (shift >= 0)
        return std::copysign(std::strtod(text, nullptr), number);   // four decimals or fewer
    qint64 units = 0;
    // Fifteen digits divided by 10^18 or more are far below one half, so units stays 0; the bound
    // also keeps divisor and the doubled remainder within 64 bits.
    if (shift > -18) {
        qint64 divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        units = digits / divisor + (2 * (digits % divisor) >= divisor ? 1 : 0);
    }
    return std::copysign(double(units) / 10000.0, number);
}

// Judged by the type held and not by the content: the text "12" is not a number here, while a Bool
// is.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

std::optional<double> numberOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? -1.0 : 0.0;
    if (isNumber(value))
        return value.toDouble();
    const QString text = value.toString().trimmed();
    bool ok = false;
    // The default locale is tried first, so "1,5" is one and a half where the comma is the decimal
    // sign; what it rejects is read again with a point. Empty text fails both and gives nullopt.
    double number = QLocale().toDouble(text, &ok);
    if (!ok)
        number = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return number;
}

qint64 wholeNumber(const QVariant& value, DataType type, const QString& fieldName)
{
    const auto number = numberOf(value);
    if (!number)
        conversionError(value, fieldName, "whole numbers");
    try {
        switch (type) {
        case dbByte: {
            // CInt lets through more than a byte holds, so 300 gets past it and is turned away by
            // the range test.
            const qint16 v = runtime::CInt(*number);
            if (v < 0 || v > 255)
                conversionError(value, fieldName, "whole numbers from 0 to 255");
            return v;
        }
        case dbInteger: return runtime::CInt(*number);
        default: return runtime::CLng(*number);
        }
    } catch (const runtime::RuntimeError&) {
        // The runtime's error knows nothing of fields, so it is replaced by one that names the
        // field.
        conversionError(value, fieldName, type == dbInteger ? "whole numbers from -32768 to 32767"
                                                            : "whole numbers of 32 bits");
    }
}

} // namespace

QVariant storedValue(const QVariant& value, DataType type, int size, const QString& fieldName)
{
    // Null passes for every type, so whether a field is required is not decided here.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (type) {
    case dbBoolean: {
        if (isNumber(value))
            return value.toDouble() != 0 ? -1 : 0;
        // Words are tried before numbers. Text that is neither word nor number is refused, while
        // "0" gives 0 and "2" gives -1 like any other number but zero.
        const QString word = value.toString().trimmed().toLower();
        if (word == QLatin1String("yes") || word == QLatin1String("true") || word == QLatin1String("on"))
            return -1;
        if (word == QLatin1String("no") || word == QLatin1String("false") || word == QLatin1String("off"))
            return 0;
        if (const auto number = numberOf(value))
            return *number != 0 ? -1 : 0;
        conversionError(value, fieldName, "Yes or No");
    }
    case dbByte:
    case dbInteger:
    case dbLong:
        return QVariant(wholeNumber(value, type, fieldName));
    case dbCurrency:
    case dbSingle:
    case dbDouble: {
        const auto number = numberOf(value);
        if (!number || !std::isfinite(*number))
            conversionError(value, fieldName, "numbers");
        // A currency amount has at most 15 digits before its four decimals.
        if (type == dbCurrency && std::fabs(*number) > 922'337'203'685'477.5807)
            conversionError(value, fieldName, "currency amounts from -922337203685477.5808 to 922337203685477.5807");
        // The range was tested before rounding. Single and double values are returned alike, with
        // the full precision of a double.
        return type == dbCurrency ? currencyAmount(*number) : *number;
    }
    case dbDate: {
        if (value.typeId() == QMetaType::QDateTime)
            return runtime::CanonicalDateText(value.toDateTime());
        if (value.typeId() == QMetaType::QDate)
            return runtime::CanonicalDateText(value.toDate());
        // A number is a day number, the time of day its fraction.
        if (isNumber(value) && value.typeId() != QMetaType::Bool) {
            const double days = value.toDouble();
            // The bound turns away hopeless numbers before the call, and NaN with them, since it
            // compares as false. The year test then sets the real limits, 100 to 9999.
            const QDateTime moment = std::fabs(days) < 3.0e6 ? sql::values::fromDayNumber(days) : QDateTime();
            if (!moment.isValid() || moment.date().year() < 100 || moment.date().year() > 9999)
                conversionError(value, fieldName, "dates");
            return runtime::CanonicalDateText(moment);
        }
        const QString text = value.toString();
        // Canonical text is recognised first, so a value that was already stored is not put
        // through the looser reading of ParseDate.
        if (const auto stored = runtime::FromCanonicalDateText(text))
            return runtime::CanonicalDateText(*stored);
        if (const auto parsed = runtime::ParseDate(text))
            return runtime::CanonicalDateText(*parsed);
        conversionError(value, fieldName, "dates");
    }
    case dbText:
    case dbMemo: {
        // Written out because QVariant would give "true" in lower case. In the length check below,
        // size() counts UTF-16 units, so the costlier count of characters is made only when that
        // is exceeded: an emoji has two units but fits a field of size 1. A size of 0 sets no
        // limit, and a memo has none.
        const QString text = value.typeId() == QMetaType::Bool ? (value.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                                                                 : value.toString();
        // Counted in characters, as the file's own check counts them.
        if (type == dbText && size > 0 && text.size() > size && text.toUcs4().size() > size)
            throw EngineError(err::FieldTooSmall,
                              QStringLiteral("The text is too long for the field '%1', which holds %2 characters.")
                                  .arg(fieldName).arg(size));
        return text;
    }
    case dbLongBinary:
        return value.toByteArray();
    }
    return value;
}

QVariant presentedValue(const QVariant& stored, DataType type)
{
    if (!stored.isValid() || stored.isNull())
        return QVariant();
    switch (type) {
    case dbBoolean:
        // Text is read by the same words as when storing, so text that means neither Yes nor No
        // throws here as well, with an empty field name.
        return stored.typeId() == QMetaType::QString ? QVariant(storedValue(stored, dbBoolean, 0, {}).toInt() != 0)
                                                     : QVariant(stored.toDouble() != 0);
    case dbByte:
    case dbInteger:
    case dbLong:
        // A computed whole number beyond 32 bits is carried whole, never cut.
        if (stored.typeId() == QMetaType::LongLong && stored.toLongLong() == int(stored.toLongLong()))
            return QVariant(int(stored.toLongLong()));
        // Reached by what does not fit an int and by every other type: 2147483648 would turn
        // negative as an int, fails the comparison and is returned as it came.
        return stored;
    case dbCurrency:
    case dbSingle:
    case dbDouble:
        // A whole number beyond 32 bits (a computed one) stays whole and exact.
        if (stored.typeId() == QMetaType::LongLong && stored.toLongLong() != int(stored.toLongLong()))
            return stored;
        // A whole number that fits 32 bits becomes a double, so 7 reads as 7.0; text is not forced
        // into a number.
        return stored.typeId() == QMetaType::QString ? stored : QVariant(stored.toDouble());
    case dbDate:
        // A date without a time of day reads as a date; one with a time as a date and time.
        if (stored.typeId() == QMetaType::QString) {
            if (const auto moment = runtime::ParseCanonicalDateText(stored.toString())) {
                // Midnight cannot be told from a missing time, so a date stored with the time
                // 00:00 comes back as a plain date. Text that is not canonical is returned
                // unchanged below.
                if (moment->time == QTime(0, 0))
                    return moment->date;
                return runtime::WallClock(moment->date, moment->time);
            }
        }
        return stored;
    case dbText:
    case dbMemo:
        return stored.typeId() == QMetaType::QString ? stored : QVariant(stored.toString());
    case dbLongBinary:
        return stored;
    }
    return stored;
}

// True only when SQLite is sure to keep the value, in type and content, in a column of the
// declared type. A false means no more than that it might be changed, so it is the answer in
// doubtful cases.
bool readsBackAsWritten(const QVariant& bound, const QString& declaredType)
{
    // The affinity of a declared type, by SQLite's rules in their order.
    const QString type = declaredType.toUpper();
    enum class Affinity { Integer, Text, None, Real, Numeric };
    // The order decides when several words occur: a type named POINT contains INT and so has
    // integer affinity.
    const Affinity affinity = type.contains(QLatin1String("INT")) ? Affinity::Integer
        : type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT"))
        ? Affinity::Text
        : type.isEmpty() || type.contains(QLatin1String("BLOB")) ? Affinity::None
        : type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB"))
        ? Affinity::Real
        : Affinity::Numeric;
    switch (bound.typeId()) {
    case QMetaType::UnknownType: return false;   // Null
    case QMetaType::LongLong: return affinity == Affinity::Integer || affinity == Affinity::Numeric || affinity == Affinity::None;
    // Integer and numeric affinity turn a double such as 3.0 into the integer 3, and real affinity
    // does the reverse to whole numbers, hence the two different lists.
    case QMetaType::Double: return affinity == Affinity::Real || affinity == Affinity::None;
    case QMetaType::QByteArray: return true;     // a blob is stored as it is under every affinity
    case QMetaType::QString: {
        if (affinity == Affinity::Text || affinity == Affinity::None)
            return true;
        // Under a numeric affinity a text stays text when it cannot be a number (a date's
        // text has its colons).
        const QString text = bound.toString();
        // One character that no number contains is enough. "12a" passes; "2024-01-31" has only
        // digits and hyphens and is answered false, although it is not a number; empty text is
        // false too.
        return std::any_of(text.begin(), text.end(), [](QChar c) {
            return !c.isDigit() && !QStringLiteral(" +-.eE").contains(c);
        });
    }
    // Types not listed, a plain Int or Bool among them, give false.
    default: return false;
    }
}

} // namespace engine
