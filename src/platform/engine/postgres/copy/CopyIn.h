#pragma once

// Rows sent to a server table with COPY ... FROM STDIN: values written in COPY's text form
// and streamed in large blocks, many times faster than one INSERT per row. Values come in
// the engine's storage form (null, qint64, double, QString, QByteArray; a date as its
// canonical text, which the server reads as a timestamp).
//
// A value the server refuses fails the whole COPY at finish() (or on the block that
// carries it): run it inside a transaction and nothing of it is kept.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace engine::postgres {

class Connection;

class CopyIn {
public:
    // Starts COPY table (columns) FROM STDIN.
    CopyIn(Connection& connection, const QString& table, const QStringList& columns);
    // Ends an unfinished COPY as failed: the server keeps none of its rows.
    ~CopyIn();
    CopyIn(const CopyIn&) = delete;
    CopyIn& operator=(const CopyIn&) = delete;

    // One value per column, in the columns' order.
    void row(const std::vector<QVariant>& values);
    // Sends the rest and waits for the server's verdict; throws its error (the table
    // named) when it refused a row. Returns the rows it took.
    qint64 finish();

private:
    void send();
    [[noreturn]] void fail();

    Connection& connection_;
    QString table_;
    QByteArray buffer_;
    bool open_ = false;
};

} // namespace engine::postgres
