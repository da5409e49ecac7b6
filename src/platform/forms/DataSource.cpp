/*
 * Keeps one current record of an engine record set and turns button clicks and method calls into
 * moves, edits and deletions on it. The move methods pass through navigate(), which like addNew()
 * calls updateRecord() first, so a pending edit is either written or stops the step. Listeners
 * learn of the outcome by signals, and engine errors caught here end in reportError().
 */
#include "platform/forms/DataSource.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/forms/Prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace forms {
namespace {

QToolButton* navigationButton(const QString& name, const QString& symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(symbol);
    // A click leaves the keyboard focus where it is, for example in a grid cell being edited.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return button;
}

} // namespace

DataSource::DataSource(engine::DBEngine& engine, QWidget* parent)
    : QWidget(parent),
      engine_(engine),
      caption_(new QLabel(this)),
      first_(navigationButton(QStringLiteral("moveFirst"), QStringLiteral("|◀"), this)),
      previous_(navigationButton(QStringLiteral("movePrevious"), QStringLiteral("◀"), this)),
      next_(navigationButton(QStringLiteral("moveNext"), QStringLiteral("▶"), this)),
      last_(navigationButton(QStringLiteral("moveLast"), QStringLiteral("▶|"), this))
{
    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setFrameShape(QFrame::Panel);
    caption_->setFrameShadow(QFrame::Sunken);
    // With Ignored the width of a long caption does not force the bar wider; the label takes what
    // the buttons leave, through its stretch of 1.
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // a bar: as high as its buttons
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(first_);
    layout->addWidget(previous_);
    layout->addWidget(caption_, 1);
    layout->addWidget(next_);
    layout->addWidget(last_);

    connect(first_, &QToolButton::clicked, this, &DataSource::moveFirst);
    connect(previous_, &QToolButton::clicked, this, &DataSource::movePrevious);
    connect(next_, &QToolButton::clicked, this, &DataSource::moveNext);
    connect(last_, &QToolButton::clicked, this, &DataSource::moveLast);
    showState();
}

DataSource::~DataSource() = default;

void DataSource::Refresh()
{
    // Everything is opened into locals first: each of these calls may throw, and the members are
    // replaced only once all have succeeded.
    std::shared_ptr<engine::Database> database = engine_.OpenDatabase(databaseName_, exclusive_, readOnly_);
    std::shared_ptr<engine::Recordset> recordset;
    const int options = readOnly_ ? engine::dbReadOnly : 0;
    if (!recordSource_.isEmpty() && parameters_.isEmpty()) {
        recordset = database->OpenRecordset(recordSource_, recordsetType_, options);
    } else if (!recordSource_.isEmpty()) {
        const std::shared_ptr<engine::QueryDef> query = database->CreateQueryDef(QString(), recordSource_);
        for (const auto& [name, value] : parameters_)
            query->Parameters(name).setValue(value);
        recordset = query->OpenRecordset(recordsetType_, options);
        query->Close();
    }
    // Set before setRecordset() emits, so that a handler asking for Database() gets the one the
    // new set belongs to. With an empty record source the set passed on is null.
    database_ = std::move(database);
    setRecordset(std::move(recordset));
}

void DataSource::setRecordset(std::shared_ptr<engine::Recordset> recordset)
{
    // The order matters to bound controls: recordsetChanged() lets them bind to the new set before
    // recordChanged() makes them follow its current record.
    recordset_ = std::move(recordset);
    showState();
    emit recordsetChanged();
    emit recordChanged();
}

engine::EditModeValue DataSource::EditMode() const
{
    // No set, or a closed one, counts as no edit, so updateRecord() then succeeds at once and
    // cancelUpdate() does nothing.
    return recordset_ && recordset_->IsOpen() ? recordset_->EditMode() : engine::dbEditNone;
}

QString DataSource::caption() const { return caption_->text(); }
void DataSource::setCaption(const QString& caption) { caption_->setText(caption); }

qint64 DataSource::currentPosition() const
{
    return recordset_ && recordset_->IsOpen() ? recordset_->AbsolutePosition() : -1;
}

