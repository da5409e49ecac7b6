/*
 * Numbers composite or changeable row keys by turning their values into one text and looking that
 * up in a hash map. The number indexes the stored values, so binding goes back from number to key
 * without a search. Both containers must change together.
 */
#include "platform/engine/RowKeys.h"

namespace engine {

namespace {

// The values written out unmistakably: each one's kind and length before it.
QString written(const std::vector<QVariant>& values)
{
    QString text;
    for (const QVariant& value : values) {
        QString part;
        switch (value.typeId()) {
        // A Null adds no text but keeps its type, so it differs from an empty string.
        case QMetaType::UnknownType: break;
        // Seventeen significant digits keep unequal doubles apart.
        case QMetaType::Double: part = QString::number(value.toDouble(), 'g', 17); break;
        case QMetaType::QByteArray: part = QString::fromLatin1(value.toByteArray().toHex()); break;
        default: part = value.toString(); break;
        }
        // The length stops neighbouring values from running together: "a", "bc" gives
        // 10:1:a10:2:bc, while "ab", "c" gives 10:2:ab10:1:c.
        text += QString::number(value.typeId()) + u':' + QString::number(part.size()) + u':' + part;
    }
    return text;
}

} // namespace

RowKeys::RowKeys(int columns, bool whole) : columns_(columns), whole_(whole) {}

std::vector<QVariant> RowKeys::valuesAt(const BackendStatement& statement, int first) const
{
    std::vector<QVariant> values;
    values.reserve(size_t(columns_));
    for (int c = 0; c < columns_; ++c)
        values.push_back(statement.column(first + c));
    return values;
}

qint64 RowKeys::number(std::vector<QVariant> values, bool add)
{
    const QString text = written(values);
    if (const auto found = numbers_.find(text); found != numbers_.end())
        return found->second;
    if (!add)
        return -1;
    // Numbers start at 0 and are positions in values_, so entries must never be removed or
    // reordered.
    const qint64 next = qint64(values_.size());
    values_.push_back(std::move(values));
    numbers_.emplace(text, next);
    return next;
}

void RowKeys::change(qint64 key, int column, const QVariant& value)
{
    std::vector<QVariant>& values = values_.at(size_t(key));
    // The old text must go before the value is overwritten, since it is rebuilt from the stored
    // values.
    numbers_.erase(written(values));
    values[size_t(column)] = value;
    numbers_.emplace(written(values), key);
}

void RowKeys::bindValues(BackendStatement& statement, int first, qint64 key) const
{
    const std::vector<QVariant>& values = values_.at(size_t(key));
    for (int c = 0; c < columns_; ++c)
        statement.bind(first + c, values[size_t(c)]);
}

} // namespace engine
