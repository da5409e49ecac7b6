#pragma once

// Orders of the day made for the tests of the shipments window's commands, next to the demo
// book's own: CMD-1 to CMD-4, job ZZCMD-J1, 100 parts each, scheduled today. With ways to
// read and change the stored rows behind the window's back, and to act on the grid.

#include "TabsAndColumns.h"
#include "ShipmentsTest.h"

#include "forms/GridInput.h"
#include "platform/forms/DataGrid.h"
#include "shipments/frmShipments.h"

#include <QItemSelectionModel>
#include <QStringList>
#include <QTabBar>

#include <gtest/gtest.h>

using forms::Answer;

class ShipmentOrdersTest : public ShipmentsTest {
protected:
    ShipmentOrdersTest()
    {
        demo->execute("INSERT INTO [Job Lookup Table] ([Job Number], [Job Description]) VALUES ('ZZCMD-J1', 'Test part')");
        for (int order = 1; order <= 4; ++order)
            demo->execute(QStringLiteral("INSERT INTO Shipments (WorkOrder, Customer, JobNum, Quantity, ReqShipDate, Late, "
                                         "Canceled, OKToShip, Comments) VALUES ('CMD-%1', 'Tester', 'ZZCMD-J1', 100, "
                                         "#3/4/2026#, No, No, Yes, 'Note %1')")
                              .arg(order));
    }

    frmShipments& startOn(int tab)
    {
        frmShipments& form = startShipping();
        selectTab(tab);
        return form;
    }

    QVariant stored(const QString& workOrder, const QString& field) const
    {
        return demo->lookUp(QStringLiteral("SELECT [%1] FROM Shipments WHERE WorkOrder = '%2'").arg(field, workOrder));
    }
    void store(const QString& workOrder, const QString& assignments) const
    {
        demo->execute(QStringLiteral("UPDATE Shipments SET %1 WHERE WorkOrder = '%2'").arg(assignments, workOrder));
    }
    // Every field of every stored shipment, to compare before and after.
    QStringList everyRow() const { return demo->rows("SELECT * FROM Shipments ORDER BY ShipmentID"); }

    static void click(int row, int column) { clickCell(grid(), row, column); }
    static void type(int row, int column, const QString& typed) { typeIntoCell(grid(), row, column, typed); }
    static void selectRows(const QStringList& workOrders)
    {
        grid().clearSelection();
        for (const QString& workOrder : workOrders)
            grid().selectionModel()->select(grid().model()->index(rowOf(workOrder), 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& prompt : prompter.prompts())
            if (prompt.kind == ScriptedPrompter::Prompt::Kind::Message)
                texts << prompt.text;
        return texts;
    }
};

