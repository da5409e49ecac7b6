#pragma once

// The database engine: the workgroup file and default account, the workspaces, and the
// settings every connection shares (busy timeout, journal choice).

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Database;
class Workspace;

// The locale and version arguments CreateDatabase accepts (kept for callers; a database
// file always sorts text case-insensitively in the general order).
inline const QString dbLangGeneral = QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0");
constexpr int dbVersion20 = 16;

class DBEngine {
public:
    DBEngine();
    ~DBEngine();
    DBEngine(const DBEngine&) = delete;
    DBEngine& operator=(const DBEngine&) = delete;

    QString SystemDB() const { return systemDB_; }
    void setSystemDB(const QString& path) { systemDB_ = path; }
    QString DefaultUser() const { return defaultUser_; }
    void setDefaultUser(const QString& user) { defaultUser_ = user; }
    void setDefaultPassword(const QString& password) { defaultPassword_ = password; }

    // Signs an account in: 3029 when the name or password is wrong, 3024/3343 when the
    // workgroup file is missing or is not one. Without a workgroup file only "Admin" with
    // the empty password exists. A server name as SystemDB makes that server's database the
    // workgroup: the account signs in to it (postgres::signIn), and the workspace keeps the
    // connection for its first open of that database.
    std::shared_ptr<Workspace> CreateWorkspace(const QString& name, const QString& user,
                                               const QString& password);
    // Workspace 0 is the default one, signed in with DefaultUser and DefaultPassword (or
    // "Admin") when first used.
    Workspace& Workspaces(int index);
    std::shared_ptr<Workspace> defaultWorkspace();
    // Signs DefaultUser in now, with DefaultPassword, and makes it the default workspace, so
    // that the password is proved once, here: 3029 when the name (an empty one too) or the
    // password is wrong. A default workspace with a database open or a transaction running
    // stays the default one.
    void signInDefault();

    std::shared_ptr<Database> OpenDatabase(const QString& path, bool exclusive = false,
                                           bool readOnly = false, const QString& connect = {});
    std::shared_ptr<Database> CreateDatabase(const QString& path,
                                             const QString& locale = dbLangGeneral,
                                             int options = 0);

    // How long a writer waits for another program's lock before giving up (ms).
    int busyTimeout() const { return busyTimeoutMs_; }
    void setBusyTimeout(int milliseconds) { busyTimeoutMs_ = milliseconds; }

    // Tells whether a file lies on a network file system (which cannot share the memory a
    // write-ahead log needs); replaceable for tests.
    using FileSystemProbe = std::function<bool(const QString& filePath)>;
    void setNetworkFileSystemProbe(FileSystemProbe probe) { networkProbe_ = std::move(probe); }
    bool onNetworkFileSystem(const QString& filePath) const;
    // Where the engine's notices go (one per folder for the journal fallback); stderr
    // by default.
    using NoticeHandler = std::function<void(const QString&)>;
    void setNoticeHandler(NoticeHandler handler) { notice_ = std::move(handler); }
    void notice(const QString& text) const;

    void Close();

private:
    QString defaultAccount() const;
    bool defaultInUse() const;
    void makeDefault(std::shared_ptr<Workspace> workspace);

    QString systemDB_;
    QString defaultUser_;
    QString defaultPassword_;
    std::shared_ptr<Workspace> default_;
    QString defaultSignedInWith_;
    QString defaultSystemDB_;
    std::vector<std::weak_ptr<Workspace>> workspaces_;
    int busyTimeoutMs_ = 5000;
    FileSystemProbe networkProbe_;
    NoticeHandler notice_;
    mutable std::vector<QString> noticed_;
};

} // namespace engine
