/*
 * Finds the socket and the waiting notices of a database's server connection and turns the notices
 * into a list of changed tables. The watch holds the database weakly, so a closed database or a
 * file gives empty answers.
 */
#include "platform/engine/ChangeWatch.h"

#include "platform/engine/Database.h"
#include "platform/engine/postgres/ChangeNotices.h"
#include "platform/engine/postgres/Connection.h"

namespace engine {

namespace {

postgres::Connection* serverOf(const std::weak_ptr<const Database>& database)
{
    const std::shared_ptr<const Database> open = database.lock();
    return open ? open->server() : nullptr;   // none once it is closed
}

} // namespace

ChangeWatch::ChangeWatch(const Database& database) : database_(database.weak_from_this()) {}

ChangeWatch::Socket ChangeWatch::socket() const
{
    const postgres::Connection* server = serverOf(database_);
    // A lost connection gives the same default Socket as a file, so the two compare equal.
    if (!server || server->socketDescriptor() < 0)
        return {};
    return {server->socketDescriptor(), server->session()};
}

QStringList ChangeWatch::takeChangedTables()
{
    postgres::Connection* server = serverOf(database_);
    if (!server)
        return {};
    const std::vector<postgres::Notification> notices = server->takeNotifications();
    const int ownSession = server->serverProcessId();
    QStringList tables;
    // Payloads Orders, Orders, Items from another session give Orders, Items, in order of arrival.
    for (const postgres::Notification& notice : notices) {
        if (notice.channel == postgres::ChangesChannel && notice.senderProcessId != ownSession
            && !tables.contains(notice.payload))
            tables << notice.payload;
    }
    return tables;
}

} // namespace engine
