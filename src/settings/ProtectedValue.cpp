/*
 * Turns a password into marked, sealed text and back with libsodium's secretbox. seal lays nonce,
 * authentication tag and ciphertext in one buffer, and open takes the same layout apart, so the
 * two must change together. The key is read from the key file on each call and not kept in the
 * object.
 */
#include "settings/ProtectedValue.h"

#include <QByteArray>

#include <sodium.h>

#include <utility>

namespace settings {
namespace {

const QString SealedMarker = QStringLiteral("sealed1:");
constexpr qsizetype NonceSize = crypto_secretbox_NONCEBYTES;
// Bytes a sealed value has beyond its text: 24 of nonce and 16 of tag, 40 in all. An 8-byte
// password gives 48 bytes, which is 64 base64 characters after the marker.
constexpr qsizetype OverheadSize = NonceSize + crypto_secretbox_MACBYTES;

unsigned char* Bytes(QByteArray& bytes) { return reinterpret_cast<unsigned char*>(bytes.data()); }

const unsigned char* Bytes(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

void Wipe(QByteArray& bytes) { sodium_memzero(bytes.data(), size_t(bytes.size())); }

} // namespace

ProtectedValue::ProtectedValue(QString keyFilePath) : keyFilePath_(std::move(keyFilePath)) {}

QString ProtectedValue::seal(const QString& clearText) const
{
    if (clearText.isEmpty())
        return {};
    const SecretKey key = ReadOrCreateKeyFile(keyFilePath_);
    QByteArray message = clearText.toUtf8();
    QByteArray sealed(OverheadSize + message.size(), Qt::Uninitialized);
    unsigned char* nonce = Bytes(sealed);
    // A fresh random nonce for each sealing: secretbox must not use one nonce twice with the same
    // key. It is not secret and travels in front of the ciphertext.
    randombytes_buf(nonce, NonceSize);
    crypto_secretbox_easy(nonce + NonceSize, Bytes(std::as_const(message)),
                          quint64(message.size()), nonce, key.data());
    Wipe(message);
    return SealedMarker + QString::fromLatin1(sealed.toBase64());
}

QString ProtectedValue::open(const QString& storedText) const
{
    if (!storedText.startsWith(SealedMarker))
        return storedText;
    const auto decoded = QByteArray::fromBase64Encoding(
        storedText.mid(SealedMarker.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& sealed = decoded.decoded;
    // A shorter buffer would give the message a negative size below; exactly 40 bytes is a sealed
    // empty text.
    if (!decoded || sealed.size() < OverheadSize)
        return {};
    // Reading does not make a key, since a new one could not open text sealed earlier.
    const std::optional<SecretKey> key = ReadKeyFile(keyFilePath_);
    if (!key)
        return {};
    const unsigned char* nonce = Bytes(sealed);
    QByteArray message(sealed.size() - OverheadSize, Qt::Uninitialized);
    // A tag that does not match, from a wrong key or altered bytes, gives a nonzero result, and
    // the message buffer is not used.
    if (crypto_secretbox_open_easy(Bytes(message), nonce + NonceSize,
                                   quint64(sealed.size() - NonceSize), nonce, key->data())
        != 0)
        return {};
    const QString clearText = QString::fromUtf8(message);
    Wipe(message);
    return clearText;
}

} // namespace settings
