#pragma once

// Reads a report definition file (the format of docs/report-definitions.md). Every fault of
// the file is a DefinitionError with its print code and a message naming the line.

#include "platform/report/Definition.h"
#include "platform/report/PrintCodes.h"

#include <QString>

#include <stdexcept>

namespace report {

class DefinitionError : public std::runtime_error {
public:
    DefinitionError(qint16 code, const QString& message)
        : std::runtime_error(message.toStdString()), failure_{code, message}
    {
    }
    const PrintFailure& failure() const { return failure_; }

private:
    PrintFailure failure_;
};

Definition readDefinition(const QString& path);
// The same from text already read; path only names the file in messages and anchors images.
Definition parseDefinition(const QString& text, const QString& path);

} // namespace report
