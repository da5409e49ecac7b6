#pragma once

// The account the report engine logs on to the database with, and its password, kept
// sealed in the program's settings ("Tarvelo", "Reports", "Password"); the account is
// "Admin" unless the installation names another ("Tarvelo", "Reports", "User").

#include <QString>

namespace settings {

QString ReadReportPassword();
void WriteReportPassword(const QString& password);

QString ReadReportUser();
void WriteReportUser(const QString& user);

} // namespace settings
