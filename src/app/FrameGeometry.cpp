// The frame's size and place on the screen, kept from one run to the next (application
// "Tarvelo", "Frame" / "Geometry"): written when the frame closes or the program is left
// through File > Exit, put back at start-up. A text that is no geometry leaves the
// designed size.

#include "app/frmMain.h"
#include "settings/SettingsStore.h"
#include "settings/ViewSettings.h"

#include <QCloseEvent>

namespace {

const QString FrameSection = QStringLiteral("Frame");
const QString GeometryKey = QStringLiteral("Geometry");

} // namespace

void frmMain::restoreFrameGeometry()
{
    const QString stored = settings::ReadSetting(settings::view::Application, FrameSection, GeometryKey);
    if (!stored.isEmpty())
        restoreGeometry(QByteArray::fromBase64(stored.toLatin1()));
}

void frmMain::saveFrameGeometry()
{
    settings::WriteSetting(settings::view::Application, FrameSection, GeometryKey,
                           QString::fromLatin1(saveGeometry().toBase64()));
}

void frmMain::closeEvent(QCloseEvent* event)
{
    saveFrameGeometry();
    QMainWindow::closeEvent(event);
}
