/*
 * Gives a program a current record to move, read, search, edit and delete over rows that a cursor
 * fetches, and turns an edit into one INSERT or UPDATE. Opening chooses the cursor, describes the
 * fields from its statement and stands on the first row; from then on a position, its bookmark and
 * a deleted flag say where the set is. Edit or AddNew fills a buffer in stored form, field writes
 * change that buffer, and Update writes the changed fields and then tells the cursor what became
 * of the record. Clones share the cursor and the row keys but have their own position and edit, so
 * a position is checked against its key before it is relied on. Moving gives up an edit that was
 * not written.
 */
#include "platform/engine/Recordset.h"

#include "platform/engine/Catalog.h"
#include "platform/engine/ColumnOrigin.h"
#include "platform/engine/Connection.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/RecordCursor.h"
#include "platform/engine/RowKeys.h"
#include "platform/engine/Statements.h"
#include "platform/engine/postgres/ServerCatalog.h"

#include <unordered_set>

namespace engine {

namespace {

QStringList fieldNames(const std::vector<Field>& fields)
{
    QStringList names;
    for (const Field& field : fields)
        names << field.Name();
    return names;
}

// Checks the shape, not the calendar: a 0 in the pattern stands for a digit and the other
// characters must match exactly. "2024-02-30 00:00:00" passes, "2024-2-3" fails on its length.
bool looksLikeStoredDate(const QString& text)
{
    // "YYYY-MM-DD HH:MM:SS", the one form dates are stored in.
    static const QString pattern = QStringLiteral("0000-00-00 00:00:00");
    // Equal lengths keep the index of the loop below inside both strings.
    if (text.size() != pattern.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool digit = pattern[i] == QLatin1Char('0');
        if (digit ? !text[i].isDigit() : text[i] != pattern[i])
            return false;
    }
    return true;
}

// The type of a computed column, from the first value that is not null.
DataType typeOfValue(const QVariant& value)
{
    // A whole number is Long only if it survives the cast to int: 70000 does, 3000000000 comes
    // back changed and so makes the column Double. Text that has the form of a stored date makes
    // it a Date column.
    switch (value.typeId()) {
    case QMetaType::LongLong: return value.toLongLong() == int(value.toLongLong()) ? dbLong : dbDouble;
    case QMetaType::Double: return dbDouble;
    case QMetaType::QByteArray: return dbLongBinary;
    default: return looksLikeStoredDate(value.toString()) ? dbDate : dbText;
    }
}

// Rows read before the set opened (a crosstab's pivoted rows), as the cursors hold them.
std::optional<std::vector<Row>> cellsOf(std::optional<std::vector<std::vector<QVariant>>> rows)
{
    // No rows given and an empty list of rows differ: with nothing given the cursor reads the
    // statement itself, while an empty list is a finished result without rows.
    if (!rows)
        return std::nullopt;
    std::vector<Row> cells;
    cells.reserve(rows->size());
    for (const std::vector<QVariant>& row : *rows) {
        Row& values = cells.emplace_back();
        values.reserve(row.size());
        for (const QVariant& value : row)
            values.emplace_back(value);
    }
    return cells;
}

[[noreturn]] void noCurrentRecord()
{
    throw EngineError(err::NoCurrentRecord, QStringLiteral("There is no current record."));
}

bool isServer(const Database& database) { return database.server() != nullptr; }

// Placeholder n for a value of a field of this type in the database's statements. The
// server reads a date's stored text as the column's type.
QString valueMark(const Database& database, int n, DataType type)
{
    // On the server a date in place 3 becomes CAST($3 AS timestamp(0)); other types, and each
    // value for a file, get the bare placeholder.
    const QString mark = placeholder(database.backend().dialect(), n);
    return isServer(database) && type == dbDate ? QStringLiteral("CAST(%1 AS timestamp(0))").arg(mark) : mark;
}

// The same for a value written into a column of a table. A Yes/No column written Null takes
// its default, as the file's column does by itself.
QString writtenMark(const Database& database, const QString& table, const QString& column, DataType type, int n)
{
    const QString mark = valueMark(database, n, type);
    if (!isServer(database) || type != dbBoolean)
        return mark;
    // A table or column the catalog does not know, or one without a default, falls back to 0, so a
    // Null in place 2 is then written through coalesce($2, 0).
    const postgres::ServerTable* found = database.serverCatalog().table(table);
    const postgres::ServerColumn* written = found ? found->column(column) : nullptr;
    const QString fallback = written && !written->defaultSql.isEmpty() ? written->defaultSql : QStringLiteral("0");
    return QStringLiteral("coalesce(%1, %2)").arg(mark, fallback);
}

// Whether a value as the statements bind it reads back from the field's column exactly so,
// so that the set may keep it without reading the record again. The server stores what it
// is given, but for amounts of money (kept to four decimals) and a Null a column may replace
// with its default.
bool keptAsWritten(const Database& database, const QVariant& bound, DataType type, const QString& declaredType)
{
    if (!isServer(database))
        return readsBackAsWritten(bound, declaredType);
    return !bound.isNull() && type != dbCurrency;
}

// The record set's bookmarks: the row key itself where it is the file's rowid or a
// server's counter, which no write through the set changes.
std::shared_ptr<RowKeys> rowKeysOf(const Database& database, const RecordSource& source)
{
    // `whole` says that the key can itself be the bookmark. For a server that takes a primary key
    // of one column which is a counter; a key of several columns, a key that is no counter or a
    // table the catalog does not know leaves it false.
    const int columns = int(source.keyColumns().size());
    bool whole = !isServer(database);
    if (!whole && columns == 1) {
        const postgres::ServerTable* table = database.serverCatalog().table(source.statement.select.baseTable);
        const QStringList key = table ? table->primaryKey() : QStringList();
        const postgres::ServerColumn* column = key.size() == 1 ? table->column(key.front()) : nullptr;
        whole = column && column->shape.autoIncrement;
    }
    return std::make_shared<RowKeys>(columns, whole);
}

} // namespace

// Reads nothing yet. The set is usable after open(), or after Clone() has given it a cursor and
// fields.
Recordset::Recordset(std::shared_ptr<Database> database, std::shared_ptr<RecordSource> source,
                     RecordsetType type, int options)
    : database_(std::move(database)), source_(std::move(source)), type_(type), options_(options)
{
}

// The edit goes first, because a postponed read is registered with the connection and refers back
// to this object. The hold on the tables is registered under this object's address, so it must end
// with it as well.
Recordset::~Recordset()
{
    discardEdit();
    releaseTables();
}

void Recordset::holdTables(const std::shared_ptr<BackendConnection>& connection)
{
    // An earlier hold is given back first, so that a requery does not leave two behind. The
    // connection is remembered in order that the release goes to the one on which the hold was
    // taken.
    releaseTables();
    connection->useTables(this, source_->statement.tables);
    tablesHeldOn_ = connection;
}

void Recordset::releaseTables()
{
    if (tablesHeldOn_)
        tablesHeldOn_->releaseTables(this);
    tablesHeldOn_.reset();
}

// Null for a server. Callers use that as the test for what a file alone has here: the write lock
// and its marks.
Connection* Recordset::file() const { return isServer(*database_) ? nullptr : &database_->connection(); }

// Serves the first opening and each requery. The order matters: the cursor comes first, then
// updatable_, which the field descriptions use, and the move to the first record last.
void Recordset::open()
{
    const std::shared_ptr<BackendConnection> connection = database_->sharedBackend();
    holdTables(connection);
    // The server's refusal to read a table reads as the file's.
    bool anyRecord = false;
    asAccount(*database_, source_->statement, std::nullopt, [&] {
        openCursor(connection);
        anyRecord = cursor_->reach(0);   // a stream's first row types its computed columns
    });
    // The pointer led into the rows of the cursor before. It has to be cleared here, since a new
    // cursor's own stamp starts at 0 again and could equal the remembered one.
    shownRow_ = nullptr;
    // Writing needs a cursor that knows its rows by key, no read-only option and the right to
    // update the base table. A snapshot or a stream is therefore read-only.
    updatable_ = cursor_->keyed() && !(options_ & dbReadOnly)
        && database_->mayWrite(baseTable(), Change::Update);
    open_ = true;
    describeFields();
    moveTo(anyRecord ? 0 : -1);
}

// Settles what the set really is and writes that back into type_. A dynaset or table whose source
// has no usable key, or whose join is seen to repeat keys, becomes a snapshot, and stays one when
// it is requeried.
void Recordset::openCursor(const std::shared_ptr<BackendConnection>& connection)
{
    const bool forwardOnly = type_ == dbOpenForwardOnly || (options_ & dbForwardOnly);
    // The rows are moved into a cursor in two places, but one opening reaches just one of them:
    // the stream's branch sets cursor_, which rules out the snapshot below. A keyset that is
    // turned down has not touched them.
    std::optional<std::vector<Row>> firstRows = cellsOf(std::exchange(source_->firstRows, std::nullopt));
    if (forwardOnly) {
        type_ = dbOpenForwardOnly;
        cursor_ = std::make_shared<ForwardCursor>(connection, *source_, std::move(firstRows));
    } else if ((type_ == dbOpenDynaset || type_ == dbOpenTable) && source_->keyable()) {
        // The row keys outlive a requery, so bookmarks given out earlier are looked up in the same
        // table of keys by the new cursor.
        if (!rowKeys_)
            rowKeys_ = rowKeysOf(*database_, *source_);
        auto keyset = std::make_shared<KeysetCursor>(connection, *source_, rowKeys_);
        // This judges the keys read so far. Repeats that show up later are caught by mayChange().
        if (keyset->keysUnique()) {
            cursor_ = keyset;
            type_ = dbOpenDynaset;
        }
    }
    // Relies on cursor_ being empty when the opening began, which is why Requery() resets it: a
    // cursor left over would be kept here in place of a new one.
    if (!cursor_) {
        type_ = type_ == dbOpenForwardOnly ? type_ : dbOpenSnapshot;
        cursor_ = std::make_shared<SnapshotCursor>(connection, *source_, std::move(firstRows));
    }
}

QString Recordset::baseTable() const { return source_->statement.select.baseTable; }

// The type of a column is taken from the first source that has one: its declared type, then the
// type the statement gives its last columns, then the values themselves.
void Recordset::describeFields()
{
    BackendStatement& statement = cursor_->describing();
    const int columns = cursor_->fieldCount();
    fields_.clear();
    fields_.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c) {
        Field field;
        field.name_ = statement.columnName(c);
        const ColumnOrigin origin = columnOrigin(*database_, statement, c);
        field.sourceTable_ = origin.table;
        field.sourceField_ = origin.column;
        field.declaredType_ = origin.declaredType;
        if (const auto shape = shapeOfDeclaredType(field.declaredType_)) {
            field.type_ = shape->type;
            field.size_ = shape->size;
            if (!field.sourceField_.isEmpty()) {
                // The counter and required flags belong to a real column of a table, so a computed
                // column that merely has a declared type gets neither. A Yes/No column does not
                // count as required, because a Null written to it becomes its default.
                if (origin.counter)
                    field.attributes_ |= dbAutoIncrField;
                field.required_ = origin.required && field.type_ != dbBoolean;
            }
        } else if (c >= columns - source_->typedColumns && source_->typedColumnsType) {
            // With 10 columns of which typedColumns is 7, columns 3 to 9 take this type and
            // columns 0 to 2 go on to be typed by their values.
            field.type_ = *source_->typedColumnsType;
            field.size_ = defaultSize(field.type_);
        } else {
            // A computed column: typed by its values (a few rows are enough).
            field.type_ = dbText;
            // Looks at rows already known, at most 64, so describing the fields does not read the
            // set to its end. For a stream that is the one row open() has read. If each value seen
            // is Null the column stays Text.
            for (qint64 r = 0; r < std::min<qint64>(cursor_->count(), 64); ++r) {
                const RowValues row = cursor_->row(r);
                if (row && !row[c].isNull()) {
                    field.type_ = typeOfValue(row[c].stored());
                    break;
                }
            }
            field.size_ = defaultSize(field.type_);
        }
        field.attributes_ |= (field.type_ == dbText || field.type_ == dbMemo || field.type_ == dbLongBinary)
            ? dbVariableField : dbFixedField;
        // Only columns of the base table can be written. Columns of a joined table, computed
        // columns and the counter are shown but refuse a value in setEditValue().
        field.dataUpdatable_ = updatable_ && !field.sourceField_.isEmpty()
            && field.sourceTable_.compare(baseTable(), Qt::CaseInsensitive) == 0
            && !(field.attributes_ & dbAutoIncrField);
        if (field.dataUpdatable_)
            field.attributes_ |= dbUpdatableField;
        // A field reads and writes through its record set by this pointer and this index, so a
        // copied list of fields needs its owners set again, as Clone() does.
        field.owner_ = this;
        field.index_ = c;
        fields_.push_back(field);
    }
}

