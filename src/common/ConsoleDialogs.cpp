/*
 * Carries the dialogs over standard input, stdout and stderr. Each text goes through ForTerminal
 * before it is printed, and each print is flushed, so output stays in order. Jobs report through
 * TerminalProgress, which startProgress hands out. The choosers answer at once with an empty text,
 * which the interface defines as a cancel.
 */
#include "common/ConsoleDialogs.h"

#include "common/ProgressThrottle.h"

#include <QElapsedTimer>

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

class TerminalProgress : public JobProgress {
public:
    explicit TerminalProgress(const QString &text) : m_text(ForTerminal(text)) { m_started.start(); }

    bool advance(qint64 done, qint64 total) override {
        // A short job prints nothing; a long one says how far it is about once a second.
        if (total <= 0 || m_started.elapsed() < 1000 || !m_throttle.due(done, total))
            return true;
        // Multiplying before the integer division keeps the fraction: 1 of 3 gives 100 / 3 = 33,
        // where 1 / 3 first would give 0. The check above has already ruled out a total of zero.
        std::fprintf(stderr, "%s %lld%%\n", m_text.constData(), static_cast<long long>(done * 100 / total));
        std::fflush(stderr);
        // Never asks the job to stop, so startProgress can ignore whether the job is cancellable.
        return true;
    }

private:
    QByteArray m_text;
    QElapsedTimer m_started;
    ProgressThrottle m_throttle{1000};
};

} // namespace

void ConsoleDialogs::message(MessageIcon icon, const QString &, const QString &text) {
    FILE *out = icon == MessageIcon::Information ? stdout : stderr;
    // Information still buffered for stdout must come out before a warning on stderr, or the two
    // could appear in the wrong order on one terminal.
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
    // Only these exact answers agree; an empty line, "Yes" or end of input declines.
    return answer == "y" || answer == "Y" || answer == "yes";
}

QString ConsoleDialogs::chooseOpenFile(const QString &, const QString &, const QString &) {
    return {};
}

QString ConsoleDialogs::chooseSaveFile(const QString &, const QString &, const QString &) {
    return {};
}

std::unique_ptr<JobProgress> ConsoleDialogs::startProgress(const QString &text, bool) {
    return std::make_unique<TerminalProgress>(text);
}

void ConsoleDialogs::showFilesWritten(const QString &text, const QString &) {
    message(MessageIcon::Information, kInfoCaption, text);
}

QString ConsoleDialogs::chooseItem(const QString &, const QString &, const QStringList &) {
    return {};
}

QString ConsoleDialogs::chooseFolder(const QString &, const QString &) {
    return {};
}
