#pragma once

// The throwaway PostgreSQL cluster the PgCluster fixture starts for the tests (scripts/pg-cluster).
// A test program that uses it is added with `FIXTURES PgCluster`.

#include <QString>

namespace test_pg {

// libpq keywords of the cluster's superuser connection to the database "postgres"
// ("host=127.0.0.1 port=… dbname=postgres user=tarvelo"). Points PGPASSFILE at the
// cluster's password file, so libpq finds the password itself. Throws when no cluster runs.
QString superuserConninfo();

// The same connection to another database of the cluster.
QString conninfoFor(const QString& database);

} // namespace test_pg
