#pragma once

// The password the report engine logs on to the database with, kept sealed in the
// program's settings ("Tarvelo", "Reports", "Password").

#include <QString>

namespace settings {

QString ReadReportPassword();
void WriteReportPassword(const QString& password);

} // namespace settings
