#pragma once

// The kill trials' signal from inside a shipment's transaction: a call at the first row the
// clerk's connection changes. A file tells it through SQLite's update hook; a server through
// a notice that a trigger on the shipments (addRowChangeNotices, put on the trials' book)
// raises for every row changed, which reaches the clerk while its transaction is open.

#include <QString>

#include <libpq-fe.h>

#include <functional>

namespace engine {
class Database;
}

namespace department {

// Puts the trigger on the shipments of the server database `serverName` names.
void addRowChangeNotices(const QString& serverName);

class FirstRowChange {
public:
    FirstRowChange(engine::Database& database, std::function<void()> changed);
    ~FirstRowChange();
    FirstRowChange(const FirstRowChange&) = delete;
    FirstRowChange& operator=(const FirstRowChange&) = delete;

    void rowChanged();

private:
    engine::Database& database_;
    std::function<void()> changed_;
    PQnoticeReceiver previousReceiver_ = nullptr;
    bool seen_ = false;
};

} // namespace department
