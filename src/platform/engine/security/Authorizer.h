#pragma once

// Guards one SQLite connection with the rights of the signed-in account. SQLite asks at
// every prepare (and re-prepare) what the statement will touch; a refusal makes the prepare
// fail with SQLITE_AUTH, and refusal() says what was refused so the engine can raise 3033.
//
// - Reading a table's rows needs Read on it; adding, changing and deleting rows need
//   Insert, Update and Delete.
// - Changing the design (creating, dropping or altering tables, indexes, views and
//   triggers, attaching another file) needs Administer on the database.
// - The engine's own tables (named "tv_...") and the switch that makes the catalog
//   writable are refused to every statement outside a TrustedScope, even in a database
//   without rights.
// - The temp schema is always allowed. A file the engine attaches (for IN 'file') is judged
//   by the account's rights in that file, set with attach(); any other attached schema is
//   refused.
//
// A connection has one Authorizer at a time: it installs itself when made and removes itself
// when destroyed, so destroy it before the connection is closed, and change rights with
// setRights (making a second one before destroying the first would leave the connection
// unguarded). Names of subqueries and their columns are not tables and are never judged.

#include "platform/engine/EngineError.h"
#include "platform/engine/security/RightsMap.h"

#include <QString>

#include <string>
#include <unordered_map>

struct sqlite3;

namespace engine::security {

class Authorizer {
public:
    Authorizer(sqlite3* db, const RightsMap& rights);
    ~Authorizer();
    Authorizer(const Authorizer&) = delete;
    Authorizer& operator=(const Authorizer&) = delete;

    const RightsMap& rights() const { return main_.rights; }
    // For rights changed while the connection is open.
    void setRights(const RightsMap& rights);
    // The account's rights in a file attached under `schema`, until detach(schema).
    void attach(const QString& schema, const RightsMap& rights);
    void detach(const QString& schema);

    // The last refusal as an engine error 3033 ("No permission to read 'Shipments'.").
    EngineError refusal() const;

private:
    friend class TrustedScope;

    static int callback(void* self, int action, const char* third, const char* fourth, const char* schema,
                        const char* inner);
    // The rights held in one file, precomputed so that the callback, which runs for every
    // column of every statement, neither allocates nor converts text on its usual path.
    struct Holdings {
        explicit Holdings(const RightsMap& rights);
        RightsMap rights;
        bool mayChangeDesign = true;
        unsigned onEveryTable = 0;
        std::unordered_map<std::string, unsigned> onTable; // keys case-folded UTF-8
    };

    int judge(int action, const char* third, const char* fourth, const char* schema);
    int judgeRows(unsigned right, const char* table, const char* schema);
    int judgeDesign(const char* object, const char* table, const char* schema);
    // The rights of the file under the schema; null for a schema nobody attached.
    const Holdings* holdingsOf(const char* schema) const;
    unsigned rightsOnTable(const Holdings& holdings, const char* table);
    bool isTempTable(const char* table) const;
    int refuse(const QString& text);

    sqlite3* db_;
    Holdings main_;
    std::unordered_map<std::string, Holdings> attached_;   // by schema name
    std::string foldedName_;                               // reused by rightsOnTable
    int trustedDepth_ = 0;
    QString refusal_;
};

// While one lives, the engine's own statements (reading saved queries, rights) run
// unguarded. Scopes nest.
class TrustedScope {
public:
    explicit TrustedScope(Authorizer& authorizer) : authorizer_(authorizer) { ++authorizer_.trustedDepth_; }
    ~TrustedScope() { --authorizer_.trustedDepth_; }
    TrustedScope(const TrustedScope&) = delete;
    TrustedScope& operator=(const TrustedScope&) = delete;

private:
    Authorizer& authorizer_;
};

} // namespace engine::security
