/*
 * Runs TRANSFORM ... PIVOT statements against a small table of calls and checks the columns and
 * rows they give. The tests share one path: open() binds the parameters and opens a recordset,
 * names() lists its columns, and text() walks it to the end and flattens it into one string to
 * compare. Because text() uses the recordset up, reading it again takes a Requery() first. The
 * expected strings are worked out by hand from the rows SetUp inserts, so a change to those rows
 * means working them out again.
 */
#include "ShipmentFixture.h"

#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"

#include <QDateTime>

using namespace engine;

namespace {

// Calls by day and reason; two reasons differ only in case, some have none.
class CrosstabRecordsetTest : public ShipmentCase {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the statements below use the inherited db.
        ShipmentCase::SetUp();
        db->Execute(QStringLiteral("CREATE TABLE Calls (CallID COUNTER PRIMARY KEY, Day DATETIME, Reason TEXT(50), "
                                   "Minutes LONG, Note TEXT(50))"));
        // On 7/3 the group's average is (10 + 20 + 30) / 3 = 20, while averaging its headings'
        // averages, 15 and 30, would give 22.5. The Null minutes on 7/4 make a row that Count(*)
        // counts and Avg skips: N is 4, but the mean is 13 / 3 = 4.333.
        for (const char* values : {"#7/3/2006#, 'Weather', 10, 'B'", "#7/3/2006#, 'weather', 20, 'a'",
                                   "#7/3/2006#, Null, 30, 'c'", "#7/4/2006#, 'Truck', 5, 'x'", "#7/4/2006#, 'Truck', 7, 'y'",
                                   "#7/4/2006#, 'Weather', 1, 'z'", "#7/4/2006#, Null, Null, 'w'",
                                   "#7/5/2006#, 'Truck', 100, 'q'"})
            db->Execute(QStringLiteral("INSERT INTO Calls (Day, Reason, Minutes, Note) VALUES (%1)").arg(QLatin1String(values)));
    }

    std::shared_ptr<Recordset> open(const QString& sql, const QVariantList& parameters, RecordsetType type)
    {
        auto query = db->CreateQueryDef(QString(), sql);
        // Names and values alternate, so the list must have an even length: the value at i + 1 is
        // read without a check.
        for (qsizetype i = 0; i < parameters.size(); i += 2)
            query->Parameters(parameters[i].toString()).setValue(parameters[i + 1]);
        // The query handle ends with this function, so the recordset must stay readable without
        // the caller holding it.
        return query->OpenRecordset(type);
    }
};

QString names(const Recordset& rs)
{
    QStringList names;
    for (const Field& field : rs.FieldList())
        names << field.Name();
    return names.join(u',');
}

// Rows as "cell|cell;...", days as month/day, Null as NULL; from the current record on.
QString text(Recordset& rs)
{
    QStringList rows;
    // There is no rewind before or after the loop, so a second call on the same recordset gives an
    // empty string.
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const QVariant value = rs.Fields(i).Value();
            // Null is tested before the type, since a null date would otherwise turn into an
            // invalid QDate and print as empty text.
            cells << (value.isNull() ? QStringLiteral("NULL")
                      : rs.Fields(i).Type() == dbDate ? value.toDate().toString(QStringLiteral("M/d"))
                                                      : value.toString());
        }
        rows << cells.join(u'|');
    }
    return rows.join(u';');
}

struct Case {
    const char* what;
    const char* sql;
    QVariantList parameters;   // name, value, ...
    // 'Weather' and 'weather' share one column, and the tests leave open which spelling heads it.
    const char* columns;       // compared without regard to case
    const char* rows;
};

