/*
 * Turns rows into lines of COPY's text form and streams them to the server in blocks. The
 * constructor puts the connection into COPY mode, row() fills a buffer that is sent whenever it is
 * large enough, and finish() sends the rest, ends the COPY and reads the verdict. Until then the
 * connection serves this COPY alone, so no other statement can run on it. The flag open_ tells the
 * destructor whether a COPY is still to be aborted.
 */
#include "platform/engine/postgres/copy/CopyIn.h"

#include "platform/engine/postgres/Connection.h"
#include "platform/engine/sql/Translator.h"

#include <QLocale>

#include <libpq-fe.h>

#include <cmath>

namespace engine::postgres {

namespace {

// Blocks of about this size go to the server at a time.
constexpr qsizetype BlockBytes = 1 << 20;

// Escapes what has a meaning in COPY's text form: a tab ends a value, a newline a row. Going byte
// by byte works because in UTF-8 these ASCII bytes never occur inside a longer character. Doubling
// the backslash also keeps the text \N apart from null.
void appendText(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;   // a NUL is sent as it is: the server refuses it, as it holds none
        }
    }
}

void appendValue(QByteArray& out, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        out += "\\N";
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        out += QByteArray::number(value.toLongLong());
        return;
    // Finite numbers get the fewest digits that read back as the same double, so 0.1 is sent as
    // 0.1 and loses nothing.
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (std::isnan(number))
            out += "NaN";
        else if (std::isinf(number))
            out += number > 0 ? "Infinity" : "-Infinity";
        else
            out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        return;
    }
    case QMetaType::QByteArray:
        // bytea's hex form; its backslash doubled for COPY.
        out += "\\\\x" + value.toByteArray().toHex();
        return;
    default:
        appendText(out, value.toString());
    }
}

} // namespace

CopyIn::CopyIn(Connection& connection, const QString& table, const QStringList& columns)
    : connection_(connection), table_(table)
{
    QStringList quoted;
    for (const QString& column : columns)
        quoted << sql::quoteIdentifier(column);
    const QString sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(sql::quoteIdentifier(table), quoted.join(u", "));
    connection_.prepareForCommand(nullptr);
    PGresult* result = PQexec(connection_.handle(), sql.toUtf8().constData());
    if (!result || PQresultStatus(result) != PGRES_COPY_IN)
        connection_.fail(result);
    PQclear(result);
    open_ = true;
    buffer_.reserve(BlockBytes + BlockBytes / 4);
}

CopyIn::~CopyIn()
{
    if (!open_)
        return;
    PGconn* conn = connection_.handle();
    // An error text here makes the server fail the COPY. The results are then read until null,
    // since libpq takes no new command before that.
    PQputCopyEnd(conn, "abandoned");
    while (PGresult* result = PQgetResult(conn))
        PQclear(result);
}

void CopyIn::row(const std::vector<QVariant>& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            buffer_ += '\t';
        appendValue(buffer_, values[i]);
    }
    buffer_ += '\n';
    // Tested only after a whole row, so a block always ends at a row's end and may exceed
    // BlockBytes by part of a row.
    if (buffer_.size() >= BlockBytes)
        send();
}

void CopyIn::send()
{
    if (PQputCopyData(connection_.handle(), buffer_.constData(), int(buffer_.size())) != 1)
        fail();
    buffer_.clear();
}

qint64 CopyIn::finish()
{
    if (!buffer_.isEmpty())
        send();
    PGconn* conn = connection_.handle();
    if (PQputCopyEnd(conn, nullptr) != 1)
        fail();
    // The COPY is ended from here on, whatever the verdict, so the destructor must not end it
    // again.
    open_ = false;
    PGresult* result = PQgetResult(conn);
    while (PGresult* extra = PQgetResult(conn))
        PQclear(extra);
    if (!result || PQresultStatus(result) != PGRES_COMMAND_OK) {
        // Which row and column it was is in the server's context ("COPY t, line 3, column c").
        const QString where = result ? QString::fromUtf8(PQresultErrorField(result, PG_DIAG_CONTEXT)) : QString();
        // Caught only to add the table and the server's context; number, SQLSTATE and the
        // lost-connection flag are passed on unchanged.
        try {
            connection_.fail(result);
        } catch (const ServerError& error) {
            throw ServerError(error.number(),
                              QStringLiteral("The server refused a row of the table '%1': %2%3")
                                  .arg(table_, error.text(), where.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(where)),
                              error.sqlState(), error.connectionLost());
        }
    }
    const qint64 rows = std::atoll(PQcmdTuples(result));
    PQclear(result);
    return rows;
}

void CopyIn::fail()
{
    // Cleared before the error is raised, so that the destructor does not try to end the COPY once
    // more.
    open_ = false;
    connection_.fail(nullptr);
}

} // namespace engine::postgres
