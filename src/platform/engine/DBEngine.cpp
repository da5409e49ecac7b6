/*
 * Signs accounts in and hands out workspaces, keeping the settings they share. CreateWorkspace
 * proves the account against a server, a workgroup file or the single Admin account, as systemDB_
 * decides. Opening and creating databases goes through the default workspace, which is made at
 * first use and made anew when the sign-in settings change while it is idle. The engine owns only
 * that workspace: workspaces_ holds weak pointers, so the others live as long as their callers
 * keep them.
 */
#include "platform/engine/DBEngine.h"

#include "platform/engine/Database.h"
#include "platform/engine/DatabaseFile.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Workspace.h"
#include "platform/engine/postgres/Connection.h"
#include "platform/engine/postgres/ServerName.h"
#include "platform/engine/postgres/ServerSecurity.h"
#include "platform/engine/security/Workgroup.h"
#include "platform/runtime/Paths.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

const QString DefaultAdmin = QStringLiteral("Admin");

} // namespace

DBEngine::DBEngine() = default;

// Callers may still hold workspaces that were built with a reference to this engine, so they are
// closed before it goes.
DBEngine::~DBEngine() { Close(); }

std::shared_ptr<Workspace> DBEngine::CreateWorkspace(const QString& name, const QString& user, const QString& password)
{
    QStringList accounts;
    QString signedIn = user;
    std::shared_ptr<postgres::Connection> server;
    if (isServerName(systemDB_)) {
        // The server is the workgroup: signing in to it proves the password. The server
        // asks for the right to open the database only once the password is proved, so an
        // account refused that is signed in, as the workgroup file signs it in, and is
        // refused when it opens the database.
        postgres::ConnectionOptions options;
        options.busyTimeoutMs = busyTimeoutMs_;
        try {
            server = postgres::signIn(systemDB_, user, password, options);
            accounts = postgres::ServerSecurity(*server).accountsFor(user);
        } catch (const EngineError& error) {
            // Only a refusal of rights is let through; a wrong password or a lost server still
            // fails the sign-in. When signIn itself throws, server stays null and the workspace
            // starts without a connection.
            if (error.number() != err::NoPermission)
                throw;
            accounts = {user};
        }
        // The first account listed is taken as the signed-in name; the name as typed serves when
        // the list is empty.
        signedIn = accounts.value(0, user);
    } else if (systemDB_.isEmpty()) {
        // Without a workgroup file there is one account, with no password.
        if (user.compare(DefaultAdmin, Qt::CaseInsensitive) != 0 || !password.isEmpty())
            throw EngineError(err::BadAccount, QStringLiteral("Not a valid account name or password."));
        signedIn = DefaultAdmin;
        accounts = {DefaultAdmin, QStringLiteral("Admins"), QStringLiteral("Users")};
    } else {
        const auto workgroup = security::Workgroup::open(runtime::MapPath(systemDB_));
        if (!workgroup.authenticate(user, password))
            throw EngineError(err::BadAccount, QStringLiteral("Not a valid account name or password."));
        accounts = workgroup.accountsFor(user);
        signedIn = accounts.value(0, user);
    }
    std::shared_ptr<Workspace> workspace(new Workspace(*this, name, signedIn, accounts, password, std::move(server)));
    // Dropping expired entries at each sign-in keeps the list from growing with workspaces that
    // callers have let go.
    std::erase_if(workspaces_, [](const std::weak_ptr<Workspace>& w) { return w.expired(); });
    workspaces_.push_back(workspace);
    return workspace;
}

QString DBEngine::defaultAccount() const { return defaultUser_.isEmpty() ? DefaultAdmin : defaultUser_; }

bool DBEngine::defaultInUse() const
{
    return default_ && (!default_->openDatabases().empty() || default_->transactionLevel() != 0);
}

// Records the password and systemDB_ as they are now, so that defaultWorkspace can notice a later
// change. The workspace must therefore have been signed in with these same values.
void DBEngine::makeDefault(std::shared_ptr<Workspace> workspace)
{
    default_ = std::move(workspace);
    defaultSignedInWith_ = defaultPassword_;
    defaultSystemDB_ = systemDB_;
}

std::shared_ptr<Workspace> DBEngine::defaultWorkspace()
{
    const QString user = defaultAccount();
    // The default account may change until the default workspace has a database open.
    const bool changed = default_ && (default_->UserName().compare(user, Qt::CaseInsensitive) != 0
                                      || defaultSignedInWith_ != defaultPassword_ || defaultSystemDB_ != systemDB_);
    // While the default workspace is in use it is returned as it is, even if the settings have
    // changed. A sign-in that throws leaves the old default in place, because it is assigned only
    // afterwards.
    if (!default_ || (changed && !defaultInUse()))
        makeDefault(CreateWorkspace(QStringLiteral("#Default Workspace#"), user, defaultPassword_));
    return default_;
}

void DBEngine::signInDefault()
{
    // defaultUser_ is passed as it stands, since defaultAccount would turn an empty name into
    // Admin. Signing in comes before the in-use test, so a wrong password is reported even when
    // the new workspace would be dropped.
    std::shared_ptr<Workspace> signedIn = CreateWorkspace(QStringLiteral("#Default Workspace#"), defaultUser_, defaultPassword_);
    if (!defaultInUse())
        makeDefault(std::move(signedIn));
}

Workspace& DBEngine::Workspaces(int index)
{
    if (index == 0)
        return *defaultWorkspace();
    std::erase_if(workspaces_, [](const std::weak_ptr<Workspace>& w) { return w.expired(); });
    // Numbers run from 1 in order of creation, and position moves on only for a live workspace
    // that is not the default. With A, the default and B in the list, B is number 2; once A is let
    // go, B becomes number 1. The reference returned does not keep the workspace alive.
    int position = 1;
    for (const auto& weak : workspaces_) {
        auto workspace = weak.lock();
        if (workspace && workspace != default_ && position++ == index)
            return *workspace;
    }
    throw EngineError(err::ItemNotFound, QStringLiteral("There is no workspace number %1.").arg(index));
}

std::shared_ptr<Database> DBEngine::OpenDatabase(const QString& path, bool exclusive, bool readOnly, const QString& connect)
{
    return defaultWorkspace()->OpenDatabase(path, exclusive, readOnly, connect);
}

std::shared_ptr<Database> DBEngine::CreateDatabase(const QString& path, const QString& locale, int options)
{
    return defaultWorkspace()->CreateDatabase(path, locale, options);
}

bool DBEngine::onNetworkFileSystem(const QString& filePath) const
{
    return networkProbe_ ? networkProbe_(filePath) : isNetworkFileSystem(filePath);
}

void DBEngine::notice(const QString& text) const
{
    if (std::find(noticed_.begin(), noticed_.end(), text) != noticed_.end())
        return;
    // Recorded before the handler runs, so the same text raised from within the handler returns at
    // once. Close does not clear the list.
    noticed_.push_back(text);
    if (notice_)
        notice_(text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

void DBEngine::Close()
{
    // Each lock keeps its workspace alive while it closes. The settings stay, so a later use of
    // the default workspace signs in anew.
    for (const auto& weak : workspaces_)
        if (auto workspace = weak.lock())
            workspace->Close();
    workspaces_.clear();
    default_.reset();
}

} // namespace engine
