/*
 * Builds the connection strings for the test cluster from the conninfo file in its folder,
 * swapping the database name when asked.
 */
#include "pg/TestServer.h"

#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace test_pg {

QString superuserConninfo()
{
    const QString dir = QStringLiteral(TARVELO_TEST_PG_DIR);
    QFile file(dir + QStringLiteral("/conninfo"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no test database server runs: " + dir.toStdString() + " has no conninfo (FIXTURES PgCluster)");
    // Set for the whole process, so programs started from it later inherit the variable too.
    qputenv("PGPASSFILE", QFile::encodeName(dir + QStringLiteral("/pgpass")));
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString conninfoFor(const QString& database)
{
    QString conninfo = superuserConninfo();
    // The pattern stops at the next blank, which keeps the keywords after dbname.
    conninfo.replace(QRegularExpression(QStringLiteral("dbname=\\S+")), QStringLiteral("dbname=") + database);
    return conninfo;
}

} // namespace test_pg
