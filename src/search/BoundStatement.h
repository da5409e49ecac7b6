#pragma once

// A SELECT built condition by condition: the first condition is introduced by WHERE, each
// further one by AND. The values of a membership condition are parameters of the statement,
// declared in front of it and bound when it is opened: no value is ever written into the
// statement's text, whatever characters it holds.

#include "platform/forms/DataSource.h"

#include <QString>
#include <QStringList>

namespace search {

struct BoundStatement {
    QString sql;
    forms::DataSource::Parameters parameters;
};

class StatementBuilder {
public:
    explicit StatementBuilder(const QString& select) : select_(select) {}

    // "column IN ([Search Value 1],[Search Value 2],...)" over the values, each one bound.
    void addMembership(const QString& column, const QStringList& values);
    // A condition of constant text, as it stands.
    void addCondition(const QString& condition);
    bool hasConditions() const { return !conditions_.isEmpty(); }

    // The statement, ordered by orderBy when it is not empty.
    BoundStatement statement(const QString& orderBy = {}) const;

private:
    QString select_;
    QStringList conditions_;
    forms::DataSource::Parameters parameters_;
};

} // namespace search