// open_ has to be tested first: Close() leaves updatable_ as it was but takes the cursor away,
// which mayChange() would use.
bool Recordset::Updatable() const { return open_ && mayChange(); }

bool Recordset::mayChange() const
{
    // Keys read later may show that a join repeats rows: such a set is read-only from then.
    return updatable_ && cursor_->keysUnique();
}
QString Recordset::Name() const { return source_->name; }

// The set shares ownership of the database object, so the object is still there after the database
// was closed. That is why its own state is asked as well.
void Recordset::checkOpen() const
{
    if (!open_)
        throw EngineError(err::ObjectInvalid, QStringLiteral("The record set is closed."));
    if (!database_->IsOpen())
        throw EngineError(err::ObjectInvalid, QStringLiteral("The database of the record set is closed."));
}

// Gives the position of the current record after making sure it still is that record. Suppose the
// set stands at position 5 on key 42 and a clone deletes position 2: key 42 is now at 4, and
// position_ follows it. If the key is no longer found, the record counts as deleted and the
// position stays. Snapshots and streams are not checked, as no rows are added to or removed from
// them through a set.
qint64 Recordset::here()
{
    checkOpen();
    if (cursor_->keyed() && currentKey_ >= 0 && !currentDeleted_) {
        const qint64 count = cursor_->count();
        if (position_ < 0 || position_ >= count || cursor_->key(position_) != currentKey_) {
            // A clone deleted or added rows: find the record again by its key.
            const qint64 found = cursor_->positionOf(currentKey_);
            if (found >= 0)
                position_ = found;
            else
                currentDeleted_ = true;
        }
    }
    return position_;
}

