/*
 * Runs SQL on one SQLite file through prepared statements and turns SQLite's failures into
 * EngineErrors. A failing call ends in Connection::fail, which throws either the authorizer's
 * refusal or the error that sqliteError builds from the code and message still held by the
 * connection. WriteTransaction wraps writes: it first finishes the pending reads, then opens a
 * transaction or savepoint, and undoes it unless it was committed. The hooks on commit and
 * rollback, the generation and SQLite's change count together form the write mark, by which cached
 * rows can be judged.
 */
#include "platform/engine/Connection.h"

#include "platform/engine/security/Authorizer.h"
#include "platform/engine/sql/Values.h"
#include "platform/runtime/Dates.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>

namespace engine {

namespace {

// SQLite answers a null pointer where it has no name to give, as for the table of an expression;
// that becomes an empty string.
QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

int numberFor(int resultCode, const QString& message)
{
    // The low byte is the primary code and the higher bits refine it: SQLITE_CONSTRAINT_UNIQUE is
    // 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT.
    switch (resultCode & 0xff) {
    case SQLITE_BUSY: return err::RecordLocked;
    case SQLITE_LOCKED: return err::TableInUse;
    case SQLITE_AUTH: return err::NoPermission;
    case SQLITE_PERM: return err::NoPermission;
    case SQLITE_READONLY: return err::ReadOnly;
    case SQLITE_NOTADB: return err::UnrecognizedFormat;
    case SQLITE_CORRUPT: return err::UnrecognizedFormat;
    case SQLITE_CANTOPEN: return err::FileNotFound;
    case SQLITE_IOERR:
    case SQLITE_FULL: return err::DiskOrIo;
    case SQLITE_TOOBIG: return err::FieldTooSmall;
    case SQLITE_MISMATCH: return err::TypeMismatch;
    case SQLITE_CONSTRAINT:
        // The kind of constraint shows only in the full code, so a bare SQLITE_CONSTRAINT, like a
        // foreign key failure, ends as Unexpected.
        switch (resultCode) {
        case SQLITE_CONSTRAINT_NOTNULL: return err::RequiredValue;
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY: return err::DuplicateKey;
        case SQLITE_CONSTRAINT_CHECK:
        case SQLITE_CONSTRAINT_DATATYPE: return err::ConversionError;
        default: return err::Unexpected;
        }
    // SQLITE_ERROR covers many failures, so the message decides from here on. The tests depend on
    // SQLite's exact English wording, and the dialect's own number is looked for before them.
    case SQLITE_ERROR:
        // A dialect function or operator that failed keeps its own number (11, 13, ...).
        if (const int number = sql::values::errorNumberOf(message))
            return number;
        if (message == QLatin1String("integer overflow"))   // SQLite's Sum beyond 64 bits
            return sql::values::failure::Overflow;
        if (message.startsWith(QLatin1String("no such table")))
            return err::InputNotFound;
        if (message.startsWith(QLatin1String("no such column")))
            return err::UnknownName;
        if (message.contains(QLatin1String("already exists")))
            return err::TableExists;
        // SQLite's own limits on the statements it reads.
        if (message == QLatin1String("parser stack overflow") || message.startsWith(QLatin1String("Expression tree is too large"))
            || message.startsWith(QLatin1String("too many terms in compound SELECT")))
            return err::QueryTooComplex;
        return err::Unexpected;
    default: return err::Unexpected;
    }
}

QString wordsFor(int number, const QString& message)
{
    switch (number) {
    case err::RecordLocked:
        return QStringLiteral("The database is locked by another user; the change could not be made. Try again.");
    case err::TableInUse:
        return QStringLiteral("The table is in use by another record set or query and cannot be changed now.");
    case err::ReadOnly: return QStringLiteral("The database or object is read-only.");
    case err::UnrecognizedFormat: return QStringLiteral("The file is not a database of a recognized format.");
    case err::DiskOrIo: return QStringLiteral("A disk or network error occurred while reading or writing the database.");
    case err::QueryTooComplex: return QStringLiteral("Query is too complex.");
    case err::RequiredValue: return QStringLiteral("A required field has no value.");
    case err::DuplicateKey:
        return QStringLiteral("The change would create a duplicate value in a key or unique index.");
    case err::ConversionError: {
        // The file's own checks are named after their columns.
        static const QString refusedByCheck = QStringLiteral("CHECK constraint failed: ");
        // "CHECK constraint failed: Price" gives a sentence about the field 'Price'; other
        // conversion messages pass unchanged.
        if (message.startsWith(refusedByCheck))
            return QStringLiteral("The value cannot be stored in the field '%1': it is not of the field's type or does not fit.")
                .arg(message.mid(refusedByCheck.size()));
        return message;
    }
    default: return message;
    }
}

} // namespace

// Reads the message from the connection, so it has to be called before another SQLite call there
// replaces it. The connection's extended code is preferred to the one passed in, since it may say
// more.
EngineError sqliteError(sqlite3* db, int resultCode, const QString& context)
{
    const QString message = db ? text(sqlite3_errmsg(db)) : text(sqlite3_errstr(resultCode));
    const int number = numberFor(sqlite3_extended_errcode(db) ? sqlite3_extended_errcode(db) : resultCode, message);
    QString words = wordsFor(number, message);
    // wordsFor passes SQLite's message through for these numbers; what this adds is the general
    // text of the result code when the message is empty.
    if (number == err::Unexpected || number == err::UnknownName || number == err::InputNotFound
        || number == err::NoPermission || number == err::TableExists)
        words = message.isEmpty() ? text(sqlite3_errstr(resultCode)) : message;
    if (!context.isEmpty())
        words += QStringLiteral(" (%1)").arg(context);
    return EngineError(number, words);
}

// ---------------------------------------------------------------------------------------

PreparedStatement::PreparedStatement(Connection& connection, const QString& sql)
    : connection_(connection)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(connection.handle(), utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    // fail throws out of the constructor, so the destructor will not run and the cleanup has to
    // happen here.
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        connection.fail(rc);
    }
}

