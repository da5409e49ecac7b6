/*
 * Converts names and values between the text the program uses and the text in a line of a settings
 * file. Names go through two layers of percent escapes, the earlier store's inside those of
 * QSettings, and decoding undoes them from the outside in. Values are tried as "@Text(...)", then
 * as the earlier form, and otherwise taken as they stand. Encoding asks the decoder whether a
 * plain text reads back unchanged, so changing a decoding rule also changes what gets written.
 */
#include "settings/IniText.h"

#include <algorithm>
#include <optional>

namespace settings::ini {
namespace {

const QString TextFormStart = QStringLiteral("@Text(");
const QString TextFormEnd = QStringLiteral(")");

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }
// A tab is both a blank and a control character; code that accepts tabs has to exempt them, as
// EncodeValue does.
bool IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

// Takes either case of letter, so "1F" and "1f" both give 1 * 16 + 15 = 31. Callers pass two or
// four digits, which fit the 16 bits.
std::optional<char16_t> HexNumber(QStringView digits)
{
    char16_t number = 0;
    for (const QChar digit : digits) {
        const char16_t c = digit.unicode();
        const int value = c >= u'0' && c <= u'9' ? c - u'0'
            : c >= u'a' && c <= u'f'             ? c - u'a' + 10
            : c >= u'A' && c <= u'F'             ? c - u'A' + 10
                                                 : -1;
        if (value < 0)
            return std::nullopt;
        number = char16_t(number * 16 + value);
    }
    return number;
}

QString Hex(char16_t code, int digits)
{
    return QString::number(code, 16).toUpper().rightJustified(digits, u'0');
}

// QSettings' escaping of names: letters, digits, '_', '-' and '.' stand as they are, any
// other character is %XX (up to U+00FF) or %UXXXX.
QString QSettingsName(const QString& name)
{
    QString escaped;
    for (const QChar c : name) {
        const char16_t code = c.unicode();
        // isLetterOrNumber() also accepts letters outside ASCII, hence the limit of 0x80: U+00E9
        // becomes %E9 and U+0142 becomes %U0142.
        if ((code < 0x80 && c.isLetterOrNumber()) || code == u'_' || code == u'-' || code == u'.')
            escaped += c;
        else if (code <= 0xFF)
            escaped += u'%' + Hex(code, 2);
        else
            escaped += QStringLiteral("%U") + Hex(code, 4);
    }
    return escaped;
}

// A '%' without enough hex digits after it is an ordinary character, so a hand-written name such
// as "50%" survives.
QString FromQSettingsName(QStringView stored)
{
    QString name;
    for (qsizetype i = 0; i < stored.size();) {
        if (stored[i] == u'%') {
            // 'U' is not a hex digit, so the wide form cannot be mistaken for a two-digit one.
            const bool wide = i + 1 < stored.size() && stored[i + 1] == u'U';
            const qsizetype first = i + (wide ? 2 : 1);
            const qsizetype digits = wide ? 4 : 2;
            if (first + digits <= stored.size()) {
                if (const std::optional<char16_t> code = HexNumber(stored.sliced(first, digits))) {
                    name += QChar(*code);
                    i = first + digits;
                    continue;
                }
            }
        }
        name += stored[i++];
    }
    return name;
}

// The earlier store's own escaping, under QSettings': QSettings took '/' and '\' as group
// separators.
const std::pair<QChar, QString> StoreEscapes[] = {
    {u'%', QStringLiteral("%25")}, {u'/', QStringLiteral("%2F")}, {u'\\', QStringLiteral("%5C")}};

// '%' is escaped too, so a name that already holds "%2F" is not read back as '/'. The name "a/b"
// becomes "a%2Fb" here and "a%252Fb" after QSettingsName.
QString StoreEscaped(const QString& name)
{
    QString escaped;
    for (const QChar c : name) {
        const auto* escape = std::find_if(std::begin(StoreEscapes), std::end(StoreEscapes),
                                          [c](const auto& e) { return e.first == c; });
        escaped += escape == std::end(StoreEscapes) ? QString(c) : escape->second;
    }
    return escaped;
}

// Goes through the text once and does not look again at what it produced: "%252F" gives "%2F", not
// "/". Other percent sequences stay as they are.
QString FromStoreEscaped(QStringView stored)
{
    QString name;
    for (qsizetype i = 0; i < stored.size();) {
        const auto* escape = std::find_if(std::begin(StoreEscapes), std::end(StoreEscapes),
                                          [&](const auto& e) { return stored.sliced(i).startsWith(e.second); });
        if (escape != std::end(StoreEscapes)) {
            name += escape->first;
            i += escape->second.size();
        } else {
            name += stored[i++];
        }
    }
    return name;
}

// Tells whether parsing the line would find the same raw name: blanks at its ends would be
// trimmed, ']' would end a section name early, '=' would end a key early, and a leading '[', ';'
// or '#' would make the key's line another kind.
bool StandsInLine(const QString& name, NameKind kind)
{
    if (name.isEmpty() || IsBlank(name.front()) || IsBlank(name.back())
        || std::any_of(name.begin(), name.end(), IsControl))
        return false;
    if (kind == NameKind::Section)
        return !name.contains(u']');
    return !name.contains(u'=') && !name.startsWith(u'[') && !name.startsWith(u';')
        && !name.startsWith(u'#');
}

// What QSettings wrote for a text of the earlier store; none for texts with control
// characters, whose escapes (\t, \n, ...) would turn hand-written paths such as C:\temp\new
// into other texts.
std::optional<QString> EarlierForm(const QString& value)
{
    // QSettings gives a leading '@' a meaning of its own and doubles one that belongs to the text.
    // This is also what keeps the form apart from "@Text(".
    const QString text = value.startsWith(u'@') ? u'@' + value : value;
    QString escaped;
    bool quoted = false;
    for (const QChar c : text) {
        if (IsControl(c))
            return std::nullopt;
        if (c == u';' || c == u',' || c == u'=')
            quoted = true;
        if (c == u'\\' || c == u'"')
            escaped += u'\\';
        escaped += c;
    }
    if (!escaped.isEmpty() && (escaped.front() == u' ' || escaped.back() == u' '))
        quoted = true;
    return quoted ? u'"' + escaped + u'"' : escaped;
}

// Undoes the escapes, then encodes the result again and accepts it only if that gives the stored
// text exactly. C:\\DATA is read as C:\DATA, while a plain C:\DATA fails at the single backslash.
// An unquoted a,b is refused as well, since it would have been written in quotes; both then count
// as plain text.
std::optional<QString> FromEarlierForm(QStringView stored)
{
    QStringView inner = stored;
    if (inner.size() >= 2 && inner.front() == u'"' && inner.back() == u'"')
        inner = inner.sliced(1, inner.size() - 2);
    QString text;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'"')
            return std::nullopt;
        if (inner[i] == u'\\') {
            if (i + 1 == inner.size() || (inner[i + 1] != u'\\' && inner[i + 1] != u'"'))
                return std::nullopt;
            ++i;
        }
        text += inner[i];
    }
    const QString value = text.startsWith(QStringLiteral("@@")) ? text.mid(1) : text;
    if (EarlierForm(value) != stored)
        return std::nullopt;
    return value;
}

