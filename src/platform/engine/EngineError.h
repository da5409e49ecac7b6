/*
 * Defines the exception the engine throws and the numbers it can carry. Throwing code picks a
 * constant from err and words the text for the case at hand; catching code branches on number(),
 * as isDatabaseInUse does. The text is no key to test, because one number covers several cases:
 * ItemNotFound is raised for a workspace, a saved query and a table.
 */
#pragma once

// Errors of the engine carry its number and a text. Callers test the numbers below.

#include <QString>

#include <stdexcept>

namespace engine {

namespace err {
// The values are shown to users by message() and quoted in comments of other headers, so they must
// stay as they are. The list is not in numeric order; look through all of it before adding a
// number.
constexpr int InvalidArgument = 3001;
constexpr int TableExists = 3010;
constexpr int ObjectNotFound = 3011;
constexpr int UpdateWithoutEdit = 3020;
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
constexpr int FileNotFound = 3024;
constexpr int ReadOnly = 3027;
constexpr int BadAccount = 3029;
constexpr int NoPermission = 3033;
constexpr int InvalidPath = 3044;
constexpr int FileInUse = 3045;
constexpr int FileAccessDenied = 3051;
constexpr int TooFewParameters = 3061;
constexpr int UnknownName = 3070;
constexpr int SyntaxInExpression = 3075;
constexpr int SyntaxInFind = 3077;
constexpr int InputNotFound = 3078;
constexpr int NotAStatement = 3129;
constexpr int ConnectionFailed = 3151;
constexpr int FieldTooSmall = 3163;
constexpr int WriteConflict = 3197;
constexpr int DatabaseExists = 3204;
constexpr int TableInUse = 3211;
constexpr int RecordLocked = 3218;
constexpr int OperationNotSupported = 3251;
constexpr int ItemNotFound = 3265;
constexpr int RequiredValue = 3314;
constexpr int UnrecognizedFormat = 3343;
constexpr int QueryTooComplex = 3360;
constexpr int ObjectInvalid = 3420;
constexpr int TypeMismatch = 3464;
constexpr int DiskOrIo = 3043;
constexpr int Unexpected = 3000;
constexpr int NameTaken = 3012;
constexpr int FieldNotUpdatable = 3164;
constexpr int RecordDeleted = 3167;
constexpr int DuplicateField = 3191;
constexpr int ConversionError = 3421;
constexpr int CannotExecuteSelect = 3065;
constexpr int NotUpdatable = 3326;
constexpr int InvalidBookmark = 3159;
constexpr int NoTransaction = 3034;
} // namespace err

class EngineError : public std::runtime_error {
public:
    // The text is stored twice: as UTF-8 in the base class, so that a handler for std::exception
    // can read what(), and as a QString for text() and message().
    EngineError(int number, const QString& text)
        : std::runtime_error(text.toStdString()), number_(number), text_(text)
    {
    }
    int number() const { return number_; }
    QString text() const { return text_; }
    // "Error <number> - <text>", as the program shows it.
    QString message() const { return QStringLiteral("Error %1 - %2").arg(number_).arg(text_); }

private:
    int number_;
    QString text_;
};

} // namespace engine
