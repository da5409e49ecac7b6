#pragma once

// Order books of a given size for the benchmarks: made once with the demo data and kept in
// the build folder, so later runs start at once.

#include <QString>

namespace bench {

// Path of a shipments database with `shipments` rows (made when missing).
QString shipmentBook(int shipments);

// Resident memory of this process, in bytes.
qint64 residentBytes();

} // namespace bench
