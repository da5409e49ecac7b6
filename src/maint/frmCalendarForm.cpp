#include "maint/frmCalendarForm.h"

#include "platform/forms/Twips.h"
#include "platform/runtime/Clock.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalBlocker>

frmCalendarForm::frmCalendarForm(QWidget* parent)
    : QWidget(parent)
    , calCalendar(new QCalendarWidget(this))
    , cmdShowToday(new QPushButton(QStringLiteral("Show Today"), this))
{
    setObjectName(QStringLiteral("frmCalendarForm"));
    setWindowTitle(QStringLiteral("Calendar"));
    setFixedSize(forms::twipsToPixels(2625, Qt::Horizontal), forms::twipsToPixels(2550, Qt::Vertical));

    calCalendar->setObjectName(QStringLiteral("calCalendar"));
    forms::setGeometryTwips(calCalendar, 120, 0, 2400, 2175);
    // Small enough for a whole month, with its title, in the designed place.
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(forms::twipsToPixels(135, Qt::Vertical));
    calCalendar->setFont(arial);
    calCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calCalendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    calCalendar->setSelectedDate(runtime::Clock::today());

    cmdShowToday->setObjectName(QStringLiteral("cmdShowToday"));
    forms::setGeometryTwips(cmdShowToday, 120, 2160, 2415, 375);

    // The date changes by the program's hand only with signals blocked, so a change seen
    // here is a day the user picked.
    connect(calCalendar, &QCalendarWidget::selectionChanged, this,
            [this] { emit dayChosen(calCalendar->selectedDate()); });
    connect(cmdShowToday, &QPushButton::clicked, this, &frmCalendarForm::showToday);
}

frmCalendarForm::~frmCalendarForm() = default;

void frmCalendarForm::showToday()
{
    {
        const QSignalBlocker quiet(calCalendar);
        calCalendar->setSelectedDate(runtime::Clock::today());
    }
    emit dayChosen(calCalendar->selectedDate());
}
