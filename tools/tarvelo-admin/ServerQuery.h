#pragma once

// `query` on a server database: the statement or saved query translated by the server
// dialect against the server's own catalog and run on the server connection; rows printed
// as for a file.

#include <QList>
#include <QString>
#include <QTextStream>

namespace admin {

struct ParameterValue {
    QString name;
    QString text;   // converted to the parameter's declared type
};

void queryServer(const QString& serverName, const QString& statement, const QList<ParameterValue>& parameters,
                 QTextStream& out);

} // namespace admin
