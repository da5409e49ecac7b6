// Dates are wall-clock values with no time zone: every day and time a user can type is
// stored exactly and reads back the same in every zone. CTest runs this program once per
// zone (TZ); the cases are the days on which those zones' clocks jump, year ends, leap days
// and short dates of locales with their own order, digits and marks.

#include "TempFolder.h"
#include "WithLocale.h"

#include "platform/engine/Connection.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/QueryDef.h"
#include "platform/engine/Recordset.h"
#include "platform/forms/CellFormat.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dates.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// A value as the file would hold it: dates in the stored form, anything else as text.
QString storedForm(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return runtime::CanonicalDateText(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return runtime::CanonicalDateText(value.toDateTime());
    return value.toString();
}

// A table of dates in a real file.
class DatesFile : public testing::Test {
protected:
    void SetUp() override
    {
        runtime::Clock::fix(runtime::WallClock(QDate(2026, 12, 18), QTime(9, 30)));
        db = dbEngine.CreateDatabase(folder.file(QStringLiteral("dates.db")));
        db->Execute(QStringLiteral("CREATE TABLE Dates (ID LONG PRIMARY KEY, D DATETIME)"));
    }
    void TearDown() override
    {
        db.reset();
        dbEngine.Close();
        runtime::Clock::release();
    }

    // The text the file holds for row `id`.
    QString stored(int id)
    {
        PreparedStatement raw(db->connection(), QStringLiteral("SELECT D FROM Dates WHERE ID = %1").arg(id));
        if (!raw.step())
            return QStringLiteral("<no row %1>").arg(id);
        return raw.column(0).toString();
    }
    std::shared_ptr<Recordset> row(int id)
    {
        return db->OpenRecordset(QStringLiteral("SELECT * FROM Dates WHERE ID = %1").arg(id));
    }
    void add(int id, const QVariant& value)
    {
        auto rs = db->OpenRecordset(QStringLiteral("Dates"));
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(id);
        rs->Fields(QStringLiteral("D")).setValue(value);
        rs->Update();
    }
    qint64 count(const QString& where)
    {
        return db->OpenRecordset(QStringLiteral("SELECT * FROM Dates WHERE ") + where, dbOpenSnapshot)->RecordCount();
    }

    TempFolder folder;
    DBEngine dbEngine;
    std::shared_ptr<Database> db;
};

struct Moment {
    QDate date;
    QTime time;
    const char* what;
};

void PrintTo(const Moment& m, std::ostream* out)
{
    *out << m.date.toString(Qt::ISODate).toStdString() << ' ' << m.time.toString().toStdString() << " (" << m.what
         << ')';
}

class StoredMoment : public DatesFile, public testing::WithParamInterface<Moment> {
protected:
    QString canonical() const
    {
        return GetParam().date.toString(QStringLiteral("yyyy-MM-dd ")) + GetParam().time.toString(QStringLiteral("HH:mm:ss"));
    }
    QString literal() const { return runtime::DateLiteral(runtime::WallClock(GetParam().date, GetParam().time)); }
};

// Typed as a literal, typed as text, set as QDate/QDateTime (built in local time, as Qt's
// callers build them), bound to a parameter, changed by UPDATE or taken from the Clock: the
// file holds the same text, it matches the literal and no other row, and it reads back.
TEST_P(StoredMoment, IsStoredExactlyWhicheverWayItArrives)
{
    const Moment& m = GetParam();
    const bool midnight = m.time == QTime(0, 0);
    const QVariant asQt = midnight ? QVariant(m.date) : QVariant(QDateTime(m.date, m.time));

    db->Execute(QStringLiteral("INSERT INTO Dates (ID, D) VALUES (1, %1)").arg(literal()));
    add(2, asQt);
    add(3, literal().mid(1).chopped(1)); // as the user types it
    auto insert = db->CreateQueryDef(QString(), QStringLiteral("PARAMETERS [P] DateTime; INSERT INTO Dates (ID, D) VALUES (4, [P])"));
    insert->Parameters(QStringLiteral("P")).setValue(asQt);
    insert->Execute();
    db->Execute(QStringLiteral("INSERT INTO Dates (ID, D) VALUES (5, #1/1/2000#)"));
    db->Execute(QStringLiteral("UPDATE Dates SET D = %1 WHERE ID = 5").arg(literal()));
    EXPECT_EQ(db->RecordsAffected(), 1);
    runtime::Clock::fix(QDateTime(m.date, m.time));
    db->Execute(QStringLiteral("INSERT INTO Dates (ID, D) VALUES (6, Now())"));
    db->Execute(QStringLiteral("INSERT INTO Dates (ID, D) VALUES (7, Date())"));
    add(8, m.date.addDays(1)); // the next day, which must not match

    for (int id = 1; id <= 6; ++id)
        EXPECT_EQ(stored(id), canonical()) << "row " << id;
    EXPECT_EQ(stored(7), m.date.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    EXPECT_EQ(count(QStringLiteral("D = ") + literal()), midnight ? 7 : 6);
    EXPECT_EQ(count(QStringLiteral("D >= %1 AND D < %2")
                        .arg(runtime::DateLiteral(m.date), runtime::DateLiteral(m.date.addDays(1)))),
              7);

    for (int id = 1; id <= 6; ++id) {
        auto rs = row(id);
        const QVariant value = rs->Fields(QStringLiteral("D")).Value();
        if (midnight) {
            EXPECT_EQ(value, QVariant(m.date)) << "row " << id;
        } else {
            EXPECT_EQ(value, QVariant(runtime::WallClock(m.date, m.time))) << "row " << id;
            // A valid moment to Qt as well, whose own texts (CSV output, formats) show it.
            EXPECT_EQ(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), canonical()) << "row " << id;
        }
        // The grid's cell shows the day, and the time only where there is one.
        EXPECT_EQ(forms::formatValue(value, QString()),
                  midnight ? runtime::ShortDate(m.date)
                           : runtime::ShortDate(m.date) + u' ' + QLocale().toString(m.time, QLocale::ShortFormat))
            << "row " << id;
    }
    EXPECT_EQ(runtime::Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), canonical());

    // The dialect's functions see the same day and time.
    auto parts = db->OpenRecordset(QStringLiteral(
        "SELECT Year(D) AS Y, Month(D) AS Mo, Day(D) AS Dy, Hour(D) AS H, Minute(D) AS Mi, Second(D) AS S, "
        "DateValue(D) AS V FROM Dates WHERE ID = 1"), dbOpenSnapshot);
    EXPECT_EQ(parts->Fields(QStringLiteral("Y")).Value().toInt(), m.date.year());
    EXPECT_EQ(parts->Fields(QStringLiteral("Mo")).Value().toInt(), m.date.month());
    EXPECT_EQ(parts->Fields(QStringLiteral("Dy")).Value().toInt(), m.date.day());
    EXPECT_EQ(parts->Fields(QStringLiteral("H")).Value().toInt(), m.time.hour());
    EXPECT_EQ(parts->Fields(QStringLiteral("Mi")).Value().toInt(), m.time.minute());
    EXPECT_EQ(parts->Fields(QStringLiteral("S")).Value().toInt(), m.time.second());
    EXPECT_EQ(storedForm(parts->Fields(QStringLiteral("V")).Value()), m.date.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));

    // Rewritten through a record set as read, the value does not move.
    auto rs = row(2);
    rs->Edit();
    rs->Fields(QStringLiteral("D")).setValue(rs->Fields(QStringLiteral("D")).Value());
    rs->Update();
    EXPECT_EQ(stored(2), canonical());
}

