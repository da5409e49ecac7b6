/*
 * Names the application and wraps Qt's event delivery.
 */
#include "app/TarveloApplication.h"

#include "platform/forms/Prompts.h"
#include "session/ErrorReport.h"

TarveloApplication::TarveloApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(forms::ApplicationTitle);
}

bool TarveloApplication::notify(QObject* receiver, QEvent* event)
{
    // Stays false when the delivery throws, so such an event counts as not handled.
    bool handled = false;
    session::reportEveryException([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
