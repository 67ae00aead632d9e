/*
 * Imports a roster file into the folder's database and reports the outcome on the console. The
 * import flow speaks through a dialogs object; here it is a subclass that keeps information
 * messages until the outcome is known. The order matters: run the import, release the held
 * messages, then add the advice for a cancelled import or for a sheet that must be named.
 */
#include "cli/RosterCommand.h"

#include "app/RosterImportFlow.h"
#include "cli/Subcommand.h"
#include "common/ConsoleDialogs.h"
#include "settings/RosterFormats.h"
#include "store/ProgramDatabase.h"

#include <QFileInfo>
#include <QList>

namespace {

// The import tells its outcome in information boxes; a failure must reach stderr, so they are held
// back until the outcome is known.
class RosterConsoleDialogs : public ConsoleDialogs {
public:
    using ConsoleDialogs::ConsoleDialogs;

    // Messages with another icon are printed at once, so a warning can appear before information
    // that was told earlier.
    void message(MessageIcon icon, const QString &caption, const QString &text) override {
        if (icon == MessageIcon::Information)
            m_held.append({caption, text});
        else
            ConsoleDialogs::message(icon, caption, text);
    }

    // Has to be called once the import has ended, as nothing else prints the held messages. They
    // come out in the order they were told, with the warning icon after a failure; clearing the
    // list keeps a second call from repeating them.
    void release(bool succeeded) {
        const MessageIcon icon = succeeded ? MessageIcon::Information : MessageIcon::Warning;
        for (const auto &[caption, text] : m_held)
            ConsoleDialogs::message(icon, caption, text);
        m_held.clear();
    }

private:
    QList<std::pair<QString, QString>> m_held;
};

} // namespace

int RunRosterCommand(const QStringList &args) {
    RosterConsoleDialogs dialogs;
    Subcommand command(
        dialogs, QStringLiteral("quillmark roster [--folder DIR] --import FILE [--sheet NAME] [--yes]"),
        {{QStringLiteral("import"), QStringLiteral("roster file (%1)").arg(RosterSuffixList()),
          QStringLiteral("FILE")},
         {QStringLiteral("sheet"),
          QStringLiteral("the workbook's sheet to read (default: Sheet1, else the only sheet)"),
          QStringLiteral("NAME")},
         {QStringLiteral("yes"), QStringLiteral("answer both questions with OK")}});
    if (const std::optional<int> status = command.parse(args))
        return *status;
    const QString file = command.value(QStringLiteral("import"));
    if (file.isEmpty() || !command.positionalArguments().isEmpty())
        return command.usageError();

    // Set before the folder is opened, because the start-up there already speaks through the same
    // dialogs.
    dialogs.setAssumeYes(command.isSet(QStringLiteral("yes")));
    ProgramDatabase *const opened = command.openFolder();
    if (!opened)
        return kExitFailure;

    int count = 0;
    const RosterImportOutcome outcome = RunRosterImport(
        *opened, dialogs, {QFileInfo(file).absoluteFilePath(), command.value(QStringLiteral("sheet")), false},
        &count);
    // Called for every outcome, not just for success: anything but Imported turns the held
    // information into warnings.
    dialogs.release(outcome == RosterImportOutcome::Imported);
    if (outcome == RosterImportOutcome::Cancelled)
        return command.fail(QStringLiteral("导入已取消，名单没有改变。"));
    if (outcome == RosterImportOutcome::NeedsSheet)
        return command.fail(QStringLiteral("请用 --sheet NAME 指定要导入的工作表。"));
    // Cancelled and NeedsSheet have returned by now; any other failure ends here without a further
    // message.
    return outcome == RosterImportOutcome::Imported ? kExitSuccess : kExitFailure;
}
