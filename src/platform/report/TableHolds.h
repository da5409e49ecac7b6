#pragma once

// Which cache tables open reports still read. A report reads its rows while its pages are
// shown, so the caller that filled the table waits for the release before deleting it.

#include <QObject>
#include <QString>

#include <QMultiHash>

namespace engine {
class Database;
}

namespace report {

class TableHolds : public QObject {
    Q_OBJECT
public:
    static TableHolds& instance();

    bool holds(const QString& filePath, const QString& table) const;
    void hold(const QString& filePath, const QString& table);
    void release(const QString& filePath, const QString& table);

signals:
    void released();

private:
    static QString keyOf(const QString& filePath, const QString& table);
    QMultiHash<QString, int> holds_;
};

// Deletes the table once no report holds it. Until then window events run (the program stays
// usable) and the thread sleeps between them; it wakes on each release.
void deleteTableWhenReleased(engine::Database& database, const QString& table);

} // namespace report
