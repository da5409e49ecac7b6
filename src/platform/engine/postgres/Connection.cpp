/*
 * Keeps one libpq connection usable across lost sessions and conflicts with other users. Simple
 * queries go through execOnce(), which calls prepareForCommand() first: it finishes a result still
 * streaming and connects again when the session is gone. Failed results end in fail(), which turns
 * them into a ServerError and marks a lost connection for the next command to repair. exec() and
 * transact() add the retries on top, and only where no outer transaction is open.
 */
#include "platform/engine/postgres/Connection.h"

#include "platform/engine/postgres/ServerName.h"
#include "platform/engine/postgres/WriteTransaction.h"

#include <QRegularExpression>

#include <QDateTime>
#include <QTimeZone>

#include <libpq-fe.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace engine::postgres {

namespace {

using Clock = std::chrono::steady_clock;

QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// libpq's words without any password in them, without the detail lines of a verbose
// message and without the error code.
QString shownReason(QString message, const QStringList& secrets)
{
    static const QRegularExpression location(QStringLiteral("\\n?LOCATION:[^\\n]*"));
    // Takes the code out of the words: "FATAL:  28P01: password authentication failed" becomes
    // "FATAL: password authentication failed".
    static const QRegularExpression code(QStringLiteral(":\\s+(?=[A-Z]*[0-9])[0-9A-Z]{5}:\\s"));
    message.remove(location);
    message.replace(code, QStringLiteral(": "));
    // An empty secret is passed over, as replacing an empty string would put the stars between all
    // the characters.
    for (const QString& secret : secrets)
        if (!secret.isEmpty())
            message.replace(secret, QStringLiteral("***"));
    return message.simplified();
}

// The error code of a verbose message ("FATAL:  28P01: password authentication failed ...").
QString sqlStateIn(const QString& message)
{
    // A code has a digit, the severity before it ("FATAL") none.
    static const QRegularExpression code(QStringLiteral(":\\s+(?=[A-Z]*[0-9])([0-9A-Z]{5}):\\s"));
    const QRegularExpressionMatch match = code.match(message);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Waits until the socket is ready as libpq asks, or the deadline; false when it passed.
bool waitFor(PGconn* conn, PostgresPollingStatusType status, Clock::time_point deadline)
{
    // Made anew for each wait, because libpq may change its socket from one poll of the login to
    // the next.
    pollfd fd{PQsocket(conn), short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    for (;;) {
        // Worked out on every turn, so a wait interrupted by a signal goes on with the time that
        // is left and not with the full time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        const int ready = ::poll(&fd, 1, int(left));
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return true;   // libpq sees the error itself
    }
}

} // namespace

Connection::Connection(const QString& name, const QString& user, const QString& password, const ConnectionOptions& options)
    : options_(options)
{
    connect(name, user, password);
    try {
        setUpSession();
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the handle is closed here.
        // When connect() fails it has closed its own.
        PQfinish(conn_);
        throw;
    }
}

Connection::~Connection()
{
    // The cached statements were made on this connection, so they go before its handle does.
    cache_.clear();
    PQfinish(conn_);
}

void Connection::connect(const QString& name, const QString& user, const QString& password)
{
    const QStringList secrets = {password, passwordInServerName(name)};
    const QByteArray timeout = QByteArray::number(options_.connectTimeoutSeconds);
    const QByteArray application = options_.applicationName.toUtf8();
    const QByteArray database = name.toUtf8();
    const QByteArray account = user.toUtf8();
    QByteArray secret = password.toUtf8();
    // Ours first, so that the name's own settings win; the login's account and password
    // after it, so that they win over the name's.
    std::vector<const char*> keywords = {"connect_timeout", "application_name", "dbname"};
    std::vector<const char*> values = {timeout.constData(), application.constData(), database.constData()};
    if (!account.isEmpty()) {
        keywords.push_back("user");
        values.push_back(account.constData());
    }
    if (!secret.isEmpty()) {
        keywords.push_back("password");
        values.push_back(secret.constData());
    }
    // Last in the list, so it wins over an encoding in the name: text() reads whatever libpq
    // returns as UTF-8.
    keywords.push_back("client_encoding");
    values.push_back("UTF8");
    keywords.push_back(nullptr);
    values.push_back(nullptr);

    // The 1 lets libpq expand a dbname that is itself a connection string or URI into its
    // settings.
    conn_ = PQconnectStartParams(keywords.data(), values.data(), 1);
    // libpq has its own copy of the password by now; `values` still points at this one, so it
    // cannot be wiped sooner.
    secret.fill('\0');
    if (!conn_)
        throw std::bad_alloc();
    // The error codes of a failed login are only in the verbose words.
    PQsetErrorVerbosity(conn_, PQERRORS_VERBOSE);

    // The name's connect_timeout, when it has one, as libpq reads it: 0 waits without end,
    // less than 2 seconds is 2.
    int seconds = options_.connectTimeoutSeconds;
    if (PQconninfoOption* settings = PQconninfo(conn_)) {
        for (const PQconninfoOption* setting = settings; setting->keyword; ++setting)
            if (std::strcmp(setting->keyword, "connect_timeout") == 0 && setting->val && *setting->val)
                seconds = std::atoi(setting->val);
        PQconninfoFree(settings);
    }
    constexpr int Day = 86'400;
    // 0 or less becomes a day, 1 becomes 2, and 10 stays 10.
    seconds = seconds <= 0 ? Day : std::max(2, seconds);
    // PQconnectPoll() does not apply connect_timeout itself, so the loop below does, with one
    // deadline for the whole login.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);

    bool timedOut = false;
    // libpq asks that a login just started be treated as if the last poll had wanted to write.
    PostgresPollingStatusType status = PQstatus(conn_) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
        if (!waitFor(conn_, status, deadline)) {
            timedOut = true;
            break;
        }
        status = PQconnectPoll(conn_);
    }
    server_ = QStringLiteral("%1:%2").arg(text(PQhost(conn_)), text(PQport(conn_)));
    if (status == PGRES_POLLING_OK) {
        PQsetErrorVerbosity(conn_, PQERRORS_DEFAULT);
        return;
    }

    // The message, the database name and the password question are all read from the handle, so
    // they come before PQfinish().
    const QString message = text(PQerrorMessage(conn_));
    const QString sqlState = sqlStateIn(message);
    const QString databaseName = text(PQdb(conn_));
    // True when the server wanted a password and none was given. libpq gives up by itself then, so
    // the message may have no server code to go by.
    const bool noPassword = PQconnectionNeedsPassword(conn_);
    PQfinish(conn_);
    conn_ = nullptr;
    const int number = noPassword ? err::BadAccount : numberFor(sqlState);
    switch (number) {
    case err::BadAccount: throw ServerError(number, QStringLiteral("Not a valid account name or password."), sqlState);
    case err::FileNotFound:
        throw ServerError(number, QStringLiteral("The database '%1' was not found on the server at %2.").arg(databaseName, server_), sqlState);
    case err::NoPermission:
        throw ServerError(err::FileAccessDenied,
                          QStringLiteral("The database '%1' on the server at %2 cannot be opened: this account has no permission to connect to it.")
                              .arg(databaseName, server_),
                          sqlState);
    default:
        if (timedOut)
            throw ServerError(err::ConnectionFailed, QStringLiteral("The database server at %1 did not answer within %2 seconds.")
                                                         .arg(server_)
                                                         .arg(seconds));
        throw ServerError(err::ConnectionFailed, QStringLiteral("The database server at %1 cannot be reached: %2")
                                                     .arg(server_, shownReason(message, secrets)),
                          sqlState);
    }
}

// Runs after each login, the first and every later one, because the settings and the LISTENs
// belong to the server session and end with it. A bare lock_timeout is in milliseconds.
void Connection::setUpSession()
{
    // A lock another user holds is waited for as long as the file waits for a busy file.
    QString setUp = QStringLiteral("SET lock_timeout = %1").arg(options_.busyTimeoutMs);
    for (const QString& channel : std::as_const(channels_)) {
        char* quoted = PQescapeIdentifier(conn_, channel.toUtf8().constData(), size_t(channel.toUtf8().size()));
        setUp += QStringLiteral("; LISTEN %1").arg(text(quoted));
        PQfreemem(quoted);
    }
    execOnce(setUp);
    followLocalTimeZone();
}

void Connection::followLocalTimeZone()
{
    // Date(), Now() and Time() read the server's clock in this machine's zone, as the file
    // reads this machine's clock. A zone the server does not know is set as its offset now.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty()) {
        char* quoted = PQescapeLiteral(conn_, zone.constData(), size_t(zone.size()));
        const QString statement = QStringLiteral("SET TIME ZONE ") + text(quoted);
        PQfreemem(quoted);
        try {
            execOnce(statement);
            return;
        } catch (const ServerError&) {
        }
    }
    // The sign is written apart from the hours, which would lose it below one hour: -30 minutes
    // gives '-00:30', and -210 gives '-03:30'.
    const int minutes = QDateTime::currentDateTime().offsetFromUtc() / 60;
    execOnce(QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
                 .arg(minutes < 0 ? u'-' : u'+')
                 .arg(std::abs(minutes) / 60, 2, 10, QLatin1Char('0'))
                 .arg(std::abs(minutes) % 60, 2, 10, QLatin1Char('0')));
}

