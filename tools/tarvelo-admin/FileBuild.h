#pragma once

// New files are built beside their final place and moved there only when complete, so a
// failed build leaves neither a half-made file nor a damaged earlier one.

#include <QString>

#include <functional>

namespace admin {

enum class Existing { Refuse, Replace };

// Checks that `path` may be written: CommandError when its folder is missing, or when it
// exists and `existing` is Refuse.
void checkWritable(const QString& path, Existing existing);

// Calls build with the path of a new file to make, then moves that file to `path`.
void buildFile(const QString& path, Existing existing,
               const std::function<void(const QString& buildPath)>& build);

} // namespace admin
