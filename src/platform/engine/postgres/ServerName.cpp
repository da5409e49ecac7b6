#include "platform/engine/postgres/ServerName.h"

#include <libpq-fe.h>

#include <cstring>

namespace engine {

bool isServerName(const QString& name)
{
    if (name.startsWith(QLatin1String("postgresql://")) || name.startsWith(QLatin1String("postgres://")))
        return true;
    if (!name.contains(u'='))
        return false;
    // A keyword string only when libpq reads it as one: a path with '=' in it is no such string.
    PQconninfoOption* options = PQconninfoParse(name.toUtf8().constData(), nullptr);
    if (!options)
        return false;
    bool namesDatabase = false;
    for (const PQconninfoOption* option = options; option->keyword; ++option)
        if (std::strcmp(option->keyword, "dbname") == 0 && option->val && *option->val)
            namesDatabase = true;
    PQconninfoFree(options);
    return namesDatabase;
}

} // namespace engine
