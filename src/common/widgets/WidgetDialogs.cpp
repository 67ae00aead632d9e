#include "common/widgets/WidgetDialogs.h"

#include "common/FileFilter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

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
    setBusy(false);
}

void WidgetDialogs::message(MessageIcon icon, const QString &caption, const QString &text) {
    QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::Ok, Owner());
    box.exec();
}

bool WidgetDialogs::confirm(MessageIcon icon, const QString &caption, const QString &text) {
    QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::Ok | QMessageBox::Cancel, Owner());
    return box.exec() == QMessageBox::Ok;
}

QString WidgetDialogs::chooseOpenFile(const QString &title, const QString &filter) {
    return QFileDialog::getOpenFileName(Owner(), title, QString(), QtFileFilter(filter));
}

QString WidgetDialogs::chooseSaveFile(const QString &title, const QString &filter,
                                      const QString &proposedName) {
    return QFileDialog::getSaveFileName(Owner(), title, proposedName, QtFileFilter(filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString WidgetDialogs::chooseFolder(const QString &title, const QString &startFolder) {
    return QFileDialog::getExistingDirectory(Owner(), title, startFolder, QFileDialog::ShowDirsOnly);
}

void WidgetDialogs::setBusy(bool on) {
    if (on == m_busy)
        return;
    m_busy = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
