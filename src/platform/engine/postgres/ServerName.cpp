#include "platform/engine/postgres/ServerName.h"

#include <QRegularExpression>

#include <libpq-fe.h>

#include <cstring>
#include <optional>

namespace engine {

namespace {

// The value of a keyword of a libpq keyword string (or URI); nullopt for a name libpq does
// not read as either.
std::optional<QString> keywordIn(const QString& name, const char* keyword)
{
    PQconninfoOption* options = PQconninfoParse(name.toUtf8().constData(), nullptr);
    if (!options)
        return std::nullopt;
    QString value;
    for (const PQconninfoOption* option = options; option->keyword; ++option)
        if (std::strcmp(option->keyword, keyword) == 0 && option->val)
            value = QString::fromUtf8(option->val);
    PQconninfoFree(options);
    return value;
}

} // namespace

bool isServerName(const QString& name)
{
    if (name.startsWith(QLatin1String("postgresql://")) || name.startsWith(QLatin1String("postgres://")))
        return true;
    // A keyword string only when libpq reads it as one: a path with '=' in it is no such string.
    return name.contains(u'=') && !keywordIn(name, "dbname").value_or(QString()).isEmpty();
}

QString passwordInServerName(const QString& name)
{
    static const QRegularExpression userInfo(QStringLiteral("^postgres(?:ql)?://[^:@/]*:([^@/]*)@"));
    if (const QRegularExpressionMatch match = userInfo.match(name); match.hasMatch())
        return match.captured(1);
    return keywordIn(name, "password").value_or(QString());
}

QString shownDatabaseName(const QString& name)
{
    if (!isServerName(name) || passwordInServerName(name).isEmpty())
        return name;
    static const QRegularExpression userInfo(QStringLiteral("^(postgres(?:ql)?://[^:@/]*):[^@/]*@"));
    if (userInfo.match(name).hasMatch())
        return QString(name).replace(userInfo, QStringLiteral("\\1@"));
    // A keyword string, written again without its password.
    QStringList kept;
    PQconninfoOption* options = PQconninfoParse(name.toUtf8().constData(), nullptr);
    for (const PQconninfoOption* option = options; option && option->keyword; ++option) {
        if (!option->val || std::strcmp(option->keyword, "password") == 0)
            continue;
        QString value = QString::fromUtf8(option->val);
        if (value.isEmpty() || value.contains(u' ') || value.contains(u'\'') || value.contains(u'\\'))
            value = u'\'' + value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'")) + u'\'';
        kept << QString::fromUtf8(option->keyword) + u'=' + value;
    }
    PQconninfoFree(options);
    return kept.join(u' ');
}

} // namespace engine
