#pragma once

// Joins that neither add nor drop rows. A LEFT JOIN of a table whose condition equates a
// unique key of that table (its primary key or a unique index, every column of it) with
// columns of the tables before it, compared alike, finds at most one row for each row
// before it and keeps those it finds none for: such a join is a lookup. The row keys of a
// record set can be read without its lookups.
//
// Also what the joined and computed columns of a SELECT are read through: the columns of
// its base table that they, or the conditions of its joins, name.

#include "platform/engine/sql/Ast.h"

namespace engine::sql {

// Marks the lookups of a SELECT of one core (TableSource::lookup). A join whose table its
// WHERE, its ORDER BY or a join that is not a lookup names is not one. Returns the
// statements that must each give 0 for the lookups to be left out: a key unique under its
// column's collation may hold two values that the dialect's text comparison finds equal.
QStringList markLookups(ast::Select& select, const Catalog& catalog);

// The tables of the lookups of `core` (by the names the statement gives them) and their
// columns, for telling whether a filter names them.
void lookupNames(const ast::SelectCore& core, const Catalog& catalog, QStringList& qualifiers, QStringList& columns);

// Whether an expression of the dialect names one of these tables or, without a table, one of
// these columns.
bool namesAny(const QString& expression, const QStringList& qualifiers, const QStringList& columns);

// Columns of the base table (the leftmost table, named `baseQualifier` in the statement)
// that any joined or computed column of `core` is read through; all of its columns when the
// table is joined to itself.
QStringList derivedColumnSources(const ast::SelectCore& core, const QString& baseTable,
                                                const QString& baseQualifier, const Catalog& catalog);

} // namespace engine::sql
