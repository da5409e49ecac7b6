/*
 * Gives the program typed access to the settings kept under one application name: report files,
 * column widths, accounts and paths. Most calls go straight to the settings store, so a value
 * written by another program is seen at the next read. The login name, login password and database
 * name are also held in members, and SaveLoginCredentials() and CompanyName() work from those held
 * values. Passwords pass through the protected-setting functions or are sealed before they are
 * written.
 */
#include "settings/CKelvaneOptions.h"

#include "settings/ProgramFolder.h"
#include "settings/ProtectedSetting.h"
#include "settings/ProtectedValue.h"
#include "settings/SettingsStore.h"
#include "settings/WidthText.h"

#include <array>
#include <optional>
#include <utility>

using namespace settings;

namespace {

const QString Kelvane = QStringLiteral("Kelvane");
const QString Options = QStringLiteral("Options");
const QString ColumnWidths = QStringLiteral("ColWidths");
const QString ReportFiles = QStringLiteral("ReportFiles");

struct KelvaneReport {
    const char* title;
    const char* fileName;
};

// The companion system's reports, in the order its screens index them.
constexpr std::array<KelvaneReport, 11> KelvaneReports{{
    {"Job Setup Sheet", "job setup sheet.rpt"},
    {"Mold Maintenance Report", "mold maintenance report.rpt"},
    {"Mold Report-Job #", "mold report by job.rpt"},
    {"Production Schedule", "production schedule.rpt"},
    {"Daily Production Report", "daily production report.rpt"},
    {"Scrap Report", "scrap report.rpt"},
    {"Machine Downtime Report", "machine downtime report.rpt"},
    {"Material Usage Report", "material usage report.rpt"},
    {"Job Cost Summary", "job cost summary.rpt"},
    {"Finished Goods Inventory", "finished goods inventory.rpt"},
    {"Packaging Standards", "packaging standards.rpt"},
}};

// Valid indexes are 0 to 10. Any other gives no report, which the getter turns into an empty name
// and the setter into no write at all.
std::optional<KelvaneReport> ReportAt(int index)
{
    if (index < 0 || index >= int(KelvaneReports.size()))
        return std::nullopt;
    return KelvaneReports[std::size_t(index)];
}

QString ReadOption(const QString& key) { return ReadSetting(Kelvane, Options, key); }

void WriteOption(const QString& key, const QString& text)
{
    WriteSetting(Kelvane, Options, key, text);
}

// Section "Jobs" and caption "Part" give the key "Jobs-Part". The caption is part of the key, so
// renaming a column makes its saved width unreachable.
QString ColumnKey(const QString& section, const GridColumnAccess& column)
{
    return section + u'-' + column.caption();
}

} // namespace

CKelvaneOptions::CKelvaneOptions(CompanyNameLookup companyNameLookup)
    : companyNameLookup_(std::move(companyNameLookup))
{
}

QString CKelvaneOptions::ReportFilename(int index) const
{
    const std::optional<KelvaneReport> report = ReportAt(index);
    if (!report)
        return {};
    // The setting is named after the report's title, with the file in the program's folder as the
    // fallback. Index 2 looks up "Mold Report-Job #" and falls back to "mold report by job.rpt".
    return ReadSetting(Kelvane, ReportFiles, QString::fromUtf8(report->title),
                       ProgramFile(QString::fromUtf8(report->fileName)));
}

void CKelvaneOptions::setReportFilename(int index, const QString& fileName)
{
    if (const std::optional<KelvaneReport> report = ReportAt(index))
        WriteSetting(Kelvane, ReportFiles, QString::fromUtf8(report->title), fileName);
}

void CKelvaneOptions::SaveColumnWidths(const QString& section, const GridColumns& columns) const
{
    // Widths are gathered first and written in one call. Hidden columns are left out, so a width
    // saved while they were visible is not overwritten.
    QList<SettingEntry> widths;
    for (const GridColumnAccess* column : columns)
        if (column->visible())
            widths.append({ColumnKey(section, *column), WidthText(column->width())});
    WriteSettings(Kelvane, ColumnWidths, widths);
}

void CKelvaneOptions::GetColumnWidths(const QString& section, const GridColumns& columns) const
{
    // The present width is handed over as the fallback, so a column without a saved one keeps its
    // width, as far as the text form preserves it.
    for (GridColumnAccess* column : columns)
        if (column->visible())
            column->setWidth(WidthFromText(ReadSetting(
                Kelvane, ColumnWidths, ColumnKey(section, *column), WidthText(column->width()))));
}

// Writes the held name and password without reading the stored ones first, so both must have been
// set or read before, or empty values replace them.
void CKelvaneOptions::SaveLoginCredentials() const
{
    // One save for both, so a password that cannot be sealed leaves the old login whole.
    WriteSettings(Kelvane, Options,
                  {{QStringLiteral("UserName"), userName_},
                   {QStringLiteral("UserPW"), ProtectedValue().seal(userPwd_)}});
}

QString CKelvaneOptions::UserPwd()
{
    // Empty stands for not yet read. After setUserPwd() with an empty text the next call therefore
    // returns the stored password again; UserName() works the same way.
    if (userPwd_.isEmpty())
        userPwd_ = ReadProtectedSetting(Kelvane, Options, QStringLiteral("UserPW"));
    return userPwd_;
}

void CKelvaneOptions::setUserPwd(const QString& password) { userPwd_ = password; }

QString CKelvaneOptions::UserName()
{
    if (userName_.isEmpty())
        userName_ = ReadOption(QStringLiteral("UserName"));
    return userName_;
}

void CKelvaneOptions::setUserName(const QString& userName) { userName_ = userName; }

QString CKelvaneOptions::AdminUserPwd() const
{
    return ReadProtectedSetting(Kelvane, Options, QStringLiteral("DefaultPW"));
}

void CKelvaneOptions::setAdminUserPwd(const QString& password)
{
    WriteProtectedSetting(Kelvane, Options, QStringLiteral("DefaultPW"), password);
}

QString CKelvaneOptions::AdminUserName() const { return ReadOption(QStringLiteral("DefaultUser")); }

void CKelvaneOptions::setAdminUserName(const QString& userName)
{
    WriteOption(QStringLiteral("DefaultUser"), userName);
}

QString CKelvaneOptions::SystemDatabase() const { return ReadOption(QStringLiteral("SystemDB")); }

void CKelvaneOptions::setSystemDatabase(const QString& path)
{
    WriteOption(QStringLiteral("SystemDB"), path);
}

QString CKelvaneOptions::CompanyName()
{
    // The held database name is used as it is; only an empty one is read again.
    if (databaseName_.isEmpty())
        DatabaseName();
    // Without a database name or a lookup function there is nothing to ask, and the name stays
    // empty.
    if (databaseName_.isEmpty() || !companyNameLookup_)
        return {};
    return companyNameLookup_(databaseName_);
}

QString CKelvaneOptions::DatabaseName()
{
    // Reads the store on every call and renews the held name, which CompanyName() then uses.
    databaseName_ = ReadOption(QStringLiteral("DBName"));
    return databaseName_;
}

void CKelvaneOptions::setDatabaseName(const QString& path)
{
    // The store comes first: if writing throws, the held name still matches what was stored
    // before.
    WriteOption(QStringLiteral("DBName"), path);
    databaseName_ = path;
}

QString CKelvaneOptions::SchedulePath() const { return ReadOption(QStringLiteral("SchedulePath")); }

void CKelvaneOptions::setSchedulePath(const QString& path)
{
    WriteOption(QStringLiteral("SchedulePath"), path);
}
