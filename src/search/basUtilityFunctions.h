#pragma once

// Window and list utilities: centring a window over another, selecting or deselecting every
// item of a list box, and making the folders of a file path. The two shared variables tell a
// list's selection handler that a select-all is running and how far it has got.

#include <QString>
#include <QtGlobal>

class QListWidget;
class QWidget;

namespace basUtilityFunctions {

// True only while SelectAllListItems runs.
extern bool SelectingAll;
// Progress of the running or last select-all, 0 to 100; 0 when one starts.
extern qint16 SelectAllPercent;

// Moves window so that it is centred over `over`, kept on the screen (its available area),
// without changing its size. Positions are measured in twips as the windows know them: a
// top-level window on the screen, a child (an MDI window) in its parent.
void CenterForm(QWidget& window, const QWidget& over);

// Whether the list lets the user select several items (simple or extended selection); any
// other list has at most its current item selected.
bool AllowsMultipleSelection(const QListWidget& list);

// Deselects every item of a multi-selection list in order, or the current item of a
// single-selection one. Each change runs the list's selection handler before the next.
void ClearListSelections(QListWidget& list);

// Selects every item of a multi-selection list in order, or the current item of a
// single-selection one, with SelectingAll set throughout. While item i is being selected
// its handler sees SelectAllPercent = i / count * 100 (rounded, halves to even).
void SelectAllListItems(QListWidget& list);

// Makes the folders of a Windows-style path, outermost first (all but the last name when
// the path names a file). Paths without a backslash and network paths are left alone; errors
// are ignored, so the later use of the path reports the real problem. Always 0.
qint16 MakeFolderPath(const QString& path, bool pathIsFile = true);

} // namespace basUtilityFunctions
