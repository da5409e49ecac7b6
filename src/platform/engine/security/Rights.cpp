/*
 * Reads and changes the rows of tv_rights. load() gathers the rows of several accounts into one
 * RightsMap, while grant() and revoke() check their arguments, open a transaction and let
 * rewrite() replace the rows of one account and object. Names are compared in C++ through
 * foldName(), which is why rows are scanned and filtered here instead of in a WHERE clause.
 */
#include "platform/engine/security/Rights.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/security/Names.h"
#include "platform/engine/security/SqliteStatement.h"
#include "platform/engine/security/WriteTransaction.h"

#include <QList>
#include <QSet>

#include <functional>

namespace engine::security::Rights {

namespace {

// The schema as SQL text, between double quotes.
QByteArray quotedSchema(const QString& schema)
{
    // A schema name is an identifier and cannot be bound as a parameter, so inner quotes are
    // doubled: a"b becomes "a""b".
    return '"' + schema.toUtf8().replace('"', "\"\"") + '"';
}

bool rightsTableExists(sqlite3* db, const QString& schema = QStringLiteral("main"))
{
    const QByteArray sql = "SELECT 1 FROM " + quotedSchema(schema) + ".sqlite_master WHERE type = 'table' AND name = 'tv_rights'";
    return Statement(db, sql.constData()).next();
}

void checkChange(const QString& account, unsigned bits)
{
    if (account.trimmed().isEmpty())
        throw EngineError(err::InvalidArgument, QStringLiteral("Rights need an account."));
    // All is 63, so a mask holding 64 is rejected, as is an empty one.
    if (bits == 0 || (bits & ~All) != 0)
        throw EngineError(err::InvalidArgument, QStringLiteral("Name at least one right, and only known rights."));
}

// Rewrites the account's rights on the object as one row holding change(current rights),
// or none when that is nothing. Every row that names the pair in another case goes too.
void rewrite(sqlite3* db, const QString& account, const QString& object,
             const std::function<unsigned(unsigned)>& change)
{
    const QString accountKey = foldName(account);
    const QString objectKey = foldName(object);
    unsigned current = 0;
    // Row ids are collected first and deleted after the scan, so the table does not change while
    // it is being walked.
    QList<qint64> rows;
    Statement scan(db, "SELECT rowid, account, object, rights FROM tv_rights");
    while (scan.next()) {
        if (foldName(scan.text(1)) == accountKey && foldName(scan.text(2)) == objectKey) {
            rows << scan.integer(0);
            current |= static_cast<unsigned>(scan.integer(3));
        }
    }
    for (const qint64 row : rows)
        Statement(db, "DELETE FROM tv_rights WHERE rowid = ?").bind(1, row).run();
    // Revoking Read (2) from 10 leaves 8, which is stored as one row; revoking Insert (8) from
    // that leaves 0, and no row is written. The mask also drops unknown bits found in old rows.
    if (const unsigned bits = change(current) & All) {
        Statement(db, "INSERT INTO tv_rights(account, object, rights) VALUES (?, ?, ?)")
            .bind(1, account)
            .bind(2, object)
            .bind(3, qint64(bits))
            .run();
    }
}

} // namespace

RightsMap load(sqlite3* db, const QStringList& accounts, const QString& schema)
{
    // No table means an undefined map, which allows everything. A table without a matching row
    // instead ends in the last return, with a map that is defined but holds nothing.
    if (!rightsTableExists(db, schema))
        return RightsMap();
    QSet<QString> wanted;
    for (const QString& account : accounts)
        wanted.insert(foldName(account));
    QHash<QString, unsigned> bitsByObject;
    const QByteArray sql = "SELECT account, object, rights FROM " + quotedSchema(schema) + ".tv_rights";
    Statement rows(db, sql.constData());
    while (rows.next()) {
        // Rights of a user and its groups add up: Read (2) from one row and Update (4) from
        // another on the same object give 6.
        if (wanted.contains(foldName(rows.text(0))))
            bitsByObject[rows.text(1)] |= static_cast<unsigned>(rows.integer(2));
    }
    return RightsMap(bitsByObject);
}

void grant(sqlite3* db, const QString& account, const QString& object, unsigned bits)
{
    checkChange(account, bits);
    WriteTransaction change(db);
    execute(db, "CREATE TABLE IF NOT EXISTS tv_rights(account TEXT NOT NULL, object TEXT NOT NULL, "
                "rights INTEGER NOT NULL)");
    rewrite(db, account, object, [bits](unsigned current) { return current | bits; });
    // The commit comes last, so a newly created table and its first row are committed together.
    change.commit();
}

void revoke(sqlite3* db, const QString& account, const QString& object, unsigned bits)
{
    checkChange(account, bits);
    WriteTransaction change(db);
    // Without a rights table there is nothing to take away, and making one would lock
    // everybody out.
    if (rightsTableExists(db))
        rewrite(db, account, object, [bits](unsigned current) { return current & ~bits; });
    change.commit();
}

} // namespace engine::security::Rights
