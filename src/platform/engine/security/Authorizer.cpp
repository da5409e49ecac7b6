/*
 * Decides, while SQLite compiles a statement, whether the rights held allow it. SQLite calls back
 * for each access; judge sorts the action into row access or a change of design and looks up the
 * Holdings of the schema concerned, either main_ or one added by attach. A denial goes through
 * refuse, which keeps the wording so that refusal() can turn it into an EngineError after the
 * statement has failed to compile.
 */
#include "platform/engine/security/Authorizer.h"

#include "platform/engine/security/Names.h"
#include "platform/engine/security/Refusals.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace engine::security {

namespace {

// Touches A to Z only, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// unchanged.
char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The prefix must be given in lower case, as only text is folded. A text shorter than the prefix
// fails at its closing null, before anything beyond it is read.
bool startsWithNoCase(const char* text, const char* prefix)
{
    if (!text)
        return false;
    for (; *prefix; ++text, ++prefix) {
        if (asciiLower(*text) != *prefix)
            return false;
    }
    return true;
}

// The length is looked at only after the prefix has matched, so a null text ends as false and the
// index stays within the string.
bool equalsNoCase(const char* text, const char* word)
{
    return startsWithNoCase(text, word) && text[std::strlen(word)] == '\0';
}

bool isEngineTable(const char* name)
{
    return startsWithNoCase(name, "tv_");
}

// sqlite_master, sqlite_sequence, sqlite_stat1, ...: SQLite's own bookkeeping.
bool isCatalogTable(const char* name)
{
    return startsWithNoCase(name, "sqlite_");
}

bool isTempSchema(const char* schema)
{
    return schema && std::strcmp(schema, "temp") == 0;
}

QString textOf(const char* name)
{
    return QString::fromUtf8(name ? name : "");
}

} // namespace

// Works the rights out once, because SQLite may ask for every column a statement reads. The empty
// name stands for the database itself and "*" for tables without an entry of their own.
// rightsOnTable searches with folded names, so the objects must be listed in folded form.
Authorizer::Holdings::Holdings(const RightsMap& rightsHeld)
    : rights(rightsHeld),
      mayChangeDesign(rightsHeld.on(QString()) & Rights::Administer),
      onEveryTable(rightsHeld.on(QStringLiteral("*")))
{
    for (const QString& object : rights.objects())
        onTable[object.toStdString()] = rights.on(object);
}

Authorizer::Authorizer(sqlite3* db, const RightsMap& rights) : db_(db), main_(rights)
{
    // SQLite keeps this pointer, so the object must stay at its address until the destructor
    // withdraws it, and the connection must still be open then.
    sqlite3_set_authorizer(db_, &Authorizer::callback, this);
}

Authorizer::~Authorizer()
{
    sqlite3_set_authorizer(db_, nullptr, nullptr);
}

void Authorizer::setRights(const RightsMap& rights)
{
    main_ = Holdings(rights);
}

void Authorizer::attach(const QString& schema, const RightsMap& rights)
{
    attached_.insert_or_assign(schema.toStdString(), Holdings(rights));
}

void Authorizer::detach(const QString& schema)
{
    attached_.erase(schema.toStdString());
}

// A null schema counts as main. A null result means a schema that was not attached here, and
// callers refuse it.
const Authorizer::Holdings* Authorizer::holdingsOf(const char* schema) const
{
    if (!schema || std::strcmp(schema, "main") == 0)
        return &main_;
    const auto found = attached_.find(schema);
    return found == attached_.end() ? nullptr : &found->second;
}

EngineError Authorizer::refusal() const
{
    return EngineError(err::NoPermission, refusal_.isEmpty() ? QStringLiteral("No permission.") : refusal_);
}

int Authorizer::callback(void* self, int action, const char* third, const char* fourth, const char* schema,
                         const char* /*inner trigger or view*/)
{
    return static_cast<Authorizer*>(self)->judge(action, third, fourth, schema);
}