PreparedStatement::~PreparedStatement() { sqlite3_finalize(stmt_); }

// Must stay in step with boundForm, which promises the form a value has after it went through
// here. Types without a case of their own are stored as their text.
void PreparedStatement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        switch (value.typeId()) {
        // True is stored as -1, not 1, so SQL that compares with 1 would miss it.
        case QMetaType::Bool: rc = sqlite3_bind_int(stmt_, index, value.toBool() ? -1 : 0); break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(stmt_, index, value.toDouble()); break;
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            const QString text = value.typeId() == QMetaType::QDate ? runtime::CanonicalDateText(value.toDate())
                                                                    : runtime::CanonicalDateText(value.toDateTime());
            const QByteArray utf8 = text.toUtf8();
            // The bytes live in a local array that is gone when the statement steps;
            // SQLITE_TRANSIENT makes SQLite copy them now.
            rc = sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(stmt_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        connection_.fail(rc);
}

void PreparedStatement::bindAll(const std::vector<QVariant>& values)
{
    // A statement derived from another (a crosstab's headings) may use only its first
    // placeholders.
    const size_t count = std::min(values.size(), size_t(parameterCount()));
    // Placeholders count from 1, so values[0] goes to placeholder 1. Surplus values are ignored,
    // and placeholders beyond the values keep what they had, which is null after reset().
    for (size_t i = 0; i < count; ++i)
        bind(int(i) + 1, values[i]);
}

// Mirrors the cases of bind() without a statement: true gives -1 and a date its canonical text. A
// type added to one switch belongs in the other too.
QVariant PreparedStatement::boundForm(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::Bool: return QVariant(qint64(value.toBool() ? -1 : 0));
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return QVariant(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return QVariant(value.toDouble());
    case QMetaType::QDate: return QVariant(runtime::CanonicalDateText(value.toDate()));
    case QMetaType::QDateTime: return QVariant(runtime::CanonicalDateText(value.toDateTime()));
    case QMetaType::QByteArray: return value;
    default: return QVariant(value.toString());
    }
}

bool PreparedStatement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Resetting first keeps a failed statement from staying open. SQLite still holds the error
    // afterwards, so fail can read it.
    sqlite3_reset(stmt_);
    connection_.fail(rc);
}

