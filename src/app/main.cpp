// Tarvelo takes no arguments: it starts on the shared options of the user who runs it.

#include "app/TarveloApplication.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "session/ErrorReport.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    TarveloApplication application(argc, argv);
    bool loaded = false;
    session::reportEveryException([&] {
        basGlobals::MainForm().load();
        loaded = true;
    });
    // Without its frame the program has nothing to go on with.
    return loaded ? application.exec() : EXIT_FAILURE;
}