int Authorizer::judge(int action, const char* third, const char* fourth, const char* schema)
{
    // Lets everything through while the depth is above zero, the engine's own tv_ tables included.
    if (trustedDepth_ > 0)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_READ:
        return judgeRows(Rights::Read, third, schema);
    case SQLITE_INSERT:
        return judgeRows(Rights::Insert, third, schema);
    case SQLITE_UPDATE:
        return judgeRows(Rights::Update, third, schema);
    case SQLITE_DELETE:
        return judgeRows(Rights::Delete, third, schema);
    case SQLITE_CREATE_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        // These actions name a single object, which is therefore passed as the table too. Indexes
        // and triggers below come with their own name and that of their table, and both are
        // checked.
        return judgeDesign(third, third, schema);
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
        return judgeDesign(third, fourth, schema);
    case SQLITE_ALTER_TABLE: // names the schema first, then the table
        return judgeDesign(fourth, fourth, third);
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return main_.mayChangeDesign ? SQLITE_OK : refuse(QStringLiteral("No permission to attach or detach a database."));
    case SQLITE_PRAGMA:
        // A writable catalog would let any statement rename the engine's tables.
        return equalsNoCase(third, "writable_schema")
            ? refuse(QStringLiteral("No permission to change the setting '%1'.").arg(textOf(third)))
            : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

// The order of the tests matters: tv_ tables are refused before the temp schema is let through, so
// a temporary table with such a name is refused as well.
int Authorizer::judgeRows(unsigned right, const char* table, const char* schema)
{
    if (isEngineTable(table))
        return refuse(rowsRefusal(right, textOf(table)));
    if (isTempSchema(schema))
        return SQLITE_OK;
    const Holdings* holdings = holdingsOf(schema);
    if (!holdings)
        return refuse(rowsRefusal(right, textOf(table)));
    // Creating or dropping anything writes the catalog; that is a change of design.
    if (isCatalogTable(table)) {
        // Anyone with holdings on the schema may read the catalog; writing to it takes the right
        // to change the design.
        return right == Rights::Read || holdings->mayChangeDesign
            ? SQLITE_OK
            : refuse(designRefusal());
    }
    if (rightsOnTable(*holdings, table) & right)
        return SQLITE_OK;
    // Statements that read no column (count(*)) name the table without its schema.
    if (!schema && isTempTable(table))
        return SQLITE_OK;
    return refuse(rowsRefusal(right, textOf(table)));
}

// Design is judged for the whole database, not table by table. In the temp schema it is open to
// everyone except for tv_ names.
int Authorizer::judgeDesign(const char* object, const char* table, const char* schema)
{
    const Holdings* holdings = isTempSchema(schema) ? nullptr : holdingsOf(schema);
    const bool allowed = !isEngineTable(object) && !isEngineTable(table)
        && (isTempSchema(schema) || (holdings && holdings->mayChangeDesign));
    return allowed ? SQLITE_OK
                   : refuse(QStringLiteral("No permission to change the design of '%1'.").arg(textOf(object)));
}

unsigned Authorizer::rightsOnTable(const Holdings& holdings, const char* table)
{
    // Where no rights are defined, nothing is restricted.
    if (!holdings.rights.defined())
        return Rights::All;
    foldedName_.assign(table ? table : "");
    const bool ascii = std::all_of(foldedName_.begin(), foldedName_.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Plain ASCII is folded in place in the reused buffer, sparing the conversion to QString and
    // back. Both ways must fold ASCII letters alike, or a table's entry would be missed.
    if (ascii)
        std::transform(foldedName_.begin(), foldedName_.end(), foldedName_.begin(), asciiLower);
    else
        foldedName_ = foldName(QString::fromUtf8(foldedName_)).toStdString();
    const auto found = holdings.onTable.find(foldedName_);
    // A table's own entry replaces the one for "*" and is not added to it: Read on the table with
    // All on "*" gives Read.
    return found == holdings.onTable.end() ? holdings.onEveryTable : found->second;
}

bool Authorizer::isTempTable(const char* table) const
{
    // Asking for no column only checks that the table exists.
    return sqlite3_table_column_metadata(db_, "temp", table, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

int Authorizer::refuse(const QString& text)
{
    // SQLite itself reports no more than that the statement was not authorized, so the text is
    // kept here. A later refusal overwrites it.
    refusal_ = text;
    return SQLITE_DENY;
}

} // namespace engine::security
