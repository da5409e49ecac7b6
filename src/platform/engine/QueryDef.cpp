/*
 * Turns the text of a query into a translated statement with a list of parameters, and runs it as
 * a record set or as an action. Compiling fills three members that belong together: the prepared
 * statement, the parameters, and the placeholder list that maps each parameter use to its entry.
 * Both ways of running check that the query is open and take their values in placeholder order.
 * Closing or recompiling discards the translation and the backend statement kept with it.
 */
#include "platform/engine/QueryDef.h"

#include "platform/engine/Catalog.h"
#include "platform/engine/Backend.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Statements.h"

namespace engine {

// The translated statement, and for a plain action statement the prepared statement that
// runs it again and again.
struct PreparedQuery {
    sql::Statement statement;
    std::unique_ptr<BackendStatement> action;
};

QueryDef::QueryDef(std::shared_ptr<Database> database, const QString& name, const QString& sql)
    : database_(std::move(database)), name_(name), sql_(sql)
{
    // An empty text leaves prepared_ null: statement() then gives nullptr and boundValues()
    // throws.
    if (!sql_.isEmpty())
        compile();
}

QueryDef::~QueryDef() = default;

void QueryDef::compile()
{
    auto prepared = std::make_shared<PreparedQuery>();
    prepared->statement = translateStatement(sql_, *database_);
    std::vector<Parameter> parameters;
    auto known = [&](const QString& name) {
        for (const Parameter& p : parameters)
            if (p.name_.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Declared parameters come first, in their declared order; names merely used in the text
    // follow, without a type.
    for (const sql::DeclaredParameter& declared : prepared->statement.declared) {
        Parameter p;
        p.name_ = declared.name;
        p.typeName_ = declared.typeName;
        // Stays empty for a type name that is not recognised; boundValues() then passes the value
        // on unconverted.
        p.shape_ = shapeOfDeclaredType(declared.typeName);
        parameters.push_back(p);
    }
    for (const QString& name : prepared->statement.parameters) {
        if (!known(name)) {
            Parameter p;
            p.name_ = name;
            parameters.push_back(p);
        }
    }
    // Values given before the text changed stay with their parameters.
    for (Parameter& p : parameters) {
        for (const Parameter& old : parameters_)
            if (old.set_ && old.name_.compare(p.name_, Qt::CaseInsensitive) == 0) {
                p.value_ = old.value_;
                p.set_ = true;
            }
    }
    // One index per use, so a repeated name shares one value. With x declared and the uses y, X,
    // y, the parameters are x, y and the placeholders 1, 0, 1.
    std::vector<size_t> placeholders;
    for (const QString& name : prepared->statement.parameters) {
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].name_.compare(name, Qt::CaseInsensitive) == 0) {
                placeholders.push_back(i);
                break;
            }
    }
    // Members change only here, once translation has succeeded, so an error above leaves the
    // earlier statement, parameters and values in place. References handed out by Parameters() end
    // here.
    parameters_ = std::move(parameters);
    placeholders_ = std::move(placeholders);
    prepared_ = std::move(prepared);
}

void QueryDef::setSQL(const QString& sql)
{
    if (!open_)
        throw EngineError(err::ObjectInvalid, QStringLiteral("The query '%1' is closed.").arg(name_));
    const QString previous = sql_;
    sql_ = sql;
    try {
        compile();
    } catch (...) {
        sql_ = previous;
        throw;
    }
    // A temporary query has no name and is not saved.
    if (!name_.isEmpty())
        database_->saveQuery(name_, sql_, statement(), true);
}

const sql::Statement* QueryDef::statement() const { return prepared_ ? &prepared_->statement : nullptr; }

Parameter& QueryDef::Parameters(int index)
{
    if (index < 0 || index >= int(parameters_.size()))
        throw EngineError(err::ItemNotFound, QStringLiteral("The query has no parameter number %1.").arg(index));
    return parameters_[size_t(index)];
}

Parameter& QueryDef::Parameters(const QString& name)
{
    for (Parameter& p : parameters_)
        if (p.name_.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw EngineError(err::ItemNotFound, QStringLiteral("The query has no parameter named '%1'.").arg(name));
}

std::vector<QVariant> QueryDef::boundValues() const
{
    if (!prepared_)
        throw EngineError(err::InvalidArgument, QStringLiteral("The query has no text."));
    std::vector<QVariant> values;
    values.reserve(placeholders_.size());
    int missing = 0;
    for (const size_t index : placeholders_) {
        const Parameter& parameter = parameters_[index];
        if (!parameter.set_) {
            ++missing;
            // An empty value holds the place while the count goes on, so the error can give the
            // total.
            values.emplace_back();
        } else if (parameter.shape_ && parameter.value_.isValid() && !parameter.value_.isNull()) {
            // Only a typed, non-null value is converted. A parameter set to Null counts as given
            // and is bound as it is.
            values.push_back(storedValue(parameter.value_, parameter.shape_->type, 0, parameter.name_));
        } else {
            values.push_back(parameter.value_);
        }
    }
    if (missing > 0)
        throw EngineError(err::TooFewParameters, QStringLiteral("Too few parameters. Expected %1.").arg(missing));
    return values;
}

std::shared_ptr<Recordset> QueryDef::OpenRecordset(RecordsetType type, int options)
{
    if (!open_)
        throw EngineError(err::ObjectInvalid, QStringLiteral("The query '%1' is closed.").arg(name_));
    return openRecordset(*database_, name_.isEmpty() ? sql_ : name_, prepared_->statement, boundValues(), type, options);
}

void QueryDef::Execute(int options)
{
    Q_UNUSED(options);
    if (!open_)
        throw EngineError(err::ObjectInvalid, QStringLiteral("The query '%1' is closed.").arg(name_));
    // Must come before prepared_ is used: it throws when the query has no text.
    const std::vector<QVariant> values = boundValues();
    const sql::Statement& statement = prepared_->statement;
    using Kind = sql::Statement::Kind;
    if (database_->readOnly_ && statement.kind != Kind::Select && statement.kind != Kind::Crosstab)
        throw database_->readOnlyError();
    // Only these kinds, without a target database, keep a backend statement for reuse; runAction
    // handles the rest from the translation.
    const bool plain = (statement.kind == Kind::Insert || statement.kind == Kind::Update || statement.kind == Kind::Delete)
        && statement.targetDatabase.isEmpty();
    if (!plain) {
        recordsAffected_ = runAction(*database_, statement, values);
        return;
    }
    // Prepared at the first run and kept until the text is compiled again or the query is closed.
    if (!prepared_->action)
        prepared_->action = database_->backend().prepare(statement.sql);
    // Ends the previous run, so that new values can be bound.
    prepared_->action->reset();
    prepared_->action->bindAll(values);
    recordsAffected_ = runWrite(*database_, statement, *prepared_->action);
}

void QueryDef::Close()
{
    prepared_.reset();
    open_ = false;
}

} // namespace engine
