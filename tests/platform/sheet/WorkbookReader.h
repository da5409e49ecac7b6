#pragma once

// A workbook file as an independent reader (openpyxl) sees it: see read_workbook.py.

#include <QJsonObject>
#include <QString>

QJsonObject readWorkbook(const QString& path);
