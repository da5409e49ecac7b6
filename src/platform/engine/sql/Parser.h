#pragma once

// Recursive-descent parser of the dialect: text in, syntax tree out. Names are not bound
// here (see Resolver.h); the parser only knows the grammar.

#include "platform/engine/sql/Ast.h"

namespace engine::sql {

// One statement, optionally ended by ';'. `origin` is put in front of every name's
// position (the positions of the saved-query names an inlined query was reached through).
ast::Statement parseStatement(const QString& text, const ast::Position& origin = {});

// One expression and nothing after it, such as a record-set filter.
ast::ExprPtr parseExpression(const QString& text);

} // namespace engine::sql