void PreparedStatement::reset()
{
    sqlite3_reset(stmt_);
    // sqlite3_reset alone keeps the bound values, and a placeholder not bound again would then
    // carry the value of the previous use.
    sqlite3_clear_bindings(stmt_);
}

// Rows that the statement returns are stepped over and dropped. SQLite's count belongs to the last
// INSERT, UPDATE or DELETE, so the result has meaning only after such a statement; after a BEGIN
// it is still the earlier count. The bindings stay.
qint64 PreparedStatement::run()
{
    while (step()) {
    }
    const qint64 changed = sqlite3_changes64(connection_.handle());
    sqlite3_reset(stmt_);
    return changed;
}

int PreparedStatement::columnCount() const { return sqlite3_column_count(stmt_); }

// Needs a current row from step(). Text and blobs are copied out, because SQLite's pointers end
// with the next step or reset.
QVariant PreparedStatement::column(int index) const
{
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(stmt_, index)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt_, index));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index)),
                                          sqlite3_column_bytes(stmt_, index)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, index)),
                                   sqlite3_column_bytes(stmt_, index)));
    default: return QVariant();
    }
}

// SQLite converts here: a null reads as 0, so a caller who must tell them apart uses column().
qint64 PreparedStatement::columnInt(int index) const { return sqlite3_column_int64(stmt_, index); }
QString PreparedStatement::columnName(int index) const { return text(sqlite3_column_name(stmt_, index)); }
QString PreparedStatement::columnDeclaredType(int index) const { return text(sqlite3_column_decltype(stmt_, index)); }
// The table, origin and schema are those of the stored column, not of an alias in the query: for
// SELECT a AS b the origin is a and the name is b.
QString PreparedStatement::columnTable(int index) const { return text(sqlite3_column_table_name(stmt_, index)); }
QString PreparedStatement::columnOrigin(int index) const { return text(sqlite3_column_origin_name(stmt_, index)); }
QString PreparedStatement::columnSchema(int index) const { return text(sqlite3_column_database_name(stmt_, index)); }
int PreparedStatement::parameterCount() const { return sqlite3_bind_parameter_count(stmt_); }
QString PreparedStatement::sql() const { return text(sqlite3_sql(stmt_)); }

// ---------------------------------------------------------------------------------------

Connection::Connection(const QString& filePath, bool readOnly, bool create, const QString& shownPath)
    : filePath_(filePath)
{
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    // SQLite takes no lock of its own on this connection, so two threads must not use it at the
    // same time.
    flags |= SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(filePath.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const int systemError = sqlite3_system_errno(db_);
        const QString shown = shownPath.isEmpty() ? filePath : shownPath;
        // SQLite reports a missing file and a forbidden one alike as SQLITE_CANTOPEN; the system's
        // error number tells them apart. The error is built before the close below, since its
        // message lives in the handle.
        const EngineError error = (rc & 0xff) == SQLITE_CANTOPEN && (systemError == EACCES || systemError == EPERM)
            ? EngineError(err::FileAccessDenied,
                          create ? QStringLiteral("The file '%1' cannot be made: this account may not write in its folder.").arg(shown)
                                 : QStringLiteral("The file '%1' cannot be opened: this account has no permission to read it.").arg(shown))
            : sqliteError(db_, rc, filePath);
        // A failed open can still leave a handle, and the destructor does not run when the
        // constructor throws.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw error;
    }
    // From here on result codes carry the detail that numberFor needs to tell a duplicate key from
    // a missing value.
    sqlite3_extended_result_codes(db_, 1);
    // Every end of a transaction moves the write mark on.
    sqlite3_commit_hook(db_, [](void* ended) { ++*static_cast<quint64*>(ended); return 0; }, &transactionsEnded_);
    sqlite3_rollback_hook(db_, [](void* ended) { ++*static_cast<quint64*>(ended); }, &transactionsEnded_);
}

