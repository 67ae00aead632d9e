#include "RecordingDialogs.h"

#include <gtest/gtest.h>

RecordingDialogs::RecordingDialogs() {
    InstallDialogs(this);
}

RecordingDialogs::~RecordingDialogs() {
    InstallDialogs(nullptr);
}

void RecordingDialogs::Message(MessageIcon icon, const QString &caption, const QString &text) {
    m_shown.append({icon, caption, text});
}

bool RecordingDialogs::Confirm(MessageIcon icon, const QString &caption, const QString &text) {
    m_shown.append({icon, caption, text});
    if (m_confirmAnswers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool answer = m_confirmAnswers.front();
    m_confirmAnswers.pop_front();
    return answer;
}

QString RecordingDialogs::NextFileAnswer(const QString &title, const QString &filter,
                                         const QString &proposedName) {
    m_fileRequests << title << filter << proposedName;
    if (m_fileAnswers.empty()) {
        ADD_FAILURE() << "unexpected file dialog: " << title.toStdString();
        return {};
    }
    const QString answer = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    return answer;
}

QString RecordingDialogs::ChooseOpenFile(const QString &title, const QString &filter) {
    return NextFileAnswer(title, filter, QString());
}

QString RecordingDialogs::ChooseSaveFile(const QString &title, const QString &filter,
                                         const QString &proposedName) {
    return NextFileAnswer(title, filter, proposedName);
}

void RecordingDialogs::SetBusy(bool on) {
    m_busy = on;
    m_busyChanges.append(on);
}

QStringList RecordingDialogs::texts() const {
    QStringList result;
    for (const Shown &shown : m_shown)
        result.append(shown.text);
    return result;
}
