/*
 * Gathers conditions and their values in the order of the calls and joins them into one statement
 * on request. statement() changes nothing in the builder, so it can be called again after further
 * conditions.
 */
#include "search/BoundStatement.h"

namespace search {

void StatementBuilder::addMembership(const QString& column, const QStringList& values)
{
    QStringList references;
    for (const QString& value : values) {
        // Declared parameters come before columns, and no column bears such a name.
        const QString name = QStringLiteral("Search Value %1").arg(parameters_.size() + 1);
        // The number comes from the size of the whole list, so names stay unique across calls:
        // after two values for one column, the next column starts at [Search Value 3].
        parameters_.append({name, value});
        references << u'[' + name + u']';
    }
    addCondition(column + QStringLiteral(" IN (") + references.join(u',') + u')');
}

void StatementBuilder::addCondition(const QString& condition) { conditions_ << condition; }

BoundStatement StatementBuilder::statement(const QString& orderBy) const
{
    QString sql;
    if (!parameters_.isEmpty()) {
        QStringList declarations;
        for (const auto& parameter : parameters_)
            declarations << u'[' + parameter.first + QStringLiteral("] Text(255)");
        sql = QStringLiteral("PARAMETERS ") + declarations.join(QStringLiteral(", ")) + QStringLiteral("; ");
    }
    sql += select_;
    if (!conditions_.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions_.join(QStringLiteral(" AND "));
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    return {sql, parameters_};
}

} // namespace search
