#pragma once

// Splits dialect text into tokens: words, [bracketed names], quoted text, numbers,
// #date# literals and symbols. Every token remembers where it starts, for error messages.

#include <QList>
#include <QString>

namespace engine::sql {

struct Token {
    enum class Type { End, Word, Bracketed, Text, Number, Date, Symbol };
    Type type = Type::End;
    QString text;    // the word or symbol as written; the name inside brackets; the value of
                     // quoted text with doubled quotes undone; a number or date as written
    int offset = 0;  // where the token starts in the statement text

    bool isWord(QLatin1StringView word) const
    {
        return type == Type::Word && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(QLatin1StringView symbol) const { return type == Type::Symbol && text == symbol; }
};

// Throws SyntaxError for unterminated quotes, brackets and dates, and for stray characters.
QList<Token> tokenize(const QString& text);

} // namespace engine::sql