// Every crosstab gives the same rows read as a copy, as a stream and read again: the
// row aggregates are those of the whole row group, not of its pieces per heading.
TEST_P(CrosstabRecordsetTest, RowAggregatesHavingOrderAndHeadingsAsOnePassPerRowGroup)
{
    // Found headings come sorted with the null one, <>, first; fixed ones keep the order of the IN
    // list. In the parameter case WHERE keeps 7/4 and 7/5 and HAVING then drops 7/4 with its total
    // of 13, yet 7/4 still supplies the <> and Weather columns. In the case ordered by 3 DESC,
    // column 3 is Truck, whose counts 2, 1, 0 put 7/4 before 7/5 and 7/3. Max(Note) for Weather on
    // 7/3 is 'B', where comparing character codes would pick 'a'.
    const Case cases[] = {
        {"an average over the row group, not of the headings' averages; a null heading",
         "TRANSFORM Sum(Minutes) SELECT Day, Round(Avg(Minutes), 3) AS Mean, Count(*) AS N FROM Calls "
         "GROUP BY Day ORDER BY Day PIVOT Reason",
         {}, "Day,Mean,N,<>,Truck,Weather",
         "7/3|20|3|30|NULL|30;7/4|4.333|4|NULL|12|1;7/5|100|1|NULL|100|NULL"},
        {"HAVING on a count of the row group; counts of no rows are 0",
         "TRANSFORM Count(*) SELECT Day FROM Calls GROUP BY Day HAVING Count(*) >= 3 ORDER BY Day PIVOT Reason", {},
         "Day,<>,Truck,Weather", "7/3|1|0|2;7/4|1|2|1"},
        {"fixed headings, one without rows, matched without regard to case; Max of text as text compares",
         "TRANSFORM Max(Note) SELECT Day FROM Calls GROUP BY Day ORDER BY Day DESC PIVOT Reason IN ('WEATHER', 'Snow', Null)",
         {}, "Day,WEATHER,Snow,<>", "7/5|NULL|NULL|NULL;7/4|z|NULL|w;7/3|B|NULL|c"},
        {"parameters in WHERE and HAVING; headings from every row WHERE keeps",
         "PARAMETERS [From] DateTime, Least Long; TRANSFORM Sum(Minutes) SELECT Day, Sum(Minutes) AS Total FROM Calls "
         "WHERE Day >= [From] GROUP BY Day HAVING Sum(Minutes) > [Least] PIVOT Reason",
         {"From", QDate(2006, 7, 4), "Least", 50}, "Day,Total,<>,Truck,Weather", "7/5|100|NULL|100|NULL"},
        {"ORDER BY a row aggregate's alias, descending",
         "TRANSFORM Count(*) SELECT Day, Sum(Minutes) AS Total FROM Calls GROUP BY Day ORDER BY Total DESC PIVOT Reason", {},
         "Day,Total,<>,Truck,Weather", "7/5|100|0|1|0;7/3|60|1|0|2;7/4|13|1|2|1"},
        {"ORDER BY a column's number",
         "TRANSFORM Count(*) SELECT Day, Sum(Minutes) AS Total FROM Calls GROUP BY Day ORDER BY 2 DESC PIVOT Reason", {},
         "Day,Total,<>,Truck,Weather", "7/5|100|0|1|0;7/3|60|1|0|2;7/4|13|1|2|1"},
        {"ORDER BY the number of a heading's column",
         "TRANSFORM Count(*) SELECT Day FROM Calls GROUP BY Day ORDER BY 3 DESC, 1 PIVOT Reason", {},
         "Day,<>,Truck,Weather", "7/4|1|2|1;7/5|0|1|0;7/3|1|0|2"},
        {"Min and Max of text over the row group as text compares",
         "TRANSFORM Count(*) SELECT Day, Min(Note) AS Least, Max(Note) AS Most FROM Calls GROUP BY Day ORDER BY Day "
         "PIVOT Reason IN ('Truck')",
         {}, "Day,Least,Most,Truck", "7/3|a|c|0;7/4|w|z|2;7/5|q|q|1"},
        {"First of a heading is the first of that heading's rows",
         "TRANSFORM First(Note) SELECT Day FROM Calls WHERE Day = #7/4/2006# GROUP BY Day PIVOT Reason IN ('Weather', Null)",
         {}, "Day,Weather,<>", "7/4|z|w"},
        {"a row aggregate that cannot be put together from pieces",
         "TRANSFORM Count(*) SELECT Day, Round(StDev(Minutes), 3) AS Spread FROM Calls GROUP BY Day ORDER BY Day PIVOT Reason",
         {}, "Day,Spread,<>,Truck,Weather", "7/3|10|1|0|2;7/4|3.055|1|2|1;7/5|NULL|0|1|0"},
        {"First of a heading beside a row aggregate that cannot be put together",
         "TRANSFORM First(Note) SELECT Day, Round(StDev(Minutes), 3) AS Spread FROM Calls WHERE Day = #7/4/2006# "
         "GROUP BY Day PIVOT Reason IN ('Weather', Null)",
         {}, "Day,Spread,Weather,<>", "7/4|3.055|z|w"},
    };
    for (const Case& c : cases) {
        for (const RecordsetType type : {dbOpenSnapshot, dbOpenForwardOnly}) {
            const std::string what = std::string(c.what) + (type == dbOpenSnapshot ? ", copied" : ", streamed");
            // Each type gets a recordset of its own, as text() leaves the previous one at its end.
            auto rs = open(QString::fromUtf8(c.sql), c.parameters, type);
            EXPECT_EQ(names(*rs).compare(QLatin1String(c.columns), Qt::CaseInsensitive), 0) << what << ": " << names(*rs).toStdString();
            EXPECT_EQ(text(*rs).toStdString(), c.rows) << what;
            if (type == dbOpenSnapshot) {
                // Only the copy is read twice; the forward-only stream gets its single pass.
                rs->Requery();
                EXPECT_EQ(text(*rs).toStdString(), c.rows) << what << ", read again";
            }
        }
    }
}