void Connection::reconnect()
{
    // Statements of the lost session prepare themselves again (they compare session()).
    streaming_ = nullptr;
    // Connects again with the parameters of the first login. If that fails the status stays bad,
    // so the next command tries once more.
    PQreset(conn_);
    ++session_;
    // Whatever transaction was open is gone with the session, which for record sets amounts to a
    // rollback.
    bumpGeneration();
    if (PQstatus(conn_) != CONNECTION_OK)
        throw ServerError(err::ConnectionFailed, QStringLiteral("The database server at %1 cannot be reached: %2")
                                                     .arg(server_, shownReason(text(PQerrorMessage(conn_)), {})),
                          {}, true);
    // Cleared before setUpSession(), whose execOnce() comes back through prepareForCommand(); with
    // the mark still set that would reconnect without end.
    broken_ = false;
    setUpSession();
}

QString Connection::serverName() const { return server_; }
int Connection::serverProcessId() const { return PQbackendPID(conn_); }

bool Connection::inTransaction() const
{
    // A failed transaction counts as open, since it lasts until it is rolled back. A lost
    // connection is in none.
    switch (PQtransactionStatus(conn_)) {
    case PQTRANS_INTRANS:
    case PQTRANS_INERROR: return true;
    case PQTRANS_ACTIVE: return inTransactionAtCommand_;   // a statement is still streaming
    default: return false;
    }
}

