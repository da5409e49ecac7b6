#pragma once

// The engine's tests run on both backends: a database file, and a database of its own on
// the test server (the PgCluster fixture). A suite of such tests derives from
// ::testing::WithParamInterface<Backend>, uses TEST_P and ends with
// INSTANTIATE_BOTH_BACKENDS(Suite).

#include "TempFolder.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

class ServerDatabase;

enum class Backend { File, Server };

// "File" or "Server", the last part of each test's name.
std::string backendName(const ::testing::TestParamInfo<Backend>& info);
void PrintTo(Backend backend, std::ostream* out);

#define INSTANTIATE_BOTH_BACKENDS(suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, suite, ::testing::Values(Backend::File, Backend::Server), backendName)

// A new, empty database of the backend, made for one test and removed after it.
class EmptyDatabase {
public:
    // A file `fileName` in the folder, or a database of a name of its own on the server.
    EmptyDatabase(Backend backend, const TempFolder& folder, const QString& fileName = QStringLiteral("shipments.db"));
    ~EmptyDatabase();
    EmptyDatabase(const EmptyDatabase&) = delete;
    EmptyDatabase& operator=(const EmptyDatabase&) = delete;

    // The name the engine opens it by: the file's path or the server's connection string.
    QString name() const { return name_; }
    // Makes the file (CreateDatabase) or opens the server database, through the engine.
    std::shared_ptr<engine::Database> open(engine::DBEngine& engine) const;

private:
    Backend backend_;
    QString name_;
    std::unique_ptr<ServerDatabase> server_;
};
