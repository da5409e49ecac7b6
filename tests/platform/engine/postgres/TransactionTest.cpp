#include "../EngineErrors.h"
#include "ServerFixture.h"

#include "platform/engine/postgres/PreparedStatement.h"
#include "platform/engine/postgres/WriteTransaction.h"

#include <thread>

using namespace engine;
using engine::postgres::PreparedStatement;
using engine::postgres::WriteTransaction;

class TransactionTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        admin->exec(QStringLiteral("CREATE TABLE stock (id integer PRIMARY KEY, quantity integer NOT NULL);"
                                   "INSERT INTO stock VALUES (1, 100), (2, 200)"));
    }

    qint64 quantity(postgres::Connection& connection, int id)
    {
        PreparedStatement read(connection, QStringLiteral("SELECT quantity FROM stock WHERE id = $1"));
        read.bind(1, id);
        return read.step() ? read.columnInt(0) : -1;
    }

    void setQuantity(postgres::Connection& connection, int id, qint64 value)
    {
        PreparedStatement& write = connection.cached(QStringLiteral("UPDATE stock SET quantity = $2 WHERE id = $1"));
        write.reset();
        write.bindAll({id, value});
        write.run();
    }
};

TEST_F(TransactionTest, AGuardCommitsOrRollsBackAndInsideATransactionUndoesOnlyItsOwnPart)
{
    {
        WriteTransaction transaction(*admin);
        setQuantity(*admin, 1, 90);
    }   // no commit
    EXPECT_EQ(quantity(*admin, 1), 100);
    EXPECT_FALSE(admin->inTransaction());

    const quint64 generation = admin->generation();
    WriteTransaction outer(*admin);
    setQuantity(*admin, 1, 80);
    {
        // A failed statement in a savepoint leaves the outer transaction usable, as on the file.
        WriteTransaction inner(*admin);
        setQuantity(*admin, 2, 150);
        EXPECT_EQ(engineErrorOf([&] { admin->exec(QStringLiteral("UPDATE stock SET quantity = NULL")); }), err::RequiredValue);
    }
    EXPECT_GT(admin->generation(), generation);
    setQuantity(*admin, 2, 250);
    outer.commit();
    EXPECT_EQ(quantity(*admin, 1), 80);
    EXPECT_EQ(quantity(*admin, 2), 250);
}

TEST_F(TransactionTest, ATransactionWithAFailedStatementIsNotReportedAsCommitted)
{
    WriteTransaction transaction(*admin);
    setQuantity(*admin, 1, 1);
    EXPECT_EQ(engineErrorOf([&] { admin->exec(QStringLiteral("UPDATE stock SET quantity = NULL")); }), err::RequiredValue);
    EXPECT_NE(engineErrorOf([&] { transaction.commit(); }), 0);
    EXPECT_EQ(quantity(*admin, 1), 100);
}

TEST_F(TransactionTest, ASerializationFailureIsDoneAgainUntilItGoesThroughOrTheAttemptsAreSpent)
{
    admin->exec(QStringLiteral("ALTER DATABASE %1 SET default_transaction_isolation = 'serializable'").arg(databaseName()));
    auto clerk = connect();
    auto rival = connect();

    // The rival changes the row between the clerk's read and write on the first attempt only.
    int attempts = 0;
    clerk->transact([&] {
        ++attempts;
        const qint64 seen = quantity(*clerk, 1);
        if (attempts == 1)
            setQuantity(*rival, 1, seen + 1);
        setQuantity(*clerk, 1, seen + 10);
    });
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(quantity(*admin, 1), 111);   // both changes, none lost

    // Always in the way: given up after the set number of attempts, with nothing written.
    attempts = 0;
    try {
        clerk->transact([&] {
            ++attempts;
            const qint64 seen = quantity(*clerk, 2);
            setQuantity(*rival, 2, seen + 1);
            setQuantity(*clerk, 2, 0);
        });
        FAIL() << "the work went through";
    } catch (const postgres::ServerError& error) {
        EXPECT_EQ(error.number(), err::RecordLocked);
        EXPECT_EQ(error.sqlState(), QStringLiteral("40001"));
        EXPECT_TRUE(error.text().contains(QStringLiteral("other users")));
    }
    EXPECT_EQ(attempts, clerk->options().attempts);
    EXPECT_EQ(quantity(*admin, 2), 200 + attempts);
    EXPECT_FALSE(clerk->inTransaction());
}

