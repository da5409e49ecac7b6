#pragma once

// Typing in the job number cell completes the text from the job list, in place; a number
// that is not in the list can still be typed (the row's job check catches it).

namespace forms {
class DataDropDown;
class DataGrid;
} // namespace forms

namespace shipments {

void completeJobNumbers(forms::DataGrid& grid, int column, forms::DataDropDown& jobList);

} // namespace shipments
