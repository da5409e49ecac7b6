/*
 * Translates single values between QVariant and the binary form libpq exchanges. On the way out,
 * parameterFor chooses a server type from the variant's own type and packs the value big-endian;
 * on the way back, columnValue picks a decoder by the type number the result reports. The decoders
 * read raw bytes, so the result must have been requested in binary format. Dates of every kind are
 * counted from 2000-01-01 and end in canonicalText, which alone enforces the year range.
 */
#include "platform/engine/postgres/ServerValues.h"

#include "platform/engine/EngineError.h"

#include <QDateTime>
#include <QtEndian>

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <limits>

namespace engine::postgres {

namespace {

// The server's type numbers (pg_type.dat), fixed since long.
namespace oid {
constexpr Oid Bool = 16, Bytea = 17, Char = 18, Name = 19, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25, ObjectId = 26,
              Float4 = 700, Float8 = 701, Unknown = 705, Bpchar = 1042, Varchar = 1043, Date = 1082,
              Timestamp = 1114, TimestampTz = 1184, Numeric = 1700;
}

// The server counts days and microseconds from 2000-01-01.
const qint64 EpochJulianDay = QDate(2000, 1, 1).toJulianDay();
constexpr qint64 MicrosecondsPerDay = 86'400'000'000LL;

// Copies instead of casting the pointer, since a value inside a result need not be aligned for T.
// The caller must know that sizeof(T) bytes are there.
template <typename T> T readBig(const char* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return qFromBigEndian(value);
}

template <typename T> QByteArray big(T value)
{
    value = qToBigEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

double floatOf(quint64 bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Fills from the right with leading zeros and writes no terminator: 7 in 2 digits gives "07". The
// value must not be negative, or the remainders would give characters below '0'.
void putDigits(char* at, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        at[i] = char('0' + value % 10);
}

// "YYYY-MM-DD HH:MM:SS", as runtime::CanonicalDateText writes it, for the years the engine keeps.
QString canonicalText(const QDate& date, qint64 secondOfDay)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);   // one calendar reckoning instead of three
    // An invalid QDate yields year 0 and so is refused here too. The upper bound keeps the year
    // within its four places.
    if (year < 1 || year > 9999)
        throw EngineError(err::ConversionError, QStringLiteral("The server holds a date outside the years 1 to 9999."));
    char text[19] = {0, 0, 0, 0, '-', 0, 0, '-', 0, 0, ' ', 0, 0, ':', 0, 0, ':', 0, 0};
    putDigits(text, year, 4);
    putDigits(text + 5, month, 2);
    putDigits(text + 8, day, 2);
    putDigits(text + 11, int(secondOfDay / 3600), 2);
    putDigits(text + 14, int(secondOfDay / 60 % 60), 2);
    putDigits(text + 17, int(secondOfDay % 60), 2);
    return QString::fromLatin1(text, sizeof text);
}

QString timestampText(qint64 microseconds)
{
    // The two extremes are the server's infinity and -infinity. They are caught before the
    // division, which would turn them into ordinary days some 292,000 years away.
    if (microseconds == std::numeric_limits<qint64>::max() || microseconds == std::numeric_limits<qint64>::min())
        throw EngineError(err::ConversionError, QStringLiteral("The server holds an infinite date."));
    // Whole seconds, as dates are kept; the floor also for days before 2000.
    qint64 day = microseconds / MicrosecondsPerDay;
    qint64 rest = microseconds % MicrosecondsPerDay;
    // Division truncates towards zero, so a negative remainder borrows a day: -1 microsecond gives
    // day 0, rest -1, which becomes day -1, rest 86,399,999,999, hence 1999-12-31 23:59:59.
    if (rest < 0) {
        --day;
        rest += MicrosecondsPerDay;
    }
    return canonicalText(QDate::fromJulianDay(EpochJulianDay + day), rest / 1'000'000);
}

QString localTimestampText(qint64 microseconds)
{
    // A moment: shown at this desk's wall clock.
    const qint64 msecsSince2000 = microseconds / 1000;
    const QDateTime local = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(msecsSince2000).toLocalTime();
    return canonicalText(local.date(), local.time().msecsSinceStartOfDay() / 1000);
}

double numericValue(const char* bytes, int length)
{
    // ndigits, weight (of the first digit, in powers of 10000), sign, display scale, digits.
    const int count = readBig<qint16>(bytes);
    const int weight = readBig<qint16>(bytes + 2);
    const quint16 sign = readBig<quint16>(bytes + 4);
    // NaN and the infinities are told by the sign word alone and carry no digits, so they must be
    // recognised before the zero count below is taken as 0.
    if (sign == 0xC000)
        return std::numeric_limits<double>::quiet_NaN();
    if (sign == 0xD000)
        return std::numeric_limits<double>::infinity();
    if (sign == 0xF000)
        return -std::numeric_limits<double>::infinity();
    if (length < 8 + 2 * count || count == 0)
        return 0.0;
    // Written out as decimal digits and read by the standard library, which rounds exactly.
    char text[64 + 4 * 1000];
    char* at = text;
    if (sign == 0x4000)
        *at++ = '-';
    // Caps the groups at what the buffer holds; its 64 spare characters take the sign, the 'e' and
    // the exponent. Groups beyond the cap lie far below a double's precision.
    const int written = std::min(count, 1000);
    for (int i = 0; i < written; ++i) {
        putDigits(at, readBig<qint16>(bytes + 8 + 2 * i), 4);
        at += 4;
    }
    *at++ = 'e';
    // The digits stand as one whole number, so the exponent puts the decimal point back. 12345.67
    // arrives as groups 1, 2345, 6700 with weight 1: the text is 000123456700 and the exponent 4 *
    // (1 - 3 + 1) = -4.
    at = std::to_chars(at, at + 16, 4 * (weight - written + 1)).ptr;
    double value = 0;
    std::from_chars(text, at, value);
    return value;
}

} // namespace

Parameter parameterFor(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool: return {oid::Int2, false, big<qint16>(value.toBool() ? -1 : 0)};
    // Every integer width is widened to eight bytes, because the byte count must match the int8
    // type sent with it.
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return {oid::Int8, false, big<qint64>(value.toLongLong())};
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &number, sizeof bits);
        return {oid::Float8, false, big<quint64>(bits)};
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // The day and time of day the value shows, never converted between zones.
        const QDate date = value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
        const QTime time = value.typeId() == QMetaType::QDate ? QTime(0, 0) : value.toDateTime().time();
        if (!date.isValid() || !time.isValid())
            throw EngineError(err::ConversionError, QStringLiteral("The value is not a valid date."));
        // Fractions of a second are dropped, as in timestampText: 2000-01-02 00:00:01.750 becomes
        // 86,401,000,000.
        const qint64 microseconds = (date.toJulianDay() - EpochJulianDay) * MicrosecondsPerDay
            + qint64(time.msecsSinceStartOfDay() / 1000) * 1'000'000;
        return {oid::Timestamp, false, big<qint64>(microseconds)};
    }
    case QMetaType::QByteArray: return {oid::Bytea, false, value.toByteArray()};
    default: return {oid::Text, false, value.toString().toUtf8()};
    }
}