Connection::~Connection()
{
    // The cached statements must be finalized before the close: sqlite3_close_v2 keeps a
    // connection alive behind the scenes while statements on it remain.
    cache_.clear();
    authorizer_.reset();   // it unhooks itself from the connection
    sqlite3_close_v2(db_);
}

void Connection::guard(const security::RightsMap& rights)
{
    // The old guard unhooks itself when it goes, so it must go before the new one hooks in.
    authorizer_.reset();
    authorizer_ = std::make_unique<security::Authorizer>(db_, rights);
}

void Connection::guardAttached(const QString& schema, const security::RightsMap& rights)
{
    // A connection without a guard gets one with an empty rights map for its own file, so that
    // there is an authorizer to attach the schema to.
    if (!authorizer_)
        authorizer_ = std::make_unique<security::Authorizer>(db_, security::RightsMap());
    authorizer_->attach(schema, rights);
}

void Connection::forgetAttached(const QString& schema)
{
    if (authorizer_)
        authorizer_->detach(schema);
}

// On an unguarded connection there is no check to pass, and the scope holds nothing.
Connection::TrustedScope::TrustedScope(Connection& connection)
    : scope_(connection.authorizer_ ? std::make_unique<security::TrustedScope>(*connection.authorizer_) : nullptr)
{
}

// Defined here because the header only declares security::TrustedScope, and unique_ptr needs the
// whole type to delete it.
Connection::TrustedScope::~TrustedScope() = default;

// SQLite leaves autocommit mode at BEGIN and returns to it at the end, also when it rolls back by
// itself after an error.
bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

void Connection::exec(const QString& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
    // The message is freed unread, because fail takes the same text from the connection.
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        fail(rc);
}

Connection::ColumnFacts Connection::columnFacts(const QString& table, const QString& column, const QString& schema) const
{
    int notNull = 0, primaryKey = 0, autoIncrement = 0;
    const char* type = nullptr;
    const int rc = sqlite3_table_column_metadata(db_, schema.toUtf8().constData(), table.toUtf8().constData(),
                                                 column.toUtf8().constData(), &type, nullptr, &notNull,
                                                 &primaryKey, &autoIncrement);
    if (rc != SQLITE_OK)
        return {};
    // Both flags are needed: INTEGER PRIMARY KEY AUTOINCREMENT is a counter, a plain INTEGER
    // PRIMARY KEY is not.
    return {primaryKey != 0 && autoIncrement != 0, notNull != 0};
}

