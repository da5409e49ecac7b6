/*
 * Reads one password line, with a prompt and hidden typing on a terminal and with neither when
 * input is piped. EchoOff surrounds just the read, so its destructor restores the terminal on
 * return and on throw alike.
 */
#include "PasswordInput.h"

#include "CommandLine.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace admin {

namespace {

// Turns the terminal's echo off for its lifetime; does nothing when stdin is no terminal.
class EchoOff {
public:
    EchoOff()
    {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards what was typed but not yet read. active_ becomes true only if
        // the change took, so the destructor restores nothing it did not alter.
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (!active_)
            return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        // The user's Enter was not echoed, so the cursor would otherwise stay on the prompt's
        // line.
        std::fputs("\n", stderr);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

} // namespace

QString readPasswordLine(const QString& prompt)
{
    if (isatty(STDIN_FILENO))
        std::fputs(qPrintable(prompt), stderr);
    std::string line;
    {
        EchoOff echoOff;
        if (!std::getline(std::cin, line))
            throw UsageError(QStringLiteral("No password on standard input (one line expected)."));
    }
    // getline removes the line feed only; a line ending in CR LF would leave "abc\r" as the
    // password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

} // namespace admin
