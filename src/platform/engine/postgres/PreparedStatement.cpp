/*
 * Runs one SQL statement through libpq's asynchronous calls and hands out its rows one by one.
 * step() starts the statement if it is not running, takes the next result from readAhead_ or else
 * from the connection, and leaves it in row_ for column(). A connection carries one result stream
 * at a time: readRest() moves the remaining rows into memory so that stepping can go on without
 * it, and finish() drops them. A kept statement is prepared once per session and set of parameter
 * types; any other is sent with its SQL each time.
 */
#include "platform/engine/postgres/PreparedStatement.h"

#include "platform/engine/postgres/Connection.h"

#include <QRegularExpression>

#include <libpq-fe.h>

#include <cstdlib>
#include <utility>

namespace engine::postgres {

namespace {

bool isNullParameter(const Parameter& parameter) { return parameter.null; }

// Rows of an abandoned result read and dropped before it is cancelled.
constexpr int RowsReadBeforeCancel = 1000;

// A statement that only reads: one that changes rows must run to its end even when its
// caller stops reading what it returns.
bool onlyReads(const QString& sql)
{
    // Errs towards false, which only means that an abandoned result is read to its end. A
    // statement that begins with WITH, or one with " INTO " merely inside a quoted text, is
    // therefore not cancelled.
    static const QRegularExpression select(QStringLiteral("^\\s*\\(*\\s*SELECT\\b"), QRegularExpression::CaseInsensitiveOption);
    return select.match(sql).hasMatch() && !sql.contains(QLatin1String(" INTO "), Qt::CaseInsensitive);
}

} // namespace

// Returns the highest number, not how many there are: "a = $2 AND b = '$9'" gives 2, and $1 used
// twice gives 1.
int parameterCountOf(const QString& sql)
{
    // $N outside quoted text, quoted names and comments.
    int highest = 0;
    const qsizetype size = sql.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A doubled quote needs no case of its own: 'it''s' is passed over as two quoted texts
            // side by side.
            for (++i; i < size && sql[i] != c; ++i) {
            }
        } else if (c == u'-' && i + 1 < size && sql[i + 1] == u'-') {
            for (; i < size && sql[i] != u'\n'; ++i) {
            }
        } else if (c == u'/' && i + 1 < size && sql[i + 1] == u'*') {
            for (i += 2; i + 1 < size && !(sql[i] == u'*' && sql[i + 1] == u'/'); ++i) {
            }
            // Moves from the star to the slash; the step of the outer loop then leaves the
            // comment.
            ++i;
        } else if (c == u'$' && i + 1 < size && sql[i + 1].isDigit()) {
            int number = 0;
            for (++i; i < size && sql[i].isDigit(); ++i)
                number = number * 10 + sql[i].digitValue();
            // Back to the last digit, because the outer loop moves on by one itself and would skip
            // the character after the number.
            --i;
            highest = std::max(highest, number);
        }
    }
    return highest;
}

// Members are initialised in the order the class declares them, so parameterCount_ must be
// declared before parameters_, which takes its size from it.
PreparedStatement::PreparedStatement(Connection& connection, const QString& sql, bool kept)
    : connection_(connection),
      sql_(sql),
      utf8_(sql.toUtf8()),
      kept_(kept),
      isRead_(onlyReads(sql)),
      parameterCount_(parameterCountOf(sql)),
      parameters_(size_t(parameterCount_))
{
}

// finish() still talks to the server when a result is open, so the connection must outlive its
// statements.
PreparedStatement::~PreparedStatement()
{
    finish();
    PQclear(description_);
}

void PreparedStatement::bind(int index, const QVariant& value)
{
    if (index < 1 || index > parameterCount_)
        throw EngineError(err::Unexpected, QStringLiteral("column index out of range"));
    parameters_[size_t(index - 1)] = parameterFor(value);
}

void PreparedStatement::bindAll(const std::vector<QVariant>& values)
{
    // A statement derived from another (a crosstab's headings) may use only its first
    // placeholders.
    const size_t count = std::min(values.size(), size_t(parameterCount_));
    for (size_t i = 0; i < count; ++i)
        bind(int(i) + 1, values[i]);
}

// Finds or prepares a server statement that fits the types now bound. A whole number bound first
// and a text later make two variants, and a null afterwards reuses the first one. The reference
// returned holds only until variants_ changes again.
const PreparedStatement::Variant& PreparedStatement::variantForBinding()
{
    // Prepared statements die with their session, so after a reconnect the remembered names mean
    // nothing to the server.
    if (session_ != connection_.session()) {
        variants_.clear();
        session_ = connection_.session();
    }
    // A null goes with any type; a value needs a statement prepared for its type.
    for (const Variant& variant : variants_) {
        bool fits = true;
        for (size_t i = 0; i < parameters_.size() && fits; ++i)
            fits = isNullParameter(parameters_[i]) || variant.types[i] == parameters_[i].type;
        if (fits)
            return variant;
    }
    Variant variant{connection_.nextStatementName(), {}};
    for (const Parameter& parameter : parameters_)
        variant.types.push_back(parameter.type);
    PGresult* result = PQprepare(connection_.handle(), variant.name.constData(), utf8_.constData(), parameterCount_,
                                 variant.types.data());
    if (!result || PQresultStatus(result) != PGRES_COMMAND_OK)
        connection_.fail(result);
    PQclear(result);
    // Remembered only after the server has accepted it; a refused statement is prepared anew the
    // next time.
    variants_.push_back(std::move(variant));
    return variants_.back();
}

