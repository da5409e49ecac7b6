#pragma once

// A bound data control: it opens a database and a record set on its record source (or is
// given one), shows a navigation bar (first, previous, caption, next, last) and is what grids
// and drop-downs bind to. Moving to another record writes a pending edit first.
//
// Refresh() and the engine's own calls on Recordset() throw engine::EngineError to the code
// that made them. Errors of the work the control does itself (moving, adding, writing a row,
// whoever asked for it through the methods below) go to error(); when no handler sets
// *handled, the engine's text is shown in a message box (OK, exclamation icon).

#include "platform/engine/Recordset.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace engine {
class DBEngine;
class Database;
class EngineError;
}

namespace forms {

class DataSource : public QWidget {
    Q_OBJECT
public:
    explicit DataSource(engine::DBEngine& engine, QWidget* parent = nullptr);
    ~DataSource() override;

    QString DatabaseName() const { return databaseName_; }
    void setDatabaseName(const QString& path) { databaseName_ = path; }
    // Values of a record source's parameters, by name.
    using Parameters = QList<QPair<QString, QVariant>>;
    // A table, a saved query or a SELECT statement; empty opens the database only. A source
    // with parameters is opened as a temporary query with their values bound, so that no
    // value becomes statement text.
    QString RecordSource() const { return recordSource_; }
    const Parameters& RecordSourceParameters() const { return parameters_; }
    void setRecordSource(const QString& source, const Parameters& parameters = {})
    {
        recordSource_ = source;
        parameters_ = parameters;
    }
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    engine::RecordsetType RecordsetType() const { return recordsetType_; }
    void setRecordsetType(engine::RecordsetType type) { recordsetType_ = type; }
    bool Exclusive() const { return exclusive_; }
    void setExclusive(bool exclusive) { exclusive_ = exclusive; }

    // Opens the database and the record source with the options above. On an error nothing
    // changes: the previous database and record set stay.
    void Refresh();

    std::shared_ptr<engine::Recordset> Recordset() const { return recordset_; }
    // Bound controls follow the new record set; its current record becomes theirs.
    void setRecordset(std::shared_ptr<engine::Recordset> recordset);
    std::shared_ptr<engine::Database> Database() const { return database_; }
    engine::EditModeValue EditMode() const;

    QString caption() const;
    void setCaption(const QString& caption);

    // Position of the current record, -1 when there is none.
    qint64 currentPosition() const;
    // Each writes a pending edit first; false when the edit could not be written (it stays
    // pending) or the move failed.
    bool setCurrentPosition(qint64 position);
    bool moveFirst();
    bool movePrevious();
    bool moveNext();
    bool moveLast();
    // Begins a new record; bound controls fill in their defaults on newRecordBegun().
    bool addNew();
    // Writes a pending edit (true when there was none); false when it was refused.
    bool updateRecord();
    // Drops a pending edit.
    void cancelUpdate();
    // Deletes the current record; the one after it becomes current (the last when it was last).
    bool deleteRecord();
    // Shows an error of work done for this control (by a bound control, for example) as the
    // control's own errors are shown.
    void reportError(const engine::EngineError& error);

signals:
    void recordsetChanged();
    // Another record became current ("Reposition"), also when a new one is begun.
    void recordChanged();
    void newRecordBegun();
    // A pending edit is about to be written; a handler may refuse by setting *cancel.
    void aboutToUpdate(bool* cancel);
    // A pending edit was written to the record at this position (appended when added).
    void recordUpdated(qint64 position, bool added);
    void editCancelled();
    void recordDeleted(qint64 position);
    void error(int number, const QString& text, bool* handled);

private:
    bool navigate(const std::function<qint64(qint64 current, qint64 count)>& target);
    void showState();

    engine::DBEngine& engine_;
    QString databaseName_;
    QString recordSource_;
    Parameters parameters_;
    bool readOnly_ = false;
    engine::RecordsetType recordsetType_ = engine::dbOpenDynaset;
    bool exclusive_ = false;
    std::shared_ptr<engine::Database> database_;
    std::shared_ptr<engine::Recordset> recordset_;
    QLabel* caption_;
    QToolButton* first_;
    QToolButton* previous_;
    QToolButton* next_;
    QToolButton* last_;
};

} // namespace forms
