// The label wizard as the frame opens it: from the toolbar's Print button and from File >
// Barcoded Labels or Packing Lists, without blocking, centred over the frame, for the day the
// calendar shows.

#include "ProgramTest.h"
#include "Screenshots.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "labels/frmPrtSelect.h"
#include "maint/frmCalendarForm.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QtTest/QTest>

namespace {

QAction* toolbarButton(frmMain& frame, const QString& key)
{
    for (QAction* action : frame.tlbrToolbar->actions()) {
        if (action->objectName() == key)
            return action;
    }
    return nullptr;
}

QList<frmPrtSelect*> openWizards()
{
    QList<frmPrtSelect*> open;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* wizard = qobject_cast<frmPrtSelect*>(top); wizard && wizard->isVisible())
            open << wizard;
    }
    return open;
}

QStringList listed(const QListWidget& list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.item(i)->text();
    return names;
}

} // namespace

using LabelWizardFrameTest = ProgramTest;

TEST_F(LabelWizardFrameTest, PrintOpensOneWizardForTheCalendarsDayAndTheMenuItemToo)
{
    frmMain& frame = startAs("shipping", "shipping");
    // The day before in the calendar: the wizard lists that day's customers, not the clock's.
    QTest::keyClick(basGlobals::CalendarForm().calCalendar->findChild<QTableView*>(), Qt::Key_Left);
    const QDate day = today().addDays(-1);
    ASSERT_EQ(basGlobals::CalendarForm().calCalendar->selectedDate(), day);
    const QStringList expected = demo->rows(
        QStringLiteral("SELECT DISTINCT Customer FROM Shipments WHERE ActShipDate = #%1/%2/%3# AND Canceled = No"
                       " ORDER BY Customer").arg(day.month()).arg(day.day()).arg(day.year()));
    ASSERT_FALSE(expected.isEmpty());

    QAction* print = toolbarButton(frame, QStringLiteral("Print"));
    ASSERT_NE(print, nullptr);
    print->trigger();
    QList<frmPrtSelect*> wizards = openWizards();
    ASSERT_EQ(wizards.size(), 1);
    frmPrtSelect* wizard = wizards.first();
    EXPECT_FALSE(wizard->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(listed(*wizard->lstCustList), expected);
    const QPoint frameCentre = frame.mapToGlobal(frame.rect().center());
    EXPECT_LE((wizard->frameGeometry().center() - frameCentre).manhattanLength(), 40);
    wizard->grab().save(screenshotPath(QStringLiteral("label-wizard-from-frame")));

    // The menu item brings the same wizard forward, as it was left.
    QTest::mouseClick(wizard->cmdNext, Qt::LeftButton);
    frame.mnuFilePrintBarcode->trigger();
    ASSERT_EQ(openWizards(), QList<frmPrtSelect*>{wizard});
    EXPECT_EQ(wizard->CurrentPage(), 2);

    // Closed and opened again, it starts afresh.
    QTest::mouseClick(wizard->cmdCancel, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(openWizards().isEmpty());
    frame.mnuFilePrintBarcode->trigger();
    wizards = openWizards();
    ASSERT_EQ(wizards.size(), 1);
    EXPECT_EQ(wizards.first()->CurrentPage(), 1);
    EXPECT_EQ(wizards.first()->txtNumCopies->text(), "1");
    wizards.first()->close();
}