TEST_F(TransactionTest, ADeadlockIsDoneAgainAfterTheServerBreaksIt)
{
    admin->exec(QStringLiteral("ALTER DATABASE %1 SET deadlock_timeout = '200ms'").arg(databaseName()));
    auto clerk = connect();
    auto rival = connect();
    rival->exec(QStringLiteral("SET deadlock_timeout = '5s'"));   // the clerk's wait is the one found out

    int attempts = 0;
    std::thread rivalThread;
    clerk->transact([&] {
        ++attempts;
        setQuantity(*clerk, 1, 1);
        if (attempts == 1) {
            rival->exec(QStringLiteral("BEGIN; UPDATE stock SET quantity = 2 WHERE id = 2"));
            // The rival wants row 1 while the clerk waits for row 2: a deadlock.
            rivalThread = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                rival->exec(QStringLiteral("UPDATE stock SET quantity = 3 WHERE id = 1; COMMIT"));
            });
        }
        setQuantity(*clerk, 2, 4);
    });
    rivalThread.join();
    // Done again at least once; a further deadlock would be broken the same way.
    EXPECT_GE(attempts, 2);
    EXPECT_LE(attempts, clerk->options().attempts);
    EXPECT_EQ(quantity(*admin, 1), 1);   // the clerk's second attempt came after the rival's commit
    EXPECT_EQ(quantity(*admin, 2), 4);
}

TEST_F(TransactionTest, ASingleStatementOutsideATransactionIsDoneAgainAfterADeadlock)
{
    admin->exec(QStringLiteral("ALTER DATABASE %1 SET deadlock_timeout = '200ms'").arg(databaseName()));
    auto clerk = connect();
    auto rival = connect();
    rival->exec(QStringLiteral("SET deadlock_timeout = '5s'; BEGIN; UPDATE stock SET quantity = 2 WHERE id = 2"));
    // The clerk's statement takes row 1 and waits for row 2; the rival then wants row 1.
    std::thread rivalThread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        rival->exec(QStringLiteral("UPDATE stock SET quantity = 3 WHERE id = 1; COMMIT"));
    });
    PreparedStatement everyRow(*clerk, QStringLiteral("UPDATE stock SET quantity = quantity + 1"));
    const qint64 changed = everyRow.run();
    rivalThread.join();
    EXPECT_EQ(changed, 2);
    // Done again after the rival's commit: both changes are there.
    EXPECT_EQ(quantity(*admin, 1), 4);
    EXPECT_EQ(quantity(*admin, 2), 3);
}

TEST_F(TransactionTest, ALostConnectionIsReportedOnceAndTheNextOperationConnectsAgain)
{
    auto clerk = connect();
    PreparedStatement& read = clerk->cached(QStringLiteral("SELECT quantity FROM stock WHERE id = $1"));
    read.bind(1, 1);
    ASSERT_TRUE(read.step());
    read.reset();
    const quint64 session = clerk->session();

    clerk->exec(QStringLiteral("BEGIN"));
    setQuantity(*clerk, 1, 5);
    PreparedStatement end(*admin, QStringLiteral("SELECT pg_terminate_backend($1::integer, 5000)"));
    end.bind(1, clerk->serverProcessId());
    ASSERT_TRUE(end.step());

    try {
        setQuantity(*clerk, 2, 5);
        FAIL() << "the write went through";
    } catch (const postgres::ServerError& error) {
        EXPECT_EQ(error.number(), err::ConnectionFailed);
        EXPECT_TRUE(error.connectionLost());
        EXPECT_TRUE(error.text().contains(clerk->serverName())) << error.text().toStdString();
    }
    // Connected again, with the kept statement prepared anew; the open transaction is gone.
    read.bind(1, 1);
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.column(0), QVariant(qint64(100)));
    EXPECT_GT(clerk->session(), session);
    EXPECT_FALSE(clerk->inTransaction());
    EXPECT_EQ(quantity(*admin, 2), 200);
}
