/*
 * Runs the same tests twice, once on a SQLite file and once on the PostgreSQL server, through one
 * BackendConnection pointer. SetUp makes the server database in both cases, then either opens a
 * file in a temporary folder or takes over the fixture's admin connection, and creates the stock
 * table there. The tests write with insert and read with rows, and placeholder hides the one
 * difference in SQL text between the two sides.
 */
#include "ServerFixture.h"

#include "platform/engine/Backend.h"
#include "platform/engine/Connection.h"

#include <QTemporaryDir>

#include <memory>

// The same work through the backend interface on a file and on the server gives the same
// values and the same transaction behaviour.

using namespace engine;

namespace {

enum class Side { File, Server };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Side;
// the parameter then prints as a word.
void PrintTo(Side side, std::ostream* out) { *out << (side == Side::File ? "file" : "server"); }

// n counts from 1, as bind does: placeholder 2 is "?2" for SQLite and "$2" for PostgreSQL.
QString placeholder(const BackendConnection& connection, int n)
{
    return (connection.dialect() == sql::Dialect::Sqlite ? QStringLiteral("?%1") : QStringLiteral("$%1")).arg(n);
}

} // namespace

class BackendTest : public ServerFixture, public testing::WithParamInterface<Side> {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        if (GetParam() == Side::File) {
            ASSERT_TRUE(folder.isValid());
            backend = std::make_unique<Connection>(folder.filePath(QStringLiteral("backend.db")), false, true);
        } else {
            // From here admin is null on the server side, so tests must go through backend; the
            // base TearDown's reset of admin then does nothing.
            backend = std::move(admin);
        }
        backend->exec(QStringLiteral("CREATE TABLE stock (id integer PRIMARY KEY, name text, quantity integer, "
                                     "price double precision)"));
    }
    void TearDown() override
    {
        // The connection closes before the base class drops its database.
        backend.reset();
        ServerFixture::TearDown();
    }

    void insert(qint64 id, const QString& name, const QVariant& quantity, double price)
    {
        BackendStatement& write = backend->cached(QStringLiteral("INSERT INTO stock (id, name, quantity, price) VALUES (%1, %2, %3, %4)")
                                                      .arg(placeholder(*backend, 1), placeholder(*backend, 2),
                                                           placeholder(*backend, 3), placeholder(*backend, 4)));
        // The text is the same for each call on one side, so cached can return a statement that
        // has already run, and SQLite refuses new bindings until such a statement is reset.
        write.reset();
        write.bindAll({id, name, quantity, price});
        EXPECT_EQ(write.run(), 1);
        EXPECT_EQ(backend->changes(), 1);
    }

    QList<QVariantList> rows()
    {
        // Without ORDER BY the server promises no order, and the tests compare whole lists.
        const auto read = backend->prepare(QStringLiteral("SELECT id, name, quantity, price FROM stock ORDER BY id"));
        QList<QVariantList> all;
        while (read->step()) {
            QVariantList row;
            for (int c = 0; c < read->columnCount(); ++c)
                row << read->column(c);
            all << row;
        }
        return all;
    }

    // Declared before backend, so it is destroyed after it and the file is closed before its
    // folder goes.
    QTemporaryDir folder;
    std::unique_ptr<BackendConnection> backend;
};

TEST_P(BackendTest, BoundValuesComeBackInTheStorageFormWithTheirColumnNames)
{
    EXPECT_EQ(backend->dialect(), GetParam() == Side::File ? sql::Dialect::Sqlite : sql::Dialect::Postgres);
    insert(1, QStringLiteral("Flange Ø40"), 12, 3.25);
    // An empty text next to a null: the first must come back as empty text and the second as null.
    insert(2, QStringLiteral(""), QVariant(), -0.5);
    const QList<QVariantList> expected{{qint64(1), QStringLiteral("Flange Ø40"), qint64(12), 3.25},
                                       {qint64(2), QStringLiteral(""), QVariant(), -0.5}};
    const QList<QVariantList> read = rows();
    ASSERT_EQ(read, expected);
    // Equal values of another type would compare equal: the types are the storage form's.
    for (qsizetype r = 0; r < read.size(); ++r)
        for (qsizetype c = 0; c < read[r].size(); ++c) {
            EXPECT_EQ(read[r][c].isNull(), expected[r][c].isNull()) << r << ',' << c;
            // A null cell is expected as QVariant(), which has no type to compare.
            if (!expected[r][c].isNull()) {
                EXPECT_EQ(read[r][c].typeId(), expected[r][c].typeId()) << r << ',' << c;
            }
        }

    // The quotes keep the alias's capital and space. Row 1 alone matches, so there is one group
    // with a count of 1, and the second step finds no row.
    const auto named = backend->prepare(QStringLiteral("SELECT quantity AS \"On hand\", count(*) FROM stock WHERE id = %1 GROUP BY quantity")
                                            .arg(placeholder(*backend, 1)));
    EXPECT_EQ(named->parameterCount(), 1);
    named->bind(1, 1);
    ASSERT_TRUE(named->step());
    EXPECT_EQ(named->columnName(0), QStringLiteral("On hand"));
    EXPECT_EQ(named->columnInt(1), 1);
    EXPECT_FALSE(named->step());
}

TEST_P(BackendTest, AWriteGuardKeepsOnlyWhatWasCommittedAndNestsAsASavepoint)
{
    const quint64 before = backend->generation();
    {
        const auto write = backend->beginWrite();
        EXPECT_TRUE(backend->inTransaction());
        insert(1, QStringLiteral("dropped"), 1, 1.0);
    }
    EXPECT_FALSE(backend->inTransaction());
    EXPECT_TRUE(rows().isEmpty());
    // The generation has to rise even though the write was rolled back.
    EXPECT_GT(backend->generation(), before);

    {
        const auto outer = backend->beginWrite();
        insert(1, QStringLiteral("kept"), 1, 1.0);
        {
            // Left without commit, the inner guard undoes row 2 alone; row 1 and the outer
            // transaction stay.
            const auto inner = backend->beginWrite();
            insert(2, QStringLiteral("undone alone"), 2, 2.0);
        }
        EXPECT_TRUE(backend->inTransaction());
        {
            const auto inner = backend->beginWrite();
            insert(3, QStringLiteral("kept inside"), 3, 3.0);
            // This keeps row 3 within the outer transaction, whose own commit makes it last.
            inner->commit();
        }
        outer->commit();
    }
    EXPECT_FALSE(backend->inTransaction());
    const QList<QVariantList> expected{{qint64(1), QStringLiteral("kept"), qint64(1), 1.0},
                                       {qint64(3), QStringLiteral("kept inside"), qint64(3), 3.0}};
    EXPECT_EQ(rows(), expected);
}

INSTANTIATE_TEST_SUITE_P(Backends, BackendTest, testing::Values(Side::File, Side::Server),
                         [](const testing::TestParamInfo<Side>& side) { return side.param == Side::File ? "File" : "Server"; });
