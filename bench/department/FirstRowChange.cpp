/*
 * Calls a callback once, at the first row change on a database connection. The constructor hooks
 * into the connection, through SQLite's update hook for a file or libpq's notice receiver for a
 * server, and both routes end in rowChanged. The server route hears of changes only once
 * addRowChangeNotices has put its trigger on the table. The destructor unhooks, so the database
 * has to outlive the object.
 */
#include "FirstRowChange.h"

#include "data/Schema.h"
#include "platform/engine/Connection.h"
#include "platform/engine/Database.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/sql/Translator.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace department {
namespace {

// Stands in single quotes as a RAISE format, where a quote or percent sign would break it;
// serverNotice compares with the same text.
constexpr char RowChangedNotice[] = "tarvelo bench: row changed";

void sqliteRowChanged(void* context, int, const char*, const char*, sqlite3_int64)
{
    static_cast<FirstRowChange*>(context)->rowChanged();
}

void serverNotice(void* context, const PGresult* notice)
{
    // While this receiver is installed, other notices on the connection are dropped.
    if (qstrcmp(PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY), RowChangedNotice) == 0)
        static_cast<FirstRowChange*>(context)->rowChanged();
}

} // namespace

void addRowChangeNotices(const QString& serverName)
{
    engine::postgres::Connection server(serverName, {}, {});
    server.exec(QStringLiteral("CREATE FUNCTION bench_row_changed() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$BEGIN RAISE NOTICE '%1'; RETURN NULL; END$$")
                    .arg(QLatin1String(RowChangedNotice)));
    server.exec(QStringLiteral("CREATE TRIGGER bench_row_changed AFTER INSERT OR UPDATE OR DELETE ON %1 "
                               "FOR EACH ROW EXECUTE FUNCTION bench_row_changed()")
                    .arg(engine::sql::quoteIdentifier(schema::ShipmentsTable)));
}

FirstRowChange::FirstRowChange(engine::Database& database, std::function<void()> changed)
    : database_(database), changed_(std::move(changed))
{
    if (engine::postgres::Connection* server = database.server())
        previousReceiver_ = PQsetNoticeReceiver(server->handle(), serverNotice, this);
    else
        sqlite3_update_hook(database.connection().handle(), sqliteRowChanged, this);
}

FirstRowChange::~FirstRowChange()
{
    if (engine::postgres::Connection* server = database_.server())
        PQsetNoticeReceiver(server->handle(), previousReceiver_, nullptr);   // libpq's own, which needs no argument
    else
        sqlite3_update_hook(database_.connection().handle(), nullptr, nullptr);
}

void FirstRowChange::rowChanged()
{
    if (seen_)
        return;
    // Set before the call, so that a change reported while the callback runs does not start it
    // again.
    seen_ = true;
    changed_();
}

} // namespace department
