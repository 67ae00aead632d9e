/*
 * Puts questions and messages to the user in modal Qt dialogs owned by the active window. Most of
 * them first hide the progress dialog of a running job, which a later step of that job brings
 * back. The link between the two is m_progress: a ProgressWindow points it at itself when it
 * starts and restores the previous value when it ends. The wait cursor is tracked separately by
 * m_busy.
 */
#include "common/widgets/WidgetDialogs.h"

#include "common/FileFilter.h"
#include "common/widgets/ProgressWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QWidget *Owner() {
    return QApplication::activeWindow();
}

} // namespace

WidgetDialogs::~WidgetDialogs() {
    // Qt keeps override cursors for the whole application, so one left on would outlast this
    // object.
    setBusy(false);
}

void WidgetDialogs::clearTheWay() {
    if (m_progress)
        m_progress->hide();
}

void WidgetDialogs::message(MessageIcon icon, const QString &caption, const QString &text) {
    // Comes before Owner() is asked: the progress dialog may itself be the active window, and
    // hide() deletes it.
    clearTheWay();
    QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::Ok, Owner());
    box.exec();
}

bool WidgetDialogs::confirm(MessageIcon icon, const QString &caption, const QString &text) {
    clearTheWay();
    QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::Ok | QMessageBox::Cancel, Owner());
    // Closing the box or pressing Escape counts as Cancel.
    return box.exec() == QMessageBox::Ok;
}

QString WidgetDialogs::chooseOpenFile(const QString &title, const QString &filter,
                                      const QString &startFolder) {
    clearTheWay();
    return QFileDialog::getOpenFileName(Owner(), title, startFolder, QtFileFilter(filter));
}

QString WidgetDialogs::chooseItem(const QString &title, const QString &label, const QStringList &items) {
    clearTheWay();
    bool ok = false;
    const QString chosen = QInputDialog::getItem(Owner(), title, label, items, 0, false, &ok);
    // A cancelled choice gives a null string.
    return ok ? chosen : QString();
}

QString WidgetDialogs::chooseSaveFile(const QString &title, const QString &filter,
                                      const QString &proposedName) {
    clearTheWay();
    const QStringList types = QtFileFilter(filter).split(QStringLiteral(";;"));
    QFileDialog dialog(Owner(), title, proposedName, QtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Refusing a replacement returns to the dialog with the completed name selected; cancelling
    // the dialog leaves the loop and gives a null string.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString typed = dialog.selectedFiles().constFirst();
        // The type is passed as its position, so `types` has to be split from the same filter text
        // the dialog was given.
        const QString path = WithChosenSuffix(typed, filter, int(types.indexOf(dialog.selectedNameFilter())));
        // The dialog asked about the name as typed; a name that got its type's suffix here is asked
        // about here.
        if (path == typed || !QFileInfo::exists(path) ||
            confirm(MessageIcon::Warning, title,
                    QStringLiteral("%1 已存在。\n要替换它吗？").arg(QFileInfo(path).fileName())))
            return path;
        dialog.selectFile(path);
    }
    return {};
}

QString WidgetDialogs::chooseFolder(const QString &title, const QString &startFolder) {
    return QFileDialog::getExistingDirectory(Owner(), title, startFolder, QFileDialog::ShowDirsOnly);
}

void WidgetDialogs::setBusy(bool on) {
    // Override cursors stack, so a repeated push would need a second restore; dropping repeats
    // keeps them paired.
    if (on == m_busy)
        return;
    m_busy = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

std::unique_ptr<JobProgress> WidgetDialogs::startProgress(const QString &text, bool cancellable) {
    // The progress keeps the address of m_progress and writes to it when it ends, so it must not
    // outlive this object. Nested ones must end in reverse order, or m_progress would point to a
    // window already gone.
    return std::make_unique<ProgressWindow>(text, cancellable, m_progressDelayMs, &m_progress);
}

void WidgetDialogs::showFilesWritten(const QString &text, const QString &folder) {
    clearTheWay();
    QMessageBox box(QMessageBox::Information, kInfoCaption, text, QMessageBox::Ok, Owner());
    QPushButton *open = box.addButton(QStringLiteral("打开文件夹(&F)"), QMessageBox::ActionRole);
    open->setObjectName(QStringLiteral("openFolderButton"));
    // Enter stays on OK, so the folder opens only when its own button is chosen.
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    if (box.clickedButton() == open && !QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        message(MessageIcon::Error, kErrorCaption,
                QStringLiteral("无法打开文件夹 %1。").arg(QDir::toNativeSeparators(folder)));
}
