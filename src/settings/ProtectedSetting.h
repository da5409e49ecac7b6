#pragma once

// Settings that hold a password: sealed on writing, opened on reading (see ProtectedValue).

#include <QString>

namespace settings {

// Empty text when the key is absent or its sealed text cannot be opened.
QString ReadProtectedSetting(const QString& application, const QString& section,
                             const QString& key);
void WriteProtectedSetting(const QString& application, const QString& section,
                           const QString& key, const QString& clearText);

} // namespace settings
