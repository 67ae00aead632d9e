#pragma once

#include "common/Dialogs.h"

// The busy cursor for a scope, so that no way out of it (an early return, an exception) leaves the
// cursor busy; `end` switches it off earlier, before a message box.
class BusyCursor {
public:
    BusyCursor() { SetBusyCursor(true); }
    ~BusyCursor() { end(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    void end() {
        if (m_on)
            SetBusyCursor(false);
        m_on = false;
    }

private:
    bool m_on = true;
};
