#pragma once

#include "common/Dialogs.h"

// The busy cursor of `dialogs` for a scope, so that no way out of it (an early return, an exception)
// leaves the cursor busy; `end` switches it off earlier, before a message box.
class BusyCursor {
public:
    explicit BusyCursor(Dialogs &dialogs) : m_dialogs(dialogs) { m_dialogs.setBusy(true); }
    ~BusyCursor() { end(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    void end() {
        if (m_on)
            m_dialogs.setBusy(false);
        m_on = false;
    }

private:
    Dialogs &m_dialogs;
    bool m_on = true;
};
