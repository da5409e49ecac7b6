/*
 * Checks hashPassword and verifyPassword by round trips: a hash made here is fed back with its own
 * password, with near misses, and in damaged form. Two hashes of one password differ, so no
 * expected hash can be written down; the tests compare the "$argon2id$" prefix and the verdict of
 * verifyPassword instead.
 */
#include "platform/engine/security/PasswordHash.h"

#include <gtest/gtest.h>

using engine::security::hashPassword;
using engine::security::verifyPassword;

TEST(PasswordHash, HashIsAnArgon2idStringThatAcceptsThePassword)
{
    for (const QString& password : {QString(), QStringLiteral("Secret"), QStringLiteral("Lieferschein Äöü 42 🚚")}) {
        const QString hash = hashPassword(password);
        EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$"))) << hash.toStdString();
        // Every string contains the empty one, so this check would fail for QString() whatever the
        // hash looks like.
        if (!password.isEmpty()) {
            EXPECT_FALSE(hash.contains(password)) << hash.toStdString();
        }
        EXPECT_TRUE(verifyPassword(hash, password)) << password.toStdString();
    }
}

TEST(PasswordHash, OtherPasswordsAreRefused)
{
    const QString hash = hashPassword(QStringLiteral("Secret"));
    for (const QString& other : {QStringLiteral("secret"), QStringLiteral("SECRET"), QStringLiteral("Secret "),
                                QStringLiteral("Secre"), QString()})
        EXPECT_FALSE(verifyPassword(hash, other)) << other.toStdString();

    const QString emptyHash = hashPassword(QString());
    EXPECT_FALSE(verifyPassword(emptyHash, QStringLiteral(" ")));
}

TEST(PasswordHash, EachHashHasItsOwnSalt)
{
    const QString first = hashPassword(QStringLiteral("Secret"));
    const QString second = hashPassword(QStringLiteral("Secret"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(verifyPassword(second, QStringLiteral("Secret")));
}

TEST(PasswordHash, MalformedHashesAcceptNothing)
{
    // The empty password is right for the undamaged hash, so each refusal below must come from the
    // hash text itself, cut by five characters or extended by 200.
    const QString real = hashPassword(QString());
    for (const QString& hash : {QString(), QStringLiteral("plain text"), real.left(real.size() - 5),
                               real + QString(200, QLatin1Char('x'))})
        EXPECT_FALSE(verifyPassword(hash, QString())) << hash.toStdString();
}
