/*
 * Creates the sample file in a temporary folder and fills its table through the engine that the
 * tests share. The read-back methods open the file with a fresh engine, so they see what was
 * written and not values still pending in a test's recordset.
 */
#include "SampleDatabase.h"

#include "platform/engine/Database.h"

SampleDatabase::SampleDatabase() : path_(folder_.file(QStringLiteral("sample.db")))
{
    auto db = engine_.CreateDatabase(path_);
    db->Execute(QStringLiteral(
        "CREATE TABLE T (ID COUNTER PRIMARY KEY, Name TEXT(50), Carrier TEXT(10), Flag YESNO, Day DATETIME)"));
    db->Execute(QStringLiteral("INSERT INTO T (Name, Carrier, Flag, Day) VALUES ('Alpha', 'ABF', Yes, #7/4/2026#)"));
    db->Execute(QStringLiteral("INSERT INTO T (Name, Carrier, Flag, Day) VALUES ('Beta', 'UPS', No, #12/25/2026#)"));
    // Carrier and Day are not named here, so they stay null.
    db->Execute(QStringLiteral("INSERT INTO T (Name, Flag) VALUES ('Gamma', No)"));
}

SampleDatabase::~SampleDatabase() { engine_.Close(); }

QVariant SampleDatabase::storedField(int id, const QString& field) const
{
    engine::DBEngine reader;
    auto rs = reader.OpenDatabase(path_)->OpenRecordset(
        QStringLiteral("SELECT [%1] FROM T WHERE ID = %2").arg(field).arg(id), engine::dbOpenSnapshot);
    return rs->Fields(0).Value();
}

qint64 SampleDatabase::rowsInFile() const
{
    engine::DBEngine reader;
    return reader.OpenDatabase(path_)->OpenRecordset(QStringLiteral("T"), engine::dbOpenSnapshot)->RecordCount();
}

void SampleDatabase::doubleRows(int times)
{
    auto db = engine_.OpenDatabase(path_);
    // Each pass copies the rows present so far, so n passes give 3 * 2^n rows: 7 make 384. ID is
    // left out so that the counter numbers the copies.
    for (int i = 0; i < times; ++i)
        db->Execute(QStringLiteral("INSERT INTO T (Name, Carrier, Flag, Day) SELECT Name, Carrier, Flag, Day FROM T"));
}
