#pragma once

// One settings file as its lines: sections, keys, comments and blank lines. Section and key
// names match without regard to case; the first of several equal names counts, as with the
// companion system's store. Changing a value rewrites only that value's line, so comments,
// the order, the spelling of names and the line ends of a hand-kept file stay as they are.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace settings {

class IniDocument {
public:
    // UTF-8 (with or without a byte order mark); bytes that are not UTF-8 are read as
    // Latin-1, as a program writing in a Windows code page leaves them.
    static IniDocument parse(const QByteArray& bytes);
    // In the encoding and with the line ends the file came with.
    QByteArray bytes() const;

    // 1-based number of the first line that is neither a section, a setting, a comment nor
    // blank; 0 when every line is one of them.
    int damagedLine() const { return damagedLine_; }

    std::optional<QString> value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    // Every section of that name, with its keys and comments.
    void removeSection(const QString& section);

private:
    enum class Kind { Blank, Comment, Section, Key, Damaged };
    struct Line {
        QString text;
        Kind kind = Kind::Blank;
        QString name; // decoded, for sections and keys
    };

    static Line parseLine(const QString& text);
    // The lines of the first section of that name: its header and the line after its last.
    std::optional<std::pair<qsizetype, qsizetype>> findSection(const QString& section) const;
    qsizetype findKey(qsizetype header, qsizetype end, const QString& key) const;

    QList<Line> lines_;
    QString lineEnd_ = QStringLiteral("\n");
    bool byteOrderMark_ = false;
    bool latin1_ = false;
    int damagedLine_ = 0;
};

} // namespace settings
