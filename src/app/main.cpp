#include "app/CommandLine.h"
#include "app/widgets/MainFrm.h"
#include "common/Files.h"
#include "common/Fonts.h"
#include "common/widgets/WidgetDialogs.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char *argv[]) {
    if (argc > 1 && IsSubcommand(QString::fromLocal8Bit(argv[1]))) {
        QCoreApplication app(argc, argv);
        return RunSubcommand(QCoreApplication::arguments());
    }

    QApplication app(argc, argv);
    InstallFontSubstitutions();
    WidgetDialogs dialogs;
    InstallDialogs(&dialogs);

    // The window first (it lists the folder and touches no database), then the data module.
    TDM dm(FolderArgument(QCoreApplication::arguments(), AppFolder()));
    TMainFrm window(dm);
    dm.DataModuleCreate();
    window.show();
    const int status = QApplication::exec();
    InstallDialogs(nullptr);
    return status;
}
