#pragma once

// The program's application object. Exceptions must not travel through the event loop, so
// every event is delivered through the error report (session/ErrorReport.h), its last net.

#include <QApplication>

class TarveloApplication : public QApplication {
    Q_OBJECT
public:
    TarveloApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
