/*
 * Checks how column widths travel between a grid's columns and the ColWidths section of the
 * settings file, with fake columns in place of a grid. A key is the section title, a dash and the
 * caption, as in "Mold Report-Job #". The fixture's two visible columns and one hidden column show
 * which widths are written, which are set and which are left alone.
 */
#include "FreshSettings.h"

#include "settings/CKelvaneOptions.h"
#include "settings/GridColumnAccess.h"

#include <QLocale>

#include <utility>

using namespace settings;

namespace {

class FakeColumn : public GridColumnAccess {
public:
    FakeColumn(QString caption, bool visible, float width)
        : caption_(std::move(caption)), visible_(visible), width_(width)
    {
    }
    QString caption() const override { return caption_; }
    bool visible() const override { return visible_; }
    float width() const override { return width_; }
    void setWidth(float twips) override { width_ = twips; }

private:
    QString caption_;
    bool visible_;
    float width_;
};

class ColumnWidthsTest : public FreshSettings {
protected:
    void SetUp() override
    {
        FreshSettings::SetUp();
        // The C locale fixes the decimal point in the stored texts. The default in force before
        // this line was captured by previous_ when the fixture was built, and TearDown puts it
        // back.
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(previous_); }

    static QString StoredWidth(const QString& key)
    {
        return ReadSetting("Kelvane", "ColWidths", key, "absent");
    }

    CKelvaneOptions options;
    FakeColumn job{"Job #", true, 1154.835f};
    FakeColumn partsPerBox{"Parts/Box", true, 720.0f};
    FakeColumn hidden{"Comments", false, 500.0f};
    CKelvaneOptions::GridColumns columns{&job, &partsPerBox, &hidden};

private:
    QLocale previous_;
};

TEST_F(ColumnWidthsTest, SaveWritesTheVisibleColumnsUnderSectionAndCaption)
{
    options.SaveColumnWidths("Mold Report", columns);

    EXPECT_EQ(StoredWidth("Mold Report-Job #"), "1154.835");
    EXPECT_EQ(StoredWidth("Mold Report-Parts/Box"), "720");
    EXPECT_EQ(StoredWidth("Mold Report-Comments"), "absent");
}

TEST_F(ColumnWidthsTest, GetSetsTheVisibleColumnsFromTheStore)
{
    WriteSetting("Kelvane", "ColWidths", "Mold Report-Job #", "1500.5");
    // Entries for a hidden column and for another section must change no width, so Parts/Box keeps
    // its 720.
    WriteSetting("Kelvane", "ColWidths", "Mold Report-Comments", "2000");
    WriteSetting("Kelvane", "ColWidths", "Other Report-Parts/Box", "3000");

    options.GetColumnWidths("Mold Report", columns);

    EXPECT_EQ(job.width(), 1500.5f);
    EXPECT_EQ(partsPerBox.width(), 720.0f);
    EXPECT_EQ(hidden.width(), 500.0f);
}

TEST_F(ColumnWidthsTest, SavedWidthsComeBackInTheUsersLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    options.SaveColumnWidths("Mold Report", columns);
    // Without this reset the final checks would pass even if the load did nothing.
    job.setWidth(1.0f);
    partsPerBox.setWidth(1.0f);

    options.GetColumnWidths("Mold Report", columns);

    EXPECT_EQ(StoredWidth("Mold Report-Job #"), "1154,835");
    EXPECT_EQ(job.width(), 1154.835f);
    EXPECT_EQ(partsPerBox.width(), 720.0f);
}

} // namespace
