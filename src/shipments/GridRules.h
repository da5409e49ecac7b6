#pragma once

// The shipments grid's own rules around the standard editing: a shipped order cannot be
// canceled, and a canceled one is not to be shipped; no quantity is below 0; emptied dates
// are stored empty and clear the late flag, a new scheduled date sets it anew; a job number
// that is not in the job list is caught before the row is written, with the closest job
// number offered.

#include <QString>

namespace forms {
class DataGrid;
class DataSource;
} // namespace forms

namespace shipments {

// Connects the rules to the cell events of the grid's model and the row event of its data
// source; jobList is the data source of the job list. The grid is bound to its data source
// first, so that the text of an open cell is in the row when the job check runs.
void applyGridRules(forms::DataGrid& grid, forms::DataSource& jobList);

// The questions of the job check.
QString closestJobQuestion(const QString& typed, const QString& closest);
QString unknownJobQuestion(const QString& typed);

} // namespace shipments
