#include "settings/ReportPassword.h"

#include "settings/ProtectedSetting.h"

namespace settings {
namespace {

const QString Application = QStringLiteral("Tarvelo");
const QString Section = QStringLiteral("Reports");
const QString Key = QStringLiteral("Password");

} // namespace

QString ReadReportPassword()
{
    return ReadProtectedSetting(Application, Section, Key);
}

void WriteReportPassword(const QString& password)
{
    WriteProtectedSetting(Application, Section, Key, password);
}

} // namespace settings
