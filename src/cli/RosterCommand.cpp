#include "cli/RosterCommand.h"

#include "cli/CommandSupport.h"
#include "common/ConsoleDialogs.h"
#include "common/Dialogs.h"
#include "settings/RosterImport.h"
#include "store/ProgramDatabase.h"

#include <QFileInfo>
#include <QList>

namespace {

// The import tells its outcome in information boxes; a failure must reach stderr, so they are held
// back until the outcome is known.
class RosterConsoleDialogs : public ConsoleDialogs {
public:
    using ConsoleDialogs::ConsoleDialogs;

    void Message(MessageIcon icon, const QString &caption, const QString &text) override {
        if (icon == MessageIcon::Information)
            m_held.append({caption, text});
        else
            ConsoleDialogs::Message(icon, caption, text);
    }

    void release(bool succeeded) {
        const MessageIcon icon = succeeded ? MessageIcon::Information : MessageIcon::Warning;
        for (const auto &[caption, text] : m_held)
            ConsoleDialogs::Message(icon, caption, text);
        m_held.clear();
    }

private:
    QList<std::pair<QString, QString>> m_held;
};

// Installs the dialogs for the command's lifetime.
class InstalledDialogs {
public:
    explicit InstalledDialogs(Dialogs *dialogs) { InstallDialogs(dialogs); }
    ~InstalledDialogs() { InstallDialogs(nullptr); }
    InstalledDialogs(const InstalledDialogs &) = delete;
    InstalledDialogs &operator=(const InstalledDialogs &) = delete;
};

} // namespace

int RunRosterCommand(const QStringList &args) {
    QCommandLineParser parser;
    AddFolderOption(parser);
    parser.addOption(
        {QStringLiteral("import"), QStringLiteral("roster workbook (.xls)"), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("yes"), QStringLiteral("answer both questions with OK")});
    const QString usage = QStringLiteral("quillmark roster [--folder DIR] --import FILE.xls [--yes]");
    if (!ParseArguments(parser, args, usage))
        return 2;
    const QString file = parser.value(QStringLiteral("import"));
    if (file.isEmpty() || !parser.positionalArguments().isEmpty()) {
        ShowError(QStringLiteral("用法: ") + usage);
        return 2;
    }

    RosterConsoleDialogs dialogs(parser.isSet(QStringLiteral("yes")));
    InstalledDialogs installed(&dialogs);
    const std::unique_ptr<ProgramDatabase> opened = OpenProgramFolder(parser);
    if (!opened)
        return 1;

    int count = 0;
    const RosterImportOutcome outcome = RunRosterImport(*opened, QFileInfo(file).absoluteFilePath(), &count);
    dialogs.release(outcome == RosterImportOutcome::Imported);
    if (outcome == RosterImportOutcome::Cancelled) {
        ShowError(QStringLiteral("导入已取消，名单没有改变。"));
        return 1;
    }
    return outcome == RosterImportOutcome::Imported ? 0 : 1;
}
