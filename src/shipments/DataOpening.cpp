/*
 * Opens the main data source in a loop that is left by a successful Refresh or by the end of the
 * program. The data source's own ReadOnly flag records whether the fallback has been tried, and
 * the later error check reads the same flag.
 */
#include "shipments/DataOpening.h"

#include "platform/engine/EngineError.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/Prompts.h"
#include "shipments/ProgramEnd.h"

namespace shipments {
namespace {

[[noreturn]] void endForLackOfPermission()
{
    forms::MsgBox(QStringLiteral("You do not have permission to access this database.  This program will now terminate."));
    endProgram();
}

} // namespace

void openShipmentsData(forms::DataSource& data)
{
    for (;;) {
        try {
            data.Refresh();
            return;
        } catch (const engine::EngineError& error) {
            if (error.number() == engine::err::NoPermission) {
                // A source that is read-only already has no lesser access to fall back to.
                // Otherwise this branch sets the flag, so a second refusal ends the program
                // instead of looping.
                if (data.ReadOnly())
                    endForLackOfPermission();
                data.setReadOnly(true);
                data.setRecordsetType(engine::dbOpenSnapshot);
                continue;
            }
            const QString text = QStringLiteral("%1 - %2").arg(error.number()).arg(error.text());
            if (forms::MsgBox(text, forms::Buttons::RetryCancel) == forms::Answer::Cancel)
                endProgram();
        }
    }
}

void endOnLostPermission(const forms::DataSource& data, int number)
{
    // A refusal while the source is still writable passes through here without effect.
    if (number == engine::err::NoPermission && data.ReadOnly())
        endForLackOfPermission();
}

} // namespace shipments
