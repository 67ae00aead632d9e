#pragma once

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenu;

// The folders opened lately as items of the menu "文件", each with its digit key ("&1 /path"), and a
// separator before them that shows only with them.
class RecentFolderMenu {
public:
    // Adds the items at the end of `menu`; choosing one calls `open`, which says whether the folder opened.
    RecentFolderMenu(QMenu *menu, std::function<bool(const QString &folder)> open);

    // Shows the list as the settings hold it now.
    void show();

private:
    std::function<bool(const QString &)> m_open;
    QList<QAction *> m_actions;
    QAction *m_separator = nullptr;
};
