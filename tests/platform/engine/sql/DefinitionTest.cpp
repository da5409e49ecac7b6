#include "TestDatabase.h"

#include "platform/engine/FieldTypes.h"

#include <gtest/gtest.h>

using engine::sql::Statement;
using engine::sql::translate;

namespace {

class DefinitionTest : public ::testing::Test {
protected:
    // name|declared type|not null|primary key position, per column.
    QString columns(const QString& table)
    {
        // The word notnull is quoted because SQLite also has it as an operator. The position pk
        // counts from 1 and is 0 for a column outside the key. The table name goes in as a quoted
        // literal, so it must not contain a single quote itself.
        return text(db.run(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info('%1')").arg(table)));
    }
    // For statements whose kind and target table the test does not look at; the rows they return
    // are dropped.
    void run(const QString& dialect) { db.run(translate(dialect, db).sql); }

    // The test framework builds a new fixture for each test, so every test can create its own T.
    TestDatabase db;
};

TEST_F(DefinitionTest, CreateTableUsesTheDeclaredTypesOfTheTypeTable)
{
    const Statement statement = translate(
        "CREATE TABLE [T] ([Id] COUNTER PRIMARY KEY, [Name] TEXT(50) NOT NULL, [Memo] MEMO, [Flag] YESNO, [When] DATETIME,"
        " [N] LONG, [X] DOUBLE)", db);
    EXPECT_EQ(statement.kind, Statement::Kind::CreateTable);
    EXPECT_EQ(statement.targetTable, QStringLiteral("T"));
    db.run(statement.sql);
    // A Yes/No column is never Null.
    EXPECT_EQ(columns("T"), QStringLiteral("Id|INTEGER|0|1;Name|TEXT(50)|1|0;Memo|LONGTEXT|0|0;Flag|BOOLEAN|1|0;"
                                           "When|DATETIME|0|0;N|INTEGER|0|0;X|DOUBLE|0|0"));
    // Id and Flag are both left out. The counter has to number the rows 1 and 2, and the insert
    // passes the NOT NULL rule on Flag because the column fills itself.
    db.run("INSERT INTO T (Name) VALUES ('a'), ('b')");
    EXPECT_EQ(text(db.run("SELECT Id FROM T ORDER BY Id")), QStringLiteral("1;2"));
}

TEST_F(DefinitionTest, DefaultsAreConstantsStoredInTheColumnsTypeAndYesNoIsNeverNull)
{
    // The date literal is read month first, so #1/2/2026# is stored as 2026-01-02.
    run("CREATE TABLE T (Id COUNTER, F YESNO DEFAULT Yes, G YESNO, N LONG DEFAULT -5, S TEXT(10) DEFAULT 'x',"
        " D DATETIME DEFAULT #1/2/2026#)");
    db.run("INSERT INTO T (Id) VALUES (1)");
    // SQLite by itself refuses a Null in a NOT NULL column, so the created table has to turn it
    // into the default: -1 for F, which declares Yes, and 0 for G, which declares nothing.
    db.run("INSERT INTO T (Id, F, G) VALUES (2, NULL, NULL)");
    EXPECT_EQ(text(db.run("SELECT F, G, N, S, D FROM T ORDER BY Id")),
              QStringLiteral("-1|0|-5|x|2026-01-02 00:00:00;-1|0|-5|x|2026-01-02 00:00:00"));
    // In turn: text that is no number, four characters for a column of two, a reference to another
    // column, and an expression that would have to be computed.
    for (const char* refused : {"CREATE TABLE U (N LONG DEFAULT 'many')", "CREATE TABLE U (S TEXT(2) DEFAULT 'long')",
                                "CREATE TABLE U (N LONG DEFAULT [Other])", "CREATE TABLE U (N LONG DEFAULT 1 + 1)"})
        EXPECT_ANY_THROW(translate(QString::fromLatin1(refused), db)) << refused;
}

TEST_F(DefinitionTest, TextColumnsCompareWithoutRegardToCase)
{
    run("CREATE TABLE T (Name TEXT(50), Notes MEMO, N LONG)");
    db.run("INSERT INTO T VALUES ('Virirezuzo', 'Rush Order', 1)");
    // Both conditions must hold for the row to come back, so the 1 shows that the TEXT and the
    // MEMO column each ignore case.
    EXPECT_EQ(text(db.query("SELECT N FROM T WHERE Name = 'VIRIREZUZO' AND Notes = 'rush order'")), QStringLiteral("1"));
}

TEST_F(DefinitionTest, TableConstraintsAndAnotherKeyBesideACounter)
{
    // SQLite numbers rows through an INTEGER PRIMARY KEY and allows one primary key per table. The
    // counter takes that place, so the declared key on Name shows position 0 below and has to live
    // on as a uniqueness rule.
    run("CREATE TABLE T ([Id] COUNTER, [Name] TEXT(50), [Code] LONG, CONSTRAINT pk PRIMARY KEY ([Name]), UNIQUE (Code))");
    EXPECT_EQ(columns("T"), QStringLiteral("Id|INTEGER|0|1;Name|TEXT(50)|0|0;Code|INTEGER|0|0"));
    db.run("INSERT INTO T (Name, Code) VALUES ('a', 1)");
    // Code 2 is still free, so the refusal comes from Name, where 'A' equals 'a'. In the next
    // insert the name is new and the repeated Code 1 is what fails.
    EXPECT_ANY_THROW(db.run("INSERT INTO T (Name, Code) VALUES ('A', 2)"));
    EXPECT_ANY_THROW(db.run("INSERT INTO T (Name, Code) VALUES ('b', 1)"));

    // Without a counter the declared key stays the real one, with its columns in the order given:
    // A at 1, B at 2.
    run("CREATE TABLE K (A TEXT(10), B LONG, CONSTRAINT [Primary Key] PRIMARY KEY (A, B))");
    EXPECT_EQ(columns("K"), QStringLiteral("A|TEXT(10)|0|1;B|INTEGER|0|2"));
}

TEST_F(DefinitionTest, DropTableCreateAndDropIndexAlterTable)
{
    run("CREATE TABLE T (Name TEXT(20), N LONG)");
    const Statement index = translate("CREATE UNIQUE INDEX [By Name] ON T ([Name] DESC, N)", db);
    EXPECT_EQ(index.kind, Statement::Kind::CreateIndex);
    EXPECT_EQ(index.targetTable, QStringLiteral("T"));
    db.run(index.sql);
    EXPECT_EQ(text(db.run("SELECT name, \"unique\" FROM pragma_index_list('T')")), QStringLiteral("By Name|1"));
    // The dialect names the table when dropping an index; SQLite's own statement has no ON part,
    // so the translation has to leave it out.
    run("DROP INDEX [By Name] ON T");
    EXPECT_EQ(text(db.run("SELECT name FROM pragma_index_list('T')")), QString());
    // The index may share its name with the column. The option after WITH is accepted but does not
    // make the column NOT NULL: N still shows 0 in the check below.
    run("CREATE INDEX N ON T (N) WITH DISALLOW NULL");
    run("ALTER TABLE T ADD COLUMN [Added On] DATETIME");
    // The word COLUMN may be left out. T holds no rows here, so no existing row needs a value for
    // the new NOT NULL column.
    run("ALTER TABLE T ADD Note TEXT(5) NOT NULL");
    EXPECT_EQ(columns("T"), QStringLiteral("Name|TEXT(20)|0|0;N|INTEGER|0|0;Added On|DATETIME|0|0;Note|TEXT(5)|1|0"));
    // Note is in no index; SQLite refuses to drop a column that an index uses.
    run("ALTER TABLE T DROP COLUMN Note");
    // Translating changes nothing in the database, so the table is still there for the next line
    // to drop.
    EXPECT_EQ(translate("DROP TABLE T", db).kind, Statement::Kind::DropTable);
    run("DROP TABLE T");
    EXPECT_FALSE(db.tableColumns("T"));
}

TEST_F(DefinitionTest, AnIndexOfSomeRowsServesTheStatementsNamingItsConditions)
{
    run("CREATE TABLE T (N LONG, D DATETIME, Done YESNO)");
    const Statement index = translate("CREATE INDEX [Open] ON T (D) WHERE T.Done = No AND Nz(T.N, 0) = 0", db);
    EXPECT_EQ(index.kind, Statement::Kind::CreateIndex);
    db.run(index.sql);
    EXPECT_EQ(text(db.run("SELECT name, partial FROM pragma_index_list('T')")), QStringLiteral("Open|1"));
    // Rows one and two meet the index's conditions, the second because Nz turns its Null into 0.
    // The third is done and the fourth has N = 5, so both stay outside the index.
    db.run("INSERT INTO T (N, D, Done) VALUES (0, '2026-01-01 00:00:00', 0), (NULL, '2026-01-02 00:00:00', 0),"
           " (0, '2026-01-03 00:00:00', -1), (5, '2026-01-04 00:00:00', 0)");
    // SQLite uses an index of some rows when the statement's own conditions imply those of the
    // index. Both translations must therefore print Done and Nz in matching form, or the plan
    // falls back to reading the whole table.
    const Statement update =
        translate("UPDATE T SET T.N = 1 WHERE T.Done = No AND Nz(T.N, 0) = 0 AND T.D < #1/4/2026#", db);
    // The space after Open keeps an index with a longer name from matching.
    EXPECT_TRUE(text(db.run(QStringLiteral("EXPLAIN QUERY PLAN ") + update.sql)).contains(QLatin1String("USING INDEX Open ")))
        << text(db.run(QStringLiteral("EXPLAIN QUERY PLAN ") + update.sql)).toStdString();
    db.run(update.sql);
    // In date order 0 and Null became 1, while the done row keeps 0 and the last keeps 5.
    EXPECT_EQ(text(db.run("SELECT N FROM T ORDER BY D")), QStringLiteral("1;1;0;5"));
}

TEST(FieldTypes, DeclaredTypesReadBackAsTheirShape)
{
    using namespace engine;
    const DataType types[] = {dbBoolean, dbByte, dbInteger, dbLong, dbCurrency, dbSingle, dbDouble, dbDate, dbText, dbLongBinary, dbMemo};
    for (DataType type : types) {
        // The length 40 is passed for every type but counts for text alone; the others must read
        // back with their default size.
        const auto shape = shapeOfDeclaredType(declaredType(type, 40));
        ASSERT_TRUE(shape) << int(type);
        EXPECT_EQ(shape->type, type);
        EXPECT_EQ(shape->size, type == dbText ? 40 : defaultSize(type));
        EXPECT_FALSE(shape->autoIncrement);
    }
    EXPECT_EQ(declaredType(dbText), QStringLiteral("TEXT(255)"));
    // The third argument asks for a counter, which is written with its key and must read back as
    // one.
    EXPECT_EQ(declaredType(dbLong, 0, true), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
    EXPECT_TRUE(shapeOfDeclaredType(declaredType(dbLong, 0, true))->autoIncrement);
}

TEST(FieldTypes, DialectTypeNamesAreRead)
{
    using namespace engine;
    struct Case {
        const char* declared;
        DataType type;
        int size;
        bool counter;
    };
    // The size is a length for text, a number of bytes for fixed types and 0 for memo and binary.
    // Names match without regard to case, a space may stand before the length, and text without a
    // length gets 255. INTEGER is the four-byte type here and SHORT the two-byte one.
    const Case cases[] = {
        {"TEXT(50)", dbText, 50, false},   {"text (10)", dbText, 10, false}, {"VARCHAR", dbText, 255, false},
        {"MEMO", dbMemo, 0, false},        {"LONGTEXT", dbMemo, 0, false},   {"LONG", dbLong, 4, false},
        {"INTEGER", dbLong, 4, false},     {"INT", dbLong, 4, false},        {"SHORT", dbInteger, 2, false},
        {"SMALLINT", dbInteger, 2, false}, {"BYTE", dbByte, 1, false},       {"BIT", dbBoolean, 1, false},
        {"YESNO", dbBoolean, 1, false},    {"LOGICAL", dbBoolean, 1, false}, {"BOOLEAN", dbBoolean, 1, false},
        {"DOUBLE", dbDouble, 8, false},    {"FLOAT", dbDouble, 8, false},    {"NUMBER", dbDouble, 8, false},
        {"SINGLE", dbSingle, 4, false},    {"REAL", dbSingle, 4, false},     {"CURRENCY", dbCurrency, 8, false},
        {"MONEY", dbCurrency, 8, false},   {"DATETIME", dbDate, 8, false},   {"date", dbDate, 8, false},
        {"TIME", dbDate, 8, false},        {"COUNTER", dbLong, 4, true},     {"AUTOINCREMENT", dbLong, 4, true},
        {"LONGBINARY", dbLongBinary, 0, false}, {"OLEOBJECT", dbLongBinary, 0, false}, {"BLOB", dbLongBinary, 0, false},
    };
    for (const Case& c : cases) {
        const auto shape = shapeOfDeclaredType(QString::fromLatin1(c.declared));
        ASSERT_TRUE(shape) << c.declared;
        EXPECT_EQ(shape->type, c.type) << c.declared;
        EXPECT_EQ(shape->size, c.size) << c.declared;
        EXPECT_EQ(shape->autoIncrement, c.counter) << c.declared;
    }
    // A length must be closed, numeric and above zero.
    for (const char* unknown : {"", "WIDGET", "TEXT(", "TEXT(x)", "TEXT(0)"})
        EXPECT_FALSE(shapeOfDeclaredType(QString::fromLatin1(unknown))) << unknown;
}

} // namespace
