#pragma once

// The dialect's built-in functions: how a call is printed for SQLite, and the SQLite
// functions (named tv_...) those prints rely on.

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace engine::sql {

struct BuiltInFunction {
    QLatin1StringView name;          // as the dialect spells it
    int minArguments = 0;
    int maxArguments = 0;
    QLatin1StringView sqliteName;    // printed as sqliteName(arguments) ...
    QString (*custom)(const QStringList& arguments) = nullptr;   // ... unless this is set
    bool aggregate = false;
    bool testsFirst = false;         // the first argument is a condition (IIf)

    // The call for SQLite, from the arguments already printed.
    QString print(const QStringList& arguments) const;
};

// Matched without regard to case; a trailing '$' (Left$) names the same function.
// nullptr for a name that is no built-in function.
const BuiltInFunction* findBuiltInFunction(const QString& name);

// The collation by which the dialect compares text: without regard to case, for every
// letter (Unicode case folding).
inline constexpr char TextCollation[] = "tv_text";
// On a database server: the deterministic collation under which text is case-folded and
// matched for Like (the server matches nothing under a nondeterministic one).
inline constexpr char FoldCollation[] = "tv_fold";
// On a database server: the trigger of a table with a counter that moves the counter past
// the keys an INSERT gives it, its function (of the server schema) and the rows it reads.
inline constexpr char CounterTrigger[] = "tv_counter";
inline constexpr char CounterTriggerFunction[] = "tv_counter_follows";
inline constexpr char CounterWrittenRows[] = "tv_written";

// Registers the tv_... functions and the text collation on a connection; the engine calls it
// for every connection.
void registerFunctions(sqlite3* db);

} // namespace engine::sql
