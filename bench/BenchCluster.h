#pragma once

// Throwaway PostgreSQL clusters for the benchmarks and trials (scripts/pg-cluster): one
// started in a temporary folder for a program's run, or one started beforehand in a folder
// given on its command line.

#include <QString>
#include <QTemporaryDir>

namespace bench {

// Runs scripts/pg-cluster ACTION DIR (start, stop, restart); throws with its error output
// when it fails.
void runClusterScript(const QString& action, const QString& clusterDir);

// The superuser's connection (libpq keywords, database "postgres") of the cluster in
// `clusterDir`; points PGPASSFILE at its password file, for this program and the clerks it
// starts.
QString clusterConninfo(const QString& clusterDir);

// A cluster in a temporary folder, started when made and removed when destroyed.
class ThrowawayCluster {
public:
    ThrowawayCluster();
    ~ThrowawayCluster();
    ThrowawayCluster(const ThrowawayCluster&) = delete;
    ThrowawayCluster& operator=(const ThrowawayCluster&) = delete;

    QString dir() const;
    QString conninfo() const { return conninfo_; }

private:
    QTemporaryDir folder_;
    QString conninfo_;
};

} // namespace bench
