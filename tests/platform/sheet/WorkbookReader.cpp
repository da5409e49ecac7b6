/*
 * Runs a Python script on the workbook and parses the JSON it prints; a non-zero exit code fails
 * the calling test, with the script's error output shown.
 */
#include "WorkbookReader.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QProcess>

QJsonObject readWorkbook(const QString& path)
{
    QProcess reader;
    reader.start(QStringLiteral(TARVELO_PYTHON3), {QStringLiteral(READ_WORKBOOK_SCRIPT), path});
    reader.waitForFinished(60000);
    const QByteArray output = reader.readAllStandardOutput();
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(output).object();
}
