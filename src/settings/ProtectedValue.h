#pragma once

// Passwords kept in the settings store are sealed with the user's own secret key, so that
// only the same user on the same machine recovers them. Sealed text is "sealed1:" followed
// by the base64 of the nonce and the ciphertext.

#include "settings/KeyFile.h"

#include <QString>

namespace settings {

class ProtectedValue {
public:
    explicit ProtectedValue(QString keyFilePath = DefaultKeyFilePath());

    // Empty text stays empty; anything else is sealed, making the key on first use.
    QString seal(const QString& clearText) const;
    // Text without the marker was stored in the clear and is returned unchanged. Sealed
    // text that cannot be opened (another user's key, damaged) gives empty text.
    QString open(const QString& storedText) const;

private:
    QString keyFilePath_;
};

} // namespace settings
