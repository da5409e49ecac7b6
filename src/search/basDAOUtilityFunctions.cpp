/*
 * Opens database files, creating a new one in the cases where that is allowed, and carries field
 * shapes and values between record sets, tables and list boxes. MakeTableFromRecordset() opens its
 * file through OpenDatabaseFile(), so it can create the file as well as the table. MakeInClause()
 * takes its values from SelectedListValues() and adds the quoting.
 */
#include "search/basDAOUtilityFunctions.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/DatabaseFile.h"
#include "platform/engine/EngineError.h"
#include "platform/forms/Prompts.h"
#include "platform/runtime/Paths.h"
#include "search/basUtilityFunctions.h"
#include "session/basGlobals.h"

#include <QFile>
#include <QListWidget>
#include <QStringList>

namespace basDAOUtilityFunctions {
namespace {

std::shared_ptr<engine::Database> createDatabaseFile(const QString& path)
{
    return basGlobals::Engine().CreateDatabase(path, engine::dbLangGeneral, engine::dbVersion20);
}

QString quoted(const QString& value)
{
    // A quote inside the value is doubled so that it does not end the literal: 5" pipe becomes
    // "5"" pipe".
    return u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

std::shared_ptr<engine::Database> OpenDatabaseFile(const QString& path)
{
    try {
        return basGlobals::Engine().OpenDatabase(path);
    } catch (const engine::EngineError& e) {
        switch (e.number()) {
        case engine::err::ConnectionFailed:
            return createDatabaseFile(path);
        case engine::err::FileNotFound:
        case engine::err::InvalidPath:
            // The folders come first, because a file cannot be created in a folder that does not
            // exist.
            basUtilityFunctions::MakeFolderPath(path);
            return createDatabaseFile(path);
        case engine::err::UnrecognizedFormat:
            // Only a local file is ours to replace; "c:" is not taken for "C:".
            if (!path.startsWith(QLatin1String("C:")))
                return nullptr;
            // A damaged database that a program still has open is not replaced under it.
            if (engine::isDatabaseInUse(runtime::MapPath(path)))
                return nullptr;
            // The unreadable file is removed first, so that the new database can be created under
            // the same path.
            engine::removeDatabaseFile(runtime::MapPath(path));
            return createDatabaseFile(path);
        default:
            return nullptr;
        }
    }
}

qint16 MakeTableFromRecordset(const QString& databasePath, const QString& tableName, engine::Recordset& source)
{
    const std::shared_ptr<engine::Database> database = OpenDatabaseFile(databasePath);
    if (!database) {
        forms::MsgBox(QStringLiteral("Error Opening Database"), forms::Buttons::OK, forms::Icon::None);
        return DatabaseNotOpened;
    }
    engine::TableDef table = database->CreateTableDef(tableName);
    for (const engine::Field& sourceField : source.FieldList()) {
        engine::Field field = table.CreateField(sourceField.Name(), sourceField.Type());
        field.setAttributes(sourceField.Attributes());
        table.Append(field);
    }
    try {
        // Until this call the table is only a description in memory; here the database accepts or
        // refuses it.
        database->AppendTableDef(table);
    } catch (const engine::EngineError&) {
        return TableRefused;
    }
    database->Close();
    return TableMade;
}

void FillListFromRecordset(engine::Recordset& source, QListWidget& list, const QString& fieldName)
{
    list.clear();
    // The list is already cleared, so an empty source leaves it empty, and MoveFirst is not called
    // without a row to go to.
    if (source.IsBOF() && source.IsEOF())
        return;
    // Starts at the first row wherever source stood, and leaves it past its last row.
    for (source.MoveFirst(); !source.IsEOF(); source.MoveNext()) {
        const QVariant value = source.Fields(fieldName).Value();
        if (!value.isNull())
            list.addItem(value.toString());
    }
}

QStringList SelectedListValues(const QObject* control)
{
    const auto* list = qobject_cast<const QListWidget*>(control);
    if (!list || list->selectedItems().isEmpty())
        return {};
    QStringList values;
    // The rows are walked because selectedItems() does not promise list order.
    if (basUtilityFunctions::AllowsMultipleSelection(*list)) {
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->isSelected())
                values << list->item(row)->text();
        }
    } else if (const QListWidgetItem* current = list->currentItem()) {
        values << current->text();
    }
    return values;
}

QString MakeInClause(const QObject* control)
{
    const QStringList values = SelectedListValues(control);
    // Without this, no selection would give "IN ()", which is not a usable condition.
    if (values.isEmpty())
        return {};
    QStringList literals;
    for (const QString& value : values)
        literals << quoted(value);
    return QStringLiteral("IN (") + literals.join(u',') + u')';
}

} // namespace basDAOUtilityFunctions
