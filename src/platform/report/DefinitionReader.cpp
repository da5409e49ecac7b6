/*
 * Turns the text of a report definition into a Definition, one line at a time. readDefinition
 * loads the file, then parseDefinition splits its lines with tokenize and wraps each resulting
 * statement in a Reader, which checks and converts attribute values. Report, page and font lines
 * set state for the whole definition or for later elements; a section line opens a section, and
 * the element lines after it are added to that section through readElement. Checks that span
 * several lines run after the last one. A fault throws DefinitionError at once, ending the read.
 */
#include "platform/report/DefinitionReader.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace report {
namespace {

// One tokenized line. Attribute values stay raw text until a Reader converts them; keyword and
// attribute names keep their case, so they must match exactly.
struct Statement {
    int line = 0;
    QString keyword;
    QHash<QString, QString> attributes;
};

// Being noreturn lets callers such as pageSizeNamed and choice end on a refusal without returning
// a value. The message carries the file name without its folder.
[[noreturn]] void fail(qint16 code, const QString& path, int line, const QString& what)
{
    throw DefinitionError(code, QStringLiteral("%1, line %2: %3").arg(QFileInfo(path).fileName()).arg(line).arg(what));
}

// One line: a keyword, then name=value pairs; a value with spaces is written in double
// quotes, a quote inside it doubled.
std::optional<Statement> tokenize(const QString& text, const QString& path, int line)
{
    Statement statement;
    statement.line = line;
    int i = 0;
    const int n = int(text.size());
    auto skipSpace = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    skipSpace();
    // Blank lines and comments yield no statement. A # counts only as the first character after
    // the indent: further on it is part of a value, as in color=#336699, or a fault where a name
    // is expected.
    if (i == n || text[i] == QLatin1Char('#'))
        return std::nullopt;
    while (i < n && !text[i].isSpace())
        statement.keyword += text[i++];
    for (skipSpace(); i < n; skipSpace()) {
        QString name;
        // The name stops at a space too, so "x = 5" is refused: the character after x is a space,
        // not the equals sign.
        while (i < n && text[i] != QLatin1Char('=') && !text[i].isSpace())
            name += text[i++];
        if (i == n || text[i] != QLatin1Char('=') || name.isEmpty())
            fail(code::DefinitionInvalid, path, line, QStringLiteral("expected name=value, found \"%1\"").arg(name));
        ++i;
        QString value;
        if (i < n && text[i] == QLatin1Char('"')) {
            ++i;
            for (;;) {
                if (i == n)
                    fail(code::DefinitionInvalid, path, line, QStringLiteral("the quoted value of %1 has no closing quote").arg(name));
                if (text[i] == QLatin1Char('"')) {
                    // A doubled quote adds one quote and the scan goes on; a single one ends the
                    // value. So "say ""hi""" in the file is read as say "hi".
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
        } else {
            // Unquoted values run to the next space and may be empty, as in value= at the end of a
            // line. The carriage return of a CRLF file counts as space, so it does not get into
            // the value.
            while (i < n && !text[i].isSpace())
                value += text[i++];
        }
        // Refused here because insert would silently replace the first value.
        if (statement.attributes.contains(name))
            fail(code::DefinitionInvalid, path, line, QStringLiteral("%1 is given twice").arg(name));
        statement.attributes.insert(name, value);
    }
    return statement;
}

// Typed access to the attributes of one statement. It keeps a reference to the statement, so it
// must not outlive it. A missing attribute yields the fallback, while one that is present but
// malformed is refused instead of being replaced by the fallback.
class Reader {
public:
    Reader(const Statement& statement, const QString& path) : s_(statement), path_(path) {}

    // Refuses attributes outside the allowed set.
    void allow(const QStringList& names) const
    {
        // The hash has no fixed order, so with several unknown attributes it is arbitrary which
        // one the message names.
        for (auto it = s_.attributes.cbegin(); it != s_.attributes.cend(); ++it) {
            if (!names.contains(it.key()))
                fail(code::UnknownAttribute, path_, s_.line,
                     QStringLiteral("%1 takes no attribute \"%2\"").arg(s_.keyword, it.key()));
        }
    }
    bool has(const QString& name) const { return s_.attributes.contains(name); }
    QString text(const QString& name, const QString& fallback = {}) const { return s_.attributes.value(name, fallback); }
    QString required(const QString& name) const
    {
        // An empty value counts as missing, so name="" is refused like no name at all.
        if (!has(name) || text(name).isEmpty())
            fail(code::UnknownAttribute, path_, s_.line, QStringLiteral("%1 needs %2=").arg(s_.keyword, name));
        return text(name);
    }
    double length(const QString& name, double fallback = 0) const
    {
        if (!has(name))
            return fallback;
        // A number needs a digit before its point, so 0.5in passes and .5in does not; a minus sign
        // is accepted. The result is in points: 0.5in gives 36, 10mm about 28.35, and a bare 12
        // stays 12.
        static const QRegularExpression pattern(QStringLiteral(R"(^(-?\d+(?:\.\d+)?)(in|mm|cm|pt)?$)"));
        const auto match = pattern.match(text(name));
        if (!match.hasMatch())
            bad(name, QStringLiteral("a length such as 12, 12pt, 0.5in, 10mm or 1cm"));
        const double number = match.captured(1).toDouble();
        const QString unit = match.captured(2);
        if (unit == QLatin1String("in"))
            return number * 72;
        if (unit == QLatin1String("mm"))
            return number * 72 / 25.4;
        if (unit == QLatin1String("cm"))
            return number * 72 / 2.54;
        return number;
    }
    bool yesNo(const QString& name) const
    {
        // Case does not matter here, unlike in choice. A missing attribute means no, but an empty
        // value is refused.
        const QString value = text(name, QStringLiteral("no")).toLower();
        if (value == QLatin1String("yes"))
            return true;
        if (value != QLatin1String("no"))
            bad(name, QStringLiteral("yes or no"));
        return false;
    }
    QColor color(const QString& name, const QColor& fallback) const
    {
        if (!has(name))
            return fallback;
        const QColor c = QColor::fromString(text(name));
        if (!c.isValid())
            bad(name, QStringLiteral("a colour such as #336699 or gray"));
        return c;
    }
    // The words are compared exactly. If none matches, the list collected on the way becomes the
    // message, for example: align="middle" is not left, center, right.
    template <typename T>
    T choice(const QString& name, const QList<std::pair<QString, T>>& choices, T fallback) const
    {
        if (!has(name))
            return fallback;
        QStringList names;
        for (const auto& [word, value] : choices) {
            if (text(name) == word)
                return value;
            names << word;
        }
        bad(name, names.join(QStringLiteral(", ")));
    }
    [[noreturn]] void bad(const QString& name, const QString& expected) const
    {
        fail(code::UnknownAttribute, path_, s_.line,
             QStringLiteral("%1=\"%2\" is not %3").arg(name, text(name), expected));
    }

private:
    const Statement& s_;
    QString path_;
};

// Attribute sets shared by the element kinds; "when" sits in typeface, so a kind that takes
// placement alone must add it, as barcode does.
const QStringList placement = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"), QStringLiteral("h")};
const QStringList typeface = {QStringLiteral("font"), QStringLiteral("size"), QStringLiteral("bold"),
                              QStringLiteral("italic"), QStringLiteral("align"), QStringLiteral("color"),
                              QStringLiteral("when")};

const QList<std::pair<QString, SectionKind>> sectionKinds = {
    {QStringLiteral("report-header"), SectionKind::ReportHeader},
    {QStringLiteral("page-header"), SectionKind::PageHeader},
    {QStringLiteral("group-header"), SectionKind::GroupHeader},
    {QStringLiteral("detail"), SectionKind::Detail},
    {QStringLiteral("no-rows"), SectionKind::NoRows},
    {QStringLiteral("group-footer"), SectionKind::GroupFooter},
    {QStringLiteral("page-footer"), SectionKind::PageFooter},
    {QStringLiteral("report-footer"), SectionKind::ReportFooter},
};

void checkFormat(const Reader& r, const QString& format)
{
    // The first alternative is empty, so an element without a format passes. number:2 is accepted,
    // number: and number:123 are not.
    static const QRegularExpression pattern(QStringLiteral(R"(^(|text|yesno|flag:.+|date(:.+)?|number(:\d{1,2})?)$)"));
    if (!pattern.match(format).hasMatch())
        r.bad(QStringLiteral("format"), QStringLiteral("text, yesno, flag:<text>, date, date:<pattern>, number or number:<decimals>"));
}

// Builds one element in two steps: the branch for the keyword reads the attributes special to that
// kind and fills allowed, then the common tail reads the shared ones. The font is a copy of the
// default in force at this line, so a later font line leaves the element alone.
Element readElement(const Statement& s, const QString& path, const Font& defaultFont)
{
    const Reader r(s, path);
    Element e;
    e.line = s.line;
    e.font = defaultFont;
    QStringList allowed = placement + typeface;
    const QString k = s.keyword;
    if (k == QLatin1String("text")) {
        e.kind = ElementKind::Text;
        allowed << QStringLiteral("value");
        e.value = r.text(QStringLiteral("value"));
    } else if (k == QLatin1String("field")) {
        e.kind = ElementKind::Field;
        allowed << QStringLiteral("name") << QStringLiteral("format");
        e.value = r.required(QStringLiteral("name"));
    } else if (k == QLatin1String("formula")) {
        e.kind = ElementKind::Formula;
        allowed << QStringLiteral("name");
        e.value = r.required(QStringLiteral("name"));
    } else if (k == QLatin1String("special")) {
        e.kind = ElementKind::Special;
        allowed << QStringLiteral("value") << QStringLiteral("format");
        // choice would quietly fall back to the page number if value were missing, so its presence
        // is demanded first.
        r.required(QStringLiteral("value"));
        e.special = r.choice<Special>(QStringLiteral("value"),
                                      {{QStringLiteral("page"), Special::PageNumber},
                                       {QStringLiteral("pages"), Special::PageCount},
                                       {QStringLiteral("page-of"), Special::PageNOfM},
                                       {QStringLiteral("print-date"), Special::PrintDate},
                                       {QStringLiteral("print-time"), Special::PrintTime},
                                       {QStringLiteral("record-count"), Special::RecordCount}},
                                      Special::PageNumber);
    } else if (k == QLatin1String("summary")) {
        e.kind = ElementKind::Summary;
        allowed << QStringLiteral("function") << QStringLiteral("field") << QStringLiteral("scope")
                << QStringLiteral("format");
        r.required(QStringLiteral("function"));
        e.summary = r.choice<SummaryKind>(QStringLiteral("function"),
                                          {{QStringLiteral("count"), SummaryKind::Count},
                                           {QStringLiteral("sum"), SummaryKind::Sum}},
                                          SummaryKind::Count);
        e.scope = r.choice<Scope>(QStringLiteral("scope"),
                                  {{QStringLiteral("group"), Scope::Group}, {QStringLiteral("report"), Scope::Report}},
                                  Scope::Report);
        e.field = r.text(QStringLiteral("field"));
        // Called only for its refusal, since the field is known to be empty. A count needs no
        // field because it counts rows.
        if (e.summary == SummaryKind::Sum && e.field.isEmpty())
            r.required(QStringLiteral("field"));
    } else if (k == QLatin1String("line")) {
        e.kind = ElementKind::Line;
        allowed = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x2"), QStringLiteral("y2"),
                   QStringLiteral("width"), QStringLiteral("color")};
    } else if (k == QLatin1String("box")) {
        e.kind = ElementKind::Box;
        allowed = placement + QStringList{QStringLiteral("width"), QStringLiteral("color"), QStringLiteral("fill")};
    } else if (k == QLatin1String("image")) {
        e.kind = ElementKind::Image;
        allowed = placement + QStringList{QStringLiteral("file")};
        // A relative name is resolved against the folder of the definition, not the working
        // directory; an absolute one stays as it is.
        e.value = QFileInfo(path).dir().absoluteFilePath(r.required(QStringLiteral("file")));
        if (!QFileInfo::exists(e.value))
            fail(code::DefinitionInvalid, path, s.line, QStringLiteral("the image %1 does not exist").arg(e.value));
    } else if (k == QLatin1String("barcode")) {
        e.kind = ElementKind::Barcode;
        allowed = placement + QStringList{QStringLiteral("value"), QStringLiteral("field"), QStringLiteral("type"),
                                          QStringLiteral("when")};
        e.value = r.text(QStringLiteral("value"));
        e.field = r.text(QStringLiteral("field"));
        // The two tests are equal when both are given and when neither is, so exactly one source
        // passes.
        if (e.value.isEmpty() == e.field.isEmpty())
            fail(code::UnknownAttribute, path, s.line, QStringLiteral("barcode needs either value= or field="));
        e.symbology = r.choice<QString>(QStringLiteral("type"),
                                        {{QStringLiteral("code128"), QStringLiteral("code128")},
                                         {QStringLiteral("code39"), QStringLiteral("code39")},
                                         {QStringLiteral("qr"), QStringLiteral("qr")}},
                                        QStringLiteral("code128"));
    } else {
        fail(code::UnknownElement, path, s.line, QStringLiteral("\"%1\" is not an element of a report").arg(k));
    }
    // Comes before the common reads below: a text element that carries fill stops here, and an
    // attribute the kind does not take can then only yield its default.
    r.allow(allowed);

    if (e.kind == ElementKind::Line) {
        const double x = r.length(QStringLiteral("x")), y = r.length(QStringLiteral("y"));
        // A missing end coordinate repeats the start, so x=10 y=20 x2=200 is a horizontal line.
        // Its box has height 0, which is why lines skip the size test below.
        e.box = QRectF(QPointF(x, y), QPointF(r.length(QStringLiteral("x2"), x), r.length(QStringLiteral("y2"), y)));
    } else {
        e.box = QRectF(r.length(QStringLiteral("x")), r.length(QStringLiteral("y")), r.length(QStringLiteral("w")),
                       r.length(QStringLiteral("h")));
        if (e.box.width() <= 0 || e.box.height() <= 0)
            fail(code::UnknownAttribute, path, s.line, QStringLiteral("%1 needs a width w= and a height h=").arg(k));
    }
    e.format = r.text(QStringLiteral("format"));
    checkFormat(r, e.format);
    e.when = r.text(QStringLiteral("when"));
    e.font.family = r.text(QStringLiteral("font"), e.font.family);
    // Read as a length, so a bare 9 means points and 3mm works too.
    e.font.size = r.length(QStringLiteral("size"), e.font.size);
    e.font.bold = r.has(QStringLiteral("bold")) ? r.yesNo(QStringLiteral("bold")) : e.font.bold;
    e.font.italic = r.has(QStringLiteral("italic")) ? r.yesNo(QStringLiteral("italic")) : e.font.italic;
    e.align = r.choice<Qt::Alignment>(QStringLiteral("align"),
                                      {{QStringLiteral("left"), Qt::AlignLeft},
                                       {QStringLiteral("center"), Qt::AlignHCenter},
                                       {QStringLiteral("right"), Qt::AlignRight}},
                                      Qt::AlignLeft);
    e.penWidth = r.length(QStringLiteral("width"), e.penWidth);
    e.color = r.color(QStringLiteral("color"), Qt::black);
    e.fill = r.color(QStringLiteral("fill"), QColor());
    return e;
}

QSizeF pageSizeNamed(const Reader& r)
{
    const QString size = r.text(QStringLiteral("size"), QStringLiteral("letter")).toLower();
    if (size == QLatin1String("letter"))
        return {612, 792};
    if (size == QLatin1String("legal"))
        return {612, 1008};
    if (size == QLatin1String("a4"))
        return {595.28, 841.89};
    r.bad(QStringLiteral("size"), QStringLiteral("letter, legal or a4"));
}

} // namespace

Definition parseDefinition(const QString& text, const QString& path)
{
    Definition definition;
    definition.path = path;
    Font defaultFont;
    // Points into definition.sections, whose push_back may move the sections, so it is set again
    // right after each push.
    Section* current = nullptr;
    QSet<SectionKind> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Messages count lines from 1. Blank lines and comments count too, as the split keeps
        // them.
        const auto statement = tokenize(lines[i], path, i + 1);
        if (!statement)
            continue;
        const Reader r(*statement, path);
        const QString& k = statement->keyword;
        if (k == QLatin1String("report")) {
            r.allow({QStringLiteral("table"), QStringLiteral("order"), QStringLiteral("group")});
            definition.table = r.required(QStringLiteral("table"));
            for (const QString& field : r.text(QStringLiteral("order")).split(QLatin1Char(','), Qt::SkipEmptyParts))
                definition.order << field.trimmed();
            definition.groupField = r.text(QStringLiteral("group"));
        } else if (k == QLatin1String("page")) {
            r.allow({QStringLiteral("size"), QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("orientation"),
                     QStringLiteral("margin")});
            // The named size is only the starting point: width and height below each override
            // their own side, so page width=288 height=144 gives a 288 by 144 label.
            definition.pageSize = pageSizeNamed(r);
            // Labels come on paper of their own size.
            definition.pageSize = {r.length(QStringLiteral("width"), definition.pageSize.width()),
                                   r.length(QStringLiteral("height"), definition.pageSize.height())};
            definition.landscape = r.choice<bool>(QStringLiteral("orientation"),
                                                  {{QStringLiteral("portrait"), false}, {QStringLiteral("landscape"), true}},
                                                  false);
            definition.margin = r.length(QStringLiteral("margin"), definition.margin);
        } else if (k == QLatin1String("font")) {
            r.allow({QStringLiteral("family"), QStringLiteral("size")});
            defaultFont.family = r.text(QStringLiteral("family"), defaultFont.family);
            defaultFont.size = r.length(QStringLiteral("size"), defaultFont.size);
        } else if (k == QLatin1String("section")) {
            r.allow({QStringLiteral("kind"), QStringLiteral("height"), QStringLiteral("shade")});
            r.required(QStringLiteral("kind"));
            Section section;
            section.kind = r.choice<SectionKind>(QStringLiteral("kind"), sectionKinds, SectionKind::Detail);
            // Definition::section returns the first match, so a second section of the same kind
            // would never print.
            if (seen.contains(section.kind))
                fail(code::DefinitionInvalid, path, i + 1, QStringLiteral("the section %1 is given twice").arg(r.text(QStringLiteral("kind"))));
            seen.insert(section.kind);
            section.height = r.length(QStringLiteral("height"));
            section.shade = r.color(QStringLiteral("shade"), QColor());
            definition.sections.push_back(section);
            current = &definition.sections.back();
        } else {
            if (!current)
                fail(code::UnknownElement, path, i + 1,
                     QStringLiteral("\"%1\" is neither report, page, font nor section, and stands before any section").arg(k));
            current->elements.push_back(readElement(*statement, path, defaultFont));
        }
    }
    if (definition.table.isEmpty())
        fail(code::DefinitionInvalid, path, 1, QStringLiteral("the definition names no table (report table=...)"));
    if (!definition.section(SectionKind::Detail))
        fail(code::DefinitionInvalid, path, 1, QStringLiteral("the definition has no detail section"));
    const bool groupSections = definition.section(SectionKind::GroupHeader) || definition.section(SectionKind::GroupFooter);
    if (groupSections && definition.groupField.isEmpty())
        fail(code::DefinitionInvalid, path, 1, QStringLiteral("group sections need report group=<field>"));
    // Page header and footer take their height on each page. On Letter with margin 36 the body is
    // 720; with a header of 50 and a footer of 30, fixed is 80 and a detail may be up to 640 high.
    const double body = definition.printableArea().height();
    double fixed = 0;
    for (const Section& s : definition.sections) {
        if (s.kind == SectionKind::PageHeader || s.kind == SectionKind::PageFooter)
            fixed += s.height;
        // Rows without height would never fill a page, so the layout could not break.
        if (s.height <= 0 && s.kind == SectionKind::Detail)
            fail(code::DefinitionInvalid, path, 1, QStringLiteral("the detail section needs a height"));
    }
    for (const Section& s : definition.sections) {
        if (fixed + s.height > body)
            fail(code::DefinitionInvalid, path, 1, QStringLiteral("a section does not fit on the page with its headers and footers"));
    }
    return definition;
}

Definition readDefinition(const QString& path)
{
    QFile file(path);
    // A folder exists too, but isFile is false for it, so it gets the same message as a missing
    // file.
    if (!QFileInfo(path).isFile())
        throw DefinitionError(code::DefinitionNotFound, QStringLiteral("The report definition %1 does not exist.").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw DefinitionError(code::DefinitionNotFound,
                              QStringLiteral("The report definition %1 cannot be read: %2.").arg(path, file.errorString()));
    const QByteArray bytes = file.read(4 * 1024 * 1024);
    const QString text = QString::fromUtf8(bytes);
    // Bytes that are not valid UTF-8 turn into the replacement character, which gives them away. A
    // zero byte is valid UTF-8 and needs its own test.
    if (text.contains(QChar::ReplacementCharacter) || bytes.contains('\0'))
        throw DefinitionError(code::DefinitionInvalid,
                              QStringLiteral("The report definition %1 is not a text file.").arg(path));
    return parseDefinition(text, path);
}

} // namespace report
