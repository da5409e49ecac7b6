#pragma once

// The calendar window: the date the shipments views are built for.

#include <QWidget>

class QCalendarWidget;
class QPushButton;

class frmCalendarForm : public QWidget {
    Q_OBJECT
public:
    explicit frmCalendarForm(QWidget* parent = nullptr);
    ~frmCalendarForm() override;

    QCalendarWidget* calCalendar = nullptr;
    QPushButton* cmdShowToday = nullptr;
};