void Connection::prepareForCommand(PreparedStatement* next)
{
    // A connection carries one command at a time, so the rest of another statement's rows is read
    // before the next is sent. `next` is null for a simple query, which streams nothing.
    if (streaming_ && streaming_ != next)
        streaming_->readRest();
    if (broken_ || PQstatus(conn_) == CONNECTION_BAD)
        reconnect();
    // Noted before the command is sent: while its rows stream, libpq reports only that it is
    // active, and inTransaction() answers from this.
    inTransactionAtCommand_ = inTransaction();
    streaming_ = next;
}

void Connection::streamEnded(PreparedStatement* statement)
{
    // A statement that ends after another has taken its place must not clear the other's mark.
    if (streaming_ == statement)
        streaming_ = nullptr;
}

// Takes over `result` and frees it, so callers must not touch it afterwards; the error is built
// first because it reads from it. A null result is reported as a lost connection. Nothing is
// reconnected here: the caller has to learn that its transaction is gone.
void Connection::fail(const PGresult* result)
{
    const bool lost = PQstatus(conn_) == CONNECTION_BAD;
    const ServerError error = result ? serverError(result, lost, server_)
                                     : connectionLost(server_, shownReason(text(PQerrorMessage(conn_)), {}));
    PQclear(const_cast<PGresult*>(result));
    if (error.connectionLost()) {
        broken_ = true;
        streaming_ = nullptr;
        bumpGeneration();
    }
    throw error;
}

// The counter goes on across reconnects, so a name is not used twice in the life of the
// connection.
QByteArray Connection::nextStatementName() { return "tv_" + QByteArray::number(++statementNames_); }

