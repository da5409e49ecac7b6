// The frame and the calendar window, each made on first use and again after it was closed.

#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "maint/frmCalendarForm.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>

namespace basGlobals {

namespace {

QPointer<frmMain> mainForm;
QPointer<frmCalendarForm> calendarForm;

} // namespace

frmMain& MainForm()
{
    if (!mainForm)
        mainForm = new frmMain;
    return *mainForm;
}

frmCalendarForm& CalendarForm()
{
    if (!calendarForm) {
        calendarForm = new frmCalendarForm;
        MainForm().connectCalendar(*calendarForm);
        // A small fixed window at the frame's top left corner, with a close button only
        // (a child window of the frame has no tool-window frame of its own).
        QMdiSubWindow* child = MainForm().addChildWindow(
            calendarForm, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        child->setFixedSize(child->sizeHint());
        child->move(0, 0);
    }
    return *calendarForm;
}

bool CalendarFormLoaded() { return !calendarForm.isNull(); }

void CloseProgram()
{
    // Collected first: the frame takes its menus, which are windows of their own, along.
    QList<frmMain*> frames;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<frmMain*>(window))
            frames << frame;
    qDeleteAll(frames);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetSharedState();
}

} // namespace basGlobals