void PreparedStatement::start()
{
    finish();
    connection_.prepareForCommand(this);
    std::vector<const char*> values;
    std::vector<int> lengths;
    // Format 1 is binary, for each parameter here and, as the last argument of the calls below,
    // for the result columns. The pointers in values lead into parameters_, which must stay
    // unchanged until the statement is sent.
    std::vector<int> formats(parameters_.size(), 1);
    for (const Parameter& parameter : parameters_) {
        values.push_back(parameter.null ? nullptr : parameter.bytes.constData());
        lengths.push_back(int(parameter.bytes.size()));
    }
    PGconn* conn = connection_.handle();
    int sent = 0;
    try {
        if (kept_) {
            const Variant& variant = variantForBinding();
            sent = PQsendQueryPrepared(conn, variant.name.constData(), parameterCount_, values.data(), lengths.data(),
                                       formats.data(), 1);
        } else {
            std::vector<Oid> types;
            for (const Parameter& parameter : parameters_)
                types.push_back(parameter.type);
            sent = PQsendQueryParams(conn, utf8_.constData(), parameterCount_, types.data(), values.data(), lengths.data(),
                                     formats.data(), 1);
        }
    } catch (...) {
        // prepareForCommand() was given this statement as the one that streams. With streaming_
        // still false, fromServer() would never report its end, so that is done here before the
        // error goes on.
        connection_.streamEnded(this);
        throw;
    }
    if (!sent) {
        connection_.streamEnded(this);
        connection_.fail(nullptr);
    }
    // Must come right after sending and before the first result is fetched; otherwise libpq
    // gathers the whole result in memory.
    PQsetSingleRowMode(conn);
    streaming_ = running_ = true;
    // Settled at the start, so finish() goes by the state in which the statement was sent.
    mayCancel_ = !connection_.inTransaction() && isRead_;
}

// The caller owns the result. Only the null at the end says that the command is over, so it alone
// clears streaming_ and releases the connection.
PGresult* PreparedStatement::fromServer()
{
    if (!streaming_)
        return nullptr;
    PGresult* result = PQgetResult(connection_.handle());
    if (!result) {
        streaming_ = false;
        connection_.streamEnded(this);
    }
    return result;
}

// Results read ahead are older than those still on the connection and must come first.
PGresult* PreparedStatement::nextResult()
{
    if (readAhead_.empty())
        return fromServer();
    PGresult* result = readAhead_.front();
    readAhead_.pop_front();
    return result;
}

void PreparedStatement::readRest()
{
    // The rows go into one result together: a result of its own for each row would take
    // a block of memory for every row.
    PGresult* rows = nullptr;
    while (PGresult* result = fromServer()) {
        // Anything but a single row, such as the end of the rows or an error, is queued behind the
        // rows gathered so far, which keeps the order step() relies on. Three rows become one
        // result of three, followed by the empty one that ends them.
        if (PQresultStatus(result) != PGRES_SINGLE_TUPLE) {
            if (rows)
                readAhead_.push_back(std::exchange(rows, nullptr));
            readAhead_.push_back(result);
            continue;
        }
        if (!rows)
            rows = PQcopyResult(result, PG_COPYRES_ATTRS);
        // Taken once before the loop: setting the first column at this index appends the row, and
        // the count would then be one too high for the other columns.
        const int row = PQntuples(rows);
        for (int column = 0; column < PQnfields(result); ++column)
            PQsetvalue(rows, row, column, PQgetisnull(result, 0, column) ? nullptr : PQgetvalue(result, 0, column),
                       PQgetisnull(result, 0, column) ? -1 : PQgetlength(result, 0, column));
        PQclear(result);
    }
    if (rows)
        readAhead_.push_back(rows);
}

void PreparedStatement::finish()
{
    setRow(nullptr);
    for (PGresult* result : readAhead_)
        PQclear(result);
    readAhead_.clear();
    // The server goes on sending a result nobody reads until its end. A few more rows are
    // cheaper to read than a cancel; the rest of a long read alone is cancelled, which
    // only a read outside a transaction may be (a cancel gives up the whole transaction).
    for (int row = 0; row < RowsReadBeforeCancel && streaming_; ++row)
        PQclear(fromServer());
    if (streaming_ && mayCancel_) {
        // The request travels over a connection of its own and may come too late or fail. Either
        // way the loop below reads up to the null, without which no further command could be sent.
        if (PGcancel* cancel = PQgetCancel(connection_.handle())) {
            char message[256];
            PQcancel(cancel, message, sizeof message);
            PQfreeCancel(cancel);
        }
    }
    while (PGresult* result = fromServer())
        PQclear(result);   // the rest, or the error of the cancel
    running_ = false;
}

