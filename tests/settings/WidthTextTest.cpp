/*
 * Checks that WidthText and WidthFromText turn a width into the default locale's notation and back
 * without loss, and that other text reads as zero.
 */
#include "settings/WidthText.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace settings;

namespace {

// Widths follow the user's locale; each case sets it and the fixture puts it back.
class WidthTextTest : public testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(previous_); }

private:
    // A default-constructed QLocale copies the current default, and the fixture is built before
    // the test body changes it.
    QLocale previous_;
};

TEST_F(WidthTextTest, WidthsAreWrittenAsTheLocaleWritesThemAndReadBack)
{
    struct Case {
        QLocale locale;
        float twips;
        QString text;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // No grouping sign is expected: 123456.5 stays "123456.5" in English, and German changes only
    // the decimal sign.
    const QList<Case> cases = {
        {QLocale::c(), 1154.835f, "1154.835"},
        {QLocale::c(), 225.0709f, "225.0709"},
        {QLocale::c(), 0.0f, "0"},
        {english, 1154.835f, "1154.835"},
        {english, 123456.5f, "123456.5"},
        {german, 1154.835f, "1154,835"},
        {german, 720.0f, "720"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.locale.name() + " " + c.text));
        QLocale::setDefault(c.locale);
        EXPECT_EQ(WidthText(c.twips), c.text);
        // Compared exactly, so the text needs enough digits to give the same float again.
        EXPECT_EQ(WidthFromText(c.text), c.twips);
    }
}

TEST_F(WidthTextTest, TextThatIsNotANumberReadsAsZero)
{
    QLocale::setDefault(QLocale::c());
    // Unlike a leading-number parse, "12 twips" gives 0 and not 12.
    for (const QString text : {"", "wide", "12 twips", "1.2.3", "--5"}) {
        SCOPED_TRACE(qPrintable(text));
        EXPECT_EQ(WidthFromText(text), 0.0f);
    }
}

} // namespace