void Connection::execOnce(const QString& sql)
{
    prepareForCommand(nullptr);
    PGresult* result = PQexec(conn_, sql.toUtf8().constData());
    switch (result ? PQresultStatus(result) : PGRES_FATAL_ERROR) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_EMPTY_QUERY:
        // The count is empty for commands such as SET or LISTEN, and changes_ then keeps its
        // earlier value.
        if (const char* rows = PQcmdTuples(result); *rows)
            changes_ = std::atoll(rows);
        PQclear(result);
        return;
    default: fail(result);
    }
}

void Connection::exec(const QString& sql)
{
    // Inside a transaction a conflict undoes the earlier statements too, so repeating this one
    // alone would not do. The second check, after the failure, catches `sql` that opened a
    // transaction itself.
    const bool replayable = !inTransaction();
    for (int attempt = 1;; ++attempt) {
        try {
            execOnce(sql);
            return;
        } catch (const ServerError& error) {
            if (!replayable || !error.retryable() || inTransaction())
                throw;
            // With 5 attempts the fifth failure is thrown and there is no sixth try.
            if (attempt >= options_.attempts)
                throw retriesExhausted(error, attempt);
        }
    }
}

void Connection::run(const QString& sql)
{
    PreparedStatement& statement = cached(sql);
    statement.reset();
    statement.run();
}

// The reference stays good while the cache grows, as the table holds pointers to the statements;
// clearCache() ends it.
PreparedStatement& Connection::cached(const QString& sql)
{
    auto it = cache_.find(sql);
    if (it == cache_.end())
        it = cache_.insert(sql, std::make_shared<PreparedStatement>(*this, sql, true));
    return **it;
}

std::unique_ptr<BackendStatement> Connection::prepare(const QString& sql)
{
    return std::make_unique<PreparedStatement>(*this, sql);
}

std::unique_ptr<BackendWrite> Connection::beginWrite() { return std::make_unique<WriteTransaction>(*this); }

void Connection::clearCache()
{
    cache_.clear();
    // A lost connection is left alone: execOnce() would connect again only to clear a session that
    // has nothing prepared.
    if (!broken_ && PQstatus(conn_) == CONNECTION_OK)
        execOnce(QStringLiteral("DEALLOCATE ALL"));
}

void Connection::transact(const std::function<void()>& work)
{
    // Only the outermost call can start over, so a conflict in here passes through to it.
    if (inTransaction()) {
        WriteTransaction transaction(*this);
        work();
        transaction.commit();
        return;
    }
    // `work` may run several times, so whatever it changes outside the database must bear
    // repeating. The transaction lives inside the try: it is destroyed before the catch runs, and
    // each turn begins a new one. A conflict reported only at the commit is repeated as well.
    for (int attempt = 1;; ++attempt) {
        try {
            WriteTransaction transaction(*this);
            work();
            transaction.commit();
            return;
        } catch (const ServerError& error) {
            if (!error.retryable())
                throw;
            if (attempt >= options_.attempts)
                throw retriesExhausted(error, attempt);
        }
    }
}

void Connection::listen(const QString& channel)
{
    const QByteArray name = channel.toUtf8();
    char* quoted = PQescapeIdentifier(conn_, name.constData(), size_t(name.size()));
    const QString sql = QStringLiteral("LISTEN %1").arg(text(quoted));
    PQfreemem(quoted);
    execOnce(sql);
    // Remembered only once the server has accepted it, so that a refused channel is not asked for
    // at every reconnect.
    channels_.insert(channel);
}

int Connection::socketDescriptor() const { return PQsocket(conn_); }

std::vector<Notification> Connection::takeNotifications()
{
    std::vector<Notification> taken;
    // Does not connect again by itself; the next command does, and renews the LISTENs.
    if (broken_)
        return taken;
    // Also while a statement streams its rows: libpq keeps them for it, and the socket, read,
    // stops waking whoever waits on it. A notification behind those rows comes once they
    // are read.
    if (!PQconsumeInput(conn_))
        fail(nullptr);
    // libpq hands over each notification, so it is freed here once its texts are copied.
    while (PGnotify* notify = PQnotifies(conn_)) {
        taken.push_back({text(notify->relname), text(notify->extra), notify->be_pid});
        PQfreemem(notify);
    }
    return taken;
}

} // namespace engine::postgres
