/*
 * Gives a test an empty database on either backend. For a file the constructor only settles the
 * path, and open() creates it; for the server the database is there after construction, and open()
 * just connects. The static counter and the process number together form each server name.
 */
#include "Backends.h"

#include "ServerDatabase.h"

#include "pg/TestServer.h"

#include <QCoreApplication>

std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::File ? "File" : "Server";
}

void PrintTo(Backend backend, std::ostream* out)
{
    *out << (backend == Backend::File ? "a file" : "the server");
}

EmptyDatabase::EmptyDatabase(Backend backend, const TempFolder& folder, const QString& fileName) : backend_(backend)
{
    if (backend == Backend::File) {
        name_ = folder.file(fileName);
        return;
    }
    // Test programs run side by side on one server: the process's number keeps names apart.
    static int made = 0;
    const QString database = QStringLiteral("engine_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    server_ = std::make_unique<ServerDatabase>(database);
    name_ = test_pg::conninfoFor(database);
}

// Defined here because deleting server_ needs the complete ServerDatabase, which the header only
// declares.
EmptyDatabase::~EmptyDatabase() = default;

std::shared_ptr<engine::Database> EmptyDatabase::open(engine::DBEngine& engine) const
{
    return backend_ == Backend::File ? engine.CreateDatabase(name_) : engine.OpenDatabase(name_);
}
