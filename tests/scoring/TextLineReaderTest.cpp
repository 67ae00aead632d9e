#include "scoring/TextLineReader.h"

#include "ProgramFolder.h"

#include <gtest/gtest.h>

namespace {

QList<QByteArray> ReadAll(const QString &path) {
    TextLineReader reader(path);
    EXPECT_TRUE(reader.open(nullptr));
    QList<QByteArray> lines;
    QByteArray line;
    while (reader.next(&line))
        lines.append(line);
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(reader.lineNumber(), lines.size());
    return lines;
}

} // namespace

// The reader takes files in blocks of 1 MiB; a line or a CR LF that straddles two blocks must read
// exactly as it would inside one.
TEST(TextLineReader, LinesAcrossBlockBoundariesReadWhole) {
    constexpr qsizetype kBlock = 1 << 20;
    struct Case {
        const char *what;
        qsizetype breakAt; // offset of the first terminator byte
        QByteArray terminator;
    };
    const Case cases[] = {
        {"CR LF split by the boundary", kBlock - 1, "\r\n"},
        {"CR LF right after the boundary", kBlock, "\r\n"},
        {"lone CR as the block's last byte", kBlock - 1, "\r"},
        {"LF as the block's last byte", kBlock - 1, "\n"},
    };
    for (const Case &c : cases) {
        ProgramFolder folder;
        const QByteArray first(c.breakAt, 'A');
        const QByteArray second(300, 'B');
        folder.write(QStringLiteral("big.Txt"), first + c.terminator + second + "\r\n" + "C");
        EXPECT_EQ(ReadAll(folder.file(QStringLiteral("big.Txt"))), QList<QByteArray>({first, second, "C"}))
            << c.what;
    }
}

TEST(TextLineReader, AMissingFileSaysWhy) {
    TextLineReader reader(QStringLiteral("/nonexistent/quillmark/cards.Txt"));
    QString error;
    EXPECT_FALSE(reader.open(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(CountTextLines(QStringLiteral("/nonexistent/quillmark/cards.Txt"), &error), -1);
}
