#pragma once

// The options this program shares with the firm's companion production-tracking system,
// Kelvane: where the shipments database and the workgroup file are, the default database
// account, the saved login, and a few options only the companion system uses. They live
// in the settings of application "Kelvane".

#include "settings/GridColumnAccess.h"

#include <QList>
#include <QString>

#include <functional>

class CKelvaneOptions {
public:
    // Finds the firm's name in the shipments database at the given path.
    using CompanyNameLookup = std::function<QString(const QString& databasePath)>;
    using GridColumns = QList<settings::GridColumnAccess*>;

    // Tools that never ask for the company name may leave the lookup out; CompanyName is
    // then empty text.
    explicit CKelvaneOptions(CompanyNameLookup companyNameLookup = {});

    // The companion system's report files by index 0 to 10, defaulting to a file in the
    // program's folder; any other index gives empty text and stores nothing.
    QString ReportFilename(int index) const;
    void setReportFilename(int index, const QString& fileName);

    // The visible columns' widths, under "ColWidths" with the key "<section>-<caption>".
    void SaveColumnWidths(const QString& section, const GridColumns& columns) const;
    // A visible column without a saved width keeps its current one.
    void GetColumnWidths(const QString& section, const GridColumns& columns) const;

    // Writes the user name and the password (sealed) as they are held now.
    void SaveLoginCredentials() const;

    // The saved login: read from the store only while the held value is empty; setting
    // one holds it without writing anything.
    QString UserPwd();
    void setUserPwd(const QString& password);
    QString UserName();
    void setUserName(const QString& userName);

    // These are read from the store on every call, so changes by other programs show.
    QString AdminUserPwd() const;
    void setAdminUserPwd(const QString& password);
    QString AdminUserName() const;
    void setAdminUserName(const QString& userName);
    QString SystemDatabase() const;
    void setSystemDatabase(const QString& path);

    // Looked up in the database on every call; empty text without a database name.
    QString CompanyName();

    // Read on every call and held for CompanyName.
    QString DatabaseName();
    void setDatabaseName(const QString& path);

    QString SchedulePath() const;
    void setSchedulePath(const QString& path);

private:
    CompanyNameLookup companyNameLookup_;
    QString databaseName_;
    QString userName_;
    QString userPwd_;
};
