#pragma once

// The tables and saved queries of an open database, as the dialect translator asks for them:
// the file's own schema, or what the server's catalog read.

#include "platform/engine/Database.h"
#include "platform/engine/sql/Translator.h"

namespace engine {

// One for each statement: on the server it answers from the catalog as it is when the
// statement begins (Database::CatalogScope).
class DatabaseCatalog final : public sql::Catalog {
public:
    explicit DatabaseCatalog(const Database& database) : database_(database), scope_(database) {}
    std::optional<QStringList> tableColumns(const QString& table) const override;
    std::optional<QString> savedQuery(const QString& name) const override;
    QString tableName(const QString& table) const override;
    QString indexName(const QString& table, const QString& index) const override;
    QList<QStringList> uniqueKeys(const QString& table) const override;
    QStringList primaryKey(const QString& table) const override;
    std::optional<QString> columnComparison(const QString& table, const QString& column) const override;
    QString columnType(const QString& table, const QString& column) const override;

private:
    const Database& database_;
    Database::CatalogScope scope_;
};

} // namespace engine
