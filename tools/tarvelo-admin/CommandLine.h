#pragma once

// The arguments of one subcommand, checked against what it declares. Each subcommand answers
// --help with its own usage.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace admin {

// Arguments the command cannot use; the text says what is wrong.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

class CommandLine {
public:
    CommandLine(const QString& command, const QString& description);

    void addPositional(const QString& name, const QString& description);
    void addFlag(const QString& name, const QString& description);
    void addOption(const QString& name, const QString& valueName, const QString& description);

    // Parses the arguments that follow the command's name. Returns false when --help was
    // asked for and the usage has been printed; throws UsageError on bad arguments.
    bool parse(const QStringList& arguments);

    QString positional(int index) const { return positionals_.at(index); }
    bool isSet(const QString& name) const { return parser_.isSet(name); }
    QString value(const QString& name) const { return parser_.value(name); }
    QStringList values(const QString& name) const { return parser_.values(name); }
    // The option's value as a count of 0 or more, or fallback when it is not given.
    int count(const QString& name, int fallback) const;

private:
    QString command_;
    QCommandLineParser parser_;
    int positionalCount_ = 0;
    QStringList positionals_;
};

} // namespace admin
