#pragma once

#include <QWidget>

#include <functional>

// Plays the user for a modal dialog that a call is about to open and wait on: once the call's own
// event loop runs, `act` gets the topmost modal widget; it is called again as long as it returns
// false (not the dialog it waits for yet). Deleting the returned object stops the watch early.
QObject *WhenModal(const std::function<bool(QWidget *modal)> &act);
