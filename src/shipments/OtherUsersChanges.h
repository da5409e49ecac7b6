#pragma once

// What other users change in the database a data source shows, as its backend tells
// (engine::ChangeWatch): on a server it wakes up as soon as the server announces a change,
// follows the data source to another database and the connection to a new socket; for a
// file it never has anything to tell.

#include "platform/engine/ChangeWatch.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class QSocketNotifier;

namespace engine {
class Database;
}
namespace forms {
class DataSource;
}

namespace shipments {

class OtherUsersChanges : public QObject {
    Q_OBJECT
public:
    explicit OtherUsersChanges(const forms::DataSource& data, QObject* parent = nullptr);

    // The tables other users changed since the last call; afterwards it waits on the socket
    // there is now. Throws the engine's error (3151 when the connection was found lost).
    QStringList take();

signals:
    // The server sent something: there may be changes to take.
    void arrived();

private:
    void waitOnSocket();

    const forms::DataSource& data_;
    std::weak_ptr<const engine::Database> database_;
    std::optional<engine::ChangeWatch> watch_;
    engine::ChangeWatch::Socket socket_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace shipments