// The target function gets the current position and the record count, both taken after the pending
// edit was written, and returns the zero-based position to go to. An empty set gives false without
// a signal.
bool DataSource::navigate(const std::function<qint64(qint64 current, qint64 count)>& target)
{
    if (!recordset_ || !updateRecord())
        return false;
    // Counted after the write, which may have appended a record.
    const qint64 count = recordset_->RecordCount();
    if (count == 0)
        return false;
    try {
        // The result is not clamped here: the move methods keep within 0 to count - 1 themselves,
        // while a position from setCurrentPosition() goes to the engine as it is.
        recordset_->setAbsolutePosition(target(currentPosition(), count));
    } catch (const engine::EngineError& e) {
        reportError(e);
        return false;
    }
    emit recordChanged();
    return true;
}

bool DataSource::setCurrentPosition(qint64 position)
{
    return navigate([position](qint64, qint64) { return position; });
}

bool DataSource::moveFirst()
{
    return navigate([](qint64, qint64) { return qint64(0); });
}

bool DataSource::movePrevious()
{
    return navigate([](qint64 current, qint64) { return std::max<qint64>(current - 1, 0); });
}

bool DataSource::moveNext()
{
    // At the last of 5 records this is min(5, 4) = 4: the position stays, yet the move counts as
    // done and recordChanged() is emitted.
    return navigate([](qint64 current, qint64 count) { return std::min(current + 1, count - 1); });
}

bool DataSource::moveLast()
{
    return navigate([](qint64, qint64 count) { return count - 1; });
}

bool DataSource::addNew()
{
    if (!recordset_ || !updateRecord())
        return false;
    try {
        recordset_->AddNew();
    } catch (const engine::EngineError& e) {
        reportError(e);
        return false;
    }
    // Defaults are filled in on the first signal, so they are in place when the second makes
    // controls show the record.
    emit newRecordBegun();
    emit recordChanged();
    return true;
}

bool DataSource::updateRecord()
{
    if (EditMode() == engine::dbEditNone)
        return true;
    bool cancel = false;
    // Handlers must be connected directly: cancel is a local variable, read as soon as the signal
    // returns.
    emit aboutToUpdate(&cancel);
    if (cancel)
        return false;
    // Noted while the edit is still pending, because the mode is what tells an added record from a
    // changed one.
    const bool adding = EditMode() == engine::dbEditAdd;
    qint64 position = -1;
    try {
        recordset_->Update();
        // The written record is found by its bookmark, as an appended one need not be the current
        // record.
        position = recordset_->PositionOf(recordset_->LastModified());
    } catch (const engine::EngineError& e) {
        reportError(e);
        return false;
    }
    emit recordUpdated(position, adding);
    return true;
}

void DataSource::cancelUpdate()
{
    if (EditMode() == engine::dbEditNone)
        return;
    // Only dropping a new record changes which record is current; after a dropped change to an
    // existing one editCancelled() is enough.
    const bool wasAdding = EditMode() == engine::dbEditAdd;
    recordset_->CancelUpdate();
    emit editCancelled();
    if (wasAdding)
        emit recordChanged(); // back on the record that was current before
}

bool DataSource::deleteRecord()
{
    if (!recordset_)
        return false;
    try {
        // Taken before the deletion, while the record still has a position. Handlers of
        // recordDeleted() run before another record is made current.
        const qint64 position = currentPosition();
        recordset_->Delete();
        emit recordDeleted(position);
        const qint64 count = recordset_->RecordCount();
        // Deleting position 4 of 5 leaves 4 records and min(4, 3) = 3, the new last one; deleting
        // position 2 stays at 2, where the next record now is. With none left there is no move.
        if (count > 0)
            recordset_->setAbsolutePosition(std::min(position, count - 1));
    } catch (const engine::EngineError& e) {
        reportError(e);
        return false;
    }
    emit recordChanged();
    return true;
}

void DataSource::reportError(const engine::EngineError& error)
{
    bool handled = false;
    // The parameter hides the signal of the same name, hence this->. As with aboutToUpdate(), the
    // flag needs a direct connection.
    emit this->error(error.number(), error.text(), &handled);
    if (!handled)
        MsgBox(error.text(), Buttons::OK, Icon::Exclamation);
}

void DataSource::showState()
{
    // Depends only on whether there is a set: the buttons stay enabled at either end and on an
    // empty set.
    for (QToolButton* button : {first_, previous_, next_, last_})
        button->setEnabled(recordset_ != nullptr);
}

} // namespace forms
