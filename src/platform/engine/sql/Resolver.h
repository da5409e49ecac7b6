#pragma once

// Binds the names of a parsed statement: a name is a column when a table or subquery in
// scope (this SELECT's or an enclosing one's) has it, a declared parameter when PARAMETERS
// names it, an alias when it names another item of the select list, and otherwise an
// undeclared parameter. Saved queries named in FROM are inlined as subqueries; unaliased
// computed columns get the names Expr1000, Expr1001, ...

#include "platform/engine/sql/Ast.h"

namespace engine::sql {

struct Binding {
    QStringList parameters;              // placeholder ?i is parameters[i - 1]
    QList<DeclaredParameter> declared;   // the statement's, then those of inlined queries
    QStringList tables;                  // every table read, once each
};

// How the names of tables, indexes, columns and aliases are left: as written, which the file
// matches without regard to case, or as the catalog and the statement itself define them
// (a table's name, its columns', a select-list alias's, a FROM alias's), which the
// server's quoted names need. A name that matches nothing stays as written.
enum class Spelling { AsWritten, AsDefined };

Binding resolveStatement(ast::Statement& statement, const Catalog& catalog, Spelling spelling = Spelling::AsWritten);

// A standalone expression over the given tables. Parameters already in `parameters` keep
// their places; new ones are appended in order of appearance.
// Names that are no column of the tables but one of `aliases` stand for that SQLite text.
void resolveExpression(ast::Expr& expr, const Catalog& catalog, const QStringList& tables,
                       QStringList& parameters, const QList<QPair<QString, QString>>& aliases = {},
                       Spelling spelling = Spelling::AsWritten);

} // namespace engine::sql
