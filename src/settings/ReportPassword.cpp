/*
 * Ties the report logon to fixed places in the settings store: the password goes through the
 * sealing functions, the user name through the plain ones.
 */
#include "settings/ReportPassword.h"

#include "settings/ProtectedSetting.h"
#include "settings/SettingsStore.h"

namespace settings {
namespace {

const QString Application = QStringLiteral("Tarvelo");
const QString Section = QStringLiteral("Reports");
const QString Key = QStringLiteral("Password");
const QString UserKey = QStringLiteral("User");

} // namespace

QString ReadReportPassword()
{
    return ReadProtectedSetting(Application, Section, Key);
}

void WriteReportPassword(const QString& password)
{
    WriteProtectedSetting(Application, Section, Key, password);
}

QString ReadReportUser()
{
    // The default serves an absent key; a user name stored as empty text comes back empty.
    return ReadSetting(Application, Section, UserKey, QStringLiteral("Admin"));
}

void WriteReportUser(const QString& user)
{
    WriteSetting(Application, Section, UserKey, user);
}

} // namespace settings