std::optional<Connection::ColumnShape> Connection::columnShape(const QString& table, const QString& column) const
{
    const char* type = nullptr;
    const char* collation = nullptr;
    // Looks in the main file only, unlike columnFacts, which takes a schema.
    const int rc = sqlite3_table_column_metadata(db_, "main", table.toUtf8().constData(), column.toUtf8().constData(),
                                                 &type, &collation, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return std::nullopt;
    return ColumnShape{QString::fromUtf8(type ? type : ""), QString::fromUtf8(collation ? collation : "BINARY")};
}

void Connection::finishPendingReads()
{
    // The copy is needed because removal during the loop would invalidate iterators into
    // pendingReads_.
    const std::vector<PendingRead*> reads = pendingReads_;   // each removes itself
    for (PendingRead* read : reads)
        read->finish();
}

void Connection::run(const QString& sql)
{
    PreparedStatement& statement = cached(sql);
    // Clears what an earlier run left behind, bindings included, so this suits only statements
    // without placeholders.
    statement.reset();
    statement.run();
}

// Only the main file counts; a write lock on an attached one does not show here.
bool Connection::holdsWriteLock() const { return sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE; }

std::optional<WriteMark> Connection::writeMark() const
{
    if (!holdsWriteLock())
        return std::nullopt;
    // Each part catches what the others miss. From (4, 10, 0) an inserted row leads to (4, 11, 0);
    // a commit and a new write transaction to (5, 11, 0), though no row changed, since others
    // could write in between. Undoing a savepoint calls no rollback hook, but WriteTransaction
    // raises the generation.
    return WriteMark{transactionsEnded_, sqlite3_total_changes64(db_), generation_};
}

qint64 Connection::changes() const { return sqlite3_changes64(db_); }
qint64 Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

// Callers with the same SQL text share one statement, with its position and bindings, so it must
// be reset before use and not requested again while someone is stepping it. The reference holds
// until clearCache() or the end of the connection. A statement that fails to prepare is not kept.
PreparedStatement& Connection::cached(const QString& sql)
{
    auto it = cache_.find(sql);
    if (it == cache_.end())
        it = cache_.insert(sql, std::make_shared<PreparedStatement>(*this, sql));
    return **it;
}

std::unique_ptr<BackendStatement> Connection::prepare(const QString& sql)
{
    return std::make_unique<PreparedStatement>(*this, sql);
}

std::unique_ptr<BackendWrite> Connection::beginWrite() { return std::make_unique<WriteTransaction>(*this); }

void Connection::clearCache() { cache_.clear(); }

void Connection::fail(int resultCode, const QString& context) const
{
    // With a guard in place, the authorizer's own refusal replaces SQLite's general message.
    if ((resultCode & 0xff) == SQLITE_AUTH && authorizer_)
        throw authorizer_->refusal();
    throw sqliteError(db_, resultCode, context);
}

// ---------------------------------------------------------------------------------------

WriteTransaction::WriteTransaction(Connection& connection, Extent extent)
    : connection_(connection)
{
    // Comes before the BEGIN or SAVEPOINT, so that the reads are over when the first write runs.
    connection.finishPendingReads();
    if (!connection.inTransaction()) {
        connection.run(QStringLiteral("BEGIN IMMEDIATE"));
    } else if (extent == Extent::Statements) {
        // The number sets nested writes apart: tv_write_1, then tv_write_2. As each name is new,
        // exec is used; run would keep one more prepared statement in the cache each time.
        savepoint_ = QStringLiteral("tv_write_%1").arg(connection.nextSavepoint());
        connection.exec(QStringLiteral("SAVEPOINT %1").arg(savepoint_));
    } else {
        // The surrounding transaction decides: commit() and the destructor then leave the database
        // alone.
        active_ = false;
    }
}

WriteTransaction::~WriteTransaction()
{
    if (done_ || !active_)
        return;
    // A destructor must not let an exception out, so a failing rollback is swallowed.
    try {
        if (savepoint_.isEmpty()) {
            if (connection_.inTransaction())
                connection_.run(QStringLiteral("ROLLBACK"));
        } else {
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes
            // it, and the outer transaction goes on.
            connection_.exec(QStringLiteral("ROLLBACK TO %1").arg(savepoint_));
            connection_.exec(QStringLiteral("RELEASE %1").arg(savepoint_));
        }
    } catch (const EngineError&) {
        // The transaction is gone already (SQLite rolls back by itself on some errors).
    }
    // Done even when the rollback threw, because rows read during the write may be gone in either
    // case.
    connection_.bumpGeneration();
}

// Releasing a savepoint only hands its changes to the outer transaction, which can still undo
// them.
void WriteTransaction::commit()
{
    if (active_) {
        if (savepoint_.isEmpty())
            connection_.run(QStringLiteral("COMMIT"));
        else
            connection_.exec(QStringLiteral("RELEASE %1").arg(savepoint_));
    }
    // Set last: if COMMIT throws, for instance because the file is busy, done_ stays false and the
    // destructor rolls back.
    done_ = true;
}

} // namespace engine
