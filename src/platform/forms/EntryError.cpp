/*
 * Rewords engine errors about a value that did not fit its field: entryError() chooses by error
 * number, and whatItTakes() supplies the phrase for the field's type. The number is kept, so code
 * that tests it still works.
 */
#include "platform/forms/EntryError.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"

namespace forms {
namespace {

// What a field of this type takes, following "must be".
QString whatItTakes(engine::DataType type)
{
    switch (type) {
    case engine::dbBoolean: return QStringLiteral("Yes or No");
    case engine::dbByte: return QStringLiteral("a whole number from 0 to 255");
    case engine::dbInteger: return QStringLiteral("a whole number from -32768 to 32767");
    case engine::dbLong: return QStringLiteral("a whole number from -2147483648 to 2147483647");
    case engine::dbCurrency:
    case engine::dbSingle:
    case engine::dbDouble: return QStringLiteral("a number, such as 12.5");
    case engine::dbDate:
        // Today's date serves as the example, written in the format of ShortDate().
        return QStringLiteral("a date, such as %1").arg(runtime::ShortDate(runtime::Clock::today()));
    case engine::dbText:
    case engine::dbMemo:
    // No phrase for these types: the empty result makes entryError() return the engine's error
    // unchanged.
    case engine::dbLongBinary: break;
    }
    return QString();
}

} // namespace

engine::EngineError entryError(const engine::EngineError& error, const QString& caption, const engine::Field& field)
{
    switch (error.number()) {
    case engine::err::FieldTooSmall:
        // For caption "Name" and size 40: "Name can hold at most 40 characters."
        return engine::EngineError(error.number(),
                                   QStringLiteral("%1 can hold at most %2 characters.").arg(caption).arg(field.Size()));
    case engine::err::ConversionError:
    case engine::err::TypeMismatch:
        if (const QString takes = whatItTakes(field.Type()); !takes.isEmpty())
            return engine::EngineError(error.number(), QStringLiteral("%1 must be %2.").arg(caption, takes));
        break;
    default: break;
    }
    return error;
}

} // namespace forms
