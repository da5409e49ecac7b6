/*
 * Turns statement text into a token list in one pass from left to right. The loop in run skips
 * blanks and then lets next choose a reader by the first character. The readers share pos_: they
 * start with it on the first character of their token and must leave it just past the last one, or
 * the loop would read text twice or lose some. Errors leave as SyntaxError, so a caller gets
 * either the whole list or none.
 */
#include "platform/engine/sql/Lexer.h"

#include "platform/engine/sql/Translator.h"

namespace engine::sql {

namespace {

class Lexer {
public:
    explicit Lexer(const QString& text) : text_(text) {}

    QList<Token> run()
    {
        QList<Token> tokens;
        for (skipBlanks(); pos_ < text_.size(); skipBlanks())
            tokens << next();
        // The closing End token gives the reader of the list a stop mark without a bounds check;
        // an empty or blank text yields this token alone.
        tokens << Token{Token::Type::End, {}, int(text_.size())};
        return tokens;
    }

private:
    // Past the end this gives a null character, which is no digit, letter or quote, so the readers
    // can look ahead freely.
    QChar at(qsizetype i) const { return i < text_.size() ? text_[i] : QChar(); }

    void skipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }

    [[noreturn]] void fail(const QString& what, qsizetype from) const
    {
        // The message quotes at most 40 characters, beginning at the place of the error.
        throw SyntaxError(syntax::InExpression,
                          QStringLiteral("%1 in query expression '%2'.").arg(what, text_.mid(from, 40)));
    }

    Token next()
    {
        const int start = int(pos_);
        const QChar c = text_[pos_];
        if (c == u'[')
            return bracketed(start);
        if (c == u'"' || c == u'\'')
            return quoted(start, c);
        if (c == u'#')
            return date(start);
        // A point starts a number only before a digit: ".5" is one number, while the point in
        // "t.a" becomes a symbol. A sign is never part of the number, so "-5" gives two tokens.
        if (c.isDigit() || (c == u'.' && at(pos_ + 1).isDigit()))
            return number(start);
        if (c.isLetter() || c == u'_')
            return word(start);
        return symbol(start);
    }

    Token bracketed(int start)
    {
        // The first ] ends the name, so a name in brackets cannot hold one.
        const qsizetype close = text_.indexOf(u']', start + 1);
        if (close < 0)
            fail(QStringLiteral("Missing ] after a bracketed name"), start);
        pos_ = close + 1;
        return {Token::Type::Bracketed, text_.mid(start + 1, close - start - 1), start};
    }

    // A doubled quote inside is one quote character of the value.
    Token quoted(int start, QChar quote)
    {
        QString value;
        for (++pos_;; ++pos_) {
            if (pos_ >= text_.size())
                fail(QStringLiteral("Missing closing quote of a text"), start);
            if (text_[pos_] == quote) {
                // With 'it''s', the first inner quote sees another behind it, is skipped, and the
                // second is added, giving it's. A quote followed by anything else, or by the end
                // of the text, closes the value.
                if (at(pos_ + 1) != quote)
                    break;
                ++pos_;
            }
            value += text_[pos_];
        }
        ++pos_;
        return {Token::Type::Text, value, start};
    }

    Token date(int start)
    {
        const qsizetype close = text_.indexOf(u'#', start + 1);
        if (close < 0)
            fail(QStringLiteral("Missing closing # of a date"), start);
        pos_ = close + 1;
        // The text between the signs is passed on unparsed, so a malformed date is not noticed
        // here.
        return {Token::Type::Date, text_.mid(start + 1, close - start - 1), start};
    }

    Token number(int start)
    {
        while (at(pos_).isDigit())
            ++pos_;
        if (at(pos_) == u'.')
            for (++pos_; at(pos_).isDigit(); ++pos_) {
            }
        const QChar e = at(pos_);
        if (e == u'e' || e == u'E') {
            qsizetype digits = pos_ + 1;
            if (at(digits) == u'+' || at(digits) == u'-')
                ++digits;
            // The exponent is taken only when a digit follows: "1.5e-3" is one number, but "2e"
            // gives the number 2 and the word e.
            if (at(digits).isDigit()) {
                for (pos_ = digits; at(pos_).isDigit(); ++pos_) {
                }
            }
        }
        return {Token::Type::Number, text_.mid(start, pos_ - start), start};
    }

    // Words may end in '$' (Left$, Format$), the text-returning spelling of a function.
    Token word(int start)
    {
        while (at(pos_).isLetterOrNumber() || at(pos_) == u'_')
            ++pos_;
        if (at(pos_) == u'$')
            ++pos_;
        return {Token::Type::Word, text_.mid(start, pos_ - start), start};
    }

    Token symbol(int start)
    {
        static const QStringList twoCharacter = {QStringLiteral("<>"), QStringLiteral("<="),
                                                 QStringLiteral(">=")};
        // Pairs are tried before single characters; otherwise "<=" would split into "<" and "=".
        // At the end of the text mid returns one character, which matches no pair.
        const QString pair = text_.mid(start, 2);
        if (twoCharacter.contains(pair)) {
            pos_ += 2;
            return {Token::Type::Symbol, pair, start};
        }
        static const QString single = QStringLiteral("(),.;*+-/\\&=<>^!");
        if (!single.contains(text_[start]))
            fail(QStringLiteral("Unexpected character '%1'").arg(text_[start]), start);
        ++pos_;
        return {Token::Type::Symbol, QString(text_[start]), start};
    }

    // Only a reference is held, so the text must outlive the Lexer; tokenize uses it up within a
    // single expression.
    const QString& text_;
    qsizetype pos_ = 0;
};

} // namespace

QList<Token> tokenize(const QString& text) { return Lexer(text).run(); }

} // namespace engine::sql
