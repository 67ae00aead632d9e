#include "settings/RosterFormats.h"

#include "common/FileFilter.h"
#include "settings/RosterBook.h"

#include "NamedSuffixes.h"
#include "ProgramFolder.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

namespace {

QStringList RegistrySuffixes() {
    QStringList suffixes;
    for (const RosterFormat &format : RosterFormats())
        suffixes.append(format.suffix);
    return suffixes;
}

} // namespace

// The texts a teacher has always read, now made from the registry, stay as they were.
TEST(RosterFormats, TheTextsMadeFromTheRegistryReadAsBefore) {
    EXPECT_EQ(
        RosterFileFilter(),
        QStringLiteral("所有名单文件|*.xls;*.xlsx;*.ods;*.csv|Excel 97-2003 工作簿|*.xls|Excel 工作簿|*.xlsx|"
                       "OpenDocument 电子表格|*.ods|CSV 文件|*.csv"));
    EXPECT_EQ(RosterTypeRefusal(QStringLiteral("/考试/名单.txt")),
              QStringLiteral(
                  "不能导入 /考试/名单.txt：名单只能是 Excel 工作簿 (.xls、.xlsx)、OpenDocument 电子表格 "
                  "(.ods) 或 CSV 文件 (.csv)。"));
    EXPECT_EQ(RosterSuffixList(), QStringLiteral(".xls, .xlsx, .ods or .csv"));
    const ProgramRun help = RunQuillmark({QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains(QStringLiteral("quillmark roster [--folder DIR]  import the roster of "
                                                 "names from a .xls, .xlsx, .ods or .csv file\n")))
        << help.out.toStdString();
}

// The open dialog, the refusal of another file and the command line's help all name the same types, in
// the same order: those the import reads.
TEST(RosterFormats, EveryPlaceNamesTheSameTypes) {
    const QStringList suffixes = RegistrySuffixes();
    const QList<QStringList> offered = FilterSuffixes(RosterFileFilter());
    ASSERT_EQ(offered.size(), suffixes.size() + 1);
    EXPECT_EQ(offered.first(), suffixes); // all of them together, the type the dialog opens on
    for (qsizetype i = 0; i < suffixes.size(); ++i)
        EXPECT_EQ(offered.at(i + 1), QStringList(suffixes.at(i)));
    EXPECT_EQ(NamedSuffixes(RosterTypeRefusal(QStringLiteral("名单")).section(QStringLiteral("："), 1)),
              suffixes);
    EXPECT_EQ(NamedSuffixes(RosterSuffixList()), suffixes);
    const ProgramRun help = RunQuillmark({QStringLiteral("--help")});
    const QString rosterLine =
        help.out.section(QStringLiteral("quillmark roster"), 1).section(QLatin1Char('\n'), 0, 0);
    EXPECT_EQ(NamedSuffixes(rosterLine), suffixes) << help.out.toStdString();
}

// Names the type a case runs with in gtest's messages.
void PrintTo(const RosterFormat &format, std::ostream *os) {
    *os << "." << format.suffix.toStdString();
}

class EachRosterFormat : public testing::TestWithParam<RosterFormat> {};

// A type the registry lists is read by its reader whatever the letter case of its suffix: a missing file
// of it is missing, not of the wrong type, and a file of it that holds no workbook is refused by the
// reader, not by the type check.
TEST_P(EachRosterFormat, IsOpenedByItsReaderInAnyLetterCase) {
    const RosterFormat &format = GetParam();
    ProgramFolder folder;
    for (const QString &suffix : {format.suffix, format.suffix.toUpper()}) {
        const QString missing = folder.file(QStringLiteral("无.") + suffix);
        ASSERT_NE(RosterFormatOf(missing), nullptr);
        EXPECT_EQ(RosterFormatOf(missing)->suffix, format.suffix);
        QString error;
        EXPECT_EQ(OpenRosterBook(missing, &error), nullptr);
        EXPECT_EQ(error, QStringLiteral("找不到文件 %1。").arg(missing));
    }
    const QString empty = folder.file(QStringLiteral("空.") + format.suffix.toUpper());
    folder.write(QStringLiteral("空.") + format.suffix.toUpper(), QByteArray());
    QString error;
    const std::unique_ptr<RosterBook> book = OpenRosterBook(empty, &error);
    EXPECT_NE(error, RosterTypeRefusal(empty));
    EXPECT_TRUE(book || !error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(RosterFormats, EachRosterFormat, testing::ValuesIn(RosterFormats()),
                         [](const testing::TestParamInfo<RosterFormat> &entry) {
                             return entry.param.suffix.toStdString();
                         });

// Any other name is refused with the registry's refusal, by the library and by the command, before any
// file is read.
TEST(RosterFormats, OtherTypesAreRefusedByName) {
    ProgramFolder folder;
    for (const QString &name :
         {QStringLiteral("名单.txt"), QStringLiteral("名单.xlsm"), QStringLiteral("名单"),
          QStringLiteral("名单.csv.bak"), QStringLiteral("名单.")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.file(name);
        folder.write(name, QByteArray("考号,姓名\n1,甲\n"));
        EXPECT_EQ(RosterFormatOf(path), nullptr);
        QString error;
        EXPECT_EQ(OpenRosterBook(path, &error), nullptr);
        EXPECT_EQ(error, RosterTypeRefusal(path));
    }
    const ProgramRun run = RunQuillmark({QStringLiteral("roster"), QStringLiteral("--folder"), folder.path(),
                                         QStringLiteral("--import"), folder.file(QStringLiteral("名单.txt")),
                                         QStringLiteral("--yes")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(RosterTypeRefusal(folder.file(QStringLiteral("名单.txt")))))
        << run.err.toStdString();
}
