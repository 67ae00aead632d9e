#include "common/widgets/ProgressWindow.h"

#include <QApplication>
#include <QProgressDialog>
#include <QWindow>

#include <algorithm>

ProgressWindow::ProgressWindow(const QString &text, bool cancellable, int delayMs, ProgressWindow **current)
    : m_text(text), m_cancellable(cancellable), m_delayMs(delayMs), m_current(current), m_previous(*current) {
    *m_current = this;
    m_started.start();
}

ProgressWindow::~ProgressWindow() {
    hide();
    *m_current = m_previous;
}

void ProgressWindow::show() {
    auto *dialog = new QProgressDialog(m_text, m_cancellable ? QStringLiteral("取消") : QString(), 0, 100,
                                       QApplication::activeWindow());
    dialog->setWindowTitle(QStringLiteral("Quillmark"));
    dialog->setObjectName(QStringLiteral("progressDialog"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setMinimumDuration(0);
    if (!m_cancellable)
        dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->show();
    // The wait cursor would say the cancel button cannot be pressed.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_dialog = dialog;
    // Painted before the job goes on: a window the display has not shown yet cannot paint, and the
    // job may end before the next step gives it the chance. Bounded, in case the display never says.
    QElapsedTimer waited;
    waited.start();
    while (dialog->windowHandle() && !dialog->windowHandle()->isExposed() && waited.elapsed() < 200)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    dialog->repaint();
}

void ProgressWindow::hide() {
    if (!m_dialog)
        return;
    delete m_dialog.data();
    QApplication::restoreOverrideCursor();
}

bool ProgressWindow::advance(qint64 done, qint64 total) {
    if (m_cancelled)
        return false;
    if (!m_throttle.due(done, total))
        return true;
    if (!m_dialog && m_started.elapsed() >= m_delayMs)
        show();
    if (m_dialog)
        m_dialog->setValue(total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0);
    // Paint always; take clicks and keys only while the modal dialog holds off every other window, so
    // that nothing starts another command while this one works.
    const bool held = m_dialog && m_dialog->isVisible();
    QApplication::processEvents(held ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    m_cancelled = m_cancellable && m_dialog && m_dialog->wasCanceled();
    return !m_cancelled;
}
