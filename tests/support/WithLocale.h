#pragma once

#include <QLocale>

// Makes a locale the user's locale for one scope. QLocale::system() cannot be changed
// inside a running program, so this sets the default locale, which is what the date
// functions read.
class WithLocale {
public:
    explicit WithLocale(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~WithLocale() { QLocale::setDefault(saved_); }
    WithLocale(const WithLocale&) = delete;
    WithLocale& operator=(const WithLocale&) = delete;

private:
    QLocale saved_;
};
