#pragma once

// An in-memory SQLite database with the dialect's functions registered, which is also the
// translator's catalog: its tables are the catalog's tables, and saved queries are added
// by name. Statements in the dialect are translated and run with parameters by name.

#include "platform/engine/sql/Translator.h"

#include <QHash>
#include <QVariant>

#include <ostream>
#include <vector>

struct sqlite3;

using Row = QVariantList;
using Rows = std::vector<Row>;
using Values = QHash<QString, QVariant>;   // parameter values by name, matched without case

class TestDatabase : public engine::sql::Catalog {
public:
    // Runs `script` (plain SQLite) to create and fill the tables.
    explicit TestDatabase(const QString& script = {});
    ~TestDatabase() override;
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    std::optional<QStringList> tableColumns(const QString& table) const override;
    std::optional<QString> savedQuery(const QString& name) const override;
    QString columnType(const QString& table, const QString& column) const override;
    void saveQuery(const QString& name, const QString& text) { queries_.insert(name.toLower(), text); }

    void exec(const QString& sqliteScript);
    // Runs SQLite text with the values bound to ?1..?N in order; returns its rows.
    Rows run(const QString& sql, const QVariantList& values = {});
    // Translates a dialect statement, binds the parameters by name and runs it.
    Rows query(const QString& dialect, const Values& values = {});
    // The value of one dialect expression, evaluated as SELECT expression.
    QVariant value(const QString& dialectExpression, const Values& values = {});
    QStringList columnNames(const QString& sql);
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    QHash<QString, QString> queries_;
};

// Readable QStrings in test failures.
void PrintTo(const QString& text, std::ostream* out);

// Compact text of rows for comparisons: "1|a|NULL;2|b|x".
QString text(const Rows& rows);
