#include "output/ReportSheets.h"

#include "output/ReportWriters.h"

#include "ProgramFolder.h"
#include "RunProgram.h"
#include "Sanitizers.h"
#include "xls/XlsReaders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMarginsF>
#include <QPageSize>

#include <memory>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QPageLayout kA4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 15, 10, 15));

// A page of one column, a text on each row; the first row bold.
PreparedReport OneColumn(const QStringList &texts) {
    PreparedReport document;
    document.styles = {{QStringLiteral("宋体"), 10, true, true}, {QStringLiteral("宋体"), 10, false, true}};
    PreparedPage page{kA4, {}};
    for (int row = 0; row < texts.size(); ++row)
        page.items.push_back({QRect(0, 18 * row, 120, 18), texts.at(row), row == 0 ? 0 : 1});
    document.pages.push_back(page);
    return document;
}

} // namespace

// What a page prints as a plain decimal number is a number cell shown as printed (its decimals kept, a
// percentage as one), so that a teacher can sum and sort it; every other text stays a text: an exam
// number with a leading zero, a rank like "3/40", signs, separators, exponents, spaces, digits of other
// scripts, and more digits than a number cell keeps. Read back by xlrd and FreeXL, and by openpyxl.
TEST(ReportSheets, PlainDecimalNumbersAreNumberCellsShownAsPrinted) {
    const struct {
        QString text;
        QVariant value; // a double for a number cell
        QString format;
    } cases[] = {
        {QStringLiteral("12"), 12.0, QStringLiteral("General")},
        {QStringLiteral("54.58"), 54.58, QStringLiteral("0.00")},
        {QStringLiteral("54.50"), 54.5, QStringLiteral("0.00")},
        {QStringLiteral("-3"), -3.0, QStringLiteral("General")},
        {QStringLiteral("0.5"), 0.5, QStringLiteral("0.0")},
        {QStringLiteral("-0.125"), -0.125, QStringLiteral("0.000")},
        {QStringLiteral("66.67%"), 0.6667, QStringLiteral("0.00%")},
        {QStringLiteral("100%"), 1.0, QStringLiteral("0%")},
        {QStringLiteral("20230101"), 20230101.0, QStringLiteral("General")},
        // General would show these with an exponent.
        {QStringLiteral("123456789012"), 123456789012.0, QStringLiteral("0")},
        {QStringLiteral("123456789012345"), 123456789012345.0, QStringLiteral("0")},
        {QStringLiteral("1234567890123456"), QStringLiteral("1234567890123456"), {}},
        {QStringLiteral("0.1234567890123456"), QStringLiteral("0.1234567890123456"), {}},
        {QStringLiteral("0012"), QStringLiteral("0012"), {}},
        {QStringLiteral("00.5"), QStringLiteral("00.5"), {}},
        {QStringLiteral("3/40"), QStringLiteral("3/40"), {}},
        {QStringLiteral("1,000"), QStringLiteral("1,000"), {}},
        {QStringLiteral("1e5"), QStringLiteral("1e5"), {}},
        {QStringLiteral("+5"), QStringLiteral("+5"), {}},
        {QStringLiteral("-0"), QStringLiteral("-0"), {}},
        {QStringLiteral("5."), QStringLiteral("5."), {}},
        {QStringLiteral(".5"), QStringLiteral(".5"), {}},
        {QStringLiteral(" 5"), QStringLiteral(" 5"), {}},
        {QStringLiteral("5%%"), QStringLiteral("5%%"), {}},
        {QStringLiteral("１２"), QStringLiteral("１２"), {}},
        {QStringLiteral("平均分"), QStringLiteral("平均分"), {}},
    };
    QStringList texts;
    for (const auto &c : cases)
        texts.append(c.text);
    const PreparedReport document = OneColumn(texts);
    ProgramFolder folder;
    QStringList written;
    QString error;
    for (const QString &name : {QStringLiteral("报表.xls"), QStringLiteral("报表.xlsx")})
        ASSERT_TRUE(WriteReport(document, folder.file(name), &written, &error)) << error.toStdString();
    const ReadBook xls = ReadWithXlrd(folder.file(QStringLiteral("报表.xls")));
    const ReadBook xlsx = ReadWithOpenpyxl(folder.file(QStringLiteral("报表.xlsx")));
    const ReadBook freexl = ReadWithFreeXl(folder.file(QStringLiteral("报表.xls")));
    ASSERT_EQ(xls.sheets.size(), 1);
    ASSERT_EQ(freexl.sheets.size(), 1);
    EXPECT_TRUE(SameSheets(xlsx, xls));
    EXPECT_TRUE(SameCells(freexl.sheets[0].rows, xls.sheets[0].rows));
    const ReadSheet &sheet = xls.sheets[0];
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].text.toStdString());
        const QVariant cell = sheet.rows.value(row).value(0);
        EXPECT_EQ(cell.typeId(), cases[row].value.typeId());
        EXPECT_EQ(cell, cases[row].value);
        EXPECT_EQ(sheet.numberFormats.value({row, 0}), cases[row].format);
    }
    EXPECT_EQ(sheet.boldCells, (QSet<QPair<int, int>>{{0, 0}}));
}

