/*
 * Supplies the fallbacks for texts that fit no ordinary layout: one tries month-name layouts in
 * turn until ReadDate accepts one, the other only completes the text with a year and leaves
 * reading it to the caller.
 */
#include "platform/runtime/DateGrammar.h"

#include "platform/runtime/Clock.h"

#include <QRegularExpression>
#include <QStringList>

namespace runtime {

std::optional<QDate> ReadWordDate(const QString& text)
{
    static const QStringList formats{QStringLiteral("MMMM d, yy"), QStringLiteral("MMMM d yy"),
                                     QStringLiteral("d MMMM yy"), QStringLiteral("d-MMMM-yy"),
                                     QStringLiteral("d. MMMM yy")};
    const QString simplified = text.simplified();
    for (const QString& format : formats) {
        if (const std::optional<QDate> date = ReadDate(simplified, format))
            return date;
    }
    return std::nullopt;
}

std::optional<QString> WithThisYear(const QString& text)
{
    static const QRegularExpression dayAndMonth(QStringLiteral(R"(^\s*\d{1,2}([/.-])\d{1,2}\s*$)"));
    const QRegularExpressionMatch match = dayAndMonth.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The result has two separators and so cannot match dayAndMonth again, which ends the
    // recursion in readUserDate.
    return text.trimmed() + match.captured(1) + QString::number(Clock::today().year());
}

} // namespace runtime
