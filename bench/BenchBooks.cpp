/*
 * Builds a demo order book under a temporary name and moves it to its final path only once it is
 * closed, and separately turns Linux's resident page count into bytes.
 */
#include "BenchBooks.h"

#include "DemoData.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace bench {

QString shipmentBook(int shipments)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/bench-books");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/shipments-%1.db").arg(shipments);
    if (QFileInfo::exists(path))
        return path;
    const QString building = path + QStringLiteral(".building");
    // A leftover from an interrupted build goes first, so creation starts from no file.
    QFile::remove(building);
    {
        engine::DBEngine dbEngine;
        auto db = dbEngine.CreateDatabase(building);
        admin::demo::createBook(*db, shipments);
        db->Close();
    }
    QFile::rename(building, path);
    return path;
}

qint64 residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    // statm counts pages, so 2 500 resident pages of 4 096 bytes give 10 240 000; an unreadable
    // file gives 0.
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

} // namespace bench
