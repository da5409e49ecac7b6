/*
 * Creates the accounts and the demo book in a temporary folder, and lets tests query or change the
 * book. The constructor makes the workgroup first, then the database with its grants, and last
 * points the shared options at both. Each later call opens a session of its own as "shipping" and
 * drops it on return, so no connection stays open between calls.
 */
#include "DemoFolder.h"

#include "DemoData.h"
#include "settings/CKelvaneOptions.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/Workspace.h"
#include "platform/engine/security/RightBits.h"
#include "platform/engine/security/Workgroup.h"

namespace R = engine::security::Rights;

namespace {

constexpr unsigned RowRights = R::Read | R::Update | R::Insert | R::Delete;

// The demo database opened as "shipping"; the engine lives as long as the database.
struct ShippingSession {
    // The workgroup and the default account have to be set before OpenDatabase, which takes no
    // account of its own.
    explicit ShippingSession(const DemoFolder& demo)
    {
        dbEngine.setSystemDB(demo.workgroupPath());
        dbEngine.setDefaultUser(QStringLiteral("shipping"));
        dbEngine.setDefaultPassword(QStringLiteral("shipping"));
        database = dbEngine.OpenDatabase(demo.databasePath());
    }
    // Declared before the database because members are destroyed in reverse order: the database
    // goes first, its engine after it.
    engine::DBEngine dbEngine;
    std::shared_ptr<engine::Database> database;
};

} // namespace

DemoFolder::DemoFolder(int shipments)
{
    engine::security::Workgroup::create(workgroupPath());
    auto workgroup = engine::security::Workgroup::open(workgroupPath());
    for (const char* account : {"shipping", "sales", "visitor"})
        workgroup.addUser(QString::fromLatin1(account), QString::fromLatin1(account));

    engine::DBEngine maker;
    const auto book = maker.CreateDatabase(databasePath());
    admin::demo::createBook(*book, shipments);
    book->Grant(QStringLiteral("shipping"), QString(), R::Open | R::Administer);
    book->Grant(QStringLiteral("shipping"), QStringLiteral("*"), RowRights);
    // Sales may open the book and read it but gets none of the writing rights. Visitor has an
    // account and no grant at all.
    book->Grant(QStringLiteral("sales"), QString(), R::Open);
    book->Grant(QStringLiteral("sales"), QStringLiteral("*"), R::Read);
    book->Close();

    CKelvaneOptions options;
    options.setDatabaseName(databasePath());
    options.setSystemDatabase(workgroupPath());
    options.setAdminUserName(QStringLiteral("Admin"));
    options.setAdminUserPwd(QString());
}

void DemoFolder::execute(const QString& statement) const
{
    ShippingSession(*this).database->Execute(statement);
}

QVariant DemoFolder::lookUp(const QString& query) const
{
    const ShippingSession session(*this);
    return session.database->OpenRecordset(query, engine::dbOpenSnapshot)->Fields(0).Value();
}

// A row with the fields 7 and Box comes back as "7|Box". A query without rows gives an empty list.
QStringList DemoFolder::rows(const QString& query) const
{
    const ShippingSession session(*this);
    QStringList rows;
    const auto all = session.database->OpenRecordset(query, engine::dbOpenSnapshot);
    for (; !all->IsEOF(); all->MoveNext()) {
        QStringList fields;
        for (int i = 0; i < all->FieldCount(); ++i)
            fields << all->Fields(i).Value().toString();
        rows << fields.join(u'|');
    }
    return rows;
}
