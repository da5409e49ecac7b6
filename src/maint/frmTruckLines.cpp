/*
 * The truck lines are edited in a grid bound to a data source, which needs openTruckLines to name
 * the database and load the rows. After that the grid's moves and the data source's record changes
 * drive the column help, the caption and the Delete button. Update and Delete go straight to the
 * grid and the data source. Closing writes the row being edited first and announces the change
 * only when that succeeds.
 */
#include "maint/frmTruckLines.h"

#include "session/basGlobals.h"
#include "settings/CKelvaneOptions.h"
#include "data/FieldHelp.h"
#include "data/Schema.h"
#include "platform/engine/EngineError.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/RecordsetModel.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WaitCursor.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The designed sizes, in twips.
constexpr double DesignedWidth = 6300;
constexpr double DesignedHeight = 4950;
// Together the two columns take 5490 of the window's 6300 twips and leave 810 for what surrounds
// them.
constexpr double AbbreviationWidth = 1335;
constexpr double NameWidth = 4155;

QPushButton* commandButton(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

frmTruckLines::frmTruckLines(QWidget* parent)
    : QWidget(parent),
      TDBGrid1(new forms::DataGrid(this)),
      datTruckLines(new forms::DataSource(basGlobals::Engine(), this)),
      cmdClose(commandButton(QStringLiteral("cmdClose"), QStringLiteral("Close"), this)),
      cmdUpdate(commandButton(QStringLiteral("cmdUpdate"), QStringLiteral("Update"), this)),
      cmdDelete(commandButton(QStringLiteral("cmdDelete"), QStringLiteral("Delete"), this))
{
    setObjectName(fieldhelp::TruckLinesWindow);
    setWindowTitle(QStringLiteral("Available Trucking Lines"));

    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    // The order of the columns counts: showColumnHelp looks up the help by column number, 0 for
    // the abbreviation and 1 for the name.
    TDBGrid1->addColumn(QStringLiteral("Abbreviation"), QStringLiteral("TruckLineAbbr")).setWidth(AbbreviationWidth);
    TDBGrid1->addColumn(QStringLiteral("Name"), QStringLiteral("TruckLineName")).setWidth(NameWidth);
    TDBGrid1->setAllowAddNew(true);
    datTruckLines->setObjectName(QStringLiteral("datTruckLines"));
    datTruckLines->setRecordSource(schema::GetTruckLinesQuery);
    TDBGrid1->setDataSource(datTruckLines);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TDBGrid1, 1);
    layout->addWidget(datTruckLines);
    layout->addLayout(buttons);

    connect(TDBGrid1, &forms::DataGrid::rowColChange, this, [this] {
        showColumnHelp();
        // The grid's line and the record set's current record can differ, so Delete is worked out
        // again after a move of either.
        enableDelete();
    });
    connect(datTruckLines, &forms::DataSource::recordChanged, this, [this] {
        showTruckLineName();
        enableDelete();
    });
    connect(cmdUpdate, &QPushButton::clicked, TDBGrid1, &forms::DataGrid::updateRow);
    // Deletes the record set's current record, whatever line the grid is on; enableDelete keeps
    // the button off where the two differ.
    connect(cmdDelete, &QPushButton::clicked, datTruckLines, &forms::DataSource::deleteRecord);
    connect(cmdClose, &QPushButton::clicked, this, &frmTruckLines::closeWindow);
}

frmTruckLines::~frmTruckLines() = default;

// With 1440 twips to the inch, a screen of 96 dots an inch gives 420 by 330 pixels.
QSize frmTruckLines::sizeHint() const
{
    return {forms::twipsToPixels(DesignedWidth, Qt::Horizontal), forms::twipsToPixels(DesignedHeight, Qt::Vertical)};
}

// SharedOptions must be set before the call. The name has to be in place before Refresh, and the
// record set is asked whether it can be changed only once it is loaded. When Refresh throws,
// updatable_ and the buttons stay as they were.
void frmTruckLines::openTruckLines()
{
    const forms::WaitCursor wait;
    datTruckLines->setDatabaseName(basGlobals::SharedOptions->DatabaseName());
    datTruckLines->Refresh();
    updatable_ = datTruckLines->Recordset()->Updatable();
    cmdUpdate->setEnabled(updatable_);
    // Comes after updatable_ is set, since it reads it.
    enableDelete();
}

void frmTruckLines::enableDelete()
{
    // The new-row line holds no truck line yet: the record set's current one is another row.
    const bool onNewRowLine = TDBGrid1->recordsetModel().isNewRowLine(int(TDBGrid1->currentRow()));
    cmdDelete->setEnabled(updatable_ && !onNewRowLine);
}

void frmTruckLines::showColumnHelp()
{
    emit fieldHelpShown(fieldhelp::fieldHelpText(fieldhelp::TruckLinesWindow, qint16(TDBGrid1->currentColumn()), false));
}

void frmTruckLines::showTruckLineName()
{
    // No current record (the new-row line, an empty list) or no name: the caption stays.
    try {
        // Reading the field doubles as the test for a current record: the error it raises without
        // one ends in the empty handler below.
        const QVariant name = datTruckLines->Recordset()->Fields(QStringLiteral("TruckLineName")).Value();
        if (!name.isNull())
            datTruckLines->setCaption(name.toString());
    } catch (const engine::EngineError&) {
    }
}

// Closing only this widget would leave its MDI frame behind. The frame's close in turn closes this
// widget, so closeEvent still runs and can keep both open.
void frmTruckLines::closeWindow()
{
    // The MDI window around this one closes it first.
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
        child->close();
    else
        close();
}

void frmTruckLines::closeEvent(QCloseEvent* event)
{
    // A row being edited is written first; when that is refused the window stays, with the
    // row as the user left it.
    if (!TDBGrid1->updateRow()) {
        event->ignore();
        return;
    }
    event->accept();
    // Sent after the row is written, so a listener that reloads the list finds it. It is sent on
    // each accepted close, even when nothing was edited.
    emit truckLinesChanged();
}
