#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// Lets a long job's progress through at most once per interval, and always its last step, so that
// showing progress never slows the work it reports. The first step always shows.
class ProgressThrottle {
public:
    explicit ProgressThrottle(qint64 intervalMs) : m_intervalMs(intervalMs) {}

    // True when step `done` of `total` is to be shown now; the interval then starts again.
    bool due(qint64 done, qint64 total) {
        if (done != total && m_sinceShown.isValid() && m_sinceShown.elapsed() < m_intervalMs)
            return false;
        m_sinceShown.start();
        return true;
    }
    // Something else was shown (a status text): the next step waits a whole interval.
    void restart() { m_sinceShown.start(); }

private:
    qint64 m_intervalMs;
    QElapsedTimer m_sinceShown;
};
