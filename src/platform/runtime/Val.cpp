#include "platform/runtime/Numbers.h"

#include <QLocale>

namespace runtime {
namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Value of an ASCII digit in radix 8, 10 or 16; -1 when it is none.
int digitValue(QChar c, int radix)
{
    const char16_t u = c.toLower().unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    return value < radix ? value : -1;
}

qsizetype countDigits(QStringView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && digitValue(text[end], 10) >= 0)
        ++end;
    return end - from;
}

// &H and &O numbers read as whole numbers; like the literals they come from, up to four
// hex digits are a 16-bit value and up to eight a 32-bit one, so "&HFFFF" is -1.
double wholeNumberInRadix(QStringView digits, int radix)
{
    double value = 0;
    for (QChar c : digits) {
        const int digit = digitValue(c, radix);
        if (digit < 0)
            break;
        value = value * radix + digit;
    }
    if (value <= 0xFFFF)
        return static_cast<qint16>(static_cast<quint16>(value));
    if (value <= 0xFFFFFFFFu)
        return static_cast<qint32>(static_cast<quint32>(value));
    return value;
}

// Length of the leading decimal number: sign, digits, one point, exponent (E or D).
qsizetype decimalLength(QStringView text)
{
    qsizetype end = 0;
    if (end < text.size() && (text[end] == u'+' || text[end] == u'-'))
        ++end;
    qsizetype digits = countDigits(text, end);
    end += digits;
    if (end < text.size() && text[end] == u'.') {
        const qsizetype fraction = countDigits(text, end + 1);
        end += 1 + fraction;
        digits += fraction;
    }
    if (digits == 0)
        return 0;
    if (end < text.size() && QStringLiteral("eEdD").contains(text[end])) {
        qsizetype exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == u'+' || text[exponent] == u'-'))
            ++exponent;
        const qsizetype exponentDigits = countDigits(text, exponent);
        if (exponentDigits > 0)
            end = exponent + exponentDigits;
    }
    return end;
}

} // namespace

double Val(const QString& text)
{
    QString kept;
    for (QChar c : text) {
        if (!isBlank(c))
            kept += c;
    }
    if (kept.startsWith(u'&') && kept.size() > 1) {
        const QChar radix = kept[1].toUpper();
        if (radix == u'H')
            return wholeNumberInRadix(QStringView(kept).mid(2), 16);
        if (radix == u'O')
            return wholeNumberInRadix(QStringView(kept).mid(2), 8);
        return 0;
    }
    QString number = kept.left(decimalLength(kept));
    number.replace(u'd', u'e').replace(u'D', u'e');
    // The C locale reads '.' as the point whatever the user's locale; too large is infinite.
    return QLocale::c().toDouble(number);
}

} // namespace runtime
