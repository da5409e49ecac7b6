#include "RowInserter.h"

#include "platform/engine/Database.h"
#include "platform/engine/QueryDef.h"

#include <QStringList>

#include <stdexcept>

namespace admin {

RowInserter::RowInserter(engine::Database& database, const QString& table,
                         const QList<Column>& columns)
    : columnCount_(int(columns.size()))
{
    QStringList declarations;
    QStringList names;
    QStringList parameters;
    for (const Column& column : columns) {
        // A parameter name that no table has, so it cannot be taken for a column.
        const QString parameter = QStringLiteral("[New %1]").arg(column.name);
        declarations << parameter + QLatin1Char(' ') + column.parameterType;
        names << QStringLiteral("[%1]").arg(column.name);
        parameters << parameter;
    }
    query_ = database.CreateQueryDef(
        QString(), QStringLiteral("PARAMETERS %1; INSERT INTO [%2] (%3) VALUES (%4)")
                       .arg(declarations.join(QLatin1String(", ")), table,
                            names.join(QLatin1String(", ")), parameters.join(QLatin1String(", "))));
}

RowInserter::~RowInserter()
{
    query_->Close();
}

void RowInserter::insert(const QVariantList& values)
{
    if (values.size() != columnCount_)
        throw std::logic_error("RowInserter: one value per column expected");
    for (int i = 0; i < columnCount_; ++i)
        query_->Parameters(i).setValue(values.at(i));
    query_->Execute();
}

} // namespace admin
