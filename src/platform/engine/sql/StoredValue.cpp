/*
 * Converts values between the form a caller supplies and the form a column keeps: storedValue on
 * the way in, presentedValue on the way out. Both choose by column type and pass null through as
 * an invalid QVariant. Inside, Yes/No is -1 or 0 and a date is canonical text. Numbers are read by
 * numberOf and narrowed by wholeNumber, and a value that does not fit ends in an EngineError
 * naming the field. Reading a Yes/No kept as text goes back through storedValue, so both
 * directions accept the same words.
 */
#include "platform/engine/StoredValue.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/sql/Values.h"
#include "platform/runtime/Dates.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/RuntimeError.h"

#include <QLocale>

#include <cmath>

namespace engine {

namespace {

// Being noreturn, it can close a branch or a function that would otherwise have to return a value.
[[noreturn]] void conversionError(const QVariant& value, const QString& fieldName, const char* typeWord)
{
    throw EngineError(err::ConversionError,
                      QStringLiteral("The value '%1' cannot be stored in the field '%2', which holds %3.")
                          .arg(value.toString(), fieldName, QLatin1String(typeWord)));
}

// Goes by the variant's type, not its content, so the text "12" is not a number here. Bool counts
// as one, and callers that need it treated differently test for it themselves.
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
    // The default locale is tried first and the C locale only when that fails. Under a German
    // locale "1.234" is therefore read as 1234, not as 1.234. Empty text fails both and gives no
    // number.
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
            // CInt covers a wider range than a byte, so 300 gets through it and is refused by the
            // check that follows.
            const qint16 v = runtime::CInt(*number);
            if (v < 0 || v > 255)
                conversionError(value, fieldName, "whole numbers from 0 to 255");
            return v;
        }
        case dbInteger: return runtime::CInt(*number);
        default: return runtime::CLng(*number);
        }
    } catch (const runtime::RuntimeError&) {
        // Turns the runtime's own error into the engine's, which names the field and the range it
        // holds.
        conversionError(value, fieldName, type == dbInteger ? "whole numbers from -32768 to 32767"
                                                            : "whole numbers of 32 bits");
    }
}

} // namespace

// The size matters for dbText alone, and the field name serves the error messages.
QVariant storedValue(const QVariant& value, DataType type, int size, const QString& fieldName)
{
    // Tested ahead of the types so that no conversion can turn null into 0 or an empty text.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (type) {
    case dbBoolean: {
        // Any number other than zero becomes -1, so 5 and true are both kept as -1.
        if (isNumber(value))
            return value.toDouble() != 0 ? -1 : 0;
        const QString word = value.toString().trimmed().toLower();
        if (word == QLatin1String("yes") || word == QLatin1String("true") || word == QLatin1String("on"))
            return -1;
        if (word == QLatin1String("no") || word == QLatin1String("false") || word == QLatin1String("off"))
            return 0;
        // Reached by text that is none of the words above: "2" gives -1 and "0" gives 0.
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
        // The finite check is needed because QLocale also reads words such as "inf" and "nan" as
        // numbers.
        if (!number || !std::isfinite(*number))
            conversionError(value, fieldName, "numbers");
        // A currency amount has at most 15 digits before its four decimals.
        if (type == dbCurrency && std::fabs(*number) > 922'337'203'685'477.5807)
            conversionError(value, fieldName, "currency amounts from -922337203685477.5808 to 922337203685477.5807");
        return *number;
    }
    case dbDate: {
        if (value.typeId() == QMetaType::QDateTime)
            return runtime::CanonicalDateText(value.toDateTime());
        if (value.typeId() == QMetaType::QDate)
            return runtime::CanonicalDateText(value.toDate());
        // A number is a day number, the time of day its fraction.
        if (isNumber(value) && value.typeId() != QMetaType::Bool) {
            const double days = value.toDouble();
            // The size test comes first so that fromDayNumber never sees an enormous number.
            // Infinity and NaN fail the comparison too and give an invalid QDateTime, which the
            // next check refuses.
            const QDateTime moment = std::fabs(days) < 3.0e6 ? sql::values::fromDayNumber(days) : QDateTime();
            if (!moment.isValid() || moment.date().year() < 100 || moment.date().year() > 9999)
                conversionError(value, fieldName, "dates");
            return runtime::CanonicalDateText(moment);
        }
        const QString text = value.toString();
        // Canonical text is tried before free parsing, so a date that is already in stored form
        // keeps its meaning and is not read by the looser rules of ParseDate.
        if (const auto stored = runtime::FromCanonicalDateText(text))
            return runtime::CanonicalDateText(*stored);
        if (const auto parsed = runtime::ParseDate(text))
            return runtime::CanonicalDateText(*parsed);
        conversionError(value, fieldName, "dates");
    }
    case dbText:
    case dbMemo: {
        // Spelled out because QVariant would write a Bool in lower case. For the length check,
        // size() counts UTF-16 units and is never below the character count, so the costlier
        // toUcs4() runs just for suspects: ten emoji take 20 units but fit a field of 10. A size
        // of 0 sets no limit.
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
        // Text follows the same words as storing, so "Yes" reads as true, and text that is no
        // Yes/No value throws.
        return stored.typeId() == QMetaType::QString ? QVariant(storedValue(stored, dbBoolean, 0, {}).toInt() != 0)
                                                     : QVariant(stored.toDouble() != 0);
    case dbByte:
    case dbInteger:
    case dbLong:
        // A computed whole number beyond 32 bits is carried whole, never cut.
        if (stored.typeId() == QMetaType::LongLong && stored.toLongLong() == int(stored.toLongLong()))
            return QVariant(int(stored.toLongLong()));
        // Reached by 4000000000, for example, which an int would turn into -294967296, and by
        // values of other types, which pass unchanged.
        return stored;
    case dbCurrency:
    case dbSingle:
    case dbDouble:
        // A whole number beyond 32 bits (a computed one) stays whole and exact.
        if (stored.typeId() == QMetaType::LongLong && stored.toLongLong() != int(stored.toLongLong()))
            return stored;
        // Smaller whole numbers do become doubles, so 5 reads as 5.0, while text is handed back
        // untouched.
        return stored.typeId() == QMetaType::QString ? stored : QVariant(stored.toDouble());
    case dbDate:
        // A date without a time of day reads as a date; one with a time as a date and time.
        if (stored.typeId() == QMetaType::QString) {
            if (const auto moment = runtime::ParseCanonicalDateText(stored.toString())) {
                if (moment->time == QTime(0, 0))
                    return moment->date;
                return runtime::WallClock(moment->date, moment->time);
            }
        }
        // Text that is not a canonical date is returned as it is instead of raising an error.
        return stored;
    case dbText:
    case dbMemo:
        // A number kept in a text column is presented as text, 12 as "12".
        return stored.typeId() == QMetaType::QString ? stored : QVariant(stored.toString());
    case dbLongBinary:
        return stored;
    }
    return stored;
}

} // namespace engine
