/*
 * Hooks the grid's rules to three events. Before a cell takes a value, a check can refuse it
 * through the cancel flag; after it took one, other cells of the row are brought in line; before
 * the row is written, the job number is looked up in the job list. The cell rules look at the
 * column first and leave other columns alone. The rules keep no state of their own and read the
 * grid and the job list afresh at each event.
 */
#include "shipments/GridRules.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/Prompts.h"
#include "platform/forms/RecordsetModel.h"
#include "platform/runtime/Clock.h"
#include "shipments/ShipmentsGrid.h"
#include "shipments/TrailingBlanks.h"

#include <QLocale>

#include <optional>

namespace shipments {
namespace {

// An absent value and a database null both count as not set, so isYes reads an empty flag as no.
bool isSet(const QVariant& value) { return value.isValid() && !value.isNull(); }
bool isYes(const QVariant& value) { return isSet(value) && value.toBool(); }

// Before a cell takes a new value: a shipped order cannot be canceled.
void checkCancel(forms::DataGrid& grid, int column, bool* cancel)
{
    if (column != CanceledColumn)
        return;
    // The new value is still just text in the cell at this point, so it is converted the way the
    // column would store it. The ship date comes from the row's stored values.
    const QVariant entered = grid.Columns(column).valueFromText(grid.cellText(column));
    if (isYes(entered) && isSet(grid.valueAt(grid.currentRow(), ActualShipDateColumn))) {
        *cancel = true;
        forms::MsgBox(QStringLiteral("You cannot cancel an order that has already been shipped."), forms::Buttons::OK,
                      forms::Icon::Exclamation);
    }
}

// Before a cell takes a new value: a shipment of fewer than no parts is no shipment.
void checkQuantity(forms::DataGrid& grid, int column, bool* cancel)
{
    if (column != QuantityColumn)
        return;
    bool isNumber = false;
    const double quantity = QLocale().toDouble(grid.cellText(column).trimmed(), &isNumber);
    // Text that is not a number, an empty cell included, passes this check; it concerns the sign
    // alone. In a German locale "-1,5" reads as -1.5 and is refused.
    if (isNumber && quantity < 0) {
        *cancel = true;
        forms::MsgBox(QStringLiteral("%1 must be 0 or more.").arg(grid.Columns(column).Caption()), forms::Buttons::OK,
                      forms::Icon::Exclamation);
    }
}

// After a cell took its new value: while the order reads canceled, it is not to be shipped.
void keepCanceledFromShipping(forms::DataGrid& grid, int column)
{
    // Looks at the row when the shipping flag itself was changed, and takes the flag back if the
    // order is canceled.
    if (column == ShipOkColumn && isYes(grid.valueAt(grid.currentRow(), CanceledColumn)))
        grid.setCellValue(ShipOkColumn, false);
}

// After a cell took its new value.
void applyDateRules(forms::DataGrid& grid, int column)
{
    const qint64 row = grid.currentRow();
    if (column != ScheduledShipDateColumn && column != ActualShipDateColumn)
        return;
    if (grid.cellText(column).isEmpty()) {
        grid.setCellValue(column, QVariant()); // stored empty, not as an empty text
        grid.setCellValue(LateColumn, false);
        return;
    }
    // A date entered as the actual ship date leaves the late flag as it stands; the comparison
    // with today is for the scheduled date.
    if (column == ScheduledShipDateColumn) {
        const bool wasLate = isYes(grid.valueAt(row, LateColumn));
        const bool past = grid.valueAt(row, column).toDate() < runtime::Clock::today();
        grid.setCellValue(LateColumn, past && !wasLate);
    }
}

// The first job number at or after the typed one, in the list's order.
std::optional<QString> closestJob(forms::DataSource& jobList, const QString& typed)
{
    const std::shared_ptr<engine::Recordset> list = jobList.Recordset();
    if (!list)
        return std::nullopt;
    const std::shared_ptr<engine::Recordset> jobs = list->Clone(); // the drop-down keeps its row
    QString literal = typed;
    // A quote within the criterion's text is doubled, so O'12 is searched as 'O''12' and does not
    // end the literal early.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (!jobs->FindFirst(QStringLiteral("[Job Number] >= '%1'").arg(literal)))
        return std::nullopt;
    return jobs->Fields(QStringLiteral("Job Number")).Value().toString();
}

// Before a changed row is written.
void checkJobNumber(forms::DataGrid& grid, forms::DataSource& jobList, bool* cancel)
{
    const QString entered = grid.cellText(JobNumberColumn);
    const QString typed = withoutTrailingBlanks(entered);
    if (typed.isEmpty())
        return; // a row without a job is not checked
    const std::optional<QString> closest = closestJob(jobList, typed);
    if (!closest) {
        const forms::Answer answer = forms::MsgBox(unknownJobQuestion(entered), forms::Buttons::YesNo, forms::Icon::Question);
        *cancel = answer != forms::Answer::Yes;
        return;
    }
    // The search is for "at or after", so an exact match shows up here as the closest job and
    // needs no question.
    if (withoutTrailingBlanks(*closest) == typed)
        return;
    if (forms::MsgBox(closestJobQuestion(entered, *closest), forms::Buttons::YesNo, forms::Icon::Question)
        == forms::Answer::Yes)
        grid.setCellValue(JobNumberColumn, *closest);
}

} // namespace

QString closestJobQuestion(const QString& typed, const QString& closest)
{
    return QStringLiteral("The job number you entered: ") + typed
           + QStringLiteral(" does not exist in the Kelvane.  Its closest match is: ") + closest
           + QStringLiteral(".  Use this number instead?");
}

QString unknownJobQuestion(const QString& typed)
{
    return QStringLiteral("The job number you entered: ") + typed
           + QStringLiteral(" does not exist in the Kelvane, and no job number follows it.  Save the row with "
                            "this number anyway?");
}

void applyGridRules(forms::DataGrid& grid, forms::DataSource& jobList)
{
    // The connections end with the grid, their context object. The job list is captured by
    // reference, so it must live as long as they do.
    const forms::RecordsetModel* cells = &grid.recordsetModel();
    QObject::connect(cells, &forms::RecordsetModel::beforeColUpdate, &grid,
                     [&grid](int column, const QVariant&, bool* cancel) {
                         checkCancel(grid, column, cancel);
                         checkQuantity(grid, column, cancel);
                     });
    QObject::connect(cells, &forms::RecordsetModel::afterColUpdate, &grid, [&grid](int column) {
        keepCanceledFromShipping(grid, column);
        applyDateRules(grid, column);
    });
    // A grid without a data source has no row event to connect to, so it would get the cell rules
    // but no job check.
    if (forms::DataSource* rows = grid.dataSource()) {
        QObject::connect(rows, &forms::DataSource::aboutToUpdate, &grid,
                         [&grid, &jobList](bool* cancel) { checkJobNumber(grid, jobList, cancel); });
    }
}

} // namespace shipments
