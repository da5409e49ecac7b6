/*
 * Builds a screenshot's path and makes its folder first, so callers can save straight away.
 */
#include "Screenshots.h"

#include <QDir>

QString screenshotPath(const QString& name)
{
    const QString folder = qEnvironmentVariable("TARVELO_SCREENSHOTS", QDir::current().filePath(QStringLiteral("screenshots")));
    QDir().mkpath(folder);
    return QDir(folder).filePath(name + QStringLiteral(".png"));
}
