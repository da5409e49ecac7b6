#include "platform/engine/postgres/ServerName.h"

#include <QRegularExpression>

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

QString passwordInServerName(const QString& name)
{
    static const QRegularExpression userInfo(QStringLiteral("^postgres(?:ql)?://[^:@/]*:([^@/]*)@"));
    if (const QRegularExpressionMatch match = userInfo.match(name); match.hasMatch())
        return match.captured(1);
    QString password;
    if (PQconninfoOption* options = PQconninfoParse(name.toUtf8().constData(), nullptr)) {
        for (const PQconninfoOption* option = options; option->keyword; ++option)
            if (std::strcmp(option->keyword, "password") == 0 && option->val)
                password = QString::fromUtf8(option->val);
        PQconninfoFree(options);
    }
    return password;
}

} // namespace engine
