#include "search/basUtilityFunctions.h"

#include "platform/forms/Twips.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Paths.h"

#include <QDir>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace basUtilityFunctions {

bool SelectingAll = false;
qint16 SelectAllPercent = 0;

namespace {

using runtime::RoundHalfEven;

// What moves on the screen: the MDI window around a window's contents, else the widget.
template <typename Widget>
Widget& placed(Widget& widget)
{
    auto* frame = qobject_cast<QMdiSubWindow*>(widget.parentWidget());
    if (frame && frame->widget() == &widget)
        return *frame;
    return widget;
}

// A window's outer rectangle in twips; a top-level window's measured from the corner of the
// screen's available area.
struct TwipsRect {
    double left, top, width, height;
};

TwipsRect outerTwips(const QWidget& widget, const QRect& screenArea)
{
    const QRect frame = widget.frameGeometry();
    const QPoint origin = widget.isWindow() ? screenArea.topLeft() : QPoint();
    return {forms::pixelsToTwips(frame.left() - origin.x(), Qt::Horizontal),
            forms::pixelsToTwips(frame.top() - origin.y(), Qt::Vertical),
            forms::pixelsToTwips(frame.width(), Qt::Horizontal),
            forms::pixelsToTwips(frame.height(), Qt::Vertical)};
}

// One axis of CenterForm: centred on the owner (the half truncated), then kept from
// starting before the screen or, failing that, from overhanging its far edge.
double centredStart(double overStart, double overExtent, double extent, double screenExtent)
{
    const double start = RoundHalfEven(overStart + std::trunc(RoundHalfEven(overExtent - extent) / 2));
    if (start < 0)
        return 0;
    if (start + extent > screenExtent)
        return screenExtent - extent;
    return start;
}

// The mapped drive stands in for a disk that is always there, so its root is made when a
// folder on it is; any other folder is made only inside an existing one.
void makeFolder(const QString& path, bool onDriveRoot)
{
    const QString folder = runtime::MapPath(path);
    if (onDriveRoot && runtime::IsWindowsPath(path))
        QDir().mkpath(folder);
    else
        QDir().mkdir(folder);
}

} // namespace

bool AllowsMultipleSelection(const QListWidget& list)
{
    const QAbstractItemView::SelectionMode mode = list.selectionMode();
    return mode != QAbstractItemView::SingleSelection && mode != QAbstractItemView::NoSelection;
}

void CenterForm(QWidget& window, const QWidget& over)
{
    QWidget& moving = placed(window);
    const QRect screenArea = moving.screen()->availableGeometry();
    const TwipsRect owner = outerTwips(placed(over), screenArea);
    const TwipsRect own = outerTwips(moving, screenArea);
    const double width = RoundHalfEven(own.width);
    const double height = RoundHalfEven(own.height);
    const double left = centredStart(owner.left, owner.width, width,
                                     forms::pixelsToTwips(screenArea.width(), Qt::Horizontal));
    const double top = centredStart(owner.top, owner.height, height,
                                    forms::pixelsToTwips(screenArea.height(), Qt::Vertical));
    const QPoint origin = moving.isWindow() ? screenArea.topLeft() : QPoint();
    moving.move(origin + QPoint(forms::twipsToPixels(left, Qt::Horizontal), forms::twipsToPixels(top, Qt::Vertical)));
}

void ClearListSelections(QListWidget& list)
{
    if (AllowsMultipleSelection(list)) {
        for (int row = 0; row < list.count(); ++row)
            list.item(row)->setSelected(false);
    } else if (QListWidgetItem* current = list.currentItem()) {
        current->setSelected(false);
    }
}

void SelectAllListItems(QListWidget& list)
{
    const QScopedValueRollback running(SelectingAll, true);
    SelectAllPercent = 0;
    if (AllowsMultipleSelection(list)) {
        const int count = list.count();
        for (int row = 0; row < count; ++row) {
            list.item(row)->setSelected(true);
            SelectAllPercent = runtime::CInt(double(row + 1) / count * 100);
        }
    } else if (QListWidgetItem* current = list.currentItem()) {
        current->setSelected(true);
    }
}

qint16 MakeFolderPath(const QString& path, bool pathIsFile)
{
    if (!path.contains(u'\\') || path.contains(QLatin1String("\\\\")))
        return 0;
    const QString parent = path.left(path.lastIndexOf(u'\\'));
    const bool parentIsDriveRoot = parent.endsWith(u':');
    if (!parentIsDriveRoot)
        MakeFolderPath(parent, false);
    if (!pathIsFile)
        makeFolder(path, parentIsDriveRoot);
    return 0;
}

} // namespace basUtilityFunctions
