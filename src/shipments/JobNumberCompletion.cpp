#include "shipments/JobNumberCompletion.h"

#include "platform/forms/CellDelegate.h"
#include "platform/forms/DataDropDown.h"
#include "platform/forms/DataGrid.h"

#include <QCompleter>
#include <QLineEdit>

namespace shipments {

void completeJobNumbers(forms::DataGrid& grid, int column, forms::DataDropDown& jobList)
{
    // The cell's editor exists once the user types; the first key typed gets a completer
    // on the list's job numbers (its first column), and the following keys use it.
    QObject::connect(&grid, &forms::DataGrid::change, &grid, [&grid, column, &jobList] {
        const auto* delegate = qobject_cast<forms::CellDelegate*>(grid.itemDelegate());
        auto* editor = delegate ? qobject_cast<QLineEdit*>(delegate->openEditor()) : nullptr;
        if (grid.currentColumn() != column || !editor || editor->completer())
            return;
        auto* completer = new QCompleter(jobList.model(), editor);
        completer->setCompletionColumn(0);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setCompletionMode(QCompleter::InlineCompletion);
        editor->setCompleter(completer);
        completer->setCompletionPrefix(editor->text());
        completer->complete();
    });
}

} // namespace shipments
