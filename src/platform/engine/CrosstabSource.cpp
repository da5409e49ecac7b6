/*
 * Turns a crosstab into a plain SELECT with one column per heading, ready for a record source to
 * open. A grouped crosstab is read once into memory, and the kept rows are pivoted from there into
 * source.firstRows. Headings that the statement does not fix come from those rows, or from a
 * separate query of the pivot values when two row items share a name or the crosstab is not
 * grouped. The SELECT is built last because its columns depend on the headings. source.values must
 * be filled before the call, since both queries bind them.
 */
#include "platform/engine/CrosstabSource.h"

#include "platform/engine/Backend.h"

#include <QSet>

namespace engine {

namespace {

using sql::CellColumn;
using Row = std::vector<QVariant>;

// The row items come first, so a CellColumn value is an offset past them: with 2 items, the column
// of value 0 is row[2].
QVariant cell(const Row& row, int items, CellColumn column) { return row[size_t(items + int(column))]; }

// The headings in the order of their numbers.
QVariantList headingsOf(const std::vector<Row>& cells, int items)
{
    QVariantList headings;
    for (const Row& row : cells) {
        // Numbers count from 1 and may come in any order: a 3 seen first grows the list to three,
        // the first two null until their own rows come. Keep is not looked at, so a heading found
        // only in groups that fail HAVING still gets its column.
        const qsizetype number = cell(row, items, CellColumn::Column).toLongLong();
        if (headings.size() < number)
            headings.resize(number);
        headings[number - 1] = cell(row, items, CellColumn::Heading);
    }
    return headings;
}

// One row per row group that meets HAVING: its items, then a cell per heading (a count of
// no rows is 0). The grouped rows come in the crosstab's order, each row group together.
std::vector<Row> pivoted(const std::vector<Row>& cells, int items, qsizetype headings, bool count)
{
    std::vector<Row> rows;
    qint64 group = 0;
    for (const Row& row : cells) {
        if (cell(row, items, CellColumn::Keep).toLongLong() == 0)
            continue;
        const qint64 number = cell(row, items, CellColumn::Row).toLongLong();
        // The empty test opens a pivot row for the first kept row even if its number is 0, the
        // value group starts with.
        if (rows.empty() || number != group) {
            group = number;
            Row pivot(row.begin(), row.begin() + items);
            pivot.resize(size_t(items + headings), count ? QVariant(qint64(0)) : QVariant());
            rows.push_back(std::move(pivot));
        }
        // A null column number fills no cell, but its row group keeps its row. With 2 items,
        // column 3 goes to index 4.
        const QVariant column = cell(row, items, CellColumn::Column);
        if (!column.isNull())
            rows.back()[size_t(items + column.toLongLong() - 1)] = cell(row, items, CellColumn::Value);
    }
    return rows;
}

// Case is folded, so "City" and "CITY" count as the same name.
bool unique(const QStringList& names)
{
    QSet<QString> seen;
    for (const QString& name : names)
        seen.insert(name.toCaseFolded());
    return seen.size() == names.size();
}

} // namespace

void readCrosstab(BackendConnection& connection, const sql::Statement& statement, RecordSource& source)
{
    sql::Crosstab crosstab = statement.crosstab;
    QVariantList headings = crosstab.fixedHeadings;
    if (crosstab.grouped()) {
        const std::unique_ptr<BackendStatement> prepared =
            connection.prepare(sql::cellsSql(crosstab, crosstab.headingsFixed ? &headings : nullptr));
        BackendStatement& cells = *prepared;
        // The row items are the columns left after taking off the fixed cell columns and one per
        // entry of the grouped order.
        const int items = cells.columnCount() - sql::CellColumns - int(crosstab.groupedOrder.size());
        QStringList names;
        for (int i = 0; i < items; ++i)
            names << cells.columnName(i);
        // The pivot names the row items in its select list, which two of the same name confuse.
        if (unique(names)) {
            crosstab.rowNames = names;
            cells.bindAll(source.values);
            std::vector<Row> grouped;
            while (cells.step()) {
                Row row;
                row.reserve(size_t(cells.columnCount()));
                for (int c = 0; c < cells.columnCount(); ++c)
                    row.push_back(cells.column(c));
                grouped.push_back(std::move(row));
            }
            if (!crosstab.headingsFixed)
                headings = headingsOf(grouped, items);
            source.firstRows = pivoted(grouped, items, headings.size(), crosstab.valueFunction == QLatin1String("count"));
        }
    }
    if (crosstab.rowNames.isEmpty() && !crosstab.headingsFixed) {
        const std::unique_ptr<BackendStatement> pivots = connection.prepare(crosstab.pivotValuesSql);
        pivots->bindAll(source.values);
        while (pivots->step())
            headings << pivots->column(0);
    }
    source.statement.kind = sql::Statement::Kind::Select;
    source.statement.sql = sql::crosstabSql(crosstab, headings);
    source.typedColumns = int(headings.size());
    source.typedColumnsType = crosstab.valueType;
    // Fresh parts replace what the source held, so none of it stays beside the new SQL text.
    source.statement.select = sql::SelectParts();
    source.statement.select.compound = true;
}

} // namespace engine
