/*
 * Builds fields and passes their values through: a field keeps no value itself but reads and
 * writes the current record's through the record set that owns it, by its index; without an owner
 * both throw.
 */
#include "platform/engine/Field.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"

namespace engine {

// A size of 0 takes the type's default.
Field::Field(const QString& name, DataType type, int size)
    : name_(name), type_(type), size_(size ? size : defaultSize(type))
{
}

QVariant Field::Value() const
{
    if (owner_)
        return owner_->currentValue(index_);
    throw EngineError(err::OperationNotSupported,
                      QStringLiteral("The field '%1' of a table definition has no value.").arg(name_));
}

void Field::setValue(const QVariant& value)
{
    if (!owner_)
        throw EngineError(err::OperationNotSupported,
                          QStringLiteral("The field '%1' of a table definition has no value.").arg(name_));
    owner_->setEditValue(index_, value);
}

} // namespace engine
