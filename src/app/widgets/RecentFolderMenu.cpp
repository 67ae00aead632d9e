/*
 * Creates kRecentFolderCount actions once and afterwards relabels, shows or hides them, so the
 * menu keeps the same items while the folder list changes. The items have no text until show()
 * runs. Their handlers hold `this`, so the object must live as long as the menu can trigger them.
 */
#include "app/widgets/RecentFolderMenu.h"

#include "app/FolderMemory.h"

#include <QAction>
#include <QDir>
#include <QMenu>

RecentFolderMenu::RecentFolderMenu(QMenu *menu, std::function<bool(const QString &)> open)
    : m_open(std::move(open)) {
    m_separator = menu->addSeparator();
    for (int i = 0; i < kRecentFolderCount; ++i) {
        QAction *recent = menu->addAction(QString());
        recent->setObjectName(QStringLiteral("recentFolderAction%1").arg(i + 1));
        QObject::connect(recent, &QAction::triggered, menu, [this, recent] {
            // Read at the click, since show() may have given this item another folder in the
            // meantime.
            const QString chosen = recent->data().toString();
            if (!m_open(chosen) && ForgetGoneRecentFolder(chosen))
                show();
        });
        m_actions.append(recent);
    }
}

void RecentFolderMenu::show() {
    const QStringList folders = RecentFolders();
    for (int i = 0; i < m_actions.size(); ++i) {
        QAction *action = m_actions.at(i);
        const bool used = i < folders.size();
        action->setVisible(used);
        if (!used)
            continue;
        // "&1 /path": the digit picks the folder from the keyboard; a "&" of the path stays a "&".
        QString path = QDir::toNativeSeparators(folders.at(i));
        path.replace(QLatin1Char('&'), QStringLiteral("&&"));
        action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        // The unaltered path, because the text has doubled "&" and native separators.
        action->setData(folders.at(i));
    }
    m_separator->setVisible(!folders.isEmpty());
}
