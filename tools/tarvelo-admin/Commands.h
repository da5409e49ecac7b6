#pragma once

// The subcommands of tarvelo-admin. Each takes the arguments after its name and returns
// the program's exit code; bad arguments raise UsageError, refusals CommandError, and
// engine failures EngineError.

#include <QList>
#include <QString>
#include <QStringList>

namespace admin {

struct Command {
    QString name;
    QString summary;
    int (*run)(const QStringList& arguments);
};

const QList<Command>& commands();

int runCreate(const QStringList& arguments);
int runWorkgroup(const QStringList& arguments);
int runAddUser(const QStringList& arguments);
int runAddGroup(const QStringList& arguments);
int runPasswd(const QStringList& arguments);
int runGrant(const QStringList& arguments);
int runJournal(const QStringList& arguments);
int runOptions(const QStringList& arguments);
int runQuery(const QStringList& arguments);
int runLateShipments(const QStringList& arguments);
int runDemo(const QStringList& arguments);
int runPrint(const QStringList& arguments);
int runReportPassword(const QStringList& arguments);
int runUpgrade(const QStringList& arguments);
int runMigrate(const QStringList& arguments);
int runProgramFolder(const QStringList& arguments);

} // namespace admin
