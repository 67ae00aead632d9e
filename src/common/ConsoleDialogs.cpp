#include "common/ConsoleDialogs.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Message boxes use CR LF between lines; a terminal wants LF.
QByteArray ForTerminal(const QString &text) {
    QString copy = text;
    copy.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return copy.toUtf8();
}

} // namespace

void ConsoleDialogs::message(MessageIcon icon, const QString &, const QString &text) {
    FILE *out = icon == MessageIcon::Information ? stdout : stderr;
    std::fflush(stdout);
    std::fprintf(out, "%s\n", ForTerminal(text).constData());
    std::fflush(out);
}

bool ConsoleDialogs::confirm(MessageIcon, const QString &, const QString &text) {
    if (m_assumeYes)
        return true;
    std::fprintf(stderr, "%s [y/N] ", ForTerminal(text).constData());
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return answer == "y" || answer == "Y" || answer == "yes";
}

QString ConsoleDialogs::chooseOpenFile(const QString &, const QString &) {
    return {};
}

QString ConsoleDialogs::chooseSaveFile(const QString &, const QString &, const QString &) {
    return {};
}

QString ConsoleDialogs::chooseFolder(const QString &, const QString &) {
    return {};
}
