#include "output/WorkbookWriters.h"

#include "common/AtomicFile.h"
#include "common/FileFilter.h"
#include "common/TableCell.h"

#include "ProgramFolder.h"
#include "RunProgram.h"
#include "xls/XlsReaders.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace {

// The rows an independent reader finds in the one sheet of a workbook of each type.
const QMap<QString, std::function<CellRows(const QString &)>> kReaders = {
    {QStringLiteral("xls"), [](const QString &path) { return ReadWithXlrd(path).sheets.value(0).rows; }},
    {QStringLiteral("xlsx"), [](const QString &path) { return ReadWithOpenpyxl(path).sheets.value(0).rows; }},
    {QStringLiteral("csv"),
     [](const QString &path) {
         const QString json = RunTool(
             QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import csv, json, sys\n"
                             "print(json.dumps(list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', "
                             "newline='')))))"),
              path});
         CellRows rows;
         for (const QJsonValue &row : QJsonDocument::fromJson(json.toUtf8()).array())
             rows.append(row.toArray().toVariantList());
         return rows;
     }},
};

} // namespace

// The texts a teacher has always read, now made from the registry of workbook types, stay as they were.
TEST(WorkbookTypes, TheTextsMadeFromTheRegistryReadAsBefore) {
    EXPECT_EQ(WorkbookFileFilter(),
              QStringLiteral("Excel 文件(*.xls)|*.xls|Excel 工作簿 (*.xlsx)|*.xlsx|CSV 文件 (*.csv)|*.csv"));
    EXPECT_EQ(RunQuillmark({QStringLiteral("export"), QStringLiteral("--help")}).out,
              QStringLiteral(
                  "用法: quillmark export [--folder DIR] --key NAME.DA --to PATH.xls|PATH.xlsx|PATH.csv\n"));
}

// Names the type a case runs with in gtest's messages.
void PrintTo(const WorkbookType &type, std::ostream *os) {
    *os << "." << type.suffix.toStdString();
}

class EachWorkbookType : public testing::TestWithParam<WorkbookType> {};

// Each type is offered by the save dialog and named by the usage, is the type of a name with its suffix
// in any letter case, and its writer writes a table an independent reader reads back.
TEST_P(EachWorkbookType, IsOfferedNamedAndWritten) {
    const WorkbookType &type = GetParam();
    EXPECT_TRUE(FilterSuffixes(WorkbookFileFilter()).contains(QStringList(type.suffix)));
    EXPECT_TRUE(WorkbookFileUsage().split(QLatin1Char('|')).contains(QStringLiteral("PATH.") + type.suffix));
    EXPECT_EQ(WorkbookFormatOf(QStringLiteral("成绩表.") + type.suffix.toUpper()), type.format);
    EXPECT_EQ(WithWorkbookSuffix(QStringLiteral("正答率表.xls"), type.format),
              QStringLiteral("正答率表.") + type.suffix);
    EXPECT_EQ(LeavesAnalysesOut(type.format), type.oneTable);

    ASSERT_TRUE(kReaders.contains(type.suffix)) << "no independent reader for ." << type.suffix.toStdString();
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("表.") + type.suffix);
    AtomicFile file(path);
    QString error;
    ASSERT_TRUE(file.open(&error)) << error.toStdString();
    const std::unique_ptr<WorkbookWriter> writer = MakeWorkbookWriter(type.format);
    ASSERT_TRUE(writer->begin(file, &error)) << error.toStdString();
    writer->startTable(QString(), {QStringLiteral("考号"), QStringLiteral("姓名")});
    const QByteArray number("20230101");
    const QByteArray name("张三");
    TableCell cells[2];
    cells[0].kind = cells[1].kind = TableCell::Kind::Text;
    cells[0].text = std::string_view(number.constData(), size_t(number.size()));
    cells[1].text = std::string_view(name.constData(), size_t(name.size()));
    writer->appendRow(cells, 2);
    ASSERT_TRUE(writer->end({}, &error)) << error.toStdString();
    ASSERT_TRUE(file.commit(&error)) << error.toStdString();
    EXPECT_TRUE(SameCells(Normalized(kReaders.value(type.suffix)(path)),
                          {{QStringLiteral("考号"), QStringLiteral("姓名")},
                           {QStringLiteral("20230101"), QStringLiteral("张三")}}));
}

INSTANTIATE_TEST_SUITE_P(WorkbookTypes, EachWorkbookType, testing::ValuesIn(WorkbookTypes()),
                         [](const testing::TestParamInfo<WorkbookType> &entry) {
                             return entry.param.suffix.toStdString();
                         });

// The usage names the types in the dialog's order; a name of any other type gets the first.
TEST(WorkbookTypes, TheUsageFollowsTheDialogAndOtherNamesGetTheFirstType) {
    QStringList usage;
    for (const QStringList &suffixes : FilterSuffixes(WorkbookFileFilter()))
        usage.append(QStringLiteral("PATH.") + suffixes.join(QString()));
    EXPECT_EQ(WorkbookFileUsage(), usage.join(QLatin1Char('|')));
    for (const QString &name :
         {QStringLiteral("成绩表"), QStringLiteral("成绩表.txt"), QStringLiteral("成绩表.xlsx.bak")})
        EXPECT_EQ(WorkbookFormatOf(name), WorkbookTypes().front().format) << name.toStdString();
}
