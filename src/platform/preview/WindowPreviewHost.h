#pragma once

// Shows each previewed report in a PreviewWindow of its own over the given parent.

#include "platform/report/ReportControl.h"

#include <QWidget>

#include <functional>

namespace report {

class WindowPreviewHost : public PreviewHost {
public:
    // parent gives the window previews open over (null: on their own).
    explicit WindowPreviewHost(std::function<QWidget*()> parent) : parent_(std::move(parent)) {}
    void showPreview(std::shared_ptr<Document> document, const QString& title) override;

private:
    std::function<QWidget*()> parent_;
};

} // namespace report
