/*
 * Turns incoming data on the change watch's socket into the arrived signal. The first take() with
 * a database starts the watch. Later calls collect the changed tables and renew watch or notifier
 * when database or socket differ.
 */
#include "shipments/OtherUsersChanges.h"

#include "platform/engine/Database.h"
#include "platform/forms/DataSource.h"

#include <QScopeGuard>
#include <QSocketNotifier>

namespace shipments {

OtherUsersChanges::OtherUsersChanges(const forms::DataSource& data, QObject* parent) : QObject(parent), data_(data) {}

QStringList OtherUsersChanges::take()
{
    const std::shared_ptr<const engine::Database> database = data_.Database();
    if (database != database_.lock()) {
        database_ = database;
        watch_.reset();
        if (database)
            watch_ = database->watchChanges();
    }
    // Also when taking failed: a connection found lost has no socket any more.
    const auto follow = qScopeGuard([this] { waitOnSocket(); });
    // The result is built before the guard runs, so waitOnSocket() sees the socket as taking left
    // it.
    return watch_ ? watch_->takeChangedTables() : QStringList();
}

void OtherUsersChanges::waitOnSocket()
{
    const engine::ChangeWatch::Socket socket = watch_ ? watch_->socket() : engine::ChangeWatch::Socket{};
    if (socket == socket_)
        return;
    socket_ = socket;
    if (notifier_) {
        // It may be the one whose wake-up is being handled.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    // With no socket, arrived stays silent until a later take() finds one.
    if (socket.descriptor < 0)
        return;
    notifier_ = new QSocketNotifier(qintptr(socket.descriptor), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &OtherUsersChanges::arrived);
}

} // namespace shipments
