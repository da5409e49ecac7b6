/*
 * Creates the folder under the system's temporary path, XXXXXX made random.
 */
#include "TempFolder.h"

#include <QDir>

TempFolder::TempFolder()
    : dir_(QDir::tempPath() + "/tarvelo-test-XXXXXX")
{
}
