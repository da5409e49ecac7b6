/*
 * Writes a clerk's log as tab-separated lines and reads it back. The first field names the kind of
 * record and fixes how many fields follow. The writing methods each build such a field list and
 * pass it to line(), while read() sorts a whole file into one list per kind, in file order. Both
 * sides must change together, because the reader skips a line whose kind or field count it does
 * not expect.
 */
#include "ClerkLog.h"

#include <QTextStream>

#include <stdexcept>

namespace department {

ClerkLog::ClerkLog(const QString& filePath) : file_(filePath)
{
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw std::runtime_error("cannot write the log " + filePath.toStdString());
}

void ClerkLog::line(const QStringList& fields)
{
    // Each line reaches the file at once: what was committed is logged even if the clerk dies.
    file_.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
    file_.flush();
}

void ClerkLog::step(const StepRecord& record)
{
    // The name is looked up by the enum's position, so StepNames must keep the order of Step;
    // read() reverses this with indexOf.
    line({QStringLiteral("step"), StepNames.at(int(record.step)), QString::number(record.micros),
          QString::number(record.retries), record.done ? QStringLiteral("done") : QStringLiteral("failed")});
}

void ClerkLog::edit(const EditChange& change)
{
    line({QStringLiteral("edit"), QString::number(change.shipment), change.mark});
}

void ClerkLog::move(const MoveChange& change)
{
    line({QStringLiteral("move"), QString::number(change.shipment), change.date.toString(Qt::ISODate)});
}

void ClerkLog::ship(const ShipChange& change)
{
    line({QStringLiteral("ship"), QString::number(change.shipment), change.workOrder, QString::number(change.shipped),
          QString::number(change.scheduled)});
}

void ClerkLog::problem(const QString& text)
{
    // A line break inside the text would split one record into two lines.
    line({QStringLiteral("problem"), QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))});
}

ClerkRecords ClerkLog::read(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read the log " + filePath.toStdString());
    ClerkRecords records;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char('\t'));
        // Even an empty line splits into one empty field, so at(0) is valid.
        const QString& kind = f.at(0);
        // For example, the fields step, move, 1500, 2, done become Step::Move with 1500
        // microseconds, 2 retries and done set.
        if (kind == QLatin1String("step") && f.size() == 5)
            records.steps << StepRecord{Step(StepNames.indexOf(f[1])), f[2].toLongLong(), f[3].toInt(),
                                        f[4] == QLatin1String("done")};
        else if (kind == QLatin1String("edit") && f.size() == 3)
            records.edits << EditChange{f[1].toLongLong(), f[2]};
        else if (kind == QLatin1String("move") && f.size() == 3)
            records.moves << MoveChange{f[1].toLongLong(), QDate::fromString(f[2], Qt::ISODate)};
        else if (kind == QLatin1String("ship") && f.size() == 5)
            records.ships << ShipChange{f[1].toLongLong(), f[2], f[3].toInt(), f[4].toInt()};
        else if (kind == QLatin1String("problem") && f.size() == 2)
            records.problems << f[1];
    }
    return records;
}

} // namespace department
