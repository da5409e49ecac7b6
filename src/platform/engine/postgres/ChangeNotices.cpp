/*
 * Builds the two statements that make a table notify the channel, the function first because the
 * trigger names it.
 */
#include "platform/engine/postgres/ChangeNotices.h"

#include "platform/engine/sql/Translator.h"

namespace engine::postgres {

// Trigger names are per table, so one name serves all tables; a second run for the same table
// fails at CREATE TRIGGER.
QStringList announceChangesStatements(const QString& table)
{
    const QString function = QStringLiteral("tv_announce_change");
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ "
                       "BEGIN PERFORM pg_notify(%2, TG_TABLE_NAME); RETURN NULL; END $$")
            .arg(function, sql::quoteText(ChangesChannel)),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %2 "
                       "FOR EACH STATEMENT EXECUTE FUNCTION %3()")
            .arg(function, sql::quoteIdentifier(table), function),
    };
}

} // namespace engine::postgres