// Filter, Find, clones and requery read the crosstab's statement again, with the headings
// it had when it was opened.
TEST_P(CrosstabRecordsetTest, FilterFindCloneAndRequeryReadTheRowsAgain)
{
    auto rs = open(QStringLiteral("TRANSFORM Sum(Minutes) SELECT Day, Count(*) AS N FROM Calls GROUP BY Day ORDER BY Day "
                                  "PIVOT Reason"), {}, dbOpenSnapshot);
    // 7/4 passes Truck > 10 with 12 but fails N < 4, and the NULL under Truck on 7/3 fails too, so
    // 7/5 alone is left. The filter acts on the recordset opened from rs, not on rs itself: the
    // search below still finds 7/4 there.
    rs->setFilter(QStringLiteral("Truck > 10 AND N < 4"));
    auto filtered = rs->OpenRecordset(dbOpenSnapshot);
    EXPECT_EQ(text(*filtered).toStdString(), "7/5|1|NULL|100|NULL");

    ASSERT_TRUE(rs->FindFirst(QStringLiteral("Weather = 1")));
    EXPECT_EQ(rs->Fields(QStringLiteral("N")).Value().toInt(), 4);
    EXPECT_FALSE(rs->FindNext(QStringLiteral("Weather = 1")));
    auto clone = rs->Clone();
    // The heading <> is no plain identifier, so it needs brackets. The search moves rs to 7/3
    // after the clone was made, and the bookmark then has to carry that position over to the
    // clone.
    ASSERT_TRUE(rs->FindFirst(QStringLiteral("[<>] = 30")));
    clone->setBookmark(rs->bookmark());
    EXPECT_EQ(clone->Fields(QStringLiteral("Day")).Value().toDate(), QDate(2006, 7, 3));

    // 'WEATHER' joins the existing column, while 'Strike' is a heading the open crosstab does not
    // have.
    db->Execute(QStringLiteral("INSERT INTO Calls (Day, Reason, Minutes) VALUES (#7/5/2006#, 'WEATHER', 8)"));
    db->Execute(QStringLiteral("INSERT INTO Calls (Day, Reason, Minutes) VALUES (#7/5/2006#, 'Strike', 9)"));
    rs->Requery();
    EXPECT_EQ(names(*rs).compare(QLatin1String("Day,N,<>,Truck,Weather"), Qt::CaseInsensitive), 0) << names(*rs).toStdString();
    // The 'Strike' row has no column to show its 9 minutes, yet it still counts in N: 7/5 goes
    // from 1 to 3.
    EXPECT_EQ(text(*rs).toStdString(), "7/3|3|30|NULL|30;7/4|4|NULL|12|1;7/5|3|NULL|100|8");
}

TEST_P(CrosstabRecordsetTest, HeadingsAreLiteralsWhateverTheirText)
{
    // The doubled quotes stand for single ones, so the stored text is %2 or '%1' --. It would
    // break if it were pasted unquoted into a statement or run through QString::arg.
    db->Execute(QStringLiteral("INSERT INTO Calls (Day, Reason, Minutes) VALUES (#7/6/2006#, '%2 or ''%1'' --', 1)"));
    for (const char* pivot : {"PIVOT Reason", "PIVOT Reason IN ('%2 or ''%1'' --')"}) {
        // The pivot is appended with + and not with arg(), which would take its %1 for a place to
        // fill.
        auto rs = open(QStringLiteral("TRANSFORM Count(*) SELECT Day FROM Calls WHERE Day = #7/6/2006# GROUP BY Day ")
                           + QLatin1String(pivot), {}, dbOpenSnapshot);
        EXPECT_EQ(names(*rs).toStdString(), "Day,%2 or '%1' --") << pivot;
        EXPECT_EQ(text(*rs).toStdString(), "7/6|1") << pivot;
        rs->Requery();
        EXPECT_EQ(text(*rs).toStdString(), "7/6|1") << pivot;
    }
}

// A TEST_P body runs only for the parameters its suite is instantiated with, so dropping this
// would leave the tests above unrun.
INSTANTIATE_BOTH_BACKENDS(CrosstabRecordsetTest);

} // namespace
