// The search window on a shipments database on the server: its lists offer the server's
// distinct values, and Apply shows in the shipments window the server's shipments of the
// chosen customer and statuses, checked against the same choice restated on the server.

#include "ProgramRun.h"
#include "ServerProgramTest.h"
#include "app/basGlobals.h"
#include "app/frmMain.h"
#include "platform/engine/Recordset.h"
#include "platform/forms/DataSource.h"
#include "search/frmSearch.h"
#include "shipments/frmShipments.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <algorithm>

namespace {

constexpr int CanceledBox = 3;

class ServerSearchTest : public ServerProgramTest {
protected:
    frmSearch& openSearch()
    {
        frmMain& frame = startAs(QStringLiteral("shipping"), QStringLiteral("shipping"));
        frame.tlbrToolbar->findChild<QAction*>(QStringLiteral("Search"))->trigger();
        auto* form = frame.findChild<frmSearch*>(QStringLiteral("frmSearch"));
        if (!form)
            throw std::runtime_error("the Search button opened no search window");
        return *form;
    }

    // The distinct values of a column of the stored shipments, ordered as the server orders them.
    QStringList storedValues(const QString& column) const
    {
        return book->rows(QStringLiteral("SELECT DISTINCT %1 FROM \"Shipments\" ORDER BY %1").arg(column));
    }

    std::vector<qint64> storedIds(const QString& where, const QVariantList& values) const
    {
        std::vector<qint64> ids;
        for (const QString& id : book->rows(QStringLiteral("SELECT \"ShipmentID\" FROM \"Shipments\" WHERE %1 ORDER BY 1").arg(where), values))
            ids.push_back(id.toLongLong());
        return ids;
    }

    // The ids of the rows the shipments window shows, ascending.
    static std::vector<qint64> shownIds()
    {
        const std::shared_ptr<engine::Recordset> rows = shipments().Data1->Recordset();
        std::vector<qint64> ids;
        if (!rows) {
            ADD_FAILURE() << "the shipments window shows no rows";
            return ids;
        }
        for (qint64 row = 0; row < rows->RecordCount(); ++row)
            ids.push_back(rows->ValueAt(row, 0).toLongLong());   // ShipmentID leads Shipments.*
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    static QStringList items(const QListWidget& list)
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts << list.item(row)->text();
        return texts;
    }
};

} // namespace

TEST_F(ServerSearchTest, TheListsOfferTheServersValuesAndApplyShowsTheServersRowsOfTheChoice)
{
    frmSearch& form = openSearch();
    // Empty values are offered as such by the lists, and never chosen here.
    const auto offered = [](QStringList values) {
        values.removeAll(QString());
        return values;
    };
    EXPECT_EQ(offered(items(*form.lstCustList)), offered(storedValues(QStringLiteral("\"Customer\""))));
    EXPECT_EQ(offered(items(*form.lstPartNumList)), offered(storedValues(QStringLiteral("\"JobNum\""))));

    // A customer with canceled shipments among others.
    const QString customer = book->lookUp(QStringLiteral("SELECT \"Customer\" FROM \"Shipments\" GROUP BY \"Customer\""
                                                         " HAVING bool_or(\"Canceled\" <> 0) AND bool_or(\"Canceled\" = 0)"
                                                         " ORDER BY count(*) DESC, 1 LIMIT 1"))
                                 .toString();
    ASSERT_FALSE(customer.isEmpty());
    const QList<QListWidgetItem*> found = form.lstCustList->findItems(customer, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    form.lstCustList->scrollToItem(found.first());
    QTest::mouseClick(form.lstCustList->viewport(), Qt::LeftButton, {}, form.lstCustList->visualItemRect(found.first()).center());
    QTest::mouseClick(form.chkStatus[CanceledBox], Qt::LeftButton);
    ASSERT_FALSE(form.chkStatus[CanceledBox]->isChecked());
    QTest::mouseClick(form.cmdApplyButton, Qt::LeftButton);

    EXPECT_EQ(shipments().windowTitle(), "Search Results");
    // Scheduled from today on, late, shipped or without a day; and not canceled.
    const std::vector<qint64> expected = storedIds(
        QStringLiteral("\"Customer\" = $1 AND (\"ReqShipDate\" >= $2 OR \"Late\" <> 0 OR \"ActShipDate\" IS NOT NULL"
                       " OR \"ReqShipDate\" IS NULL) AND \"Canceled\" = 0"),
        {customer, today().startOfDay()});
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(shownIds(), expected);
    EXPECT_TRUE(prompter.prompts().empty()) << prompter.texts().join('\n').toStdString();
    shell_test::saveScreenshot(basGlobals::MainForm(), QStringLiteral("server-search-results"));
}
