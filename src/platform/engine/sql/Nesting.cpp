/*
 * Counts a recursive walk's depth in an int owned by the caller; both checks come before the
 * increment, so a refused level leaves the count unchanged.
 */
#include "platform/engine/sql/Nesting.h"

#include "platform/engine/sql/Translator.h"

namespace engine::sql {

void failTooComplex()
{
    throw SyntaxError(syntax::TooComplex, QStringLiteral("Query is too complex."));
}

NestingScope::NestingScope(int& depth, int cost, int limit) : depth_(depth), cost_(cost)
{
    if (depth_ + cost_ > limit)
        failTooComplex();
    depth_ += cost_;
}

void ChainScope::link()
{
    if (depth_ + 1 > MaxNesting)
        failTooComplex();
    ++depth_;
    ++links_;
}

} // namespace engine::sql