QVariant columnValue(const PGresult* result, int row, int column)
{
    // Must come first: a null has no bytes, and the fixed-width decoders below would read past its
    // empty value.
    if (PQgetisnull(result, row, column))
        return QVariant();
    const char* bytes = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (PQftype(result, column)) {
    case oid::Int2: return qint64(readBig<qint16>(bytes));
    case oid::Int4: return qint64(readBig<qint32>(bytes));
    case oid::Int8: return qint64(readBig<qint64>(bytes));
    // Read unsigned, so that ids above 2,147,483,647 stay positive in the qint64.
    case oid::ObjectId: return qint64(readBig<quint32>(bytes));
    case oid::Bool: return qint64(bytes[0] ? -1 : 0);
    // The four bytes must be taken as a float before widening, since their bit layout is not a
    // double's.
    case oid::Float4: {
        const quint32 bits = readBig<quint32>(bytes);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return double(value);
    }
    case oid::Float8: return floatOf(readBig<quint64>(bytes));
    case oid::Numeric: return numericValue(bytes, length);
    case oid::Text:
    case oid::Varchar:
    case oid::Bpchar:
    case oid::Name:
    case oid::Char:
    case oid::Unknown: return QString::fromUtf8(bytes, length);
    case oid::Bytea: return QByteArray(bytes, length);
    case oid::Timestamp: return timestampText(readBig<qint64>(bytes));
    case oid::TimestampTz: return localTimestampText(readBig<qint64>(bytes));
    // The day count is signed, so days before 2000 are negative. The time part is always 00:00:00,
    // and an infinite date falls outside the year range and is refused.
    case oid::Date: return canonicalText(QDate::fromJulianDay(EpochJulianDay + readBig<qint32>(bytes)), 0);
    default:
        throw EngineError(err::TypeMismatch, QStringLiteral("The column '%1' has a server type (%2) the engine cannot read.")
                                                 .arg(QString::fromUtf8(PQfname(result, column)))
                                                 .arg(PQftype(result, column)));
    }
}

} // namespace engine::postgres
