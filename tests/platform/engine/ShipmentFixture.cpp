/*
 * Builds a small database afresh before each test and takes it down afterwards, with helpers that
 * add shipments and count rows. SetUp makes an empty database on the backend that backend() names,
 * opens it through dbEngine and fills the job and packaging tables, leaving Shipments empty. Tests
 * share the db handle, which is open from SetUp until TearDown.
 */
#include "ShipmentFixture.h"

#include "platform/engine/Recordset.h"

void ShipmentFixture::SetUp()
{
    made = std::make_unique<EmptyDatabase>(backend(), folder);
    path = made->name();
    db = made->open(dbEngine);
    db->Execute(QStringLiteral(
        "CREATE TABLE Shipments (ShipmentID COUNTER PRIMARY KEY, WorkOrder TEXT(255), Customer TEXT(255), "
        "CustomerPO TEXT(255), JobNum TEXT(255), Quantity LONG, Carrier TEXT(255), InvoiceNum TEXT(255), "
        "ReqShipDate DATETIME, ActShipDate DATETIME, Late YESNO, LateReasonID LONG, Canceled YESNO, "
        "OKToShip YESNO, Comments MEMO)"));
    db->Execute(QStringLiteral(
        "CREATE TABLE [Job Lookup Table] ([Job Number] TEXT(255) PRIMARY KEY, [Job Description] TEXT(255), "
        "[Parts Per Box] LONG, [Box Type] LONG, [Box Weight] DOUBLE, BoxesPerTransfer LONG)"));
    db->Execute(QStringLiteral("CREATE TABLE [Packaging Table] (PackageID LONG PRIMARY KEY, L DOUBLE, W DOUBLE, H DOUBLE)"));
    // Package 1 works out at 12 * 12 * 10 / 1728 = 0.8333, so J-100 with its 12.5 gets a PCF Code
    // of 15 in ShipmentView.
    db->Execute(QStringLiteral("INSERT INTO [Packaging Table] VALUES (1, 12, 12, 10)"));
    db->Execute(QStringLiteral("INSERT INTO [Packaging Table] VALUES (2, 24, 12, 12)"));
    db->Execute(QStringLiteral("INSERT INTO [Job Lookup Table] VALUES ('J-100', 'Bracket', 50, 1, 12.5, 20)"));
    db->Execute(QStringLiteral("INSERT INTO [Job Lookup Table] VALUES ('J-200', 'Housing', 10, 2, 36, 8)"));
}

void ShipmentFixture::TearDown()
{
    // Taken down in the reverse of SetUp: the handle, then the engine, and last the database they
    // were using.
    db.reset();
    dbEngine.Close();
    made.reset();
}

qint64 ShipmentFixture::addShipment(const QString& customer, const QString& job, int quantity,
                                    const QString& reqShipDate, bool late)
{
    auto rs = db->OpenRecordset(QStringLiteral("Shipments"));
    rs->AddNew();
    rs->Fields(QStringLiteral("Customer")).setValue(customer);
    rs->Fields(QStringLiteral("JobNum")).setValue(job);
    rs->Fields(QStringLiteral("Quantity")).setValue(quantity);
    // Without a date the field is not set at all, rather than set to an empty text.
    if (!reqShipDate.isEmpty())
        rs->Fields(QStringLiteral("ReqShipDate")).setValue(reqShipDate);
    rs->Fields(QStringLiteral("Late")).setValue(late);
    rs->Fields(QStringLiteral("Canceled")).setValue(false);
    rs->Fields(QStringLiteral("OKToShip")).setValue(true);
    rs->Update();
    // Update does not leave the new row current, so the bookmark moves to it before its counter
    // value is read.
    rs->setBookmark(rs->LastModified());
    return rs->Fields(QStringLiteral("ShipmentID")).Value().toLongLong();
}

qint64 ShipmentFixture::count(const QString& select)
{
    auto rs = db->OpenRecordset(select, engine::dbOpenSnapshot);
    return rs->RecordCount();
}
