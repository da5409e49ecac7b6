#pragma once

// Opening the shipments window's main data source, and what becomes of the data errors it
// raises on its own later: an account that lacks permission reads through read-only
// snapshots; one that may not even read ends the program.

namespace forms {
class DataSource;
}

namespace shipments {

// Opens the data source's database. Refused for lack of permission, it tries once more
// read-only with snapshots; refused again, it shows the permission message and ends the
// program. Any other error is shown with its number and the user retries or gives up,
// which ends the program.
void openShipmentsData(forms::DataSource& data);

// For a data error the data source raises on its own: a permission refusal of a source
// that is already read-only ends the program with the permission message. The data source
// shows every other error itself.
void endOnLostPermission(const forms::DataSource& data, int number);

} // namespace shipments
