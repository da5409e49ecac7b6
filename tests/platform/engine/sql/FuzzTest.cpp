// Generated and mutated statements through the lexer, the parser, the resolver and the
// printers: each is read or refused with the dialect's error, never a crash or another
// exception. The generator is seeded, so a failure names a case that can be run again.

#include "ShipmentTables.h"
#include "TestDatabase.h"

#include "platform/engine/sql/Lexer.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace engine::sql;

namespace {

// Complete statements of many kinds for the mutations to start from, since a small change to one
// gets further into the translator than random words do. Adding or removing an entry changes which
// seeds the same random numbers pick, so a case number noted earlier then stands for another text.
const QStringList Seeds = {
    QStringLiteral("SELECT * FROM Shipments WHERE Customer = 'Virirezuzo' AND Late = Yes ORDER BY ReqShipDate DESC"),
    QStringLiteral("SELECT TOP 5 Customer, Sum(Quantity) AS Total FROM Shipments GROUP BY Customer HAVING Sum(Quantity) > 10"),
    QStringLiteral("SELECT DISTINCT JobNum FROM Shipments WHERE ReqShipDate BETWEEN #7/1/2006# AND #7/31/2006 10:30 PM#"),
    QStringLiteral("SELECT s.*, j.[Job Description] FROM Shipments AS s LEFT JOIN [Job Lookup Table] AS j ON s.JobNum = j.[Job Number]"),
    QStringLiteral("PARAMETERS [Low] DateTime, [Who] Text; SELECT * FROM Shipments WHERE ReqShipDate >= [Low] AND Customer Like [Who] & '*'"),
    QStringLiteral("SELECT IIf(Late, 'Late', Nz(Carrier, '?')) AS Status, Len(Customer) \\ 2 Mod 3 ^ -1 FROM Shipments"),
    QStringLiteral("SELECT * FROM Shipments WHERE Quantity IN (SELECT [Parts Per Box] FROM [Job Lookup Table]) OR NOT EXISTS (SELECT 1)"),
    QStringLiteral("SELECT Customer FROM Shipments UNION ALL SELECT PONumber FROM POTable ORDER BY 1"),
    QStringLiteral("SELECT Customer INTO Report IN 'c:\\netdata\\kelvane\\reports.mdb' FROM Shipments WHERE Canceled = False"),
    QStringLiteral("TRANSFORM Sum(Quantity) AS Q SELECT Customer FROM Shipments GROUP BY Customer PIVOT Carrier IN ('ABF', 'UPS')"),
    QStringLiteral("INSERT INTO POTable (PONumber, PODate) VALUES ('PO-7', #12/18/2026#)"),
    QStringLiteral("INSERT INTO POTable SELECT CustomerPO, ReqShipDate FROM Shipments WHERE CustomerPO Is Not Null"),
    QStringLiteral("UPDATE Shipments SET Quantity = Quantity * 2, Comments = \"it's \"\"fine\"\"\" WHERE ShipmentID = 3"),
    QStringLiteral("DELETE * FROM Shipments WHERE Canceled = -1 AND ActShipDate Is Null"),
    QStringLiteral("CREATE TABLE Notes (ID COUNTER PRIMARY KEY, Body MEMO, Size DOUBLE NOT NULL, CONSTRAINT u UNIQUE (Size))"),
    QStringLiteral("ALTER TABLE Notes ADD COLUMN Seen YESNO"),
    QStringLiteral("CREATE UNIQUE INDEX ByPO ON POTable (PONumber DESC)"),
    QStringLiteral("DROP TABLE Notes"),
    QStringLiteral("SELECT Format(ReqShipDate, 'mm/dd/yyyy'), DateAdd('d', 3, Date()), Left$(Customer, 2), Chr(65) FROM Shipments"),
    QStringLiteral("SELECT * FROM ((Shipments INNER JOIN [Job Lookup Table] ON Shipments.JobNum = [Job Lookup Table].[Job Number]) "
                   "LEFT JOIN [Packaging Table] ON [Job Lookup Table].[Box Type] = [Packaging Table].PackageID)"),
};

// Besides keywords, these hold lone quotes and brackets, function names with an open parenthesis,
// and values past a limit: 2.5e308 is above the largest double and the twenty nines exceed 64
// bits. The last entries are characters outside ASCII, one of which takes two UTF-16 units.
const QStringList Pieces = {
    "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "XOR", "IN", "IS", "NULL", "LIKE", "BETWEEN", "EXISTS", "INTO",
    "UNION", "ALL", "TOP", "DISTINCT", "GROUP", "BY", "ORDER", "HAVING", "AS", "JOIN", "LEFT", "INNER", "ON",
    "TRANSFORM", "PIVOT", "PARAMETERS", "INSERT", "VALUES", "UPDATE", "SET", "DELETE", "CREATE", "TABLE", "DROP",
    "ALTER", "INDEX", "Yes", "No", "Mod", "(", ")", ",", ";", ".", "*", "+", "-", "/", "\\", "^", "&", "=", "<>",
    "<", ">=", "[", "]", "'", "\"", "#", "?", "!", "Shipments", "Quantity", "[Job Lookup Table]", "Customer",
    "[x]", "1", "2.5e308", "-0", "99999999999999999999", "#1/1/1#", "#13/45/2006#", "'text'", "Len(", "IIf(",
    "Nz(", "Format(", "Sum(", "Count(*)", "DateSerial(", "Chr(", "\u00e9", "\u0130", "\U0001F600", "\u200f",
};

class Fuzzer {
public:
    // Every choice draws from this one generator, so the same seed and the same order of calls
    // give the same texts.
    explicit Fuzzer(quint32 seed) : random_(seed) {}

