#pragma once

#include <QString>

// Where tests save screenshots to be looked at: the folder the environment variable
// TARVELO_SCREENSHOTS names, else "screenshots" in the folder the test runs in (CTest runs
// each test in its own folder of the build tree), so that a relocated tree or a read-only
// source tree still runs. The folder is made when it is missing.
QString screenshotPath(const QString& name); // the file "<name>.png" in that folder
