/*
 * Checks that a notification sent on the admin connection reaches a second session that listens.
 * One test waits in a Qt event loop woken by the listener's socket; the other ends the listener's
 * server process and polls, to see that the channel is listened to again after the reconnect. Both
 * collect what arrived with takeNotifications.
 */
#include "../EngineErrors.h"
#include "ServerFixture.h"

#include "platform/engine/postgres/PreparedStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

using namespace engine;

class NotificationTest : public ServerFixture {};

TEST_F(NotificationTest, ANotificationFromAnotherSessionWakesTheListenerWithinASecond)
{
    int argc = 0;
    // The event loop, the timer and the socket notifier need an application object. It keeps a
    // reference to argc, which therefore has to outlive it.
    QCoreApplication application(argc, nullptr);
    auto listener = connect();
    listener->listen(QStringLiteral("shipments changed"));
    EXPECT_TRUE(listener->takeNotifications().empty());

    std::vector<postgres::Notification> received;
    QEventLoop loop;
    QSocketNotifier notifier(listener->socketDescriptor(), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        for (postgres::Notification& notification : listener->takeNotifications())
            received.push_back(std::move(notification));
        // The socket can become readable without a complete notification, so the loop ends only
        // once one was taken.
        if (!received.empty())
            loop.quit();
    });
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);   // within a second, or not at all

    // pg_notify takes the channel as a value, so its space needs no quoting here.
    postgres::PreparedStatement notify(*admin, QStringLiteral("SELECT pg_notify($1, $2)"));
    notify.bindAll({QStringLiteral("shipments changed"), QStringLiteral("Shipments 42")});
    notify.run();
    // Nobody listens on this channel, so it must not raise the count of one below.
    postgres::PreparedStatement elsewhere(*admin, QStringLiteral("SELECT pg_notify('other channel', 'x')"));
    elsewhere.run();
    loop.exec();

    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].channel, QStringLiteral("shipments changed"));
    EXPECT_EQ(received[0].payload, QStringLiteral("Shipments 42"));
    EXPECT_EQ(received[0].senderProcessId, admin->serverProcessId());
}

TEST_F(NotificationTest, ListeningSurvivesAConnectionMadeAgain)
{
    auto listener = connect();
    listener->listen(QStringLiteral("stock"));
    // The second argument makes the server wait up to 5000 ms for the process to end, so the next
    // exec meets a dead connection.
    postgres::PreparedStatement end(*admin, QStringLiteral("SELECT pg_terminate_backend($1::integer, 5000)"));
    end.bind(1, listener->serverProcessId());
    ASSERT_TRUE(end.step());
    // The loss is reported once as an error; the statement is not silently repeated.
    EXPECT_NE(engineErrorOf([&] { listener->exec(QStringLiteral("SELECT 1")); }), 0);
    listener->exec(QStringLiteral("SELECT 1"));   // connected again

    admin->exec(QStringLiteral("NOTIFY stock, 'again'"));
    std::vector<postgres::Notification> received;
    QElapsedTimer clock;
    clock.start();
    while (received.empty() && clock.elapsed() < 5000)
        received = listener->takeNotifications();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].payload, QStringLiteral("again"));
}
