#include "app/frmMain.h"

#include "app/SharedOptionsSetup.h"
#include "app/basGlobals.h"
#include "platform/forms/Twips.h"
#include "session/ErrorReport.h"
#include "shipments/frmShipments.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>

// Resources of a static library are registered by hand, outside any namespace.
static void registerResources() { Q_INIT_RESOURCE(resources); }

namespace {

// The frame's designed size, in twips: room for the calendar and the shipments window
// with most of its columns.
constexpr double DesignedWidth = 15360;
constexpr double DesignedHeight = 10440;

} // namespace

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent)
    , mdiArea_(new QMdiArea(this))
{
    registerResources();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tarvelo"));
    // The child windows and dialogs show it too.
    setWindowIcon(QIcon(QStringLiteral(":/toolbar/shipments.png")));
    QSize designedSize(forms::twipsToPixels(DesignedWidth, Qt::Horizontal),
                       forms::twipsToPixels(DesignedHeight, Qt::Vertical));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        designedSize = designedSize.boundedTo(screen->availableSize());
    resize(designedSize);
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(mdiArea_);
    createMenus();
    createToolbar();
    sbStatus = statusBar();
    sbStatus->setObjectName(QStringLiteral("sbStatus"));

    // A settings file that cannot be read leaves the engine with its own defaults.
    session::reportErrors(app::createSharedOptions);
}

frmMain::~frmMain() = default;

QMdiSubWindow* frmMain::addChildWindow(QWidget* form, Qt::WindowFlags flags)
{
    QMdiSubWindow* child = mdiArea_->addSubWindow(form, flags);
    child->setAttribute(Qt::WA_DeleteOnClose);
    return child;
}

void frmMain::showChildWindow(QWidget& form)
{
    form.show();
    if (auto* child = qobject_cast<QMdiSubWindow*>(form.parentWidget()))
        mdiArea_->setActiveSubWindow(child);
}

bool frmMain::event(QEvent* event)
{
    // The status bar's first panel holds the help of the current grid column; menus passing
    // over their items must not wipe it.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    refreshWhenPending();
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A restore from minimized need not change the size, yet it is a resize of the frame.
    if (event->type() == QEvent::WindowStateChange)
        refreshWhenPending();
}

void frmMain::refreshWhenPending()
{
    if (isMinimized() || !basGlobals::RefreshPending)
        return;
    // Search results are searched again rather than replaced by the tab's view.
    basGlobals::ShipmentsForm().ReloadRows();
    basGlobals::RefreshPending = false;
}
