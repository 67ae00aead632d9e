/*
 * Stands in for the user in tests: what the program shows or asks is recorded, and questions are
 * answered from queues filled beforehand. Each kind of question has its own queue, used in order,
 * and an unexpected question fails the test instead of blocking it. Progress steps are written
 * into the recorder's own list by a small JobProgress object, which can also play a user who
 * cancels.
 */
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

namespace {

// Keeps the list and an index rather than a pointer to its entry, because starting another
// progress may move the entries. The recorder that owns the list must outlive this object.
class RecordedProgress : public JobProgress {
public:
    // The index is that of the last entry, so the entry has to be appended just before this is
    // built.
    RecordedProgress(QList<RecordingDialogs::Progress> *all, int cancelAfter)
        : m_all(all), m_index(all->size() - 1), m_cancelAfter(cancelAfter) {}

    bool advance(qint64 done, qint64 total) override {
        QList<std::pair<qint64, qint64>> &steps = (*m_all)[m_index].steps;
        // With a limit of 2, two steps are recorded and the third call returns false unrecorded. A
        // limit of 0 refuses the first step, and a negative one never cancels.
        if (m_cancelAfter >= 0 && steps.size() >= m_cancelAfter)
            return false;
        steps.append({done, total});
        return true;
    }

private:
    QList<RecordingDialogs::Progress> *m_all;
    qsizetype m_index;
    int m_cancelAfter;
};

// The next scripted answer; with none left the test fails, naming what was asked, and gets T().
template <typename T> T NextAnswer(std::deque<T> &answers, const char *what, const QString &asked) {
    // The fallback T() is false for a confirmation and an empty string for the other dialogs, so
    // the program sees a refusal or a cancelled dialog.
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected " << what << ": " << asked.toStdString();
        return T();
    }
    T answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

void RecordingDialogs::message(MessageIcon icon, const QString &caption, const QString &text) {
    m_shown.append({icon, caption, text});
}

bool RecordingDialogs::confirm(MessageIcon icon, const QString &caption, const QString &text) {
    // Questions go into the same list as messages, so shown() and texts() give both in the order
    // they appeared.
    m_shown.append({icon, caption, text});
    return NextAnswer(m_confirmAnswers, "question", text);
}

QString RecordingDialogs::nextFileAnswer(const QString &title, const QString &filter,
                                         const QString &proposedName) {
    // Each request adds three entries, so the second dialog's title is at index 3. Open and save
    // dialogs share this list and one queue of answers.
    m_fileRequests << title << filter << proposedName;
    return NextAnswer(m_fileAnswers, "file dialog", title);
}

QString RecordingDialogs::chooseOpenFile(const QString &title, const QString &filter,
                                         const QString &startFolder) {
    return nextFileAnswer(title, filter, startFolder);
}

QString RecordingDialogs::chooseSaveFile(const QString &title, const QString &filter,
                                         const QString &proposedName) {
    return nextFileAnswer(title, filter, proposedName);
}

QString RecordingDialogs::chooseItem(const QString &title, const QString &label, const QStringList &items) {
    // Each choice also adds three entries, the items being joined into one.
    m_itemRequests << title << label << items.join(QLatin1Char('|'));
    return NextAnswer(m_itemAnswers, "choice", title);
}

QString RecordingDialogs::chooseFolder(const QString &title, const QString &startFolder) {
    m_folderRequests << title << startFolder;
    return NextAnswer(m_folderAnswers, "folder dialog", title);
}

void RecordingDialogs::setBusy(bool on) {
    m_busy = on;
    m_busyChanges.append(on);
}

// The cancel limit is copied here, so changing it later affects only progresses started
// afterwards.
std::unique_ptr<JobProgress> RecordingDialogs::startProgress(const QString &text, bool cancellable) {
    m_progress.append({text, cancellable, {}});
    return std::make_unique<RecordedProgress>(&m_progress, m_cancelAfter);
}

// Recorded as an information message with the folder added; other messages leave the folder empty.
void RecordingDialogs::showFilesWritten(const QString &text, const QString &folder) {
    m_shown.append({MessageIcon::Information, kInfoCaption, text, folder});
}

QStringList RecordingDialogs::texts() const {
    QStringList result;
    for (const Shown &shown : m_shown)
        result.append(shown.text);
    return result;
}
