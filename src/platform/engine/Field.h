#pragma once

// A field: of a table definition (name, type, size, attributes) or of a record set, where it
// also reads and writes the value of the current record.

#include "platform/engine/FieldTypes.h"
#include "platform/engine/StoredValue.h"

#include <QString>
#include <QVariant>

namespace engine {

class Recordset;

class Field {
public:
    Field() = default;
    Field(const QString& name, DataType type, int size = 0);

    QString Name() const { return name_; }
    DataType Type() const { return type_; }
    int Size() const { return size_; }
    int Attributes() const { return attributes_; }
    void setAttributes(int attributes) { attributes_ = attributes; }
    bool DataUpdatable() const { return dataUpdatable_; }
    // Table and column the value comes from; empty for computed columns.
    QString SourceTable() const { return sourceTable_; }
    QString SourceField() const { return sourceField_; }
    bool Required() const { return required_; }
    void setRequired(bool required) { required_ = required; }

    // Value of the current record (record-set fields only): null as an invalid QVariant,
    // Yes/No as bool, dates as QDate (QDateTime when they carry a time of day), whole
    // numbers as int (qint64 beyond 32 bits), text as QString.
    QVariant Value() const;
    void setValue(const QVariant& value);

private:
    friend class Recordset;
    friend class TableDef;

    QString name_;
    DataType type_ = dbText;
    int size_ = 0;
    int attributes_ = 0;
    bool required_ = false;
    bool dataUpdatable_ = false;
    QString sourceTable_;
    QString sourceField_;
    QString declaredType_;   // of its column in the file
    Recordset* owner_ = nullptr;
    int index_ = -1;
};

} // namespace engine
