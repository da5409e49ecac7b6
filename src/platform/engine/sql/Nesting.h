#pragma once

// How deep a statement may be. The parser, the resolver and the printers walk the syntax
// tree recursively; a statement deeper than MaxNesting levels is refused as "too complex"
// (3360) instead of running them out of stack.

namespace engine::sql {

constexpr int MaxNesting = 4000;
// The printers build each level's text in a deep frame; SQLite reads printed statements
// only a few hundred levels deep at most, so they stop well before MaxNesting.
constexpr int MaxPrintedNesting = 400;

// Raises the SyntaxError "Query is too complex." (3360).
[[noreturn]] void failTooComplex();

// Takes `cost` units of a walk's depth for its lifetime; beyond `limit` the statement is
// too complex. For the parser a nested construct (parentheses, a call, a subquery, Not,
// a sign) costs NestedCost: reading one passes through a dozen parsing functions.
class NestingScope {
public:
    static constexpr int NestedCost = 16;
    explicit NestingScope(int& depth, int cost = 1, int limit = MaxNesting);
    ~NestingScope() { depth_ -= cost_; }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;

private:
    int& depth_;
    int cost_;
};

// The links of an operator chain being read (a And b And c ...): the parser builds the
// chain as a tree one level deeper per link, so each link takes one unit until the whole
// chain is read.
class ChainScope {
public:
    explicit ChainScope(int& depth) : depth_(depth) {}
    ~ChainScope() { depth_ -= links_; }
    ChainScope(const ChainScope&) = delete;
    ChainScope& operator=(const ChainScope&) = delete;
    void link();

private:
    int& depth_;
    int links_ = 0;
};

} // namespace engine::sql
