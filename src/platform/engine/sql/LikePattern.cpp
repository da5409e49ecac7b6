/*
 * Matches a text against a Like pattern in two steps. The pattern is first compiled into a list of
 * elements, then likeMatches walks text and elements side by side. Both are case-folded
 * beforehand, so the elements compare characters exactly, ranges included. A character here is one
 * QChar, a UTF-16 unit.
 */
#include "platform/engine/sql/LikePattern.h"

#include "platform/engine/sql/Values.h"

#include <vector>

namespace engine::sql {

namespace {

// One element of a pattern; all but AnyRun match exactly one character.
struct Element {
    enum class Kind { AnyRun, AnyOne, Digit, Literal, Set };
    Kind kind = Kind::Literal;
    QChar literal;
    QString members;                        // single characters of a set
    std::vector<std::pair<QChar, QChar>> ranges;
    bool negated = false;

    bool matches(QChar c) const
    {
        switch (kind) {
        case Kind::AnyOne: return true;
        case Kind::Digit: return c.isDigit();
        case Kind::Literal: return c == literal;
        case Kind::Set: {
            bool found = members.contains(c);
            for (const auto& [low, high] : ranges)
                found = found || (c >= low && c <= high);
            // For a negated set the answer is turned round: [!a-c] finds b in its range and so
            // refuses it.
            return found != negated;
        }
        // The matching loop handles a run before it asks matches, so this case gives no match.
        case Kind::AnyRun: return false;
        }
        return false;
    }
};

// On entry i stands at the '[', on return at the ']', and the loop in compile then steps past it.
Element set(const QString& pattern, qsizetype& i)
{
    const qsizetype close = pattern.indexOf(u']', i + 1);
    if (close < 0)
        throw values::FunctionError(values::failure::InvalidPattern);
    Element element;
    element.kind = Element::Kind::Set;
    qsizetype k = i + 1;
    if (k < close && pattern[k] == u'!') {
        element.negated = true;
        ++k;
    }
    for (; k < close; ++k) {
        // A '-' makes a range only between two characters of the set: [a-c] is a range, while [a-]
        // lists a and '-'.
        if (k + 2 < close && pattern[k + 1] == u'-') {
            element.ranges.emplace_back(pattern[k], pattern[k + 2]);
            k += 2;
        } else {
            element.members += pattern[k];
        }
    }
    i = close;
    return element;
}

std::vector<Element> compile(const QString& pattern)
{
    std::vector<Element> elements;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        Element element;
        switch (pattern[i].unicode()) {
        case '*': element.kind = Element::Kind::AnyRun; break;
        case '?': element.kind = Element::Kind::AnyOne; break;
        case '#': element.kind = Element::Kind::Digit; break;
        case '[': element = set(pattern, i); break;
        default: element.literal = pattern[i];
        }
        elements.push_back(element);
    }
    return elements;
}

} // namespace

bool likeMatches(const QString& text, const QString& pattern)
{
    const QString folded = text.toCaseFolded();
    const std::vector<Element> elements = compile(pattern.toCaseFolded());
    // Greedy matching that falls back to the last * seen: enough, since every other
    // element matches exactly one character.
    qsizetype t = 0;
    size_t p = 0;
    qsizetype starText = -1;
    size_t starElement = 0;
    while (t < folded.size()) {
        // A run first takes no character and notes where it began. For "aab" and "*ab", the a at 0
        // matches but the next a is not b, so the run grows by one character and matching resumes
        // at 1, where "ab" fits.
        if (p < elements.size() && elements[p].kind == Element::Kind::AnyRun) {
            starElement = ++p;
            starText = t;
        } else if (p < elements.size() && elements[p].matches(folded[t])) {
            ++p;
            ++t;
        } else if (starText >= 0) {
            p = starElement;
            t = ++starText;
        } else {
            return false;
        }
    }
    // Runs left over at the end match nothing at all, so an empty text matches "*" as well as an
    // empty pattern.
    while (p < elements.size() && elements[p].kind == Element::Kind::AnyRun)
        ++p;
    return p == elements.size();
}

} // namespace engine::sql
