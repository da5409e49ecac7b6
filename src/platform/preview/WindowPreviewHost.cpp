/*
 * Opens a new window at each call and keeps no pointer to it, because a PreviewWindow deletes
 * itself when closed.
 */
#include "platform/preview/WindowPreviewHost.h"

#include "platform/preview/PreviewWindow.h"

namespace report {

void WindowPreviewHost::showPreview(std::shared_ptr<Document> document, const QString& title)
{
    auto* window = new PreviewWindow(std::move(document), title, parent_ ? parent_() : nullptr);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace report
