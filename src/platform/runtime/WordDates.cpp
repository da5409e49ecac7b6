#include "platform/runtime/DateGrammar.h"

#include "platform/runtime/Clock.h"

#include <QLocale>
#include <QRegularExpression>

namespace runtime {
namespace {

// The month a word names: its full or short name in the user's locale or in English, or
// the first three letters or more of one.
std::optional<int> monthOf(const QString& word)
{
    if (word.size() < 3)
        return std::nullopt;
    for (const QLocale& locale : {QLocale(), QLocale::c()}) {
        for (int month = 1; month <= 12; ++month) {
            for (const QLocale::FormatType form : {QLocale::LongFormat, QLocale::ShortFormat}) {
                if (locale.monthName(month, form).startsWith(word, Qt::CaseInsensitive))
                    return month;
            }
        }
    }
    return std::nullopt;
}

std::optional<QDate> numericDate(int month, const QString& day, const QString& year)
{
    return ReadNumericDate(QStringLiteral("%1/%2/%3").arg(month).arg(day, year), QStringLiteral("M/d/yy"));
}

} // namespace

std::optional<QDate> ReadWordDate(const QString& text)
{
    static const QRegularExpression monthFirst(QStringLiteral(R"(^\s*(\p{L}+)\.?\s+(\d{1,2}),?\s+(\d{2}|\d{4})\s*$)"));
    static const QRegularExpression dayFirst(QStringLiteral(R"(^\s*(\d{1,2})\.?[\s-]+(\p{L}+)\.?[\s,-]+(\d{2}|\d{4})\s*$)"));
    if (const QRegularExpressionMatch match = monthFirst.match(text); match.hasMatch()) {
        if (const std::optional<int> month = monthOf(match.captured(1)))
            return numericDate(*month, match.captured(2), match.captured(3));
    }
    if (const QRegularExpressionMatch match = dayFirst.match(text); match.hasMatch()) {
        if (const std::optional<int> month = monthOf(match.captured(2)))
            return numericDate(*month, match.captured(1), match.captured(3));
    }
    return std::nullopt;
}

std::optional<QString> WithThisYear(const QString& text)
{
    static const QRegularExpression dayAndMonth(QStringLiteral(R"(^\s*\d{1,2}([/.-])\d{1,2}\s*$)"));
    const QRegularExpressionMatch match = dayAndMonth.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return text.trimmed() + match.captured(1) + QString::number(Clock::today().year());
}

} // namespace runtime
