#include "platform/engine/postgres/ServerError.h"

#include "platform/engine/sql/Values.h"

#include <QHash>

#include <optional>

#include <libpq-fe.h>

namespace engine::postgres {

namespace {

namespace failure = sql::values::failure;

// A null result and a field the server did not send both come back as an empty string, so callers
// test only isEmpty(). The text is copied, so it stays valid after the result is cleared.
QString field(const PGresult* result, int code)
{
    const char* value = result ? PQresultErrorField(result, code) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// Shared by numberFor and serverError, so both draw the same line: "08006" is a lost connection,
// while "08P01" is not and ends as err::Unexpected.
bool isLostConnectionState(const QString& sqlState)
{
    // Connection exceptions, except a protocol violation (which the server answers and
    // stays), and the server shutting this session down.
    return (sqlState.startsWith(QLatin1String("08")) && sqlState != QLatin1String("08P01"))
        || sqlState == QLatin1String("57P01") || sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03");
}

// The file's own words for the numbers it gives; empty where the server's words say more.
QString wordsFor(int number)
{
    switch (number) {
    case err::RecordLocked:
        return QStringLiteral("The database is locked by another user; the change could not be made. Try again.");
    case err::ReadOnly: return QStringLiteral("The database or object is read-only.");
    case err::DiskOrIo: return QStringLiteral("A disk or network error occurred while reading or writing the database.");
    case err::QueryTooComplex: return QStringLiteral("Query is too complex.");
    case err::RequiredValue: return QStringLiteral("A required field has no value.");
    case err::DuplicateKey: return QStringLiteral("The change would create a duplicate value in a key or unique index.");
    // These two take their text from FunctionError itself, so it is not written out a second time
    // here.
    case failure::DivisionByZero:
    case failure::Overflow: return QString::fromUtf8(sql::values::FunctionError(number).what());
    // Empty makes serverError use the server's message. For a ConversionError, for example, that
    // message can quote the refused value, which a fixed sentence could not.
    default: return {};
    }
}

// The number of an error one of the dialect's functions raised (its code is TV and the
// number); none for the server's own errors.
std::optional<int> dialectFailure(const QString& sqlState)
{
    bool isNumber = false;
    const int number = sqlState.mid(2).toInt(&isNumber);
    return sqlState.startsWith(QLatin1String("TV")) && isNumber ? std::optional<int>(number) : std::nullopt;
}

} // namespace

bool ServerError::retryable() const
{
    // The number alone cannot decide this: a lock timeout (55P03) is also err::RecordLocked, but
    // is not retryable here.
    return sqlState_ == QLatin1String("40001") || sqlState_ == QLatin1String("40P01");
}

int numberFor(const QString& sqlState)
{
    static const QHash<QString, int> numbers = {
        {QStringLiteral("23505"), err::DuplicateKey},
        {QStringLiteral("23502"), err::RequiredValue},
        {QStringLiteral("23514"), err::ConversionError},      // the typed columns' checks
        {QStringLiteral("22012"), failure::DivisionByZero},
        {QStringLiteral("22003"), failure::Overflow},
        {QStringLiteral("22001"), err::FieldTooSmall},
        {QStringLiteral("22P02"), err::ConversionError},      // text that is no number, no date, ...
        {QStringLiteral("22007"), err::ConversionError},
        {QStringLiteral("22008"), err::ConversionError},
        {QStringLiteral("22018"), err::ConversionError},
        {QStringLiteral("22021"), err::ConversionError},      // text the database cannot hold
        {QStringLiteral("42804"), err::TypeMismatch},
        {QStringLiteral("42P01"), err::InputNotFound},
        {QStringLiteral("42703"), err::UnknownName},
        {QStringLiteral("42P07"), err::TableExists},
        {QStringLiteral("42501"), err::NoPermission},
        {QStringLiteral("55P03"), err::RecordLocked},         // no lock within the busy timeout
        {QStringLiteral("40001"), err::RecordLocked},         // other users' changes at the same time
        {QStringLiteral("40P01"), err::RecordLocked},
        {QStringLiteral("25006"), err::ReadOnly},
        {QStringLiteral("54001"), err::QueryTooComplex},
        {QStringLiteral("53100"), err::DiskOrIo},
        {QStringLiteral("58030"), err::DiskOrIo},
        {QStringLiteral("28000"), err::BadAccount},
        {QStringLiteral("28P01"), err::BadAccount},
        {QStringLiteral("3D000"), err::FileNotFound},         // no such database, as no such file
    };
    if (isLostConnectionState(sqlState))
        return err::ConnectionFailed;
    if (const std::optional<int> failure = dialectFailure(sqlState))
        return *failure;
    return numbers.value(sqlState, err::Unexpected);
}

ServerError serverError(const PGresult* result, bool lost, const QString& server)
{
    const QString sqlState = field(result, PG_DIAG_SQLSTATE);
    QString message = field(result, PG_DIAG_MESSAGE_PRIMARY);
    if (message.isEmpty() && result)
        message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    if (lost || isLostConnectionState(sqlState))
        return connectionLost(server, message);
    const int number = numberFor(sqlState);
    // The dialect's functions say it in the file's words themselves.
    QString words = dialectFailure(sqlState) ? QString() : wordsFor(number);
    if (words.isEmpty()) {
        words = message;
        if (const QString detail = field(result, PG_DIAG_MESSAGE_DETAIL); !detail.isEmpty())
            words += u' ' + detail;
    }
    return ServerError(number, words, sqlState);
}

ServerError connectionLost(const QString& server, const QString& reason)
{
    QString words = QStringLiteral("The connection to the database server at %1 was lost; the server rolled back any "
                                   "transaction that was open. The next operation connects again.")
                        .arg(server);
    if (!reason.isEmpty())
        words += QStringLiteral(" (%1)").arg(reason);
    // With an empty SQLSTATE retryable() is false, so callers must ask connectionLost() to
    // recognize this case.
    return ServerError(err::ConnectionFailed, words, {}, true);
}

ServerError retriesExhausted(const ServerError& last, int attempts)
{
    // The last SQLSTATE is passed on, so retryable() answers for this error as it did for `last`;
    // a retry loop must stop by its own count.
    return ServerError(err::RecordLocked,
                       QStringLiteral("The change could not be made: other users changed the same data at the same time, "
                                      "%1 times in a row. Try again.")
                           .arg(attempts),
                       last.sqlState());
}

} // namespace engine::postgres
