/*
 * Converts between a comma-separated list of right names and a bit mask, with BitNames as the
 * table both directions search. parse() accepts the names in any order and case, while text()
 * writes them in the order of the table, so "Insert,UPDATE" becomes 8 | 4 = 12 and comes back as
 * "update,insert".
 */
#include "platform/engine/security/RightBits.h"

#include "platform/engine/EngineError.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>

namespace engine::security::Rights {

namespace {

const std::array<std::pair<Bit, const char*>, 6> BitNames{{
    {Open, "open"},
    {Read, "read"},
    {Update, "update"},
    {Insert, "insert"},
    {Delete, "delete"},
    {Administer, "administer"},
}};

EngineError notARight(const QString& name)
{
    return EngineError(err::InvalidArgument,
                       QStringLiteral("'%1' is not a right; the rights are open, read, update, insert, delete, "
                                      "administer and all.")
                           .arg(name));
}

} // namespace

unsigned parse(const QString& text)
{
    if (text.trimmed().isEmpty())
        throw notARight(text);
    unsigned bits = 0;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString name = piece.trimmed().toLower();
        if (name == QLatin1String("all")) {
            bits |= All;
            continue;
        }
        const auto named = std::find_if(BitNames.begin(), BitNames.end(),
                                        [&](const auto& entry) { return name == QLatin1String(entry.second); });
        // An empty piece matches no name either, so "read," is rejected rather than read as
        // "read".
        if (named == BitNames.end())
            throw notARight(piece.trimmed());
        bits |= named->first;
    }
    return bits;
}

QString text(unsigned bits)
{
    // Bits beyond All do not matter here or in the loop below: 64 | 2 gives "read".
    if ((bits & All) == All)
        return QStringLiteral("all");
    QStringList held;
    for (const auto& [bit, name] : BitNames) {
        if (bits & bit)
            held << QLatin1String(name);
    }
    return held.join(QLatin1Char(','));
}

} // namespace engine::security::Rights
