// Errors that the code raising them does not handle are reported through one helper: the
// installed reporter gets "Error <number> - <text>" (a settings error's own text, another
// exception as unexpected), the work stops there and nothing is thrown on; the message box
// is the reporter unless another is installed.

#include "forms/ScriptedPrompter.h"
#include "platform/engine/EngineError.h"
#include "platform/runtime/RuntimeError.h"
#include "session/ErrorReport.h"
#include "settings/SettingsError.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Collects the reports while it lives, then puts back the reporter it replaced.
class CollectedReports {
public:
    // Installing a reporter hands back the one in force, which is kept for the destructor. The
    // lambda holds `this`, so the object must stay where it is. `messages` is declared before
    // `replaced_` and therefore exists before the reporter can be called.
    CollectedReports()
        : replaced_(session::setErrorReporter([this](const QString& message) { messages << message; }))
    {
    }
    // Runs before the members are destroyed, so the installed reporter never outlives the list it
    // writes to. Nested collectors must end in reverse order to restore the right one.
    ~CollectedReports() { session::setErrorReporter(std::move(replaced_)); }
    QStringList messages;

private:
    session::ErrorReporter replaced_;
};

} // namespace

TEST(ErrorReportTest, AnErrorOfTheWorkIsReportedWithItsNumberAndGoesNoFurther)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
        // Empty when the work succeeds; the return value and `finished` are checked against that.
        QStringList reported;
    };
    const Case cases[] = {
        {"engine error", [] { throw engine::EngineError(3024, QStringLiteral("Could not find the file 'x.db'.")); },
         {"Error 3024 - Could not find the file 'x.db'."}},
        {"runtime error", [] { throw runtime::RuntimeError(6, QStringLiteral("Overflow")); }, {"Error 6 - Overflow"}},
        {"settings error", [] { throw settings::SettingsError(QStringLiteral("The settings file x.conf cannot be read.")); },
         {"The settings file x.conf cannot be read."}},
        {"other standard exception", [] { throw std::out_of_range("index 7"); }, {"Unexpected error - index 7"}},
        {"no error", [] {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectedReports reports;
        bool finished = false;
        const bool ran = session::reportErrors([&] {
            c.fail();
            // Reached only if `fail` returns, which shows that an error ends the work at the point
            // where it is raised.
            finished = true;
        });
        EXPECT_EQ(reports.messages, c.reported);
        EXPECT_EQ(ran, c.reported.isEmpty());
        EXPECT_EQ(finished, c.reported.isEmpty());
    }
}

TEST(ErrorReportTest, ASlotMadeWithTheHelperReportsInsteadOfThrowing)
{
    CollectedReports reports;
    int calls = 0;
    const auto slot = session::reportingErrors([&] {
        ++calls;
        throw engine::EngineError(3197, QStringLiteral("Changed by another user."));
    });
    EXPECT_NO_THROW(slot());
    // The second call shows that the wrapped slot keeps working after an error and reports each
    // time.
    EXPECT_NO_THROW(slot());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(reports.messages, QStringList(2, QStringLiteral("Error 3197 - Changed by another user.")));
}

TEST(ErrorReportTest, OnlyTheLastNetTakesExceptionsOfUnknownKinds)
{
    CollectedReports reports;
    // An int is not a standard exception, so reportErrors lets it through unreported;
    // reportEveryException, two lines on, catches it and returns false.
    EXPECT_THROW(session::reportErrors([] { throw 42; }), int);
    EXPECT_TRUE(reports.messages.isEmpty());
    EXPECT_FALSE(session::reportEveryException([] { throw 42; }));
    EXPECT_FALSE(session::reportEveryException([] { throw std::logic_error("a fault of the program"); }));
    EXPECT_TRUE(session::reportEveryException([] {}));
    EXPECT_EQ(reports.messages, QStringList({"Unexpected error of an unknown kind.",
                                             "Unexpected error - a fault of the program"}));
}

TEST(ErrorReportTest, WithoutAReporterOfItsOwnTheMessageBoxShowsIt)
{
    {
        // Destroyed at the closing brace, so the rest of the test runs with the reporter that was
        // there before.
        CollectedReports replaced;   // and put back again
    }
    ScriptedPrompter prompts;
    // The answer is supplied before the error is raised, so that the message box finds it waiting.
    prompts.answer(forms::Answer::OK);
    session::reportErrors([] { throw engine::EngineError(3033, QStringLiteral("No permission.")); });
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text, "Error 3033 - No permission.");
    EXPECT_EQ(prompts.prompts()[0].title, "Tarvelo");
}
