#pragma once

// A test of the search window in the running program on the demo folder of ProgramTest: the
// window opened from the toolbar, choices made with the mouse, and the stored shipments read
// on their own so that what Apply shows can be checked against them.

#include "ProgramTest.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QListWidget;
class frmSearch;

// One stored shipment, as the search sees it.
struct StoredShipment {
    int id = 0;
    QString customer, jobNumber, workOrder, customerPO;
    std::optional<QDate> scheduled, shipped;
    bool late = false, canceled = false;
};

class SearchTest : public ProgramTest {
protected:
    // Logged in as shipping (or the given account), the search window opened by the toolbar.
    frmSearch& openSearch(const QString& account = QStringLiteral("shipping"));
    static frmSearch* searchWindow();
    // Every stored shipment, read without the program's windows.
    std::vector<StoredShipment> storedShipments() const;
    // The ids of those for which `keep` holds, in ascending order.
    std::vector<int> idsWhere(const std::function<bool(const StoredShipment&)>& keep) const;
    // The distinct non-empty values of one column of the stored shipments that `keep` holds for.
    QStringList valuesWhere(const std::function<QString(const StoredShipment&)>& column,
                            const std::function<bool(const StoredShipment&)>& keep) const;

    // The ids of the rows the shipments window shows, ascending; and whether they come in
    // the order of their scheduled dates (empty ones first).
    static std::vector<int> shownIds();
    static bool shownByScheduledDate();

    // Clicks an item as a user does, with Ctrl or Shift held when asked.
    static void clickItem(QListWidget& list, const QString& value, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void clickItem(QListWidget& list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static QStringList items(const QListWidget& list);
    static QStringList selectedItems(const QListWidget& list);
};
