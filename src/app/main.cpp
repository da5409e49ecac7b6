// Tarvelo starts on the shared options of the user who runs it; its one argument, --version,
// is answered before any window system is needed.

#include "app/TarveloApplication.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "session/ErrorReport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("tarvelo " TARVELO_VERSION);
        return EXIT_SUCCESS;
    }
    TarveloApplication application(argc, argv);
    bool loaded = false;
    session::reportEveryException([&] {
        basGlobals::MainForm().load();
        loaded = true;
    });
    // Without its frame the program has nothing to go on with.
    return loaded ? application.exec() : EXIT_FAILURE;
}
