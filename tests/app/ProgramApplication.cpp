// The program's own application object for the whole test program, created before the
// first test, so that every event goes through its report of untrapped errors as it does
// in the program. Dates are read and shown the US way (M/d/yy) so that tests can spell
// them out.

#include "app/TarveloApplication.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ProgramApplication final : public testing::Environment {
public:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        application_ = std::make_unique<TarveloApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }
    // A death test's process ends inside a test, the windows still open, as the program
    // ends for the user: the application then lives to the end of the process, as the
    // program's own does on main's stack.
    ~ProgramApplication() override { (void)application_.release(); }

private:
    int argc_ = 1;
    char name_[10] = "app_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<TarveloApplication> application_;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new ProgramApplication);

} // namespace