INSTANTIATE_TEST_SUITE_P(Days, StoredMoment, testing::Values(
    Moment{QDate(2026, 9, 6), QTime(0, 0), "Santiago's clocks jump from midnight to 1:00"},
    Moment{QDate(2026, 9, 6), QTime(0, 30, 15), "inside Santiago's skipped hour"},
    Moment{QDate(2026, 4, 24), QTime(0, 0), "Cairo's clocks jump from midnight to 1:00"},
    Moment{QDate(2026, 4, 24), QTime(0, 59, 59), "the end of Cairo's skipped hour"},
    Moment{QDate(2026, 3, 8), QTime(0, 0), "Los Angeles starts daylight saving time"},
    Moment{QDate(2026, 3, 8), QTime(2, 30), "inside Los Angeles' skipped hour"},
    Moment{QDate(2026, 11, 1), QTime(1, 30), "inside Los Angeles' repeated hour"},
    Moment{QDate(2026, 4, 4), QTime(23, 30), "inside Santiago's repeated hour"},
    Moment{QDate(2026, 12, 31), QTime(23, 59, 59), "the last second of a year"},
    Moment{QDate(2027, 1, 1), QTime(0, 0), "New Year's Day"},
    Moment{QDate(2028, 2, 29), QTime(0, 0), "a leap day"},
    Moment{QDate(2024, 2, 29), QTime(12, 0), "noon of a leap day"},
    Moment{QDate(2038, 1, 19), QTime(3, 14, 8), "past the 32-bit seconds of Unix time"}));

