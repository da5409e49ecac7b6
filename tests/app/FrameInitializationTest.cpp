// What the frame does when it is made, before it loads: the shared options, with the
// engine's workgroup file and default account taken from them, and the company name they
// look up in the shipments database.

#include "ProgramRun.h"
#include "ProgramTest.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "settings/CKelvaneOptions.h"
#include "settings/SettingsStore.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Workspace.h"

using FrameInitializationTest = ProgramTest;

// Each case makes the frame from other stored options and checks the account the engine ends up
// with. The first case shows that a default user is ignored when there is no workgroup file.
TEST_F(FrameInitializationTest, SetsTheEngineAccountFromTheSharedOptions)
{
    struct Case {
        const char* name;
        bool workgroup;
        QString defaultUser;
        QString defaultPassword;
        QString engineUser;     // the engine's default account afterwards
        QString signedIn;       // who the default workspace signs in as
    };
    const Case cases[] = {
        {"no workgroup file: untouched", false, "sales", "sales", "", "Admin"},
        {"no default user: Admin without password", true, "", "", "Admin", "Admin"},
        {"the default user and password", true, "sales", "sales", "sales", "sales"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This object is never handed to the frame, so its values reach the frame through what the
        // setters store. They must therefore be set before MainForm is called.
        CKelvaneOptions options;
        options.setSystemDatabase(c.workgroup ? demo->workgroupPath() : QString());
        options.setAdminUserName(c.defaultUser);
        options.setAdminUserPwd(c.defaultPassword);

        basGlobals::MainForm();
        ASSERT_NE(basGlobals::SharedOptions, nullptr);
        engine::DBEngine& dbEngine = basGlobals::Engine();
        EXPECT_EQ(dbEngine.SystemDB(), c.workgroup ? demo->workgroupPath() : QString());
        EXPECT_EQ(dbEngine.DefaultUser(), c.engineUser);
        EXPECT_EQ(dbEngine.Workspaces(0).UserName(), c.signedIn);
        // The program is closed at the end of each round so that the next MainForm call makes a
        // new frame, which reads the new options.
        shell_test::closeProgram();
    }
}

TEST_F(FrameInitializationTest, TheCompanyNameComesFromTheShipmentsDatabase)
{
    basGlobals::MainForm();
    // No login dialog runs in this test, so the account for the lookup is given to the engine
    // directly, before the name is first asked for.
    basGlobals::Engine().setDefaultUser(QStringLiteral("shipping"));
    basGlobals::Engine().setDefaultPassword(QStringLiteral("shipping"));
    EXPECT_EQ(basGlobals::SharedOptions->CompanyName(), "Orvanta Manufacturing, Inc.");

    // The second answer differs from the first, so the name is looked up again on each call; a
    // Null name comes back as an empty string.
    demo->execute(QStringLiteral("UPDATE CompanyInfo SET CompanyName = Null"));
    EXPECT_EQ(basGlobals::SharedOptions->CompanyName(), "");
}

TEST_F(FrameInitializationTest, AnEmptyCompanyTableReachesTheCallerAsAnEngineError)
{
    basGlobals::MainForm();
    basGlobals::Engine().setDefaultUser(QStringLiteral("shipping"));
    basGlobals::Engine().setDefaultPassword(QStringLiteral("shipping"));
    // A missing row is not the same as a Null name: the lookup then finds no current record and
    // throws.
    demo->execute(QStringLiteral("DELETE * FROM CompanyInfo"));
    try {
        basGlobals::SharedOptions->CompanyName();
        // Reached when the call returns normally, which would otherwise let the test pass without
        // checking anything.
        ADD_FAILURE() << "no error";
    } catch (const engine::EngineError& error) {
        EXPECT_EQ(error.number(), engine::err::NoCurrentRecord);
    }
}

TEST_F(FrameInitializationTest, WithoutADatabaseNameTheCompanyNameIsEmpty)
{
    // The section goes before the frame is made, because the frame takes its options at that
    // moment. Without a database name the result is an empty string, not an error.
    settings::DeleteSection(QStringLiteral("Kelvane"), QStringLiteral("Options"));
    basGlobals::MainForm();
    EXPECT_EQ(basGlobals::SharedOptions->CompanyName(), "");
}
