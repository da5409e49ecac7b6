#include "ShipmentsTest.h"

#include "app/basGlobals.h"
#include "forms/GridReading.h"
#include "platform/forms/DataGrid.h"
#include "shipments/frmShipments.h"

#include <QCoreApplication>
#include <QImage>
#include <QTabBar>

frmShipments& ShipmentsTest::startShipping()
{
    startAs(QStringLiteral("shipping"), QStringLiteral("shipping"));
    return shipments();
}

forms::DataGrid& ShipmentsTest::grid() { return *shipments().TDBGrid1; }

int ShipmentsTest::rowCount() { return shownRowCount(grid()); }

QString ShipmentsTest::text(int row, int column) { return shownText(grid(), row, column); }

int ShipmentsTest::rowOf(const QString& workOrder) { return rowShowing(grid(), 0, workOrder); }

QSet<QString> ShipmentsTest::shownWorkOrders()
{
    const QStringList shown = shownColumn(grid(), 0);
    return QSet<QString>(shown.begin(), shown.end());
}

// Tests number tabs from 1, the tab bar from 0.
void ShipmentsTest::selectTab(int tab) { shipments().tsTab->setCurrentIndex(tab - 1); }

void ShipmentsTest::makeCurrent(int row, int column)
{
    grid().setCurrentIndex(grid().model()->index(row, column));
}

QImage ShipmentsTest::paintedGrid()
{
    // Pending layout and repaint events are handled first, so the picture shows the latest state.
    QCoreApplication::processEvents();
    return grid().viewport()->grab().toImage();
}