struct ShortForm {
    const char* locale;
    QDate date;
};

void PrintTo(const ShortForm& f, std::ostream* out)
{
    *out << f.locale << ' ' << f.date.toString(Qt::ISODate).toStdString();
}

class LocaleShortDate : public DatesFile, public testing::WithParamInterface<ShortForm> {};

// What the program formats it reads back: the locale's short, long and medium dates through
// Format and DateValue, and the short date typed into a stored field. Two-digit years fall within the 50 years before
// and the 49 after today (the Clock's 12/18/2026).
TEST_P(LocaleShortDate, ReadsBackAsTheSameDay)
{
    const ShortForm& f = GetParam();
    const WithLocale locale(f.locale);
    const QString day = f.date.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    db->Execute(QStringLiteral("INSERT INTO Dates (ID, D) VALUES (1, %1)").arg(runtime::DateLiteral(f.date)));

    auto formatted = db->OpenRecordset(QStringLiteral(
        "SELECT Format(D, 'Short Date') AS T, DateValue(Format(D, 'Short Date')) AS V, "
        "DateValue(Format(D, 'Long Date')) AS L, DateValue(Format(D, 'Medium Date')) AS M FROM Dates WHERE ID = 1"),
        dbOpenSnapshot);
    const QString text = formatted->Fields(QStringLiteral("T")).Value().toString();
    EXPECT_EQ(text, runtime::ShortDate(f.date));
    EXPECT_EQ(storedForm(formatted->Fields(QStringLiteral("V")).Value()), day) << text.toStdString();
    EXPECT_EQ(storedForm(formatted->Fields(QStringLiteral("L")).Value()), day) << runtime::LongDate(f.date).toStdString();
    EXPECT_EQ(storedForm(formatted->Fields(QStringLiteral("M")).Value()), day) << runtime::MediumDate(f.date).toStdString();

    add(2, text);
    EXPECT_EQ(stored(2), day) << text.toStdString();
    add(3, runtime::EntryDate(f.date));
    EXPECT_EQ(stored(3), day) << runtime::EntryDate(f.date).toStdString();
    EXPECT_EQ(count(QStringLiteral("D = ") + runtime::DateLiteral(f.date)), 3);
}

std::vector<ShortForm> shortForms()
{
    std::vector<ShortForm> forms;
    for (const char* locale : {"en_US", "en_GB", "de_DE", "ja_JP", "ar_EG", "fa_IR", "C"}) {
        for (const QDate& date : {QDate(2029, 12, 31), QDate(2030, 3, 1), QDate(2049, 7, 4), QDate(2050, 1, 1),
                                  QDate(1977, 5, 2), QDate(2026, 9, 6), QDate(2026, 4, 24), QDate(2028, 2, 29)})
            forms.push_back({locale, date});
    }
    return forms;
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleShortDate, testing::ValuesIn(shortForms()));

} // namespace
