#pragma once

// Puts a column's width (twips) and visibility on the header section of its designed index.

class QHeaderView;

namespace forms {

class Column;

void applyColumnLayout(QHeaderView& header, int index, const Column& column);

} // namespace forms