// Does not look the record up again, so callers that change the record call here() first.
void Recordset::checkCurrent() const
{
    checkOpen();
    const qint64 count = cursor_->count();
    if (position_ < 0 || position_ >= count || count == 0)
        noCurrentRecord();
    if (currentDeleted_)
        throw EngineError(err::RecordDeleted, QStringLiteral("The record has been deleted."));
}

// Position -1 stands before the first record and count() behind the last; both leave no key. In a
// set of 10 records moveTo(12) ends at 10. The count is taken after reach(), because reading on
// can raise it. The edit is not touched here: callers give it up themselves.
void Recordset::moveTo(qint64 position)
{
    // A position in the gap between the keys read from either end is read first.
    const bool inSet = position >= 0 && cursor_->reach(position);
    position_ = std::clamp<qint64>(position, -1, cursor_->count());
    currentDeleted_ = false;
    currentKey_ = inSet ? cursor_->key(position_) : -1;
}

void Recordset::discardEdit()
{
    // Goes first, which takes the postponed read off the connection. An emptied editOriginal_
    // means "not read yet" to it, so left registered it would read the record for an edit that no
    // longer exists.
    editRead_.reset();
    editMode_ = dbEditNone;
    editBuffer_.clear();
    editOriginal_.clear();
    editMark_.reset();
    editChanged_.clear();
}

// An empty set is at its beginning and at its end at once, whatever the position says.
bool Recordset::IsBOF() const
{
    checkOpen();
    return cursor_->count() == 0 || position_ < 0;
}

bool Recordset::IsEOF() const
{
    checkOpen();
    return cursor_->count() == 0 || position_ >= cursor_->count();
}

// The edit is given up before the set is found to be empty, so a move that fails loses it too.
// setAbsolutePosition() and setBookmark() check first and keep it on failure.
void Recordset::MoveFirst()
{
    checkOpen();
    discardEdit();
    if (!cursor_->reach(0))
        noCurrentRecord();
    moveTo(0);
}

void Recordset::MoveLast()
{
    checkOpen();
    discardEdit();
    if (type_ == dbOpenForwardOnly)
        throw EngineError(err::OperationNotSupported, QStringLiteral("A forward-only record set cannot move to its last record."));
    // Settling the count is enough here: a keyset can count its rows and read the last keys from
    // the end, leaving those in the middle for later.
    cursor_->settleCount();
    if (cursor_->count() == 0)
        noCurrentRecord();
    cursor_->reach(cursor_->count() - 1);
    moveTo(cursor_->count() - 1);
}

// Stepping beyond the last record is no error: the position becomes count() and IsEOF() turns
// true. Another step from there throws. After a delete at position 2 of 5 records the next
// position is 2 again, where the former record 3 now stands; without the delete it would be 3.
void Recordset::MoveNext()
{
    const qint64 position = here();
    // Deleting the last record leaves the set just before its end: moving on reaches it.
    if (IsEOF() && !(currentDeleted_ && position >= 0))
        noCurrentRecord();
    discardEdit();
    // After a delete the following record has moved into the current position already.
    const qint64 next = currentDeleted_ && cursor_->keyed() ? position : position + 1;
    cursor_->reach(next);
    moveTo(next);
}

// From behind the end this comes to the last record, and from the first record to -1, which
// IsBOF() reports. It throws only when the set already is before its first record, is empty or is
// forward-only.
void Recordset::MovePrevious()
{
    const qint64 position = here();
    if (IsBOF())
        noCurrentRecord();
    discardEdit();
    if (type_ == dbOpenForwardOnly)
        throw EngineError(err::OperationNotSupported, QStringLiteral("A forward-only record set cannot move back."));
    moveTo(position - 1);
}

// A target outside the set throws and leaves the position alone, unlike a single step, which may
// stop just outside. From position 3, Move(-5) aims at -2 and fails. The edit is given up in
// either case.
void Recordset::Move(qint64 rows)
{
    const qint64 position = here();
    discardEdit();
    const qint64 target = position + rows;
    // The count may be that of the rows read so far, so the target is read up to before it is
    // compared with the count.
    cursor_->reach(target);
    if (target < 0 || target >= cursor_->count())
        noCurrentRecord();
    moveTo(target);
}

// May read on although it is const. For a stream nothing more is read, and the number is that of
// the rows passed so far.
qint64 Recordset::RecordCount() const
{
    checkOpen();
    cursor_->settleCount();
    return cursor_->count();
}

qint64 Recordset::KnownRecordCount() const
{
    checkOpen();
    return cursor_->count();
}

