#pragma once

// The calendar window: the date the shipments views are built for.

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QPushButton;

class frmCalendarForm : public QWidget {
    Q_OBJECT
public:
    // Loads on today's date.
    explicit frmCalendarForm(QWidget* parent = nullptr);
    ~frmCalendarForm() override;

    QCalendarWidget* calCalendar = nullptr;
    QPushButton* cmdShowToday = nullptr;

signals:
    // The user picked a day, or went back to today.
    void dayChosen(const QDate& day);

private:
    void showToday();
};
