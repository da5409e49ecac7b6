#pragma once

// What other users changed in a database, as far as its backend tells: a database on a
// server announces every committed change to a table that announces its changes
// (postgres/ChangeNotices.h); a file tells nothing, and whoever shows its rows reads them
// again on a timer.
//
// The watch says which socket to wait on for reading (a QSocketNotifier, say) and what
// changed once it is readable. A notice that came while this program's own statements ran
// was read with their results and wakes nobody, so a waiter also takes the changes after
// its own work and now and then. The socket is that of the database's connection: when the
// connection is lost there is none, and when the next operation connects again there is a
// new one, so a waiter compares socket() whenever it takes and waits on the new one when
// it differs. Changes committed while no session listened are not announced at all.
//
// The connection's notices go to whichever watch takes them: one watch per connection.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

namespace engine {

class Database;

// Made by Database::watchChanges().
class ChangeWatch {
public:
    struct Socket {
        int descriptor = -1;   // -1: nothing to wait on
        quint64 session = 0;   // the connection's session it belongs to
        bool operator==(const Socket&) const = default;
    };
    // The socket to wait on; none for a file, for a closed database and while the connection
    // is lost.
    Socket socket() const;

    // The tables other sessions changed in transactions they committed since the last call,
    // each named once, as the server names them. Changes this program made through the
    // same connection are left out: the code that made them knows of them. Nothing for a
    // file. Throws 3151 when it finds the connection lost.
    QStringList takeChangedTables();

private:
    friend class Database;
    explicit ChangeWatch(const Database& database);

    std::weak_ptr<const Database> database_;
};

} // namespace engine
