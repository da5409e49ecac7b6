/*
 * Makes the print labels wizard and keeps a guarded pointer to the one on show. The wizard deletes
 * itself on closing, which empties the pointer, so the next call makes a new one.
 */
#include "app/LabelWindows.h"

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "labels/frmPrtSelect.h"
#include "maint/frmCalendarForm.h"
#include "search/basDAOUtilityFunctions.h"
#include "search/basUtilityFunctions.h"

#include <QCalendarWidget>
#include <QPointer>

#include <memory>

namespace {

QPointer<frmPrtSelect> labelWizard;

} // namespace

void ShowLabelWizard()
{
    if (labelWizard) {
        labelWizard->raise();
        labelWizard->activateWindow();
        return;
    }
    frmMain& frame = basGlobals::MainForm();
    // The day is looked up whenever the wizard asks for it, not once here.
    auto wizard = std::make_unique<frmPrtSelect>([] { return basGlobals::CalendarForm().calCalendar->selectedDate(); },
                                                 report::CacheDatabase{basDAOUtilityFunctions::OpenDatabaseFile,
                                                                       basDAOUtilityFunctions::MakeTableFromRecordset},
                                                 &frame);
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    basUtilityFunctions::CenterForm(*wizard, frame);
    wizard->loadWizard();
    // Given up only after loadWizard() has returned; had that thrown, the unique_ptr would have
    // deleted the wizard.
    labelWizard = wizard.release();
    labelWizard->show();
}
