#pragma once

// A test of the shipments window in the running program on the demo folder of ProgramTest,
// with ways to read the grid as a user sees it.

#include "ProgramTest.h"

#include <QSet>
#include <QString>

class QImage;
namespace forms {
class DataGrid;
}

class ShipmentsTest : public ProgramTest {
protected:
    frmShipments& startShipping();
    static forms::DataGrid& grid();
    // Every row of the view has been read into the grid.
    static int rowCount();
    static QString text(int row, int column);
    // The row showing this work order, -1 when the view does not show it.
    static int rowOf(const QString& workOrder);
    static QSet<QString> shownWorkOrders();
    static void selectTab(int tab);
    static void makeCurrent(int row, int column);
    // The grid as it is painted now.
    static QImage paintedGrid();
};
