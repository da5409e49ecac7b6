#pragma once

// The record selector column of a grid: a vertical header that marks the current row (an
// arrow, or a pencil while it has unsaved changes) and the new-row line (a star).

#include <QHeaderView>

namespace forms {

class RecordSelector : public QHeaderView {
    Q_OBJECT
public:
    explicit RecordSelector(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

} // namespace forms
