#pragma once

// A statement on the server with values bound to its $1..$N, read row by row: a large
// result streams from the server as it is stepped instead of being read whole. A
// connection serves one statement at a time, so when another statement runs meanwhile,
// the rest of the rows is read ahead first (kept compactly, in one result).

#include "platform/engine/postgres/ServerValues.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <deque>
#include <vector>

struct pg_result;
typedef struct pg_result PGresult;

namespace engine::postgres {

class Connection;

class PreparedStatement {
public:
    // `kept`: prepared on the server under a name (Connection::cached), once for each
    // set of parameter types it runs with (a null fits any); otherwise sent whole with
    // its values each time it runs, leaving nothing on the server.
    PreparedStatement(Connection& connection, const QString& sql, bool kept = false);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Binds values in their stored form; index is 1-based.
    void bind(int index, const QVariant& value);
    void bindAll(const std::vector<QVariant>& values);
    // True while there is a row; false at the end. Throws on errors.
    bool step();
    // Ends a run (the rest of its rows is not read) and forgets the bound values.
    void reset();
    // Runs to the end of an action statement; returns the rows it changed. Outside a
    // transaction it is done again when other users' changes got in its way.
    qint64 run();

    int columnCount() const;
    QVariant column(int index) const;   // storage form: null, qint64, double, QString, QByteArray
    qint64 columnInt(int index) const;
    QString columnName(int index) const;
    int parameterCount() const { return parameterCount_; }
    QString sql() const { return sql_; }

    // For the connection: reads the rest of the result into memory, because another
    // statement needs the connection now.
    void readRest();

private:
    struct Variant {
        QByteArray name;
        std::vector<Oid> types;
    };
    const Variant& variantForBinding();
    void start();
    PGresult* fromServer();
    PGresult* nextResult();
    void finish();
    void describe();
    void setRow(PGresult* row);

    Connection& connection_;
    QString sql_;
    QByteArray utf8_;
    bool kept_;
    bool isRead_;
    int parameterCount_;
    std::vector<Parameter> parameters_;
    std::vector<Variant> variants_;   // server-side statements by parameter types
    quint64 session_ = 0;
    bool streaming_ = false;          // results still to come from the server
    bool running_ = false;            // started and not at its end
    bool mayCancel_ = false;          // a read outside a transaction: cancelled when abandoned
    std::deque<PGresult*> readAhead_; // results read early for another statement's sake
    PGresult* row_ = nullptr;         // holding the current row, and more when read ahead
    int rowIndex_ = 0;
    mutable PGresult* description_ = nullptr;
};

// The number of parameters ($1..$N) a statement's text uses: the highest N.
int parameterCountOf(const QString& sql);

} // namespace engine::postgres
