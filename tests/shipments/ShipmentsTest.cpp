/*
 * Gives the shipments tests their start-up and their ways to read and steer the grid. Everything
 * goes through shipments(), so the helpers act on whichever window is current, even after a
 * reload.
 */
#include "ShipmentsTest.h"

#include "app/basGlobals.h"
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

int ShipmentsTest::rowCount()
{
    // Rows are fetched in batches, so all are drawn in before counting. The empty row for new
    // entries is then left out.
    QAbstractItemModel& model = *grid().model();
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    return model.rowCount() - (grid().AllowAddNew() ? 1 : 0);
}

QString ShipmentsTest::text(int row, int column) { return grid().model()->index(row, column).data().toString(); }

int ShipmentsTest::rowOf(const QString& workOrder)
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        if (text(row, 0) == workOrder)
            return row;
    }
    return -1;
}

QSet<QString> ShipmentsTest::shownWorkOrders()
{
    QSet<QString> shown;
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        shown.insert(text(row, 0));
    return shown;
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
