#pragma once

// A workgroup file: the accounts that may sign in to the engine. Users have passwords (kept
// only as Argon2id hashes) and belong to groups; groups carry rights but cannot sign in.
// Names match without regard to case and keep the spelling they were given; passwords
// match exactly. The file is an SQLite file of its own kind: any other file is refused.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct sqlite3;

namespace engine::security {

class Workgroup {
public:
    // Makes a new file holding the user "Admin" with the empty password and the groups
    // "Admins" and "Users", Admin a member of both. Never overwrites: 3204 when the file
    // exists, 3044 when its folder does not.
    static void create(const QString& path);
    // 3024 when the file is missing, 3343 when it is not a workgroup file.
    static Workgroup open(const QString& path);

    Workgroup(Workgroup&&) noexcept = default;
    Workgroup& operator=(Workgroup&&) noexcept = default;
    ~Workgroup();

    QString path() const { return path_; }

    // Whether this user exists and the password is theirs; groups never sign in.
    bool authenticate(const QString& user, const QString& password) const;
    // What rights are looked up for: the user's own name, then its groups.
    QStringList accountsFor(const QString& user) const;

    bool hasAccount(const QString& name) const;
    QStringList users() const;
    QStringList groups() const;

    // Each change is one transaction. Empty names and user/group mix-ups raise 3001,
    // names already taken (by a user or a group) 3204, unknown accounts 3265.
    void addUser(const QString& name, const QString& password);
    void addGroup(const QString& name);
    void addMember(const QString& user, const QString& group);
    void removeMember(const QString& user, const QString& group);
    void setPassword(const QString& user, const QString& password);
    // Removes a user or group with its memberships.
    void removeAccount(const QString& name);

private:
    struct CloseConnection {
        void operator()(sqlite3* db) const;
    };
    struct Account {
        QString name;
        bool isGroup = false;
        QString passwordHash;
    };

    Workgroup(sqlite3* db, const QString& path);
    std::optional<Account> find(const QString& name) const;
    Account existing(const QString& name) const;
    Account existingUser(const QString& name) const;
    Account existingGroup(const QString& name) const;
    void addAccount(const QString& name, bool isGroup, const QString& password);

    std::unique_ptr<sqlite3, CloseConnection> db_;
    QString path_;
};

} // namespace engine::security
