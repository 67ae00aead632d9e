#pragma once

#include <QString>
#include <QStringList>

// What the program's arguments ask main() to start.
enum class StartMode {
    Window,  // the main window
    Console, // a subcommand, the usage or the version: needs no display
    Painting // a subcommand that paints the reports: a GUI application, but no display
};

struct StartChoice {
    StartMode mode = StartMode::Window;
    // The window's --folder as an absolute path; empty when not given. With a saved report, the report's
    // folder unless --folder names one.
    QString folder;
    // A saved report the window opens in the preview instead of the main window (`quillmark FILE.qmr`, as
    // the desktop entry starts it): an absolute path; empty when none is given.
    QString reportFile = {};
};

// Decides from `args` (args[0] is the program) before any application object exists, so that the
// command line never needs a display.
StartChoice ChooseStart(const QStringList &args);

// The headless side of the program: `quillmark SUBCOMMAND [options]`, `quillmark --help`,
// `quillmark --version`, and the usage for anything else. Returns the exit status.
int RunCommandLine(const QStringList &args);
