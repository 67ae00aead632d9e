/*
 * Picks the kind of start from the arguments and creates the Qt application object that suits it:
 * core for console commands, GUI for commands that paint, widgets for windows. The first two hand
 * over to the command line and return its exit code. A window start either previews one saved
 * report and ends, or opens the main window on an exam folder.
 */
#include "app/ExamFolder.h"
#include "app/FolderMemory.h"
#include "app/ProgramStart.h"
#include "app/widgets/MainWindow.h"
#include "app/widgets/SavedReportPreview.h"
#include "cli/CommandLine.h"
#include "common/Files.h"
#include "common/Fonts.h"
#include "common/widgets/QtTranslation.h"
#include "common/widgets/WidgetDialogs.h"
#include "store/ProgramDatabase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

int main(int argc, char *argv[]) {
    QStringList args;
    // Converted by hand because QCoreApplication::arguments() needs an application object, and
    // which one to create depends on these very arguments.
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const StartChoice start = ChooseStart(args);

    switch (start.mode) {
    case StartMode::Console: {
        QCoreApplication app(argc, argv);
        return RunCommandLine(QCoreApplication::arguments());
    }
    case StartMode::Painting: {
        // Painting needs a GUI application, but no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The platform variable must be set by now, as the constructor reads it.
        QGuiApplication app(argc, argv);
        InstallFontSubstitutions();
        return RunCommandLine(QCoreApplication::arguments());
    }
    case StartMode::Window:
        break;
    }

    QApplication app(argc, argv);
    InstallFontSubstitutions();
    InstallQtChineseTranslation();
    WidgetDialogs dialogs;
    if (!start.reportFile.isEmpty())
        return PreviewSavedReport(start.reportFile, start.folder, dialogs) ? 0 : 1;

    // The window first (it lists the folder and touches no database), then the data module.
    const StartFolder folder =
        ChooseStartFolder(start.folder, AppFolder(), RecentFolders().value(0), QDir::homePath());
    ProgramDatabase database(folder.path);
    // Declared after `database` and `dialogs`, so it is destroyed before the objects it was given
    // by reference.
    MainWindow window(database, dialogs);
    if (folder.chosen)
        StartProgramDatabase(database, dialogs);
    else
        window.askForExamFolder();
    window.show();
    return QApplication::exec();
}
