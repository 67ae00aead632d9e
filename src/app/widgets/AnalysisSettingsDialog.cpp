/*
 * Builds the analysis settings dialog, checks what was typed and applies it. EditAnalysisSettings
 * loads the stored settings and opens the dialog, whose constructor creates the controls and then
 * fills them. OK leads to accept(), which reads the fields back, has them parsed and checked
 * against the last run, and applies them; the dialog closes only when all of that has succeeded.
 * The outcome waits in `m_applied` and `m_checks` until the caller picks it up after exec().
 */
#include "app/widgets/AnalysisSettingsDialog.h"

#include "common/BusyCursor.h"
#include "common/Dialogs.h"
#include "store/ClassTables.h"
#include "store/PaperTables.h"
#include "store/ProgramDatabase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// FXSet keeps each setting in at most 20 characters.
constexpr int kSettingLength = 20;

// The length limit holds for typed and pasted text alike, and also cuts a longer `text` passed in
// here. The parent owns the field.
QLineEdit *MakeField(QWidget *parent, const char *name, const QString &text) {
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(QLatin1String(name));
    field->setMaxLength(kSettingLength);
    field->setFixedWidth(80);
    return field;
}

QLabel *MakeHint(QWidget *parent, const char *name, const QString &text) {
    auto *hint = new QLabel(text, parent);
    hint->setObjectName(QLatin1String(name));
    hint->setWordWrap(true);
    // Wide enough that a hint takes one or two lines, not a narrow column.
    hint->setMinimumWidth(380);
    // Takes the muted colour from the palette instead of a fixed one, so hints follow the system's
    // colours.
    hint->setForegroundRole(QPalette::PlaceholderText);
    return hint;
}

} // namespace

AnalysisSettingsDialog::AnalysisSettingsDialog(ProgramDatabase &database, Dialogs &dialogs,
                                               const AnalysisSettings &shown, int groupPercent,
                                               QWidget *parent)
    : QDialog(parent), m_database(database), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("analysisSettingsDialog"));
    setWindowTitle(QStringLiteral("分析设置"));
    // The field pointers are null until this has run, so the controls must be built before
    // anything is filled in.
    buildControls();
    m_passEdit->setText(shown.passLine);
    m_excellentEdit->setText(shown.excellentLine);
    m_lowEdit->setText(shown.lowLine);
    m_bandEdit->setText(shown.bandWidth);
    (shown.classSource == ClassSource::Roster ? m_byRoster : m_byFile)->setChecked(true);
    // findData() gives -1 for a share that is not in the list. The max turns that into the first
    // entry; with no entry selected, enteredGroupPercent() would return 0.
    m_groupShare->setCurrentIndex(std::max(0, m_groupShare->findData(groupPercent)));
    m_passEdit->setFocus();
}

