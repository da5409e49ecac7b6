#pragma once

// The late shipments report command: asks whether to go on and for the date range, runs the
// late shipments crosstab of the shipments database, writes the workbook as a new file in
// the user's documents folder and opens it with the desktop's spreadsheet program.

#include <QString>

#include <functional>
#include <memory>

namespace engine {
class Database;
}

namespace reports {

// companyName is asked for only once the user has said Yes. Declining, or cancelling or
// leaving empty either date prompt, ends the command with no effect. A workbook that cannot
// be written is told in a message; engine errors are left to the caller.
void RunLateShipmentsReport(const std::shared_ptr<engine::Database>& database,
                            const std::function<QString()>& companyName);

} // namespace reports
