/*
 * Tests the sealing of passwords for the settings files and the key file that sealing depends on.
 * A sealed text is the marker "sealed1:" followed by base64; opening gives back the clear text,
 * passes unmarked text through and turns sealed text it cannot open into an empty one. The first
 * seal makes the key file and later ones keep it. Every test starts without a key, so whether a
 * test seals before it opens decides whether a key exists by then.
 */
#include "FreshSettings.h"
#include "TempFolder.h"

#include "settings/KeyFile.h"
#include "settings/ProtectedValue.h"
#include "settings/ReportPassword.h"
#include "settings/SettingsError.h"

#include <QFileInfo>

#include <sys/stat.h>

using namespace settings;

namespace {

const QString Marker = QStringLiteral("sealed1:");

class ProtectedValueTest : public FreshSettings {
protected:
    static int Mode(const QString& path)
    {
        struct stat status {};
        EXPECT_EQ(stat(QFile::encodeName(path).constData(), &status), 0) << qPrintable(path);
        // The mask keeps the nine permission bits and drops the file type, so the result compares
        // directly with values such as 0600.
        return int(status.st_mode & 0777);
    }

    static QByteArray KeyFileBytes()
    {
        QFile file(DefaultKeyFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ProtectedValueTest, SealedTextOpensToTheClearText)
{
    const ProtectedValue protection;
    // The fourth text begins with the marker itself. It must be sealed like the others, since
    // leaving it alone would make a later open fail on it.
    for (const QString clearText : {"s3cret", "pässwörd ☃", "with blanks and \"quotes\"",
                                    "sealed1:looks sealed already",
                                    "a long passphrase, made of many words, for the shipping "
                                    "department of Orvanta"}) {
        SCOPED_TRACE(qPrintable(clearText));
        const QString sealed = protection.seal(clearText);
        EXPECT_TRUE(sealed.startsWith(Marker)) << qPrintable(sealed);
        EXPECT_FALSE(sealed.contains(clearText));
        EXPECT_EQ(protection.open(sealed), clearText);
    }
}

TEST_F(ProtectedValueTest, SealingTheSameTextTwiceGivesDifferentTexts)
{
    const ProtectedValue protection;
    EXPECT_NE(protection.seal("Lockbox"), protection.seal("Lockbox"));
}

TEST_F(ProtectedValueTest, EmptyTextIsStoredEmptyWithoutMakingAKey)
{
    EXPECT_EQ(ProtectedValue().seal(""), "");
    EXPECT_FALSE(QFileInfo::exists(DefaultKeyFilePath()));
}

TEST_F(ProtectedValueTest, TextWithoutTheMarkerIsTakenUnchanged)
{
    const ProtectedValue protection;
    // The marker must match exactly: a capital S or a missing 1 makes the text an ordinary
    // password.
    for (const QString stored : {"", "plain password", "Sealed1:other case", "sealed:old"}) {
        SCOPED_TRACE(qPrintable(stored));
        EXPECT_EQ(protection.open(stored), stored);
    }
}

TEST_F(ProtectedValueTest, SealedTextThatCannotBeOpenedReadsAsEmpty)
{
    const TempFolder otherUser;
    const ProtectedValue protection;
    const QString sealed = protection.seal("Lockbox");
    // Decodes what follows the marker, flips the lowest bit of the last byte and encodes it again.
    // The result is still well-formed base64 of the same length, so only a check of the content
    // can reject it.
    QByteArray bytes = QByteArray::fromBase64(sealed.mid(Marker.size()).toLatin1());
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1);
    const QString changedByte = Marker + QString::fromLatin1(bytes.toBase64());

    // All these texts begin with the marker, so none may come back unchanged as a clear password
    // would.
    const QList<std::pair<const char*, QString>> cases = {
        {"marker only", Marker},
        {"not base64", Marker + "!!not base64!!"},
        {"not Latin-1", Marker + "☃☃☃☃"},
        {"too short", Marker + QString::fromLatin1(QByteArray(20, 'x').toBase64())},
        {"cut short", sealed.left(sealed.size() - 8)},
        {"one byte changed", changedByte},
        {"another user's key", ProtectedValue(otherUser.file("protection.key")).seal("Lockbox")},
    };
    for (const auto& [name, stored] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(protection.open(stored), "");
    }
}

TEST_F(ProtectedValueTest, OpeningWithoutAKeyGivesEmptyTextAndMakesNoKey)
{
    const TempFolder otherUser;
    // Sealing with a key file elsewhere yields a sealed text while the default key file still does
    // not exist.
    const QString sealed = ProtectedValue(otherUser.file("protection.key")).seal("Lockbox");

    EXPECT_EQ(ProtectedValue().open(sealed), "");
    EXPECT_FALSE(QFileInfo::exists(DefaultKeyFilePath()));
}

TEST_F(ProtectedValueTest, FirstSealMakesAPrivateKeyInAPrivateFolder)
{
    ProtectedValue().seal("Lockbox");

    EXPECT_EQ(Mode(DefaultKeyFilePath()), 0600);
    EXPECT_EQ(Mode(QFileInfo(DefaultKeyFilePath()).path()), 0700);
    EXPECT_EQ(KeyFileBytes().size(), qsizetype(SecretKeySize));
}

TEST_F(ProtectedValueTest, LaterSealsKeepTheKey)
{
    const ProtectedValue protection;
    const QString first = protection.seal("Lockbox");
    const QByteArray key = KeyFileBytes();

    protection.seal("Padlock");

    // Compared byte for byte, because a replaced key would leave the first text impossible to
    // open.
    EXPECT_EQ(KeyFileBytes(), key);
    EXPECT_EQ(protection.open(first), "Lockbox");
}

TEST_F(ProtectedValueTest, KeyFileThatOthersCanReachIsRefused)
{
    const ProtectedValue protection;
    const QString sealed = protection.seal("Lockbox");
    const QByteArray key = KeyFileBytes();

    // Each mode gives the group or others one bit beyond the owner's read and write: 0640 lets the
    // group read, 0602 lets others write.
    for (const int mode : {0644, 0640, 0604, 0620, 0602}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(QFile::encodeName(DefaultKeyFilePath()).constData(), mode_t(mode)), 0);
        try {
            protection.open(sealed);
            FAIL() << "a key file others can reach was used";
        } catch (const SettingsError& error) {
            EXPECT_TRUE(error.text().contains(DefaultKeyFilePath())) << error.what();
            EXPECT_TRUE(error.text().contains("other users")) << error.what();
        }
        EXPECT_THROW(protection.seal("Padlock"), SettingsError);
        // A refused key file is not replaced by a new one, which would cost the user all that was
        // sealed with the old key.
        EXPECT_EQ(KeyFileBytes(), key);
    }
}

TEST_F(ProtectedValueTest, DamagedKeyFileIsRefused)
{
    const ProtectedValue protection;
    const QString sealed = protection.seal("Lockbox");
    QFile keyFile(DefaultKeyFilePath());
    // Shortening the file leaves its permissions as they were, so the refusal is due to the
    // contents. A damaged key is not treated as a missing one: seal throws too, and the five bytes
    // stay.
    ASSERT_TRUE(keyFile.resize(5));

    EXPECT_THROW(protection.open(sealed), SettingsError);
    EXPECT_THROW(protection.seal("Padlock"), SettingsError);
    EXPECT_EQ(keyFile.size(), 5);
}

TEST_F(ProtectedValueTest, ReportPasswordIsKeptSealedInTheProgramsSettings)
{
    WriteReportPassword("Lockbox");

    EXPECT_EQ(ReadReportPassword(), "Lockbox");
    // This password lies in a different settings file from the Kelvane options, but carries the
    // same marker.
    EXPECT_TRUE(ReadSetting("Tarvelo", "Reports", "Password").startsWith(Marker));
    EXPECT_FALSE(RawSettingsFile("Tarvelo").contains("Lockbox"));
}

} // namespace
