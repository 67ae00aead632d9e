/*
 * Helpers for window tests: a started window over a database folder, a named-child lookup, and
 * list contents as plain values for comparing in one expectation.
 */
#pragma once

#include "app/ProgramStart.h"
#include "app/widgets/MainWindow.h"
#include "store/ProgramDatabase.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QWidget>

// Starts the window the way the program does: window, data module, show.
struct StartedWindow {
    StartedWindow(const QString &folder, Dialogs &dialogs) : database(folder), window(database, dialogs) {
        StartProgramDatabase(database, dialogs);
        window.show();
    }
    // Declared before window, because members are built in this order and window's constructor
    // takes database.
    ProgramDatabase database;
    MainWindow window;
};

// A missing child is a non-fatal failure, so the caller still receives null.
template <typename T> T *Child(QWidget &window, const char *name) {
    T *child = window.findChild<T *>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

inline QStringList Items(const QListWidget *list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

inline QList<Qt::CheckState> Checks(const QListWidget *list) {
    QList<Qt::CheckState> checks;
    for (int i = 0; i < list->count(); ++i)
        checks.append(list->item(i)->checkState());
    return checks;
}
