#pragma once

// One change, all or nothing. Outside a transaction it takes the write lock at once
// (BEGIN IMMEDIATE, so a busy file waits for the busy timeout instead of failing half-way);
// inside the caller's transaction it is a savepoint of it. Without commit() the change is
// rolled back when the object goes.

struct sqlite3;

namespace engine::security {

class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit();

private:
    sqlite3* db_;
    bool nested_;
    bool done_ = false;
};

} // namespace engine::security
