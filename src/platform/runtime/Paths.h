#pragma once

// Windows-style paths of options and saved queries, mapped onto this machine.

#include <QString>

namespace runtime {

// Windows-style paths ("C:\NETDATA\KELVANE\REPORTS.MDB", "c:/temp/x.mdb") name files in
// a per-user folder of this machine: <data folder>/tarvelo/drives/<drive letter>/...,
// matched case-insensitively, so both spellings reach one file. An existing file or
// folder whose name differs only in case is reused; names that do not exist yet are
// spelled lower-case. Nothing is created on disk.
// UNC paths (\\server\share\...) map to <data folder>/tarvelo/unc/server/share/...
// POSIX paths (starting with '/') and relative paths without backslashes or a drive
// letter pass through unchanged; other relative paths get '/' for each '\'.
QString MapPath(const QString& path);
bool IsWindowsPath(const QString& path);
// A relative path ('\' or '/' between names) under folder, each name spelled as the entry on
// disk that differs from it only in case, or as given when there is none; ".." never goes
// above folder.
QString EntryUnder(const QString& folder, const QString& relativePath);
// The per-user root under which Windows drives are mapped.
QString MappedDrivesRoot();

} // namespace runtime
