#include "output/xlsx/ZipStream.h"

#include "RunProgram.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

namespace {

// Python's zipfile lists every entry with its size and checks each one's CRC-32 while reading it.
const char *const kListArchive = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for info in z.infolist():
        data = z.read(info.filename)
        print(info.filename, info.file_size, len(data), data[:12].decode())
)";

std::string Repeated(const std::string &piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

// Whole entries, a streamed entry, and one made of two pieces deflated apart (as a sheet is spliced from
// its head and its stored rows) read back with Python, with the archive's end plain and as ZIP64 (which
// more entries than the plain end can count need; the other cause, an offset past 4 GB, takes the same
// path).
TEST(ZipStream, PythonReadsEveryEntryWithAndWithoutZip64) {
    const std::string head = "<worksheet>" + Repeated("<cols/>", 50);
    const std::string body = Repeated("<row r=\"1\"><c><v>42</v></c></row>", 2000);
    for (const bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("a.zip")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ZipStream zip(file);
        zip.addEntry("[Content_Types].xml", "<Types/>");

        zip.beginEntry("xl/worksheets/sheet1.xml", zip64);
        Deflater first, second;
        std::string bytes;
        first.write(head, &bytes);
        first.finish(false, &bytes);
        second.write(body, &bytes);
        second.finish(true, &bytes);
        zip.writeDeflated(bytes);
        zip.endEntry(quint32(crc32_combine(first.crc(), second.crc(), z_off_t(second.size()))),
                     first.size() + second.size());

        zip.addEntry("xl/workbook.xml", "<workbook/>");
        // 65,535 entries in all: one more than the plain end's count holds.
        const int fillers = zip64 ? 0xFFFF - 3 : 0;
        QString fillerList;
        for (int i = 0; i < fillers; ++i) {
            const QByteArray name = "f/" + QByteArray::number(i);
            zip.addEntry(name, "");
            fillerList += QString::fromLatin1(name) + QStringLiteral(" 0 0 \n");
        }
        QString reason;
        ASSERT_TRUE(zip.finish(&reason)) << reason.toStdString();
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The ZIP64 end of central directory record and its locator.
        const QByteArray archive = file.readAll();
        EXPECT_EQ(archive.contains(QByteArray("PK\x06\x06", 4)), zip64);
        EXPECT_EQ(archive.contains(QByteArray("PK\x06\x07", 4)), zip64);
        file.close();

        const QString listed =
            RunTool(QStringLiteral(QUILLMARK_PYTHON),
                    {QStringLiteral("-c"), QString::fromLatin1(kListArchive), file.fileName()});
        EXPECT_EQ(listed, QStringLiteral("[Content_Types].xml 8 8 <Types/>\n"
                                         "xl/worksheets/sheet1.xml %1 %1 <worksheet><\n"
                                         "xl/workbook.xml 11 11 <workbook/>\n")
                                  .arg(head.size() + body.size()) +
                              fillerList);
    }
}

// A write the device refuses is reported with the device's reason once the archive is finished.
TEST(ZipStream, AFailedWriteIsReported) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.zip")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ZipStream zip(file);
    zip.addEntry("a.xml", "<a/>");
    QString reason;
    EXPECT_FALSE(zip.finish(&reason));
    EXPECT_FALSE(reason.isEmpty());
}
