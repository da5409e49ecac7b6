#pragma once

// The per-user secret key that seals protected values, kept in a file only its owner may
// read. A key file that others can read or change, or that is damaged, raises SettingsError
// instead of being used.

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace settings {

inline constexpr std::size_t SecretKeySize = 32;

// The key's bytes are wiped from memory when it goes.
class SecretKey {
public:
    SecretKey() = default;
    SecretKey(const SecretKey&) = default;
    SecretKey& operator=(const SecretKey&) = default;
    ~SecretKey();

    unsigned char* data() { return bytes_.data(); }
    const unsigned char* data() const { return bytes_.data(); }

private:
    std::array<unsigned char, SecretKeySize> bytes_{};
};

// <settings folder>/protection.key
QString DefaultKeyFilePath();

// No key when the file does not exist yet.
std::optional<SecretKey> ReadKeyFile(const QString& path);
// Makes a new random key on first use: the file 0600, its folder 0700.
SecretKey ReadOrCreateKeyFile(const QString& path);

} // namespace settings