// '%' is escaped because it starts an escape. Blanks inside the text stay: a blank, "a b" and a
// line feed give "@Text(%20a b%0A)".
QString TextForm(const QString& value)
{
    QString encoded = TextFormStart;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        const bool atEnd = i == 0 || i == value.size() - 1;
        if (c == u'%' || IsControl(c) || (atEnd && IsBlank(c)))
            encoded += u'%' + Hex(c.unicode(), 2);
        else
            encoded += c;
    }
    return encoded + TextFormEnd;
}

std::optional<QString> FromTextForm(QStringView stored)
{
    if (stored.size() < TextFormStart.size() + TextFormEnd.size() || !stored.startsWith(TextFormStart)
        || !stored.endsWith(TextFormEnd))
        return std::nullopt;
    const QStringView inner
        = stored.sliced(TextFormStart.size(), stored.size() - TextFormStart.size() - TextFormEnd.size());
    QString value;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] != u'%') {
            value += inner[i];
            continue;
        }
        // Unlike in names, one malformed escape rejects the whole form. In "@Text(50%)" no digits
        // follow the '%', so DecodeValue ends up returning the text as it stands.
        const std::optional<char16_t> code
            = i + 2 < inner.size() ? HexNumber(inner.sliced(i + 1, 2)) : std::nullopt;
        if (!code)
            return std::nullopt;
        value += QChar(*code);
        i += 2;
    }
    return value;
}

} // namespace

// The result points into the caller's text and is valid only as long as that text; a text of
// nothing but blanks gives an empty view.
QStringView TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString DecodeName(QStringView stored, NameKind kind)
{
    // QSettings kept a section named "General" apart from its keys outside any section.
    if (kind == NameKind::Section && stored.compare(u"%General", Qt::CaseInsensitive) == 0)
        return stored.sliced(1).toString();
    return FromStoreEscaped(FromQSettingsName(stored));
}

// A name is written plainly only if it also decodes to itself. "Column Widths" does, but "A%20B"
// would come back as "A B", so it is written as "A%252520B", escaped once by each layer.
QString EncodeName(const QString& name, NameKind kind)
{
    if (StandsInLine(name, kind) && DecodeName(name, kind) == name)
        return name;
    return QSettingsName(StoreEscaped(name));
}

// Cannot fail: a text that fits neither special form is its own value.
QString DecodeValue(QStringView stored)
{
    if (std::optional<QString> value = FromTextForm(stored))
        return *value;
    if (std::optional<QString> value = FromEarlierForm(stored))
        return *value;
    return stored.toString();
}

QString EncodeValue(const QString& value)
{
    // Tabs are allowed inside a value, while the comparison with TrimBlanks refuses them at the
    // ends. A value with two backslashes in a row, such as C:\\DATA, would read back with one, so
    // it fails here and takes the earlier form with four.
    const auto readsBack = [&](const QString& stored) {
        return std::none_of(stored.begin(), stored.end(),
                            [](QChar c) { return IsControl(c) && c != u'\t'; })
            && TrimBlanks(stored) == stored && DecodeValue(stored) == value;
    };
    if (readsBack(value))
        return value;
    // The earlier form reads back whenever there is one: it has no control characters, its
    // blanks at the ends are in quotes, and it never starts with "@Text(".
    if (const std::optional<QString> earlier = EarlierForm(value))
        return *earlier;
    // Only values with control characters get this far: "a", a line feed and "b" become
    // "@Text(a%0Ab)".
    return TextForm(value);
}

} // namespace settings::ini