// Takes over the result and frees the one before it.
void PreparedStatement::setRow(PGresult* row)
{
    PQclear(row_);
    row_ = row;
    rowIndex_ = 0;
    // The column descriptions of the first row are kept without its data, so names and count can
    // still be asked for after the last row without another trip to the server.
    if (row && !description_)
        description_ = PQcopyResult(row, PG_COPYRES_ATTRS);
}

// After it has returned false, the next call runs the statement again with the parameters still
// bound, because running_ is then false.
bool PreparedStatement::step()
{
    if (!running_)
        start();
    // Moves within a result of several rows: with three of them rowIndex_ goes 0, 1, 2, and only
    // then is the next result fetched.
    if (row_ && rowIndex_ + 1 < PQntuples(row_)) {   // rows read ahead together
        ++rowIndex_;
        return true;
    }
    setRow(nullptr);
    while (PGresult* result = nextResult()) {
        switch (PQresultStatus(result)) {
        case PGRES_SINGLE_TUPLE:
        case PGRES_TUPLES_OK:   // rows read ahead, or the end of the rows
            setRow(result);
            // In single-row mode an empty result marks the end of the rows. The loop goes on all
            // the same, since the null after it has to be read as well.
            if (PQntuples(result) > 0)
                return true;
            setRow(nullptr);
            break;
        case PGRES_COMMAND_OK:
            // The count comes as text, "3" for three updated rows, and is empty for a command that
            // counts none; the connection's number then stays as it was.
            if (const char* rows = PQcmdTuples(result); *rows)
                connection_.setChanges(std::atoll(rows));
            PQclear(result);
            break;
        case PGRES_EMPTY_QUERY: PQclear(result); break;
        default:
            // Empties the stream before the error is thrown. The failed result is held neither by
            // row_ nor by readAhead_ at this point, so finish() does not free it.
            finish();
            connection_.fail(result);
        }
    }
    running_ = false;
    return false;
}

// Also forgets the bound values, so they must be bound again before the next run.
void PreparedStatement::reset()
{
    finish();
    for (Parameter& parameter : parameters_)
        parameter = Parameter();
}

// Repeats a statement on its own after an error that allows it; step() starts it afresh each time
// with the same parameters. Inside a transaction the earlier statements would have to be repeated
// too, so there the error goes to the caller. With three attempts allowed, the third failure
// throws retriesExhausted().
qint64 PreparedStatement::run()
{
    const bool replayable = !connection_.inTransaction();
    for (int attempt = 1;; ++attempt) {
        try {
            while (step()) {
            }
            return connection_.changes();
        } catch (const ServerError& error) {
            // The transaction state is asked for again, as the statement itself may have opened
            // one.
            if (!replayable || !error.retryable() || connection_.inTransaction())
                throw;
            if (attempt >= connection_.options().attempts)
                throw retriesExhausted(error, attempt);
        }
    }
}

// Learns the columns without running the statement and keeps them, so at most one description is
// fetched.
void PreparedStatement::describe()
{
    if (description_)
        return;
    connection_.prepareForCommand(nullptr);
    QByteArray name;
    if (kept_) {
        name = variantForBinding().name;
    } else {
        std::vector<Oid> types;
        for (const Parameter& parameter : parameters_)
            types.push_back(parameter.type);
        // A statement that is not kept is prepared here only to be described; start() still sends
        // it with its SQL.
        PGresult* prepared = PQprepare(connection_.handle(), "", utf8_.constData(), parameterCount_, types.data());
        if (!prepared || PQresultStatus(prepared) != PGRES_COMMAND_OK)
            connection_.fail(prepared);
        PQclear(prepared);
    }
    PGresult* result = PQdescribePrepared(connection_.handle(), name.constData());
    if (!result || PQresultStatus(result) != PGRES_COMMAND_OK)
        connection_.fail(result);
    description_ = result;
}

// Without a current row this may go to the server, and can therefore throw although it is const.
int PreparedStatement::columnCount() const
{
    if (row_)
        return PQnfields(row_);
    const_cast<PreparedStatement*>(this)->describe();
    return PQnfields(description_);
}

// With no current row or an index out of range the result is an invalid QVariant and not an error,
// which columnInt() turns into 0.
QVariant PreparedStatement::column(int index) const
{
    if (!row_ || index < 0 || index >= PQnfields(row_))
        return QVariant();
    return columnValue(row_, rowIndex_, index);
}

qint64 PreparedStatement::columnInt(int index) const { return column(index).toLongLong(); }

QString PreparedStatement::columnName(int index) const
{
    if (!row_)
        const_cast<PreparedStatement*>(this)->describe();
    const PGresult* described = row_ ? row_ : description_;
    if (index < 0 || index >= PQnfields(described))
        return QString();
    return QString::fromUtf8(PQfname(described, index));
}

} // namespace engine::postgres
