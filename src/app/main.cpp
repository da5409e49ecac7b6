// Tarvelo takes no arguments: it starts on the shared options of the user who runs it.

#include "app/TarveloApplication.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"

int main(int argc, char** argv)
{
    TarveloApplication application(argc, argv);
    basGlobals::MainForm().load();
    return application.exec();
}
