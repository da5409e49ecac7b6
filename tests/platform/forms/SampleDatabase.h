#pragma once

// A database file made fresh for each test, holding one small table:
//   T (ID COUNTER, Name TEXT(50), Carrier TEXT(10), Flag YESNO, Day DATETIME)
//   1 Alpha  ABF   Yes  7/4/2026
//   2 Beta   UPS   No   12/25/2026
//   3 Gamma  null  No   null

#include "TempFolder.h"
#include "platform/engine/DBEngine.h"

#include <QString>
#include <QVariant>

class SampleDatabase {
public:
    SampleDatabase();
    ~SampleDatabase();

    QString path() const { return path_; }
    engine::DBEngine& engine() { return engine_; }

    // A field of the row with this ID as the file holds it, read through an engine of its own.
    QVariant storedField(int id, const QString& field) const;
    qint64 rowsInFile() const;
    // Doubles the rows of T this many times.
    void doubleRows(int times);

private:
    TempFolder folder_;
    QString path_;
    engine::DBEngine engine_;
};
