// Linked into a test program, this gives it the QApplication that widgets need, created before
// the first test and shared by all of them. Dates are read and shown the US way (M/d/yy) so
// that tests can spell them out.

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WidgetApplication final : public testing::Environment {
public:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[12] = "tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new WidgetApplication);

} // namespace
