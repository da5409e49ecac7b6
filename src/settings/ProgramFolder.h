#pragma once

// The program's folder: where the report and label definitions and the program's other
// files read at run time are. It is, in this order:
//  - the folder the shared option "ProgramFolder" of application "Kelvane" names, so that a
//    site keeps its own layouts in a folder of its own;
//  - the installed files, share/tarvelo beside the program's bin folder;
//  - for a program run from the build tree, the source tree's resources folder.
// Needs the application object (the program's own path).

#include <QString>

namespace settings {

extern const QString ProgramFolderOption;

QString ProgramFolder();

// The full path of the file the name gives in the program's folder; '\' and '/' both
// separate folders and each name is matched without regard to case. The file need not
// exist: whoever opens it reports a missing one with this path. A name that is empty,
// absolute or climbs out of the folder with ".." raises SettingsError.
QString ProgramFile(const QString& name);

// The shared option, made absolute; empty text removes it, giving the installed folder.
// A folder that does not exist raises SettingsError and stores nothing.
void SetProgramFolder(const QString& folder);

} // namespace settings