bool Recordset::IsPopulated() const
{
    checkOpen();
    return cursor_->populated();
}

// A negative number reads everything. Otherwise the number is a count, not a position:
// Populate(100) makes the rows up to position 99 known. The current record does not move.
void Recordset::Populate(qint64 records)
{
    checkOpen();
    if (records < 0)
        cursor_->populate();
    else
        cursor_->reach(records - 1);
}

qint64 Recordset::AbsolutePosition() const
{
    checkOpen();
    return (position_ >= 0 && position_ < cursor_->count()) ? position_ : -1;
}

void Recordset::setAbsolutePosition(qint64 position)
{
    checkOpen();
    cursor_->reach(position);
    // Tested after reach(), since a set still being read knows more positions afterwards. A
    // position that does not exist leaves both the current record and a running edit as they were.
    if (position < 0 || position >= cursor_->count())
        throw EngineError(err::InvalidArgument, QStringLiteral("There is no record at position %1.").arg(position));
    discardEdit();
    moveTo(position);
}

// For a keyed set this names the record wherever it moves to; for a snapshot or a stream it is the
// position itself.
Bookmark Recordset::bookmark() const
{
    checkCurrent();
    return currentKey_;
}

void Recordset::setBookmark(Bookmark bookmark)
{
    checkOpen();
    const qint64 position = cursor_->positionOf(bookmark);
    if (position < 0)
        throw EngineError(err::InvalidBookmark, QStringLiteral("The bookmark does not name a record of this set."));
    discardEdit();
    moveTo(position);
}

Bookmark Recordset::LastModified() const
{
    checkOpen();
    if (lastModified_ < 0)
        noCurrentRecord();
    return lastModified_;
}

// The reference leads into fields_, which a requery clears and fills again, so it must not be kept
// across one.
Field& Recordset::Fields(int index)
{
    // Read for every value of every record: the checks first, the words only when one fails.
    if (open_ && database_->IsOpen() && index >= 0 && index < int(fields_.size()))
        return fields_[size_t(index)];
    checkOpen();
    throw EngineError(err::ItemNotFound, QStringLiteral("The record set has no field number %1.").arg(index));
}

