#pragma once

// Starting clerk processes and reading what they say, for the drivers.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace department {

// The clerk program beside the driver's own.
QString clerkProgram();

// Starts the clerk program with these arguments; its error output goes to the driver's.
std::unique_ptr<QProcess> startClerk(const QStringList& arguments);

// The next line the clerk says, empty when it ended or said nothing within the time.
QString nextLine(QProcess& clerk, int timeoutMs);

} // namespace department