// Creates the four group boxes and the buttons, with no values in the fields yet. Each control
// gets an object name by which it can be found, and a parent that deletes it.
void AnalysisSettingsDialog::buildControls() {
    auto *lines = new QGroupBox(QStringLiteral("分数线"), this);
    lines->setObjectName(QStringLiteral("linesBox"));
    m_passEdit = MakeField(lines, "passLineEdit", QString());
    m_excellentEdit = MakeField(lines, "excellentLineEdit", QString());
    m_lowEdit = MakeField(lines, "lowLineEdit", QString());
    auto *lineGrid = new QGridLayout(lines);
    // The table copies the field pointers, so the three fields must be created above it. A further
    // line setting needs one more entry here, besides its member and its place in the tab order.
    const struct {
        const char *name;
        QString text;
        QLineEdit *field;
        QString meaning;
    } lineRows[] = {
        {"passLineLabel", QStringLiteral("及格线(&P)："), m_passEdit, QStringLiteral("成绩不低于此线为及格")},
        {"excellentLineLabel", QStringLiteral("优秀线(&E)："), m_excellentEdit,
         QStringLiteral("成绩不低于此线为优秀")},
        {"lowLineLabel", QStringLiteral("低分线(&L)："), m_lowEdit, QStringLiteral("成绩低于此线为低分")},
    };
    int row = 0;
    for (const auto &line : lineRows) {
        auto *label = new QLabel(line.text, lines);
        label->setObjectName(QLatin1String(line.name));
        // The buddy receives the focus when the label's mnemonic is pressed, such as Alt+P for the
        // pass line.
        label->setBuddy(line.field);
        lineGrid->addWidget(label, row, 0);
        lineGrid->addWidget(line.field, row, 1);
        lineGrid->addWidget(new QLabel(line.meaning, lines), row, 2);
        ++row;
    }
    // After the loop `row` is 3, so the hint lies below the three settings and spans their three
    // columns.
    lineGrid->addWidget(
        MakeHint(lines, "linesHint", QStringLiteral("填满分的百分比，如 60%；或填分数，如 72。")), row, 0, 1,
        3);
    lineGrid->setColumnStretch(2, 1);

    auto *bands = new QGroupBox(QStringLiteral("分数段"), this);
    bands->setObjectName(QStringLiteral("bandsBox"));
    m_bandEdit = MakeField(bands, "bandWidthEdit", QString());
    auto *bandLabel = new QLabel(QStringLiteral("分数段宽度(&W)："), bands);
    bandLabel->setObjectName(QStringLiteral("bandWidthLabel"));
    bandLabel->setBuddy(m_bandEdit);
    auto *bandGrid = new QGridLayout(bands);
    bandGrid->addWidget(bandLabel, 0, 0);
    bandGrid->addWidget(m_bandEdit, 0, 1);
    bandGrid->addWidget(new QLabel(QStringLiteral("分"), bands), 0, 2);
    bandGrid->addWidget(MakeHint(bands, "bandWidthHint",
                                 QStringLiteral("每段的分数宽度，如 10：0–10、10–20 …，满分落在最高一段。")),
                        1, 0, 1, 4);
    // Column 3 holds no control of its own and takes up the spare width, which keeps the label,
    // the field and its unit together on the left.
    bandGrid->setColumnStretch(3, 1);

    auto *source = new QGroupBox(QStringLiteral("班级来源"), this);
    source->setObjectName(QStringLiteral("classSourceBox"));
    // Both radio buttons have the same parent, which is what makes them exclude each other.
    m_byFile = new QRadioButton(QStringLiteral("按读卡文件(&F)"), source);
    m_byFile->setObjectName(QStringLiteral("classByFileButton"));
    m_byRoster = new QRadioButton(QStringLiteral("按姓名库的班级列(&R)"), source);
    m_byRoster->setObjectName(QStringLiteral("classByRosterButton"));
    auto *sourceLayout = new QVBoxLayout(source);
    sourceLayout->addWidget(m_byFile);
    sourceLayout->addWidget(
        MakeHint(source, "classByFileHint",
                 QStringLiteral("读卡文件名就是班级，如 Class1.Txt 的答题卡属于 Class1。")));
    sourceLayout->addWidget(m_byRoster);
    sourceLayout->addWidget(
        MakeHint(source, "classByRosterHint",
                 QStringLiteral("用姓名库中“班级”列的班级；姓名库中没有班级的答题卡归入“未分班”。")));

    auto *paper = new QGroupBox(QStringLiteral("试卷分析"), this);
    paper->setObjectName(QStringLiteral("paperAnalysisBox"));
    m_groupShare = new QComboBox(paper);
    m_groupShare->setObjectName(QStringLiteral("groupShareBox"));
    // Each entry carries its percentage as item data. The constructor searches by that number and
    // enteredGroupPercent() reads it back, so the shown text never has to be parsed.
    for (const int percent : kGroupPercents)
        m_groupShare->addItem(QStringLiteral("%1%").arg(percent), percent);
    auto *shareLabel = new QLabel(QStringLiteral("高分组、低分组各占(&G)："), paper);
    shareLabel->setObjectName(QStringLiteral("groupShareLabel"));
    shareLabel->setBuddy(m_groupShare);
    auto *paperGrid = new QGridLayout(paper);
    paperGrid->addWidget(shareLabel, 0, 0);
    paperGrid->addWidget(m_groupShare, 0, 1);
    paperGrid->addWidget(MakeHint(paper, "groupShareHint",
                                  QStringLiteral("按成绩排序，成绩最高和最低的这一比例的答题卡分别为高分组和"
                                                 "低分组，用来计算区分度和选项的高低分组人数。")),
                         1, 0, 1, 3);
    paperGrid->setColumnStretch(2, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setText(QStringLiteral("确定"));
    QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setText(QStringLiteral("取消"));
    // This reaches the override below, so the settings are checked and applied before the dialog
    // can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &AnalysisSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AnalysisSettingsDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lines);
    layout->addWidget(bands);
    layout->addWidget(source);
    layout->addWidget(paper);
    layout->addWidget(buttons);
    // Holds the dialog at the size its contents ask for; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The calls form a chain in which each begins with the control the previous one ended on. A
    // new control has to be linked in at its place, or Tab will reach it out of order.
    QWidget::setTabOrder(m_passEdit, m_excellentEdit);
    QWidget::setTabOrder(m_excellentEdit, m_lowEdit);
    QWidget::setTabOrder(m_lowEdit, m_bandEdit);
    QWidget::setTabOrder(m_bandEdit, m_byFile);
    QWidget::setTabOrder(m_byFile, m_byRoster);
    QWidget::setTabOrder(m_byRoster, m_groupShare);
    QWidget::setTabOrder(m_groupShare, ok);
    QWidget::setTabOrder(ok, cancel);
}

// Returns the texts as typed apart from outer spaces, so " 60% " becomes "60%". Whether they make
// sense is decided by ParseAnalysisSettings in accept().
AnalysisSettings AnalysisSettingsDialog::enteredSettings() const {
    AnalysisSettings settings;
    settings.passLine = m_passEdit->text().trimmed();
    settings.excellentLine = m_excellentEdit->text().trimmed();
    settings.lowLine = m_lowEdit->text().trimmed();
    settings.bandWidth = m_bandEdit->text().trimmed();
    settings.classSource = m_byRoster->isChecked() ? ClassSource::Roster : ClassSource::File;
    return settings;
}

int AnalysisSettingsDialog::enteredGroupPercent() const {
    return m_groupShare->currentData().toInt();
}

// Maps a refused setting to the field that accept() should point to. There is no default case, so
// a compiler can warn when a new AnalysisField is not handled; the band width leaves the switch
// and shares the final return.
QLineEdit *AnalysisSettingsDialog::fieldOf(AnalysisField field) const {
    switch (field) {
    case AnalysisField::PassLine:
        return m_passEdit;
    case AnalysisField::ExcellentLine:
        return m_excellentEdit;
    case AnalysisField::LowLine:
        return m_lowEdit;
    case AnalysisField::BandWidth:
        break;
    }
    return m_bandEdit;
}

// Each early return skips QDialog::accept(), which keeps the dialog open with the entries as they
// were typed.
void AnalysisSettingsDialog::accept() {
    const AnalysisSettings settings = enteredSettings();
    AnalysisLines lines;
    AnalysisField refused = AnalysisField::PassLine;
    QString error;
    // The lines must fit the stored results' full marks; before any run only their order is checked.
    StoredClassRun run;
    if (!LoadStoredClassRun(m_database, &run, &error)) {
        m_dialogs.showWarning(error);
        return;
    }
    // The order check runs only when parsing succeeded, since it needs the parsed lines. Whichever
    // of the two refuses supplies both the message and the field in `refused`.
    if (!ParseAnalysisSettings(settings, &lines, &error, &refused) ||
        !CheckAnalysisLines(lines, run.present ? std::optional<double>(run.fullMarks) : std::nullopt, &error,
                            &refused)) {
        m_dialogs.showError(error);
        QLineEdit *field = fieldOf(refused);
        field->setFocus();
        // With the whole text selected, the next key typed replaces the refused value.
        field->selectAll();
        return;
    }
    BusyCursor busy(m_dialogs);
    const bool applied =
        ApplyAnalysisSettings(m_database, settings, &m_applied, &m_checks, &error, enteredGroupPercent());
    // Ended before any message is shown, so that the user does not answer it under a busy cursor.
    busy.end();
    // A failure (the database, too many bands) leaves everything as it was and the dialog open.
    if (!applied) {
        m_dialogs.showError(error);
        return;
    }
    // Saving without a rebuild also counts as success, so the user is told why no figures change
    // now.
    if (m_applied == SettingsApplied::StoredForNextRun)
        m_dialogs.showInfo(QStringLiteral("分析设置已保存。数据库中还没有可以重新分析的统计结果，"
                                          "这些设置从下次统计起使用。"));
    // The base class call closes the dialog with the Accepted result; a plain accept() here would
    // call this method again.
    QDialog::accept();
}

bool EditAnalysisSettings(ProgramDatabase &database, Dialogs &dialogs, QWidget *parent,
                          DataCheckSummary *checks) {
    AnalysisSettings stored;
    QString error;
    int groupPercent = kDefaultGroupPercent;
    if (!LoadAnalysisSettings(database, &stored, &error) ||
        !LoadGroupPercent(database, &groupPercent, &error)) {
        dialogs.showWarning(error);
        return false;
    }
    AnalysisSettingsDialog dialog(database, dialogs, stored, groupPercent, parent);
    // Accepted alone is not enough, because the dialog also closes that way when the settings were
    // merely stored for the next run. In that case, and on Cancel, `*checks` is left untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.applied() != SettingsApplied::Rebuilt)
        return false;
    *checks = dialog.checks();
    return true;
}
