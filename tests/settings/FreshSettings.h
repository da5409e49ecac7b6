#pragma once

#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Every test starts without settings files and without a key file.
class FreshSettings : public testing::Test {
protected:
    void SetUp() override { ClearSettings(); }

    static void ClearSettings() { QDir(settings::SettingsFolder()).removeRecursively(); }

    // The file as another program or a curious user would see it.
    static QByteArray RawSettingsFile(const QString& application)
    {
        QFile file(settings::SettingsFilePath(application));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void WriteRawSettingsFile(const QString& application, const QByteArray& contents)
    {
        QDir().mkpath(settings::SettingsFolder());
        QFile file(settings::SettingsFilePath(application));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
};