    QString next()
    {
        // Each kind of text gets about a quarter of the cases.
        switch (random_.bounded(4)) {
        case 0: return generated();
        // Makes one to four changes, as bounded(4) gives 0 to 3.
        case 1: return mutated(Seeds[random_.bounded(int(Seeds.size()))], 1 + random_.bounded(4));
        case 2: return deepened(Seeds[random_.bounded(int(Seeds.size()))]);
        default: return mutated(generated(), 2);
        }
    }

private:
    QString generated()
    {
        QStringList words;
        const int count = 1 + random_.bounded(40);
        for (int i = 0; i < count; ++i)
            words << Pieces[random_.bounded(int(Pieces.size()))];
        // About one text in three is joined without spaces, so that words and signs run into each
        // other, as in SELECTFROM.
        return words.join(random_.bounded(3) == 0 ? QString() : QStringLiteral(" "));
    }

    QString mutated(QString text, int changes)
    {
        // Removals can use up the whole text, and an empty one has no position left to pick, so
        // the loop ends early.
        for (int i = 0; i < changes && !text.isEmpty(); ++i) {
            const int at = random_.bounded(int(text.size()));
            // The piece has 1 to 12 characters and stays inside the text: three characters before
            // the end, it has at most three.
            const int length = 1 + random_.bounded(int(std::min<qsizetype>(12, text.size() - at)));
            switch (random_.bounded(5)) {
            case 0: text.remove(at, length); break;
            // Repeats the piece right beside itself, which doubles words, quotes or parentheses.
            case 1: text.insert(at, text.mid(at, length)); break;
            case 2: text.insert(at, QLatin1Char(' ') + Pieces[random_.bounded(int(Pieces.size()))] + QLatin1Char(' ')); break;
            case 3: text[at] = QChar(char16_t(random_.bounded(0x80))); break;   // NUL and control characters too
            // The highest value is 0xD07F, below the surrogates that start at 0xD800. Half a pair
            // can still arise when a change hits one unit of a character that takes two.
            default: text[at] = QChar(char16_t(0x80 + random_.bounded(0xD000))); break;
            }
        }
        return text;
    }

    // A piece of the statement repeated many times: deep or long shapes.
    QString deepened(const QString& text)
    {
        // Needs a text that is not empty; the seeds all meet that.
        const int at = random_.bounded(int(text.size()));
        const int length = 1 + random_.bounded(int(std::min<qsizetype>(20, text.size() - at)));
        // About one case in eight may repeat up to 30000 times, the others up to 3000. With a
        // piece of 20 characters that is at most 600000 characters, and a single opening
        // parenthesis becomes nesting thousands deep.
        const int times = 1 + random_.bounded(random_.bounded(8) == 0 ? 30000 : 3000);
        // The rest of the text still begins with the piece, so it appears once more than the
        // chosen number of times.
        return text.left(at) + text.mid(at, length).repeated(times) + text.mid(at);
    }

    QRandomGenerator random_;
};

} // namespace

TEST(Fuzz, EveryStatementIsReadOrRefusedWithTheDialectsError)
{
    constexpr quint32 Seed = 20261218;
    constexpr int Count = 3000;
    // One database serves all cases. The statements are prepared but not stepped, so a CREATE or
    // DROP among them leaves the tables as they are for the next case.
    TestDatabase db{ShipmentTables};
    Fuzzer fuzzer(Seed);
    int translated = 0;
    for (int i = 0; i < Count; ++i) {
        const QString text = fuzzer.next();
        // The text is cut to 200 characters because a deepened one can be huge. To get a case
        // again, draw from the same seed up to its number, since the generator carries its state
        // along.
        const std::string which = "case " + std::to_string(i) + " of seed " + std::to_string(Seed) + ": "
            + text.left(200).toStdString();
        // The lexer runs on its own first, so that a wrong exception from it is reported under its
        // name. A SyntaxError is an accepted outcome in all three blocks, while another standard
        // exception fails the test but lets the loop go on.
        try {
            tokenize(text);
        } catch (const SyntaxError&) {
        } catch (const std::exception& error) {
            ADD_FAILURE() << which << "\nlexer: " << error.what();
        }
        try {
            const Statement statement = translate(text, db);
            ++translated;
            // What the printers make is SQL SQLite reads, or refuses with an error.
            sqlite3_stmt* prepared = nullptr;
            // The result code is ignored because a refusal by SQLite is accepted. On an error the
            // pointer stays null, and sqlite3_finalize does nothing with null.
            sqlite3_prepare_v2(db.handle(), statement.sql.toUtf8().constData(), -1, &prepared, nullptr);
            sqlite3_finalize(prepared);
        } catch (const SyntaxError&) {
        } catch (const std::exception& error) {
            ADD_FAILURE() << which << "\ntranslator: " << error.what();
        }
        // The same text is also read as a filter on Shipments, which takes the separate way in for
        // expressions.
        try {
            QStringList parameters;
            translateExpression(text, db, {QStringLiteral("Shipments")}, parameters);
        } catch (const SyntaxError&) {
        } catch (const std::exception& error) {
            ADD_FAILURE() << which << "\nfilter: " << error.what();
        }
    }
    // More than 150 of the 3000 texts must translate. Without this the test would also pass if
    // every text were refused at its first word and the later stages saw nothing.
    EXPECT_GT(translated, Count / 20) << "the generator makes some statements the dialect reads";
}
