#include "platform/forms/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace forms {

// Qt keeps override pointers on a stack, so nested guards restore each other in turn.
WaitCursor::WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
WaitCursor::~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }

} // namespace forms
