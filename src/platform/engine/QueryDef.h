#pragma once

// A query of the dialect, saved in a database under a name or temporary (empty name), with
// its parameters. A query executed again reuses its prepared statement.

#include "platform/engine/Recordset.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Database;
struct PreparedQuery;
namespace sql { struct Statement; }

class Parameter {
public:
    QString Name() const { return name_; }
    QString TypeName() const { return typeName_; }   // as declared; empty when undeclared
    QVariant Value() const { return value_; }
    void setValue(const QVariant& value) { value_ = value; set_ = true; }

private:
    friend class QueryDef;
    QString name_;
    QString typeName_;
    QVariant value_;
    bool set_ = false;
    std::optional<FieldShape> shape_;   // the declared type, read once
};

class QueryDef {
public:
    ~QueryDef();
    QString Name() const { return name_; }
    QString SQL() const { return sql_; }
    void setSQL(const QString& sql);   // a saved query is saved again

    // Parameters in declaration order, then undeclared ones in order of appearance;
    // names match without regard to case (3265 when there is no such parameter).
    int ParameterCount() const { return int(parameters_.size()); }
    Parameter& Parameters(int index);
    Parameter& Parameters(const QString& name);

    std::shared_ptr<Recordset> OpenRecordset(RecordsetType type = dbOpenDynaset, int options = 0);
    void Execute(int options = 0);
    qint64 RecordsAffected() const { return recordsAffected_; }
    void Close();

private:
    friend class Database;
    QueryDef(std::shared_ptr<Database> database, const QString& name, const QString& sql);
    void compile();
    std::vector<QVariant> boundValues() const;
    // The translated text; none while the query has no text.
    const sql::Statement* statement() const;

    std::shared_ptr<Database> database_;
    QString name_;
    QString sql_;
    std::vector<Parameter> parameters_;
    std::vector<size_t> placeholders_;   // the parameter bound to each placeholder
    std::shared_ptr<PreparedQuery> prepared_;
    qint64 recordsAffected_ = 0;
    bool open_ = true;
};

} // namespace engine
