#pragma once

// A table definition: the name and fields of a table, read from a database or built to be
// appended to one.

#include "platform/engine/Field.h"
#include "platform/engine/sql/Translator.h"

#include <QString>

#include <vector>

namespace engine {

class TableDef {
public:
    explicit TableDef(const QString& name = {}) : name_(name) {}

    QString Name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // A field to append: text fields get the default size 255 when size is 0.
    Field CreateField(const QString& name, DataType type, int size = 0) const;
    void Append(const Field& field);       // 3191 when a field of that name is there already
    int FieldCount() const { return int(fields_.size()); }
    const Field& Fields(int index) const;
    const Field& Fields(const QString& name) const;
    const std::vector<Field>& FieldList() const { return fields_; }

    // The CREATE TABLE statement that makes this table, printed for the dialect as the
    // dialect's own CREATE TABLE of these fields.
    sql::Statement createStatement(sql::Dialect dialect) const;

private:
    QString name_;
    std::vector<Field> fields_;
};

} // namespace engine
