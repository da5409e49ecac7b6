#include "app/TarveloApplication.h"

#include "app/UntrappedErrors.h"
#include "platform/forms/Prompts.h"

TarveloApplication::TarveloApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(forms::applicationTitle);
}

bool TarveloApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    app::reportEveryException([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
