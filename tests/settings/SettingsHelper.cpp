// Another program working on the settings files, for the tests of sharing them:
//   settings_helper write <application> <section> <key prefix> <count>
//     waits for a line on its standard input, then writes <prefix>0 = 0 ... one key a call;
//   settings_helper replace <path> <seconds> <nanoseconds>
//     writes its standard input over the file in place (the same file, not a new one) and
//     gives it that modification time, as an editor saving quickly may leave it.
// It runs with the caller's environment, so it uses the caller's settings folder.

#include "settings/SettingsStore.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

int Write(const QString& application, const QString& section, const QString& prefix, int count)
{
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;
    for (int i = 0; i < count; ++i)
        settings::WriteSetting(application, section, prefix + QString::number(i), QString::number(i));
    return 0;
}

int Replace(const QString& path, long long seconds, long nanoseconds)
{
    QFile input;
    QFile file(path);
    if (!input.open(stdin, QIODevice::ReadOnly) || !file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return 2;
    const QByteArray contents = input.readAll();
    if (file.write(contents) != contents.size() || !file.flush())
        return 2;
    file.close();
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), nanoseconds}};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    const auto arg = [&](int i) { return QString::fromLocal8Bit(argv[i]); };
    if (argc == 6 && arg(1) == QStringLiteral("write"))
        return Write(arg(2), arg(3), arg(4), arg(5).toInt());
    if (argc == 5 && arg(1) == QStringLiteral("replace"))
        return Replace(arg(2), arg(3).toLongLong(), arg(4).toLong());
    std::fprintf(stderr, "usage: settings_helper write|replace ...\n");
    return 2;
}
