/*
 * Starts and stops PostgreSQL clusters by running an external script, and reads the connection
 * string from the cluster's folder. A ThrowawayCluster ties this to its lifetime: the constructor
 * starts the server before it reads the conninfo, and the destructor stops it before the member
 * folder_ is removed.
 */
#include "BenchCluster.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace bench {

void runClusterScript(const QString& action, const QString& clusterDir)
{
    QProcess script;
    script.start(QStringLiteral(TARVELO_SOURCE_DIR "/scripts/pg-cluster"), {action, clusterDir});
    // The wait is false when the script could not start as well as when 120 seconds pass; after a
    // timeout the QProcess destructor kills it.
    if (!script.waitForFinished(120'000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        throw std::runtime_error("scripts/pg-cluster " + action.toStdString() + " failed: "
                                 + script.readAllStandardError().toStdString());
}

QString clusterConninfo(const QString& clusterDir)
{
    QFile conninfo(clusterDir + QStringLiteral("/conninfo"));
    if (!conninfo.open(QIODevice::ReadOnly))
        throw std::runtime_error("no cluster runs in " + clusterDir.toStdString() + ": it has no conninfo");
    // The environment belongs to the whole process, so the cluster asked for last sets the
    // password file.
    qputenv("PGPASSFILE", QFile::encodeName(clusterDir + QStringLiteral("/pgpass")));
    return QString::fromUtf8(conninfo.readAll()).trimmed();
}

ThrowawayCluster::ThrowawayCluster()
{
    if (!folder_.isValid())
        throw std::runtime_error("no temporary folder");
    // Run by root, the server runs as its own account, which must reach the cluster.
    QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    runClusterScript(QStringLiteral("start"), dir());
    conninfo_ = clusterConninfo(dir());
}

ThrowawayCluster::~ThrowawayCluster()
{
    // An exception leaving a destructor would end the program.
    try {
        runClusterScript(QStringLiteral("stop"), dir());
    } catch (const std::exception&) {
        // Nothing to report it to from here; the folder is removed all the same.
    }
}

QString ThrowawayCluster::dir() const { return folder_.path() + QStringLiteral("/cluster"); }

} // namespace bench
