#include "RowInserter.h"

#include "platform/engine/Database.h"
#include "platform/engine/Field.h"
#include "platform/engine/QueryDef.h"

#include <QStringList>

#include <stdexcept>

namespace admin {

RowInserter::RowInserter(engine::Database& database, const QString& table, const QList<Column>& columns)
    : columns_(columns)
{
    QStringList names;
    QStringList parameters;
    for (const Column& column : columns) {
        names << QStringLiteral("[%1]").arg(column.name);
        // A name no table has, so that it is a parameter and not the column.
        parameters << QStringLiteral("[New %1]").arg(column.name);
    }
    query_ = database.CreateQueryDef(QString(), QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                                                    .arg(table, names.join(QLatin1String(", ")),
                                                         parameters.join(QLatin1String(", "))));
}

RowInserter::~RowInserter()
{
    query_->Close();
}

void RowInserter::insert(const QVariantList& values)
{
    if (values.size() != columns_.size())
        throw std::logic_error("RowInserter: one value per column expected");
    for (int i = 0; i < values.size(); ++i)
        query_->Parameters(i).setValue(storedForm(columns_.at(i), values.at(i)));
    query_->Execute();
}

// Converted here rather than from a declared parameter type, and each day only once: a
// date's text costs more than the rest of a row, and many rows share a few hundred days.
QVariant RowInserter::storedForm(const Column& column, const QVariant& value)
{
    if (column.type != engine::dbDate || value.typeId() != QMetaType::QDate)
        return engine::storedValue(value, column.type, 0, column.name);
    const qint64 day = value.toDate().toJulianDay();
    auto stored = storedDays_.find(day);
    if (stored == storedDays_.end())
        stored = storedDays_.insert(day, engine::storedValue(value, column.type, 0, column.name));
    return *stored;
}

} // namespace admin
