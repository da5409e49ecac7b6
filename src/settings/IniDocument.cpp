/*
 * Splits a settings file into typed lines, answers lookups from them and joins them again for
 * writing. Each line keeps its raw text beside its kind and decoded name: lookups compare the
 * names, while values are decoded from the raw text when asked for. An edit therefore has to
 * replace only the text of one line, and bytes() needs nothing else. The escaping of names and
 * values is left to settings::ini.
 */
#include "settings/IniDocument.h"

#include "settings/IniText.h"

#include <QStringDecoder>

#include <algorithm>

namespace settings {
namespace {

using ini::NameKind;

const QByteArray Utf8ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

IniDocument IniDocument::parse(const QByteArray& bytes)
{
    IniDocument document;
    QByteArrayView content = bytes;
    if (content.startsWith(Utf8ByteOrderMark)) {
        document.byteOrderMark_ = true;
        content = content.sliced(Utf8ByteOrderMark.size());
    }
    // Stateless makes a multi-byte character cut off at the end of the file count as an error
    // instead of being held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(content);
    if (utf8.hasError()) {
        document.latin1_ = true;
        // Latin-1 gives every byte a character of the same number, so no byte is lost and bytes()
        // can write them back.
        text = QString::fromLatin1(content);
    }
    if (text.contains(QStringLiteral("\r\n")))
        document.lineEnd_ = QStringLiteral("\r\n");

    // A final line break leaves an empty last piece: "a\nb\n" splits into "a", "b" and "". It is
    // dropped because bytes() ends each line itself and would otherwise add a blank line on every
    // save.
    QStringList texts = text.split(u'\n');
    if (texts.last().isEmpty())
        texts.removeLast();
    for (QString& lineText : texts) {
        if (lineText.endsWith(u'\r'))
            lineText.chop(1);
        document.lines_.append(parseLine(lineText));
        if (document.lines_.last().kind == Kind::Damaged && document.damagedLine_ == 0)
            document.damagedLine_ = int(document.lines_.size());
    }
    return document;
}

// Blanks are trimmed only to classify the line; the text is kept as it came, so even a damaged
// line is written back.
IniDocument::Line IniDocument::parseLine(const QString& text)
{
    const QStringView trimmed = ini::TrimBlanks(text);
    if (trimmed.isEmpty())
        return {text, Kind::Blank, {}};
    if (trimmed.front() == u';' || trimmed.front() == u'#')
        return {text, Kind::Comment, {}};
    if (trimmed.front() == u'[') {
        const qsizetype close = trimmed.indexOf(u']');
        if (close < 0)
            return {text, Kind::Damaged, {}};
        return {text, Kind::Section,
                ini::DecodeName(ini::TrimBlanks(trimmed.sliced(1, close - 1)), NameKind::Section)};
    }
    // The first '=' ends the name, so "a=b=c" is key "a" with value "b=c"; value() and setValue()
    // look for the same one.
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals < 0)
        return {text, Kind::Damaged, {}};
    return {text, Kind::Key, ini::DecodeName(ini::TrimBlanks(trimmed.first(equals)), NameKind::Key)};
}

QByteArray IniDocument::bytes() const
{
    QString text;
    for (const Line& line : lines_)
        text += line.text + lineEnd_;
    // A file read as Latin-1 may have gained a character above U+00FF through setValue(); the
    // whole file then becomes UTF-8, since toLatin1() would lose that character.
    const bool fitsLatin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    const QByteArray encoded = latin1_ && fitsLatin1 ? text.toLatin1() : text.toUtf8();
    return byteOrderMark_ ? Utf8ByteOrderMark + encoded : encoded;
}

// The second number is exclusive and equals the number of lines for the last section.
std::optional<std::pair<qsizetype, qsizetype>> IniDocument::findSection(const QString& section) const
{
    for (qsizetype header = 0; header < lines_.size(); ++header) {
        if (lines_[header].kind != Kind::Section || !SameName(lines_[header].name, section))
            continue;
        qsizetype end = header + 1;
        while (end < lines_.size() && lines_[end].kind != Kind::Section)
            ++end;
        return std::pair{header, end};
    }
    return std::nullopt;
}

qsizetype IniDocument::findKey(qsizetype header, qsizetype end, const QString& key) const
{
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key && SameName(lines_[i].name, key))
            return i;
    return -1;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const
{
    const auto found = findSection(section);
    if (!found)
        return std::nullopt;
    const qsizetype line = findKey(found->first, found->second, key);
    if (line < 0)
        return std::nullopt;
    const QString& text = lines_[line].text;
    return ini::DecodeValue(ini::TrimBlanks(QStringView(text).sliced(text.indexOf(u'=') + 1)));
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString stored = ini::EncodeValue(value);
    auto found = findSection(section);
    if (!found) {
        if (!lines_.isEmpty() && lines_.last().kind != Kind::Blank)
            lines_.append({QString(), Kind::Blank, {}});
        // The new section is empty: its header is the last line and its end the line count, so
        // findKey() finds nothing and the setting goes right below the header.
        lines_.append({u'[' + ini::EncodeName(section, NameKind::Section) + u']', Kind::Section, section});
        found = std::pair{lines_.size() - 1, lines_.size()};
    }
    const auto [header, end] = *found;
    if (const qsizetype line = findKey(header, end, key); line >= 0) {
        // The name keeps its spelling and the blanks after '=' stay.
        QString& text = lines_[line].text;
        qsizetype valueStart = text.indexOf(u'=') + 1;
        while (valueStart < text.size() && (text[valueStart] == u' ' || text[valueStart] == u'\t'))
            ++valueStart;
        text = text.left(valueStart) + stored;
        return;
    }
    // After the section's last setting, before the blank lines that part it from the next.
    qsizetype after = header;
    // Comments count as content here. With the header at 4, a key at 5, a blank line at 6 and the
    // next header at 7, the new line goes in at 6; a section without content gets it directly
    // after its header.
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines_[i].kind != Kind::Blank)
            after = i;
    lines_.insert(after + 1, {ini::EncodeName(key, NameKind::Key) + u'=' + stored, Kind::Key, key});
}

void IniDocument::removeSection(const QString& section)
{
    // findSection() gives only the first match, so it is asked again after each removal, which
    // also shifts the line numbers.
    while (const auto found = findSection(section))
        lines_.remove(found->first, found->second - found->first);
    while (!lines_.isEmpty() && lines_.last().kind == Kind::Blank)
        lines_.removeLast();
}

} // namespace settings
