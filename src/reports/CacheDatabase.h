#pragma once

// The cache database routines the frame hands to the printing windows, and where the
// program's files are.

#include "platform/report/CacheDatabase.h"

#include <QString>

namespace reports {

using CacheDatabase = report::CacheDatabase;

} // namespace reports
