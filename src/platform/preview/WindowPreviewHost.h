#pragma once

// Shows each previewed report in a PreviewWindow of its own over the given parent.

#include "platform/report/ReportControl.h"

#include <QPointer>
#include <QWidget>

namespace report {

class WindowPreviewHost : public PreviewHost {
public:
    explicit WindowPreviewHost(QWidget* parent) : parent_(parent) {}
    void showPreview(std::shared_ptr<Document> document, const QString& title) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace report
