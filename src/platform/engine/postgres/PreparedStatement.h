#pragma once

// A statement on the server with values bound to its $1..$N, read row by row: a large
// result streams from the server as it is stepped instead of being read whole. A
// connection serves one statement at a time, so when another statement runs meanwhile,
// the rest of the rows is read ahead first (kept compactly, in one result).

#include "platform/engine/Backend.h"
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

class PreparedStatement final : public BackendStatement {
public:
    // `kept`: prepared on the server under a name (Connection::cached), once for each
    // set of parameter types it runs with (a null fits any); otherwise sent whole with
    // its values each time it runs, leaving nothing on the server.
    PreparedStatement(Connection& connection, const QString& sql, bool kept = false);
    ~PreparedStatement() override;
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Binds values in their stored form; index is 1-based.
    void bind(int index, const QVariant& value) override;
    void bindAll(const std::vector<QVariant>& values) override;
    // True while there is a row; false at the end. Throws on errors.
    bool step() override;
    // Ends a run (the rest of its rows is not read) and forgets the bound values.
    void reset() override;
    // Runs to the end of an action statement; returns the rows it changed. Outside a
    // transaction it is done again when other users' changes got in its way.
    qint64 run() override;

    int columnCount() const override;
    QVariant column(int index) const override;   // storage form: null, qint64, double, QString, QByteArray
    qint64 columnInt(int index) const override;
    QString columnName(int index) const override;
    // Where a column comes from: its server type, and the table and column number it reads
    // (0 for a computed column).
    struct ColumnSource {
        Oid type = 0;
        Oid table = 0;
        int tableColumn = 0;
    };
    ColumnSource columnSource(int index) const;
    int parameterCount() const override { return parameterCount_; }
    QString sql() const override { return sql_; }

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
