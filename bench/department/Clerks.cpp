/*
 * Launches clerk processes from the directory of the running program and reads their standard
 * output a line at a time.
 */
#include "Clerks.h"

#include <QCoreApplication>

#include <stdexcept>

namespace department {

QString clerkProgram() { return QCoreApplication::applicationDirPath() + QStringLiteral("/bench_department_clerk"); }

std::unique_ptr<QProcess> startClerk(const QStringList& arguments)
{
    auto clerk = std::make_unique<QProcess>();
    clerk->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    clerk->start(clerkProgram(), arguments);
    if (!clerk->waitForStarted())
        throw std::runtime_error("cannot start " + clerkProgram().toStdString());
    return clerk;
}

QString nextLine(QProcess& clerk, int timeoutMs)
{
    while (!clerk.canReadLine()) {
        // The timeout applies to each wait, so output without a line end starts it afresh. A last
        // line may still be buffered when the process has ended.
        if (clerk.state() == QProcess::NotRunning || !clerk.waitForReadyRead(timeoutMs))
            return clerk.canReadLine() ? QString::fromUtf8(clerk.readLine()).trimmed() : QString();
    }
    return QString::fromUtf8(clerk.readLine()).trimmed();
}

} // namespace department
