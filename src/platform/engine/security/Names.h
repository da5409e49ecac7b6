#pragma once

// Account and object names are compared without regard to case, in every language: two
// names are the same when their case-folded forms are equal.

#include <QString>

namespace engine::security {

inline QString foldName(const QString& name)
{
    return name.toCaseFolded();
}

} // namespace engine::security
