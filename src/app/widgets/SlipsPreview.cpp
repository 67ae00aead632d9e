/*
 * Reads the class names and the protected files first, then asks for a class and builds the slips
 * for it, so a failed read ends the command before the user has chosen anything. A cancelled
 * choice ends it without a message. The preview runs last and blocks until it is closed.
 */
#include "app/widgets/SlipsPreview.h"

#include "app/OutputTargets.h"
#include "app/SlipsFlow.h"
#include "common/Dialogs.h"
#include "common/Files.h"
#include "output/widgets/ReportPreview.h"
#include "store/ProgramDatabase.h"

#include <QInputDialog>

void PreviewSlips(ProgramDatabase &database, Dialogs &dialogs, QWidget *parent) {
    QStringList classes;
    if (!ListSlipClasses(database, dialogs, &classes))
        return;
    ProtectedFiles protectedFiles;
    QString error;
    if (!LoadProtectedFiles(database, QString(), &protectedFiles, &error)) {
        dialogs.showWarning(error);
        return;
    }
    QInputDialog choice(parent);
    choice.setObjectName(QStringLiteral("slipClassDialog"));
    choice.setWindowTitle(QStringLiteral("预览成绩单"));
    choice.setLabelText(QStringLiteral("班级："));
    choice.setComboBoxItems(QStringList(kAllClasses) + classes);
    choice.setComboBoxEditable(false);
    choice.setTextValue(kAllClasses);
    if (choice.exec() != QDialog::Accepted)
        return;
    // BuildSlips takes an empty name for all classes, so the list's first entry is turned into
    // one.
    const QString className = choice.textValue() == kAllClasses ? QString() : choice.textValue();

    PreparedReport document;
    const ReportOutcome outcome = BuildSlips(database, dialogs, className, &document);
    if (outcome == ReportOutcome::Empty)
        dialogs.showInfo(QStringLiteral("没有可预览的成绩单：成绩表为空，请先统计。"));
    // Failed gets no message here, Empty has just been told; both leave before a preview exists.
    if (outcome != ReportOutcome::Built)
        return;
    ReportPreview preview(std::move(document), dialogs, parent);
    preview.setFolder(database.folder());
    preview.setDocumentName(QStringLiteral("成绩单"));
    preview.setProtectedFiles(std::move(protectedFiles));
    preview.exec();
}
