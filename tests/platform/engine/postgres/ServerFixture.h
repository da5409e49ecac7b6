#pragma once

// A database of its own on the test server for each test, made before it and dropped
// after it, with the superuser's connection to it and accounts made on demand.

#include "platform/engine/postgres/Connection.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

class ServerFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // libpq keywords of the test database, as the superuser.
    static QString databaseName();
    static QString conninfo();
    // A new connection to the test database (the superuser's unless an account is given).
    static std::unique_ptr<engine::postgres::Connection> connect(const QString& user = {}, const QString& password = {},
                                                                 const engine::postgres::ConnectionOptions& options = {});
    // An account that may sign in to the test database and nothing more; its password.
    static QString makeAccount(const QString& name);
    // A name no other test program uses.
    static QString uniqueName(const QString& prefix);

    // The superuser's connection to the test database.
    std::unique_ptr<engine::postgres::Connection> admin;
};
