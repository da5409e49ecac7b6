#pragma once

// The rows of a SELECT of the dialect, read through the database's own connection on either
// backend: each row its values joined by '|', Null as "Null", dates in their canonical text.

#include "platform/engine/Backend.h"
#include "platform/engine/Database.h"
#include "platform/engine/Statements.h"

#include <QStringList>

inline QStringList rowsOf(const engine::Database& db, const QString& select)
{
    const engine::sql::Statement statement = engine::translateStatement(select, db);
    const std::unique_ptr<engine::BackendStatement> rows = db.backend().prepare(statement.sql);
    QStringList seen;
    while (rows->step()) {
        QStringList values;
        for (int c = 0; c < rows->columnCount(); ++c) {
            const QVariant value = rows->column(c);
            values << (value.isNull() ? QStringLiteral("Null") : value.toString());
        }
        seen << values.join(u'|');
    }
    return seen;
}
