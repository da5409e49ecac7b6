/*
 * Builds the path of a file in the running executable's folder.
 */
#include "reports/CacheDatabase.h"

#include <QCoreApplication>

namespace reports {

QString programFile(const QString& fileName)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
}

} // namespace reports
