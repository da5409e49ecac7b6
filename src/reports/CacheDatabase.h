#pragma once

// The cache database routines the frame hands to the printing windows, and where the
// program's files are.

#include "platform/report/CacheDatabase.h"

#include <QString>

namespace reports {

using CacheDatabase = report::CacheDatabase;

// A file in the program's folder (where the report definitions are installed).
QString programFile(const QString& fileName);

} // namespace reports
