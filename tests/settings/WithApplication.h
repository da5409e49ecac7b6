#pragma once

#include "FreshSettings.h"

#include <QCoreApplication>

// Fresh settings and an application object: the program's folder is found from the
// program's own path.
class WithApplication : public FreshSettings {
private:
    int argc_ = 1;
    char programName_[15] = "settings_tests";
    char* argv_[2] = {programName_, nullptr};
    QCoreApplication application_{argc_, argv_};
};
