// Another program on the shipments file: opens it, reads it, writes one row and closes it.
// Usage: database_visitor <file> <customer>

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"

#include <QString>

#include <cstdio>

// Exit status is 0 when the row was written, 1 on an engine error, with its message on stderr, and
// 2 for a wrong number of arguments.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: database_visitor <file> <customer>\n");
        return 2;
    }
    try {
        engine::DBEngine dbEngine;
        auto db = dbEngine.OpenDatabase(QString::fromLocal8Bit(argv[1]));
        // The count is taken and printed before the insert, so it leaves out the row this program
        // adds.
        auto rows = db->OpenRecordset(QStringLiteral("SELECT Count(*) AS N FROM Shipments"), engine::dbOpenSnapshot);
        std::printf("%lld\n", rows->Fields(0).Value().toLongLong());
        rows->Close();
        // The customer is passed as a parameter, so quotes in the name need no escaping.
        auto insert = db->CreateQueryDef(QString(), QStringLiteral("INSERT INTO Shipments (Customer, Quantity) VALUES ([c], 1)"));
        insert->Parameters(QStringLiteral("c")).setValue(QString::fromLocal8Bit(argv[2]));
        insert->Execute();
        db->Close();
    } catch (const engine::EngineError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
