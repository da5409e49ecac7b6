#pragma once

// Record sets: a dynaset (updatable, keyed by the base table's row key, rows read by key on
// demand), a snapshot (a static copy) or a forward-only stream, on a file or on a server.

#include "platform/engine/Access.h"
#include "platform/engine/Field.h"
#include "platform/engine/WriteMark.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

namespace sql { struct Statement; }
class BackendConnection;
class BackendWrite;
class Connection;
class Database;
struct RecordSource;
class RecordCursor;
class RowKeys;
class Cell;

enum RecordsetType : int {
    dbOpenTable = 1,
    dbOpenDynaset = 2,
    dbOpenSnapshot = 4,
    dbOpenForwardOnly = 8,
};

enum RecordsetOption : int {
    dbReadOnly = 4,
    dbAppendOnly = 8,
    dbFailOnError = 128,
    dbForwardOnly = 256,
    dbSeeChanges = 512,
};

enum EditModeValue : int {
    dbEditNone = 0,
    dbEditInProgress = 1,
    dbEditAdd = 2,
};

// A bookmark names one record of a record set and its clones for as long as they are open
// (see RowKeys.h).
using Bookmark = qint64;

class Recordset : public std::enable_shared_from_this<Recordset> {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    RecordsetType Type() const { return type_; }
    bool Updatable() const;
    QString Name() const;

    // Navigation
    bool IsBOF() const;
    bool IsEOF() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(qint64 rows);
    // Records known to the set: all of them for a dynaset and a snapshot; for a forward-only
    // set, those read so far.
    qint64 RecordCount() const;
    // A large dynaset reads its keys as they are needed: the records known so far, whether
    // their number is final, and reading on (up to `records` known, or all for -1).
    // RecordCount() and MoveLast() count the records without reading every key (MoveLast
    // reads the last ones); positions in between are read when a record there is reached.
    qint64 KnownRecordCount() const;
    bool IsPopulated() const;
    void Populate(qint64 records = -1);
    // Position of the current record, 0-based; -1 before the first and after the last.
    qint64 AbsolutePosition() const;
    void setAbsolutePosition(qint64 position);

    Bookmark bookmark() const;
    void setBookmark(Bookmark bookmark);
    Bookmark LastModified() const;

    // Fields
    int FieldCount() const { return int(fields_.size()); }
    Field& Fields(int index);
    Field& Fields(const QString& name);
    const std::vector<Field>& FieldList() const { return fields_; }
    // Value of a field in a record by position without moving the current record
    // (what a grid reads for the rows it shows).
    QVariant ValueAt(qint64 position, int field);
    // False when the record has been deleted from its table since the set read its keys.
    bool PresentAt(qint64 position);
    Bookmark BookmarkAt(qint64 position);
    // Position of the record with this bookmark, -1 if it is not (or no longer) in the set.
    qint64 PositionOf(Bookmark bookmark);

    // Changes
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    EditModeValue EditMode() const { return editMode_; }

    // Finding and filtering
    bool FindFirst(const QString& criteria);
    bool FindNext(const QString& criteria);
    bool NoMatch() const { return noMatch_; }
    QString Filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }
    // A new record set of the same source with Filter and-ed into its conditions.
    std::shared_ptr<Recordset> OpenRecordset(RecordsetType type = dbOpenDynaset, int options = 0);
    std::shared_ptr<Recordset> Clone();
    void Requery();
    // Adds every record of the set, first to last and each `copies` times in a row, to the
    // table of target: each field to the table's column of the same name (counters and
    // columns it lacks are left out), through one prepared INSERT in one transaction of
    // target, values converted by the column's type as every write converts them. Returns the
    // rows added; the current record stays.
    qint64 AppendRecordsTo(Database& target, const QString& table, int copies = 1);

    void Close();
    bool IsOpen() const { return open_; }
    std::shared_ptr<Database> database() const { return database_; }

private:
    friend class Field;
    friend std::shared_ptr<Recordset> openRecordset(Database&, const QString&, const sql::Statement&,
                                                    const std::vector<QVariant>&, RecordsetType, int);

    Recordset(std::shared_ptr<Database> database, std::shared_ptr<RecordSource> source,
              RecordsetType type, int options);
    void open();
    void openCursor(const std::shared_ptr<BackendConnection>& connection);
    // The file's connection of the set's database; nullptr on a server.
    Connection* file() const;
    void checkOpen() const;
    void checkCurrent() const;
    bool mayChange() const;
    qint64 here();                      // the current position, followed by key
    void moveTo(qint64 position);
    void discardEdit();
    void readEdited();   // the record being edited, read for its unchanged fields
    // The UPDATE that writes these fields, compares the fields as read when asked, and
    // returns the stored values of the `returned` ones.
    const QString& updateStatement(const std::vector<size_t>& changed, bool compared, const std::vector<size_t>& returned);
    // The base table's row with the key bound from placeholder `first` on.
    QString keyCondition(int first) const;
    // A write of one statement to the base table's row.
    std::unique_ptr<BackendWrite> beginRecordWrite();
    // Runs work that writes rows of the base table: the server's refusal reads as the file's.
    void writing(Change change, const std::function<void()>& work);
    void writeEdit(const std::vector<size_t>& changed, const std::vector<QVariant>& values);
    QString baseTable() const;
    QVariant currentValue(int field) const;
    QVariant readValue(int field) const;   // currentValue when the record's values are not at hand
    void setEditValue(int field, const QVariant& value);
    void describeFields();
    bool findFrom(qint64 start, const QString& criteria);
    std::unordered_set<qint64> matchingKeys(const QString& criteria);
    void holdTables(const std::shared_ptr<BackendConnection>& connection);
    void releaseTables();

    std::shared_ptr<Database> database_;
    std::shared_ptr<RecordSource> source_;
    std::shared_ptr<RecordCursor> cursor_;
    std::shared_ptr<RowKeys> rowKeys_;           // of a dynaset, kept across requeries
    std::shared_ptr<BackendConnection> tablesHeldOn_;   // while open: its tables may not be dropped
    RecordsetType type_;
    int options_;
    std::vector<Field> fields_;
    bool open_ = false;
    bool updatable_ = false;
    EditModeValue editMode_ = dbEditNone;
    std::vector<QVariant> editBuffer_;   // stored form, one per field
    std::vector<QVariant> editOriginal_; // the record as it was read, for the conflict check;
                                         // empty while the set has not read it
    std::optional<WriteMark> editMark_;  // the file's write mark when it was read
    std::vector<bool> editChanged_;
    Bookmark editBookmark_ = -1;
    Bookmark lastModified_ = -1;
    // Reads the record being edited before the connection writes anything else.
    class EditRead;
    std::unique_ptr<EditRead> editRead_;
    std::unordered_map<std::string, QString> updateStatements_;   // by the fields written and the checks
    bool noMatch_ = true;
    QString filter_;
    qint64 position_ = -1;        // -1 before the first record; RecordCount() after the last
    Bookmark currentKey_ = -1;
    bool currentDeleted_ = false;
    // The current record's values as the cursor last gave them, while its stamp holds: the
    // fields of one record are read one after another.
    mutable const Cell* shownRow_ = nullptr;
    mutable qint64 shownPosition_ = -1;
    mutable std::pair<quint64, quint64> shownStamp_;
};

} // namespace engine
