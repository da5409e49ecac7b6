/*
 * Starts the configured spreadsheet program on a saved file, or hands the file to the desktop when
 * the setting is blank after trimming.
 */
#include "reports/WorkbookOpening.h"

#include "settings/SettingsStore.h"
#include "settings/ViewSettings.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace reports {

bool OpenWorkbook(const QString& path)
{
    const QString command =
        settings::ReadSetting(settings::view::Application, ReportsSection, SpreadsheetProgramKey).trimmed();
    if (command.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    QStringList arguments = QProcess::splitCommand(command);
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    // The path is added after the split, so one with spaces stays a single argument.
    arguments << path;
    return QProcess::startDetached(program, arguments);
}

} // namespace reports