Field& Recordset::Fields(const QString& name)
{
    checkOpen();
    // The first match wins. Where a join gives two fields the same name, the qualified form below
    // is the way to the second.
    for (Field& field : fields_) {
        if (field.Name().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    // A qualified name ("Shipments.Late") names the field of that table.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The name is split at its last dot, so "a.b.c" means column c of table "a.b". A dot in first
    // place leaves no table name and is not split.
    if (dot > 0) {
        const QString table = name.left(dot), column = name.mid(dot + 1);
        for (Field& field : fields_) {
            if (field.SourceTable().compare(table, Qt::CaseInsensitive) == 0
                && field.SourceField().compare(column, Qt::CaseInsensitive) == 0)
                return field;
        }
    }
    throw EngineError(err::ItemNotFound, QStringLiteral("The record set has no field named '%1'.").arg(name));
}

// The short way for reading field after field of one record: the row pointer from the last full
// read is used again while nothing can have moved it. The stamp covers changes in the cursor and
// in the connection. Anything else, including a running edit, goes through readValue().
QVariant Recordset::currentValue(int field) const
{
    if (shownRow_ && editMode_ == dbEditNone && shownPosition_ == position_ && !currentDeleted_ && open_
        && database_->IsOpen() && shownStamp_ == cursor_->stamp())
        return shownRow_[field].presented(fields_[size_t(field)].type_);
    return readValue(field);
}

QVariant Recordset::readValue(int field) const
{
    // An empty editOriginal_ during an edit means that reading the record was put off. A field
    // already given a new value is answered from the buffer without reading; any other field needs
    // the stored record now.
    if (editMode_ == dbEditInProgress && editOriginal_.empty() && !editChanged_[size_t(field)])
        const_cast<Recordset*>(this)->readEdited();
    // In an added record, fields not yet set read as Null, because the buffer starts that way.
    if (editMode_ != dbEditNone)
        return presentedValue(editBuffer_[size_t(field)], fields_[size_t(field)].type_);
    const qint64 position = const_cast<Recordset*>(this)->here();
    if (position < 0 || position >= cursor_->count() || currentDeleted_)
        checkCurrent();   // says which
    const RowValues row = cursor_->row(position);
    if (!row)
        throw EngineError(err::RecordDeleted, QStringLiteral("The record has been deleted by another user."));
    // Remembered for currentValue(). The pointer belongs to the cursor and is good only as long as
    // the stamp stays the same.
    shownRow_ = row;
    shownPosition_ = position;
    shownStamp_ = cursor_->stamp();
    return row[field].presented(fields_[size_t(field)].type_);
}

// Reads a row without moving to it and without regard to a running edit. A position outside the
// set, a row gone from its table and an unknown field each give an empty value; PresentAt() tells
// a missing row from one that holds Null.
QVariant Recordset::ValueAt(qint64 position, int field)
{
    checkOpen();
    if (!cursor_->reach(position))
        return QVariant();
    const RowValues row = cursor_->row(position);
    if (!row || field < 0 || field >= int(fields_.size()))
        return QVariant();
    return row[field].presented(fields_[size_t(field)].type_);
}

bool Recordset::PresentAt(qint64 position)
{
    checkOpen();
    return cursor_->reach(position) && cursor_->row(position) != nullptr;
}

Bookmark Recordset::BookmarkAt(qint64 position)
{
    checkOpen();
    if (!cursor_->reach(position))
        throw EngineError(err::InvalidArgument, QStringLiteral("There is no record at position %1.").arg(position));
    return cursor_->key(position);
}

// Gives -1 for a bookmark that is not in the set, where BookmarkAt() throws for a position that
// does not exist.
qint64 Recordset::PositionOf(Bookmark bookmark)
{
    checkOpen();
    return cursor_->positionOf(bookmark);
}

// ---------------------------------------------------------------------------------------

void Recordset::AddNew()
{
    checkOpen();
    if (!mayChange())
        throw EngineError(err::ReadOnly, QStringLiteral("The record set '%1' cannot be updated.").arg(source_->name));
    discardEdit();
    // Fields left alone are marked unchanged and are not named in the INSERT, so the table's own
    // defaults apply to them. The current record stays where it is.
    editBuffer_.assign(fields_.size(), QVariant());
    editChanged_.assign(fields_.size(), false);
    editMode_ = dbEditAdd;
}

void Recordset::Edit()
{
    // Must come before the check: it finds the record again if a clone has shifted the rows, or
    // marks it deleted.
    here();
    checkCurrent();
    if (!mayChange())
        throw EngineError(err::ReadOnly, QStringLiteral("The record set '%1' cannot be updated.").arg(source_->name));
    // The record as the set holds it, for the conflict check of Update. One it does not hold
    // is read now, unless the connection holds the file's write lock: then no other program
    // can change it before Update, and it is read when a field of it is or before anything
    // else on the connection writes.
    const bool held = cursor_->holds(position_);
    Connection* const fileConnection = file();
    const bool later = !held && fileConnection && fileConnection->holdsWriteLock();
    const RowValues row = later ? nullptr : cursor_->row(position_);
    if (!later && !row)
        throw EngineError(err::RecordDeleted, QStringLiteral("The record has been deleted by another user."));
    editBuffer_.assign(fields_.size(), QVariant());
    editOriginal_.clear();
    editMark_.reset();
    if (row) {
        for (size_t i = 0; i < fields_.size(); ++i)
            editBuffer_[i] = row[i].stored();
        // The buffer takes the new values while this copy keeps what was read, for the comparison
        // in Update(). The mark beside it can make that comparison unnecessary.
        editOriginal_ = editBuffer_;
        editMark_ = cursor_->readMark(position_);
    }
    editChanged_.assign(fields_.size(), false);
    // The edit is tied to the key, not to the position, so Update() writes this record even if
    // rows move in between.
    editBookmark_ = currentKey_;
    editMode_ = dbEditInProgress;
    if (later)
        editRead_ = std::make_unique<EditRead>(*this, *fileConnection);
}

// A read of the edited record that has been put off. It stays registered with the connection for
// as long as it lives, and by its own address, which is why it cannot be copied.
class Recordset::EditRead final : public Connection::PendingRead {
public:
    EditRead(Recordset& owner, Connection& connection) : owner_(owner), connection_(connection)
    {
        connection_.addPendingRead(this);
    }
    ~EditRead() override { connection_.removePendingRead(this); }
    EditRead(const EditRead&) = delete;
    EditRead& operator=(const EditRead&) = delete;

    void finish() override
    {
        // The record may have been read already because one of its other fields was asked for.
        // Reading again would replace the original values with later ones.
        if (!owner_.editOriginal_.empty())
            return;
        try {
            owner_.readEdited();
        } catch (const EngineError&) {
            // Gone from its table: Update finds no record to write and says so.
        }
    }

private:
    Recordset& owner_;
    Connection& connection_;
};

// Catches up on what Edit() put off, either when an unchanged field is read or when the connection
// calls for it before another write.
void Recordset::readEdited()
{
    here();
    const RowValues row = currentDeleted_ ? nullptr : cursor_->row(position_);
    if (!row)
        throw EngineError(err::RecordDeleted, QStringLiteral("The record has been deleted by another user."));
    // From here on editOriginal_ is no longer empty, which is the sign that the read has been
    // done.
    editOriginal_.resize(fields_.size());
    editMark_ = cursor_->readMark(position_);
    for (size_t i = 0; i < fields_.size(); ++i) {
        editOriginal_[i] = row[i].stored();
        // A value set before the record was read must survive the read, so only untouched fields
        // are filled in.
        if (!editChanged_[i])
            editBuffer_[i] = editOriginal_[i];
    }
}

void Recordset::setEditValue(int field, const QVariant& value)
{
    checkOpen();
    if (editMode_ == dbEditNone)
        throw EngineError(err::UpdateWithoutEdit, QStringLiteral("Use Edit or AddNew before changing a field."));
    const Field& f = fields_[size_t(field)];
    if (!f.dataUpdatable_)
        throw EngineError(err::FieldNotUpdatable, QStringLiteral("The field '%1' cannot be updated.").arg(f.name_));
    // Converted on the way in, so the buffer holds the stored form throughout and can be bound to
    // a statement as it is. Reading the field back converts it for show again.
    editBuffer_[size_t(field)] = storedValue(value, f.type_, f.size_, f.name_);
    editChanged_[size_t(field)] = true;
}

void Recordset::CancelUpdate()
{
    checkOpen();
    if (editMode_ == dbEditNone)
        throw EngineError(err::UpdateWithoutEdit, QStringLiteral("There is no change to cancel."));
    if (cursor_->keyed() && editBookmark_ >= 0)
        cursor_->forget(editBookmark_, position_);   // the next read shows the record as stored now
    discardEdit();
}

// The placeholders are numbered in the order in which writeEdit() binds them, and the two must be
// changed together. With two changed fields, a key of one column and three updatable fields
// compared, 1 and 2 are the new values, 3 is the key and 4 to 6 are the values as read.
const QString& Recordset::updateStatement(const std::vector<size_t>& changed, bool compared,
                                         const std::vector<size_t>& returned)
{
    // The text depends on which fields change, on whether they are compared and on which come
    // back, so these make up the key. A program that writes the same fields in record after record
    // has the statement composed once.
    std::string shape(reinterpret_cast<const char*>(changed.data()), changed.size() * sizeof(size_t));
    shape += compared ? 'c' : '-';
    shape.append(reinterpret_cast<const char*>(returned.data()), returned.size() * sizeof(size_t));
    if (const auto found = updateStatements_.find(shape); found != updateStatements_.end())
        return found->second;
    // The changed values, the key, then the fields as read.
    int n = 0;
    QStringList assignments;
    for (const size_t i : changed)
        assignments << sql::quoteIdentifier(fields_[i].sourceField_) + QStringLiteral(" = ")
                + writtenMark(*database_, baseTable(), fields_[i].sourceField_, fields_[i].type_, ++n);
    QString statement = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(sql::quoteIdentifier(baseTable()), assignments.join(QStringLiteral(", ")), keyCondition(n + 1));
    n += rowKeys_->columns();
    // A plain = is not true between two Nulls, so a record with an empty field would look changed
    // by someone else each time. These operators treat two Nulls as equal.
    const QString same = isServer(*database_) ? QStringLiteral(" IS NOT DISTINCT FROM ") : QStringLiteral(" IS ");
    // Each updatable field is compared, not just the changed ones: another user's change to any of
    // them is a conflict.
    for (const Field& f : fields_)
        if (compared && f.dataUpdatable_)
            statement += QStringLiteral(" AND ") + sql::quoteIdentifier(f.sourceField_) + same + valueMark(*database_, ++n, f.type_);
    QStringList names;
    for (const size_t i : returned)
        names << sql::quoteIdentifier(fields_[i].sourceField_);
    if (!returned.empty())
        statement += QStringLiteral(" RETURNING ") + names.join(QStringLiteral(", "));
    return updateStatements_.emplace(std::move(shape), statement).first->second;
}

// Numbers the key's columns from `first` on: for a key of two columns, keyCondition(4) uses places
// 4 and 5. The column names arrive already quoted.
QString Recordset::keyCondition(int first) const
{
    QStringList conditions;
    for (const QString& column : source_->keyColumns())
        conditions << column + QStringLiteral(" = ") + placeholder(database_->backend().dialect(), first++);
    return conditions.join(QStringLiteral(" AND "));
}

std::unique_ptr<BackendWrite> Recordset::beginRecordWrite()
{
    // One statement changes the record: inside a transaction the file needs no savepoint for
    // it, where the server does (a statement that fails there gives up the whole transaction).
    if (Connection* fileConnection = file())
        return std::make_unique<WriteTransaction>(*fileConnection, WriteTransaction::Extent::SingleStatement);
    return database_->backend().beginWrite();
}

void Recordset::Update()
{
    checkOpen();
    if (editMode_ == dbEditNone)
        throw EngineError(err::UpdateWithoutEdit, QStringLiteral("Use Edit or AddNew before Update."));
    editRead_.reset();   // this write needs no read of the record
    std::vector<size_t> changed;
    std::vector<QVariant> values;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].dataUpdatable_ && editChanged_[i]) {
            changed.push_back(i);
            values.push_back(editBuffer_[i]);
        }
    }
    // If the write throws, discardEdit() is not reached: the buffer stays, and the caller can
    // correct a value and try again or cancel.
    writing(editMode_ == dbEditAdd ? Change::Insert : Change::Update, [&] { writeEdit(changed, values); });
    discardEdit();
}