namespace {

constexpr int kRowsPerPage = 40;
constexpr int kColumnsPerPage = 16;

// Pages laid out only when they are asked for, as a report's data pages are: names and a score on each
// row (a thousand names, so that the workbook's shared strings stay few).
class GeneratedPages : public DeferredPages {
public:
    bool build(qint64 index, PreparedPage *page, QString *) const override {
        *page = PreparedPage{kA4, {}};
        page->items.reserve(kRowsPerPage * kColumnsPerPage);
        for (int row = 0; row < kRowsPerPage; ++row) {
            for (int column = 0; column < kColumnsPerPage; ++column)
                page->items.push_back({QRect(column * 44, row * 18, 44, 18), text(index, row, column), 0});
        }
        return true;
    }
    static QString text(qint64 page, int row, int column) {
        const qint64 cell = (page * kRowsPerPage + row) * kColumnsPerPage + column;
        return column == 1 ? QString::number(double(cell % 401) / 4)
                           : QStringLiteral("第%1号考生的姓名").arg(cell % 997);
    }
};

// The memory the process has mapped now.
rlim_t AddressSpace() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
}

} // namespace

// A district's report of thousands of pages is written a page at a time: in a child process that may map
// no more than 24 MB beyond what it holds at the start, a third of what the sheets would take if held
// whole, the workbook is complete, and it reads back.
TEST(ReportSheets, ThousandsOfPagesAreWrittenUnderAMemoryLimit) {
    constexpr int kPages = 1200;
    constexpr rlim_t kRoom = 24 << 20;
    PreparedReport document;
    document.styles = {{QStringLiteral("宋体"), 10, false, true}};
    for (int page = 0; page < kPages; ++page)
        document.pages.push_back(PreparedPage{kA4, {}, {}, page});
    document.deferred = std::make_shared<GeneratedPages>();
    ProgramFolder folder;
    for (const QString &name : {QStringLiteral("报表.xls"), QStringLiteral("报表.xlsx")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.file(name);
        const rlim_t limit = AddressSpace() + kRoom;
        const pid_t child = fork();
        if (child == 0) {
            LimitAddressSpace(limit);
            // Whatever happens, the child ends here: it must not go on with the tests.
            try {
                QStringList written;
                QString error;
                _exit(WriteReport(document, path, &written, &error) ? 0 : 1);
            } catch (...) {
                _exit(2);
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // 1: the write failed; 2: memory ran out.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "exit " << WEXITSTATUS(status) << ", signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        const QString last = RunTool(
            QStringLiteral(QUILLMARK_PYTHON),
            {QStringLiteral("-c"),
             QStringLiteral("import sys\n"
                            "if sys.argv[1].endswith('x'):\n"
                            "    import openpyxl\n"
                            "    book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                            "    sheet = book.worksheets[-1]\n"
                            "    cells = [c.value for c in next(sheet.iter_rows(min_row=2, max_row=2))]\n"
                            "    print(len(book.worksheets), sheet.title, cells[0], '%g' % cells[1])\n"
                            "else:\n"
                            "    import xlrd\n"
                            "    book = xlrd.open_workbook(sys.argv[1], on_demand=True)\n"
                            "    sheet = book.sheet_by_index(book.nsheets - 1)\n"
                            "    print(book.nsheets, sheet.name, sheet.cell_value(1, 0), '%g' % "
                            "sheet.cell_value(1, 1))\n"),
             path});
        EXPECT_EQ(last.trimmed(), QStringLiteral("%1 第%1页 %2 %3")
                                      .arg(kPages)
                                      .arg(GeneratedPages::text(kPages - 1, 1, 0))
                                      .arg(GeneratedPages::text(kPages - 1, 1, 1)));
    }
}
