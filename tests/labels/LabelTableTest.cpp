// The cache table labels print from: each result row once per copy, in result order, and
// nothing left from an interrupted print.

#include "TempFolder.h"
#include "labels/LabelTable.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Field.h"
#include "platform/engine/Recordset.h"

#include <gtest/gtest.h>

namespace {

// Copies query results from one database into a label table in another and compares what the table
// then holds. Source and BarCode have the same three columns, so rows can be carried over
// unchanged. result() sorts by descending Seq, against the order of insertion, so a table filled
// in Source's own order would be noticed. labels() then turns each stored row into one text for
// the comparison.
class LabelTableTest : public testing::Test {
protected:
    LabelTableTest()
    {
        data = dbEngine.CreateDatabase(folder.file(QStringLiteral("data.db")));
        data->Execute(QStringLiteral("CREATE TABLE Source (Seq LONG, Part TEXT(20), Qty LONG)"));
        for (const char* row : {"(1, 'A-1', 10)", "(2, 'B-2', 20)", "(3, 'C-3', 30)"})
            data->Execute(QStringLiteral("INSERT INTO Source VALUES %1").arg(QLatin1String(row)));
        cache = dbEngine.CreateDatabase(folder.file(QStringLiteral("cache.db")));
        cache->Execute(QStringLiteral("CREATE TABLE BarCode (Seq LONG, Part TEXT(20), Qty LONG)"));
    }
    // Reads without an ORDER BY on purpose of the comparison: the rows come as the table gives
    // them, which is how their order is checked. A row of 3, C-3 and 30 becomes "3 C-3 30".
    QStringList labels() const
    {
        QStringList rows;
        const auto table = cache->OpenRecordset(QStringLiteral("SELECT * FROM BarCode"), engine::dbOpenSnapshot);
        for (; !table->IsEOF(); table->MoveNext())
            rows << QStringLiteral("%1 %2 %3").arg(table->Fields(0).Value().toString(), table->Fields(1).Value().toString(),
                                                   table->Fields(2).Value().toString());
        return rows;
    }
    std::shared_ptr<engine::Recordset> result(const QString& where = QStringLiteral("1 = 1"))
    {
        return data->OpenRecordset(QStringLiteral("SELECT * FROM Source WHERE %1 ORDER BY Seq DESC").arg(where),
                                   engine::dbOpenSnapshot);
    }

    // Members are destroyed in reverse order of declaration, so both databases are released before
    // the engine, and the folder holding their files goes last.
    TempFolder folder;
    engine::DBEngine dbEngine;
    std::shared_ptr<engine::Database> data;
    std::shared_ptr<engine::Database> cache;
};

} // namespace

TEST_F(LabelTableTest, RepeatsEachRowPerCopyInResultOrderAndDropsLeftovers)
{
    struct Case {
        const char* name;
        QStringList leftover;   // rows an interrupted print left
        QString where;
        qint16 copies;
        QStringList expected;
    };
    // Copies of one row stand next to each other, so two copies of three rows give 3, 3, 2, 2, 1,
    // 1 and not the whole set twice. With zero copies the leftovers must still go, which leaves
    // the table empty.
    const Case cases[] = {
        {"three rows, two copies", {}, "1 = 1", 2, {"3 C-3 30", "3 C-3 30", "2 B-2 20", "2 B-2 20", "1 A-1 10", "1 A-1 10"}},
        {"one copy", {}, "Seq = 2", 1, {"2 B-2 20"}},
        {"left behind rows do not print again", {"(9, 'OLD', 99)", "(8, 'OLD', 98)"}, "Seq = 1", 3,
         {"1 A-1 10", "1 A-1 10", "1 A-1 10"}},
        {"no copies add no rows", {"(9, 'OLD', 99)"}, "1 = 1", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the labels of the case before, so that only this case's own leftovers are in the
        // table.
        cache->Execute(QStringLiteral("DELETE * FROM BarCode"));
        for (const QString& row : c.leftover)
            cache->Execute(QStringLiteral("INSERT INTO BarCode VALUES %1").arg(row));
        const auto rows = result(c.where);
        // The leftovers are still there at this point; clearing them is part of what the call has
        // to do.
        labels::fillLabelTable(*cache, labels::LabelTableName, *rows, c.copies);
        EXPECT_EQ(labels(), c.expected);
    }
}

TEST_F(LabelTableTest, ARefusedRowLeavesTheTableAsItWas)
{
    // The cache table's quantity is a number; a result whose third field is text that is no
    // number is refused on its second row.
    data->Execute(QStringLiteral("CREATE TABLE Odd (Seq LONG, Part TEXT(20), Qty TEXT(20))"));
    data->Execute(QStringLiteral("INSERT INTO Odd VALUES (1, 'A-1', '5')"));
    data->Execute(QStringLiteral("INSERT INTO Odd VALUES (2, 'B-2', 'many')"));
    // This row shows that the clearing of old rows is undone as well, not just the adding of new
    // ones.
    cache->Execute(QStringLiteral("INSERT INTO BarCode VALUES (7, 'KEEP', 7)"));
    // Sorting by Seq puts the good row first. With two copies asked for, the row with '5' is
    // accepted before 'many' is refused, so there is something to take back.
    const auto rows = data->OpenRecordset(QStringLiteral("SELECT * FROM Odd ORDER BY Seq"), engine::dbOpenSnapshot);
    EXPECT_THROW(labels::fillLabelTable(*cache, labels::LabelTableName, *rows, 2), engine::EngineError);
    EXPECT_EQ(labels(), QStringList({"7 KEEP 7"}));
}