void Recordset::writing(Change change, const std::function<void()>& work)
{
    if (!isServer(*database_)) {
        work();
        return;
    }
    // Works on a copy, because the source is shared with the clones and must go on describing a
    // read.
    sql::Statement write = source_->statement;
    write.targetTable = baseTable();
    asAccount(*database_, write, change, work);
}

void Recordset::writeEdit(const std::vector<size_t>& changed, const std::vector<QVariant>& values)
{
    BackendConnection& connection = database_->backend();
    Connection* const fileConnection = file();
    const std::unique_ptr<BackendWrite> transaction = beginRecordWrite();
    if (editMode_ == dbEditAdd) {
        // The new row's key comes back from the write itself.
        QString statement;
        // An INSERT cannot have an empty list of columns, so a record with nothing set needs this
        // form of its own.
        if (changed.empty()) {
            statement = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(sql::quoteIdentifier(baseTable()));
        } else {
            QStringList names, marks;
            for (const size_t i : changed) {
                names << sql::quoteIdentifier(fields_[i].sourceField_);
                marks << writtenMark(*database_, baseTable(), fields_[i].sourceField_, fields_[i].type_, int(marks.size()) + 1);
            }
            statement = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(sql::quoteIdentifier(baseTable()), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        // The statement is kept by the connection and used again, so it is reset before binding in
        // case an earlier use ended halfway. After the key has been read it is run to its end and
        // reset before the commit.
        BackendStatement& insert = connection.cached(statement + QStringLiteral(" RETURNING ")
                                                     + source_->keyColumns().join(QStringLiteral(", ")));
        insert.reset();
        insert.bindAll(values);
        if (!insert.step())
            throw EngineError(err::Unexpected, QStringLiteral("The new record of '%1' gave no key.").arg(baseTable()));
        const Bookmark key = rowKeys_->read(insert, 0);
        while (insert.step()) {
        }
        insert.reset();
        transaction->commit();
        // The set learns of the record only after the commit, so a write that fails adds no key to
        // it.
        cursor_->appendKey(key);
        lastModified_ = key;
    } else if (!changed.empty()) {
        // A record read while this connection held the file's write lock it still holds, with
        // no row written since, is as the file holds it: no other program can have changed it,
        // and this one has not. Any other is compared as read, field by field.
        const std::optional<WriteMark> before = fileConnection ? fileConnection->writeMark() : std::nullopt;
        // The test that there is a mark at all is needed, since two empty marks would compare
        // equal and pass for "unchanged". If editOriginal_ is empty the read was put off under the
        // write lock, and there is nothing to compare with.
        const bool compared = editMode_ == dbEditInProgress && !editOriginal_.empty() && !(editMark_ && editMark_ == before);
        // The set that holds the record keeps its stored values: those the database keeps as
        // written are known, the others come back from the write itself.
        const bool held = cursor_->holds(position_);
        std::vector<bool> stored(fields_.size(), false);
        std::vector<QVariant> row(fields_.size());
        std::vector<size_t> returned;
        // Fields are asked back only if the set holds the record; otherwise it is read anew when
        // next shown. An amount of money written to a server as 1.23456 is kept to four decimals,
        // so it comes back from the write and the set shows what is really stored.
        for (size_t k = 0; held && k < changed.size(); ++k) {
            const size_t i = changed[k];
            stored[i] = true;
            row[i] = PreparedStatement::boundForm(values[k]);
            if (!keptAsWritten(*database_, row[i], fields_[i].type_, fields_[i].declaredType_))
                returned.push_back(i);
        }
        BackendStatement& update = connection.cached(updateStatement(changed, compared, returned));
        update.reset();
        update.bindAll(values);
        int next = int(values.size()) + 1;
        rowKeys_->bind(update, next, editBookmark_);
        next += rowKeys_->columns();
        for (size_t i = 0; compared && i < fields_.size(); ++i)
            if (fields_[i].dataUpdatable_)
                update.bind(next++, editOriginal_[i]);
        // Without returned fields the number of rows changed tells whether the record was met;
        // with them, a row coming back does.
        bool written = returned.empty() ? update.run() > 0 : update.step();
        for (size_t c = 0; written && c < returned.size(); ++c)
            row[returned[c]] = update.column(int(c));
        if (written && !returned.empty())
            while (update.step()) {
            }
        update.reset();
        // Nothing written means that the record is gone or that a compared field differs. Looking
        // for the key alone tells the two apart. The set drops what it holds of the record first,
        // so that the next read shows the present state.
        if (!written) {
            BackendStatement& exists = connection.cached(
                QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(sql::quoteIdentifier(baseTable()), keyCondition(1)));
            exists.reset();
            rowKeys_->bind(exists, 1, editBookmark_);
            const bool stillThere = exists.step();
            exists.reset();
            cursor_->forget(editBookmark_);
            if (stillThere)
                throw EngineError(err::WriteConflict,
                                  QStringLiteral("The record was changed by another user after you read it; your change was not saved."));
            throw EngineError(err::RecordDeleted, QStringLiteral("The record has been deleted by another user."));
        }
        // Taken before the commit, while the write's own transaction still holds the lock. A count
        // that went from 11 to 12 is this write alone and the held values keep their mark; at 13
        // something else was written too, and the next edit compares field by field.
        const std::optional<WriteMark> after = fileConnection ? fileConnection->writeMark() : std::nullopt;
        transaction->commit();
        // A record whose key the write changed is found by its new key from now on.
        const QStringList keyColumns = source_->keyColumns();
        // The bookmark stays the same while the key behind it changes. If the key is Region and
        // No, and No goes from 7 to 8, column 1 of this bookmark's key becomes 8. Done after the
        // commit, as a failed write must leave the old key in place.
        for (size_t k = 0; k < changed.size(); ++k)
            if (const qsizetype column = keyColumns.indexOf(sql::quoteIdentifier(fields_[changed[k]].sourceField_)); column >= 0)
                rowKeys_->change(editBookmark_, int(column), PreparedStatement::boundForm(values[k]));
        // Joined and computed columns are read again only when a column they follow changed.
        const QStringList& derivedFrom = source_->statement.select.derivedFrom;
        bool derivedChanged = false;
        for (size_t i = 0; i < fields_.size(); ++i)
            derivedChanged = derivedChanged
                || (editChanged_[i] && derivedFrom.contains(fields_[i].sourceField_, Qt::CaseInsensitive));
        // A joined or computed column may now have another value that the write did not return, so
        // the record is read again. Otherwise the known stored values are put in place and no read
        // is needed.
        if (derivedChanged)
            cursor_->forget(editBookmark_, position_);
        else
            cursor_->store(editBookmark_, position_, row, stored);
        // This write alone moved the mark on: what the set holds is as stored still.
        if (before && after && *after == WriteMark{before->transaction, before->changes + 1, before->generation})
            cursor_->carryMark(position_, *before, *after);
        lastModified_ = editBookmark_;
    } else {
        // An Update with no field changed runs no statement, yet the record still counts as the
        // one last modified.
        transaction->commit();
        lastModified_ = editBookmark_;
    }
}

// Adds each record of the set `copies` times to a table, which may be in another database, and
// gives the number added. Columns are matched by name without regard to case, and those without a
// partner are left to their defaults. The current record does not move.
qint64 Recordset::AppendRecordsTo(Database& target, const QString& table, int copies)
{
    checkOpen();
    if (target.readOnly() || !target.mayWrite(table, Change::Insert))
        throw EngineError(err::ReadOnly, QStringLiteral("Records cannot be added to '%1' here.").arg(table));
    // How each column takes its value, decided once: a stored column of the same type and no
    // larger passes its stored form on; anything else goes through the column's conversion.
    struct Column {
        int from;
        Field to;
        bool direct;
    };
    std::vector<Column> columns;
    QStringList names;
    const TableDef definition = target.TableDefs(table);
    for (const Field& to : definition.FieldList()) {
        // Counters are left out, so the target numbers the new records itself.
        if (to.Attributes() & dbAutoIncrField)
            continue;
        for (size_t i = 0; i < fields_.size(); ++i) {
            const Field& from = fields_[i];
            if (from.name_.compare(to.Name(), Qt::CaseInsensitive) != 0)
                continue;
            // Text of size 20 goes into a column of size 50 as it is. Text of size 50 into one of
            // size 20, or text whose size is not known, takes the conversion, which is given the
            // target's size.
            const bool direct = !from.sourceField_.isEmpty() && from.type_ == to.Type()
                && (from.type_ != dbText || (from.size_ > 0 && from.size_ <= to.Size()));
            columns.push_back({int(i), to, direct});
            names << sql::quoteIdentifier(to.Name());
            break;
        }
    }
    // Without a common column nothing is written, not even empty records.
    if (columns.empty())
        return 0;
    QStringList marks;
    for (const Column& column : columns)
        marks << writtenMark(target, definition.Name(), column.to.Name(), column.to.Type(), int(marks.size()) + 1);
    BackendConnection& connection = target.backend();
    // One transaction spans all the records, and its commit comes after the last of them.
    const std::unique_ptr<BackendWrite> transaction = connection.beginWrite();
    const std::unique_ptr<BackendStatement> statement = connection.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(sql::quoteIdentifier(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    BackendStatement& insert = *statement;
    qint64 added = 0;
    std::vector<QVariant> stored(columns.size());
    // reach() reads on as the loop goes, so the set need not be populated beforehand. A stream is
    // used up by this.
    for (qint64 position = 0; cursor_->reach(position); ++position) {
        const RowValues row = cursor_->row(position);
        if (!row)
            continue;   // gone from its table since the set read its keys
        for (size_t c = 0; c < columns.size(); ++c) {
            const Column& column = columns[c];
            const Cell& value = row[column.from];
            stored[c] = column.direct ? value.stored()
                                      : storedValue(value.presented(fields_[size_t(column.from)].type_),
                                                    column.to.Type(), column.to.Size(), column.to.Name());
        }
        for (int copy = 0; copy < copies; ++copy) {
            insert.reset();
            for (size_t c = 0; c < stored.size(); ++c)
                insert.bind(int(c) + 1, stored[c]);
            insert.run();
            ++added;
        }
    }
    transaction->commit();
    return added;
}

void Recordset::Delete()
{
    here();
    checkCurrent();
    // updatable_ stands for the right to update; deleting needs a right of its own.
    if (!mayChange() || !database_->mayWrite(baseTable(), Change::Delete))
        throw EngineError(err::ReadOnly, QStringLiteral("Records of '%1' cannot be deleted here.").arg(source_->name));
    discardEdit();
    writing(Change::Delete, [&] {
        const std::unique_ptr<BackendWrite> transaction = beginRecordWrite();
        BackendStatement& remove = database_->backend().cached(
            QStringLiteral("DELETE FROM %1 WHERE %2").arg(sql::quoteIdentifier(baseTable()), keyCondition(1)));
        remove.reset();
        // The record is found by its key alone. Its values are not compared with those read, and
        // one that is already gone is treated as deleted.
        rowKeys_->bind(remove, 1, currentKey_);
        remove.run();
        transaction->commit();
    });
    // The records behind move up by one, so position_ now holds the next record or the end. The
    // flag keeps that record from being read as the current one until the set is moved.
    cursor_->removeKey(currentKey_);
    currentDeleted_ = true;
}

// ---------------------------------------------------------------------------------------

// The keys (positions of a copy) of the records that meet the criteria.
std::unordered_set<qint64> Recordset::matchingKeys(const QString& criteria)
{
    BackendConnection& connection = database_->backend();
    const DatabaseCatalog catalog(*database_);
    const sql::Options options = translationOptions(*database_);
    std::unordered_set<qint64> matching;
    if (cursor_->keyed()) {
        // The criteria are added to the set's own conditions and the database does the matching;
        // what comes back are bookmarks, to be compared with the cursor's keys.
        const RecordSource narrowed =
            filtered(*source_, criteria, catalog, database_->TableDefNames(), fieldNames(fields_), options);
        // A join that repeats rows repeats keys, which a set of keys does not tell apart.
        const std::unique_ptr<BackendStatement> keys = prepareKeys(connection, narrowed, RecordSource::Keys::Forward,
                                                                   !narrowed.statement.select.keyFrom.isEmpty());
        keys->bindAll(narrowed.values);
        while (keys->step())
            matching.insert(rowKeys_->find(*keys, 0));
    } else {
        // Positions of a copy: number its rows in the order they were read.
        RecordSource numbered = *source_;
        // Marking the select as compound makes filtered() wrap the numbered rows instead of adding
        // the criteria inside. The numbers are thus given before any row is left out: if only row
        // 3 matches it still has position 3, the key the snapshot knows it by.
        numbered.statement.kind = sql::Statement::Kind::Select;
        numbered.statement.select = sql::SelectParts();
        numbered.statement.select.compound = true;
        numbered.statement.sql = QStringLiteral("SELECT row_number() OVER () - 1 AS \"tv_position\", * FROM (%1) AS \"tv_numbered\"")
                                     .arg(source_->selectSql());
        const RecordSource narrowed = filtered(numbered, criteria, catalog, {}, fieldNames(fields_), options);
        const std::unique_ptr<BackendStatement> positions =
            connection.prepare(QStringLiteral("SELECT \"tv_position\" FROM (%1) AS \"tv_positions\"").arg(narrowed.selectSql()));
        positions->bindAll(narrowed.values);
        while (positions->step())
            matching.insert(positions->columnInt(0));
    }
    return matching;
}

// Runs the criteria once as a query, then walks the keys from `start` for the first that matched,
// so the record found follows the order of the set. Without a match, the current record and a
// running edit stay as they are.
bool Recordset::findFrom(qint64 start, const QString& criteria)
{
    checkOpen();
    if (type_ == dbOpenForwardOnly)
        throw EngineError(err::OperationNotSupported, QStringLiteral("A forward-only record set cannot search."));
    std::unordered_set<qint64> matching;
    try {
        matching = matchingKeys(criteria);
    } catch (const EngineError& error) {
        // A criteria the dialect cannot read is a syntax error of the Find.
        if (error.number() == err::SyntaxInExpression)
            throw EngineError(err::SyntaxInFind, error.text());
        throw;
    }
    // The search has to see each key, and a keyset may have read only some of them so far.
    cursor_->populate();
    // Before the first record the position is -1, so FindNext() passes 0; from position 4 it
    // passes 5 and does not find the current record again.
    for (qint64 p = std::max<qint64>(start, 0); p < cursor_->count(); ++p) {
        if (matching.count(cursor_->key(p))) {
            discardEdit();
            moveTo(p);
            noMatch_ = false;
            return true;
        }
    }
    noMatch_ = true;
    return false;
}

bool Recordset::FindFirst(const QString& criteria) { return findFrom(0, criteria); }
bool Recordset::FindNext(const QString& criteria) { return findFrom(here() + 1, criteria); }

// The filter takes effect in the set opened here; this one keeps its rows. The new set has a
// source of its own, so the conditions added do not reach this set or its clones.
std::shared_ptr<Recordset> Recordset::OpenRecordset(RecordsetType type, int options)
{
    checkOpen();
    const DatabaseCatalog catalog(*database_);
    auto source = std::make_shared<RecordSource>(
        filtered(*source_, filter_, catalog, database_->TableDefNames(), fieldNames(fields_), translationOptions(*database_)));
    std::shared_ptr<Recordset> result(new Recordset(database_, source, type, options));
    result->open();
    return result;
}

std::shared_ptr<Recordset> Recordset::Clone()
{
    checkOpen();
    if (type_ == dbOpenForwardOnly)
        throw EngineError(err::OperationNotSupported, QStringLiteral("A forward-only record set cannot be cloned."));
    std::shared_ptr<Recordset> copy(new Recordset(database_, source_, type_, options_));
    // Sharing the cursor makes bookmarks good in both sets and lets each see the records the other
    // adds or deletes; here() deals with the shifted positions.
    copy->cursor_ = cursor_;
    copy->rowKeys_ = rowKeys_;
    copy->updatable_ = updatable_;
    copy->fields_ = fields_;
    // The copied fields still point to the original set and would read its current record, or
    // outlive it.
    for (size_t i = 0; i < copy->fields_.size(); ++i)
        copy->fields_[i].owner_ = copy.get();
    copy->open_ = true;
    // The hold is registered per record set, so the clone needs one of its own: the original may
    // be closed first.
    copy->holdTables(database_->sharedBackend());
    copy->moveTo(-1);   // a clone has no current record until it is moved
    return copy;
}

void Recordset::Requery()
{
    checkOpen();
    discardEdit();
    // Only this set lets go of the cursor. Clones made earlier keep the old one and its rows.
    cursor_.reset();
    open();
}

// The edit goes while the cursor is still there, and the remembered row before the cursor that
// owns it. A clone keeps the shared cursor alive and can be used further.
void Recordset::Close()
{
    discardEdit();
    releaseTables();
    shownRow_ = nullptr;
    cursor_.reset();
    open_ = false;
}

} // namespace engine
