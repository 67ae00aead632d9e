#include "cli/CommandLine.h"
#include "app/widgets/MainWindow.h"
#include "common/Files.h"
#include "common/Fonts.h"
#include "common/widgets/WidgetDialogs.h"
#include "store/ProgramDatabase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

int main(int argc, char *argv[]) {
    if (argc > 1 && IsSubcommand(QString::fromLocal8Bit(argv[1]))) {
        // Writing the reports paints, which needs a GUI application but no display.
        if (QString::fromLocal8Bit(argv[1]) == QLatin1String("report")) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication app(argc, argv);
            InstallFontSubstitutions();
            return RunSubcommand(QCoreApplication::arguments());
        }
        QCoreApplication app(argc, argv);
        return RunSubcommand(QCoreApplication::arguments());
    }

    QApplication app(argc, argv);
    InstallFontSubstitutions();
    WidgetDialogs dialogs;
    InstallDialogs(&dialogs);

    // The window first (it lists the folder and touches no database), then the data module.
    ProgramDatabase dm(FolderArgument(QCoreApplication::arguments(), AppFolder()));
    MainWindow window(dm);
    dm.startUp();
    window.show();
    const int status = QApplication::exec();
    InstallDialogs(nullptr);
    return status;
}
