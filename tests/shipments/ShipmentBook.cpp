/*
 * Gives each test a new database with three jobs and no shipments, under a clock stopped at 9:30
 * on the fixed day. Tests add shipments through a record set, get back the new ShipmentID and use
 * it to open the view on that record or to read stored values. Stored values are read through
 * fresh snapshots, so they show what is in the database and not what an open record set holds.
 */
#include "ShipmentBook.h"

#include "data/Schema.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"

ShipmentBook::ShipmentBook()
{
    runtime::Clock::fix(QDateTime(today(), QTime(9, 30)));
    database_ = engine_.CreateDatabase(path());
    schema::create(*database_);
    for (const char* job : {"J-100", "J-200", "J-300"})
        database_->Execute(QStringLiteral("INSERT INTO [Job Lookup Table] ([Job Number], [Job Description]) "
                                          "VALUES ('%1', 'Part of %1')").arg(QLatin1String(job)));
}

// The clock is set through static calls, so a fix left in place would carry over into later tests.
ShipmentBook::~ShipmentBook() { runtime::Clock::release(); }

int ShipmentBook::addShipment(const Values& values)
{
    const auto rows = database_->OpenRecordset(schema::ShipmentsTable, engine::dbOpenDynaset);
    rows->AddNew();
    // These three come first so that the caller's values can override them.
    rows->Fields(QStringLiteral("Late")).setValue(false);
    rows->Fields(QStringLiteral("Canceled")).setValue(false);
    rows->Fields(QStringLiteral("OKToShip")).setValue(true);
    for (const auto& [field, value] : values)
        rows->Fields(field).setValue(value);
    rows->Update();
    // Update does not leave the new record current; the bookmark goes to it so that its generated
    // ShipmentID can be read.
    rows->setBookmark(rows->LastModified());
    const int id = rows->Fields(QStringLiteral("ShipmentID")).Value().toInt();
    rows->Close();
    return id;
}

std::shared_ptr<engine::Recordset> ShipmentBook::viewOn(int shipmentId)
{
    const auto view = database_->OpenRecordset(schema::shipmentViewSql() + QStringLiteral(" ORDER BY Shipments.ShipmentID"),
                                               engine::dbOpenDynaset);
    EXPECT_TRUE(view->FindFirst(QStringLiteral("ShipmentID = %1").arg(shipmentId)));
    return view;
}

QVariant ShipmentBook::stored(int shipmentId, const QString& field)
{
    const auto row = database_->OpenRecordset(
        QStringLiteral("SELECT * FROM Shipments WHERE ShipmentID = %1").arg(shipmentId), engine::dbOpenSnapshot);
    // No such shipment gives an invalid QVariant, not a failure.
    return row->IsEOF() ? QVariant() : row->Fields(field).Value();
}

std::vector<QVariantList> ShipmentBook::allRows()
{
    std::vector<QVariantList> rows;
    const auto all = database_->OpenRecordset(QStringLiteral("SELECT * FROM Shipments ORDER BY ShipmentID"),
                                              engine::dbOpenSnapshot);
    for (; !all->IsEOF(); all->MoveNext()) {
        QVariantList row;
        for (int i = 0; i < all->FieldCount(); ++i)
            row << all->Fields(i).Value();
        rows.push_back(row);
    }
    return rows;
}
