#pragma once

// A folder to run the program in, made as the admin tool's demo makes it: shipments.db with
// a demo book around the Clock's today, workgroup.db with the accounts shipping (every
// right), sales (reading only) and visitor (no entry), each with its name as password, and
// the shared options of this test program's user pointing at both, with "Admin" as the
// default account.

#include "TempFolder.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class DemoFolder {
public:
    explicit DemoFolder(int shipments = 150);

    QString databasePath() const { return folder_.file(QStringLiteral("shipments.db")); }
    QString workgroupPath() const { return folder_.file(QStringLiteral("workgroup.db")); }

    // As "shipping", in an engine of its own: runs an action statement, or reads the first
    // field of the first row of a query.
    void execute(const QString& statement) const;
    QVariant lookUp(const QString& query) const;
    // Every row of a query, its fields as text joined by '|'.
    QStringList rows(const QString& query) const;

private:
    TempFolder folder_;
};
