/*
 * Supplies the search window tests with ways to open the window, click in its lists and compare
 * results. Expected results come from the stored shipments, read through a separate database
 * engine and filtered by a condition the test passes in; actual results come from the recordset
 * behind the shipments window. Both are reduced to sorted shipment numbers, so the comparison
 * ignores the display order, which has its own check. openSearch() starts the program and so comes
 * before the helpers that look at its windows.
 */
#include "SearchTest.h"

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/forms/DataSource.h"
#include "search/frmSearch.h"
#include "shipments/frmShipments.h"

#include <QAction>
#include <QListWidget>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <stdexcept>

namespace {

// Drops the time of day and keeps Null apart from a real date, so conditions can ask whether a
// shipment has a date.
std::optional<QDate> dateOf(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toDateTime().date();
}

} // namespace

// The account name also serves as its password. A missing window throws, because a reference
// cannot be returned without one and an EXPECT would let the test run on.
frmSearch& SearchTest::openSearch(const QString& account)
{
    frmMain& frame = startAs(account, account);
    QAction* button = frame.tlbrToolbar->findChild<QAction*>(QStringLiteral("Search"));
    EXPECT_TRUE(button->isEnabled());
    button->trigger();
    frmSearch* form = searchWindow();
    if (!form)
        throw std::runtime_error("the Search button opened no search window");
    return *form;
}

// Looks the window up by its object name on each call and gives null when none is open, so tests
// can also use it to check closing.
frmSearch* SearchTest::searchWindow() { return basGlobals::MainForm().findChild<frmSearch*>(QStringLiteral("frmSearch")); }

std::vector<StoredShipment> SearchTest::storedShipments() const
{
    // A separate engine with its own login, whichever account the test runs under. It is declared
    // before the database, so it is destroyed after it.
    engine::DBEngine dbEngine;
    dbEngine.setSystemDB(demo->workgroupPath());
    dbEngine.setDefaultUser(QStringLiteral("shipping"));
    dbEngine.setDefaultPassword(QStringLiteral("shipping"));
    const auto database = dbEngine.OpenDatabase(demo->databasePath());
    // The order of the fields matters: they are read below by position, 0 to 8, and fill the
    // members of StoredShipment in that order.
    const auto rows = database->OpenRecordset(
        QStringLiteral("SELECT ShipmentID, Customer, JobNum, WorkOrder, CustomerPO, ReqShipDate, ActShipDate, Late, "
                       "Canceled FROM Shipments"),
        engine::dbOpenSnapshot);
    std::vector<StoredShipment> shipments;
    for (; !rows->IsEOF(); rows->MoveNext()) {
        const auto value = [&](int field) { return rows->Fields(field).Value(); };
        shipments.push_back({value(0).toInt(), value(1).toString(), value(2).toString(), value(3).toString(),
                             value(4).toString(), dateOf(value(5)), dateOf(value(6)), value(7).toBool(),
                             value(8).toBool()});
    }
    return shipments;
}

// Reads the table again on each call, so changes made during a test are included.
std::vector<int> SearchTest::idsWhere(const std::function<bool(const StoredShipment&)>& keep) const
{
    std::vector<int> ids;
    for (const StoredShipment& shipment : storedShipments())
        if (keep(shipment))
            ids.push_back(shipment.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Gives what a criteria list should offer: no empty values and no repeats. Repeats are found with
// regard to case but the sorting ignores it, so "Acme" and "ACME" would both be kept, next to each
// other.
QStringList SearchTest::valuesWhere(const std::function<QString(const StoredShipment&)>& column,
                                    const std::function<bool(const StoredShipment&)>& keep) const
{
    QStringList values;
    for (const StoredShipment& shipment : storedShipments())
        if (keep(shipment) && !column(shipment).isEmpty() && !values.contains(column(shipment)))
            values << column(shipment);
    values.sort(Qt::CaseInsensitive);
    return values;
}

std::vector<int> SearchTest::shownIds()
{
    // Taken from the window's data source on each call, so a reload is noticed.
    const std::shared_ptr<engine::Recordset> rows = shipments().Data1->Recordset();
    std::vector<int> ids;
    const qint64 count = rows->RecordCount();
    for (qint64 row = 0; row < count; ++row)
        ids.push_back(rows->ValueAt(row, 0).toInt());   // ShipmentID leads Shipments.*
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Accepts shipments without a date first, then rising dates with ties allowed: Null, 3/1, 3/1, 3/5
// passes, while 3/1, Null or 3/5, 3/1 fails.
bool SearchTest::shownByScheduledDate()
{
    const std::shared_ptr<engine::Recordset> rows = shipments().Data1->Recordset();
    int scheduled = -1;
    for (int field = 0; field < rows->FieldCount(); ++field)
        if (rows->Fields(field).Name() == QStringLiteral("ReqShipDate"))
            scheduled = field;
    QDateTime previous;
    for (qint64 row = 0; row < rows->RecordCount(); ++row) {
        const QVariant value = rows->ValueAt(row, scheduled);
        if (value.isNull()) {
            // A valid previous date means that a dated row came before this one, so a Null here is
            // out of order.
            if (previous.isValid())
                return false;
            continue;
        }
        if (previous.isValid() && value.toDateTime() < previous)
            return false;
        previous = value.toDateTime();
    }
    return true;
}

void SearchTest::clickItem(QListWidget& list, int row, Qt::KeyboardModifiers modifiers)
{
    QListWidgetItem* item = list.item(row);
    ASSERT_NE(item, nullptr) << row;
    // Scrolled into view first, because the click goes to a position in the viewport and a row
    // outside it would not be hit.
    list.scrollToItem(item);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualItemRect(item).center());
}

void SearchTest::clickItem(QListWidget& list, const QString& value, Qt::KeyboardModifiers modifiers)
{
    const QList<QListWidgetItem*> found = list.findItems(value, Qt::MatchExactly);
    // Exactly one match is required: none would leave first() without an item, and two would make
    // the clicked row ambiguous.
    ASSERT_EQ(found.size(), 1) << value.toStdString();
    clickItem(list, list.row(found.first()), modifiers);
}

QStringList SearchTest::items(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

QStringList SearchTest::selectedItems(const QListWidget& list)
{
    QStringList texts;
    // Walks the rows instead of asking for selectedItems(), so the texts come in list order.
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->isSelected())
            texts << list.item(row)->text();
    return texts;
}
