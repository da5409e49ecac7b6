#include "platform/engine/Cell.h"

#include "platform/engine/StoredValue.h"

#include <sqlite3.h>

namespace engine {

namespace {

// The stored text of a date and time: exactly this long, as the file's own check holds it.
constexpr int StoredMomentLength = 19;

} // namespace

Cell::Cell(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::UnknownType: break;
    case QMetaType::Double:
    case QMetaType::Float: value_ = stored.toDouble(); break;
    case QMetaType::QString: {
        // Held as read(sqlite3_stmt*) holds it: the stored text of a date as its parts.
        const QString text = stored.toString();
        if (text.size() == StoredMomentLength) {
            if (const auto moment = runtime::ParseCanonicalDateText(QStringView(text))) {
                value_ = *moment;
                break;
            }
        }
        value_ = text;
        break;
    }
    case QMetaType::QByteArray: value_ = stored.toByteArray(); break;
    default: value_ = stored.toLongLong(); break;
    }
}

void Cell::read(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: value_ = qint64(sqlite3_column_int64(statement, column)); break;
    case SQLITE_FLOAT: value_ = sqlite3_column_double(statement, column); break;
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const int bytes = sqlite3_column_bytes(statement, column);
        if (bytes == StoredMomentLength) {
            if (const auto moment = runtime::ParseCanonicalDateText(QLatin1StringView(text, bytes))) {
                value_ = *moment;
                break;
            }
        }
        value_ = QString::fromUtf8(text, bytes);
        break;
    }
    case SQLITE_BLOB:
        value_ = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                            sqlite3_column_bytes(statement, column));
        break;
    default: value_ = std::monostate(); break;
    }
}

QVariant Cell::stored() const
{
    if (const auto* number = std::get_if<qint64>(&value_))
        return QVariant(*number);
    if (const auto* number = std::get_if<double>(&value_))
        return QVariant(*number);
    if (const auto* text = std::get_if<QString>(&value_))
        return QVariant(*text);
    if (const auto* bytes = std::get_if<QByteArray>(&value_))
        return QVariant(*bytes);
    if (const auto* moment = std::get_if<runtime::StoredMoment>(&value_))
        return QVariant(runtime::CanonicalDateText(*moment));
    return QVariant();
}

QVariant Cell::presented(DataType type) const
{
    // The forms a walk meets are read straight; the others as any stored value is read.
    if (isNull())
        return QVariant();
    if (const auto* whole = std::get_if<qint64>(&value_)) {
        // A computed whole number beyond 32 bits stays whole and exact.
        const bool fits = *whole == int(*whole);
        switch (type) {
        case dbBoolean: return QVariant(*whole != 0);
        case dbByte:
        case dbInteger:
        case dbLong: return fits ? QVariant(int(*whole)) : QVariant(*whole);
        case dbCurrency:
        case dbSingle:
        case dbDouble: return fits ? QVariant(double(*whole)) : QVariant(*whole);
        default: break;
        }
    } else if (const auto* number = std::get_if<double>(&value_)) {
        if (type == dbBoolean)
            return QVariant(*number != 0);
        if (type != dbText && type != dbMemo && type != dbDate && type != dbLongBinary)
            return QVariant(*number);
    } else if (const auto* text = std::get_if<QString>(&value_)) {
        if (type == dbText || type == dbMemo)
            return QVariant(*text);
    } else if (const auto* moment = std::get_if<runtime::StoredMoment>(&value_)) {
        // A date without a time of day reads as a date; one with a time as a date and time.
        if (type == dbDate)
            return moment->time == QTime(0, 0) ? QVariant(moment->date) : QVariant(runtime::WallClock(moment->date, moment->time));
    }
    return presentedValue(stored(), type);
}

} // namespace engine
