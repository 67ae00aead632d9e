/*
 * Checks the reader that hands out a text file line by line while loading it in blocks. A reader
 * is opened first, then next is called until it returns false, and that result alone does not say
 * why reading stopped. The tests therefore ask failed for a read error, textProblem for content
 * that is refused, and lineNumber for the place. Many inputs are sized around the block length so
 * that terminators, marks and changed bytes fall on the edge between two blocks.
 */
#include "scoring/TextLineReader.h"

#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Must equal the reader's own block size. With another value the boundary tests would still pass,
// but nothing in them would lie on a boundary any more.
constexpr qsizetype kBlock = 1 << 20;

// For files that must read to their end. A refused line is counted but not returned, so the
// comparison of lineNumber with the number of lines also catches a refusal.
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
        // Fills the file up to the break. With kBlock - 1 the CR is the last byte of the first
        // block and the LF the first byte of the second; if the reader forgot the CR in between,
        // an extra empty line would appear.
        const QByteArray first(c.breakAt, 'A');
        const QByteArray second(300, 'B');
        // The closing C has no terminator and must still come out as a line.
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
}

// Card and key files are GBK text. A UTF-8 byte order mark and a DOS end-of-file byte are no part of a
// line; anything else reads as it stands.
TEST(TextLineReader, ByteOrderMarkAndDosEndOfFileAreSkipped) {
    struct Case {
        const char *what;
        QByteArray bytes;
        QList<QByteArray> lines;
    };
    // The literals are split after an escape where a letter or digit follows that could be read as
    // part of the hex number, as the A after \xBF would be. In the case of the full block, 0x1A is
    // the last byte loaded, and only a look at what follows tells whether the file really ends
    // there.
    const Case cases[] = {
        {"UTF-8 byte order mark",
         "\xEF\xBB\xBF"
         "A1\r\nB2\r\n",
         {"A1", "B2"}},
        {"byte order mark alone", "\xEF\xBB\xBF", {}},
        {"byte order mark on a later line is text",
         "A\r\n\xEF\xBB\xBF"
         "B",
         {"A", "\xEF\xBB\xBF"
               "B"}},
        {"0x1A after the last line", "A\r\nB\r\n\x1A", {"A", "B"}},
        {"0x1A ending the last line", "A\r\nB\x1A", {"A", "B"}},
        {"0x1A alone", "\x1A", {}},
        {"byte order mark and 0x1A",
         "\xEF\xBB\xBF"
         "A\x1A",
         {"A"}},
        {"0x1A as the last byte of a full block",
         QByteArray(kBlock - 1, 'A') + "\x1A",
         {QByteArray(kBlock - 1, 'A')}},
        {"tab and GBK bytes are text", "A\tB\xB1\xEA\x80\xFF\r\n", {"A\tB\xB1\xEA\x80\xFF"}},
    };
    ProgramFolder folder;
    for (const Case &c : cases) {
        folder.write(QStringLiteral("c.Txt"), c.bytes);
        EXPECT_EQ(ReadAll(folder.file(QStringLiteral("c.Txt"))), c.lines) << c.what;
    }
}

// A UTF-16 file or a control byte inside a line is refused at that line; the lines before it are read.
TEST(TextLineReader, AFileThatIsNoTextIsRefusedAtItsLine) {
    struct Case {
        const char *what;
        QByteArray bytes;
        qint64 lineNumber;
        QString problem;
    };
    const QString utf16 = QStringLiteral("文件是 UTF-16 编码，请另存为 ANSI（GBK）编码的文本");
    // Columns count from 1, and a byte order mark takes up none: in the case with "AB" after the
    // mark, the bad byte is in column 3.
    const QString nul =
        QStringLiteral("第 %1 列是 NUL 字节，文件可能是 UTF-16 编码，请另存为 ANSI（GBK）编码的文本");
    const QString control = QStringLiteral("第 %1 列是控制字符 0x%2，这一行不是文本");
    // Bytes with NUL in them are given with an explicit length, because a plain literal would end
    // at the first NUL. The 0x1A cases are the counterpart to the test above: the byte is only
    // dropped as the very last one of the file, and even a line end after it makes it a control
    // character.
    const Case cases[] = {
        {"UTF-16 little endian with byte order mark",
         QByteArray("\xFF\xFE"
                    "A\0"
                    "1\0\r\0\n\0",
                    8),
         1, utf16},
        {"UTF-16 big endian with byte order mark",
         QByteArray("\xFE\xFF\0"
                    "A\0"
                    "1",
                    6),
         1, utf16},
        {"UTF-16 without byte order mark",
         QByteArray("A\0"
                    "1\0\r\0\n\0",
                    8),
         1, nul.arg(2)},
        {"NUL on a later line",
         QByteArray("A1\r\nB2\r\nC\0"
                    "3\r\n",
                    12),
         3, nul.arg(2)},
        {"bell byte",
         "A1\r\nA123\x07"
         "5\r\n",
         2, control.arg(5).arg("07")},
        {"DEL byte", "A1\x7F\r\n", 1, control.arg(3).arg("7F")},
        {"escape byte",
         "\x1B"
         "A1\r\n",
         1, control.arg(1).arg("1B")},
        {"form feed", "A1\r\n\x0C\r\n", 2, control.arg(1).arg("0C")},
        {"columns count after the byte order mark",
         "\xEF\xBB\xBF"
         "AB\x01",
         1, control.arg(3).arg("01")},
        {"0x1A inside a line",
         "A\x1A"
         "B\r\n",
         1, control.arg(2).arg("1A")},
        {"0x1A followed by a line end", "A\r\n\x1A\r\n", 2, control.arg(1).arg("1A")},
        {"0x1A ending a block, more bytes after",
         QByteArray(kBlock - 1, 'A') + "\x1A"
                                       "B",
         1, control.arg(kBlock).arg("1A")},
    };
    ProgramFolder folder;
    for (const Case &c : cases) {
        folder.write(QStringLiteral("c.Txt"), c.bytes);
        TextLineReader reader(folder.file(QStringLiteral("c.Txt")));
        // Opening succeeds for these files too, as the content is only judged while lines are
        // read.
        ASSERT_TRUE(reader.open(nullptr));
        QByteArray line;
        qint64 returned = 0;
        while (reader.next(&line))
            ++returned;
        EXPECT_EQ(returned, c.lineNumber - 1) << c.what;
        EXPECT_EQ(reader.lineNumber(), c.lineNumber) << c.what;
        EXPECT_EQ(reader.textProblem(), c.problem) << c.what;
        // A refusal is final: another call must not carry on with the line after it.
        EXPECT_FALSE(reader.next(&line)) << c.what;
        // Refused text is not a read error, and callers can tell the two apart.
        EXPECT_FALSE(reader.failed()) << c.what;
    }
}

// The run compares the checksums of two readings of a card file; any change of its bytes must show.
TEST(TextLineReader, TheChecksumFollowsEveryByte) {
    // Reads the whole file before it asks for the checksum, since the reader takes in the bytes as
    // it goes. The checks inside are not fatal because the lambda returns a value.
    const auto checksumOf = [](const QByteArray &bytes) {
        ProgramFolder folder;
        folder.write(QStringLiteral("c.Txt"), bytes);
        TextLineReader reader(folder.file(QStringLiteral("c.Txt")));
        EXPECT_TRUE(reader.open(nullptr));
        QByteArray line;
        while (reader.next(&line)) {
        }
        // Shows that the loop stopped at the end of the file and not at a refused line.
        EXPECT_TRUE(reader.textProblem().isEmpty());
        return reader.checksum();
    };
    // Three blocks' worth of card lines, so that changes fall into every block and across their edges.
    QByteArray cards;
    // Each line is 26 bytes long: the paper letter, nine digits, four dashes, ten answers and CR
    // LF. The numbers start at 100000000 so that they keep nine digits.
    for (int i = 0; cards.size() < 3 * kBlock; ++i)
        cards += "A" + QByteArray::number(100000000 + i) + "----CADHWABCDE\r\n";
    const quint64 original = checksumOf(cards);
    EXPECT_EQ(checksumOf(cards), original);

    // Returns a copy of the cards with the bytes at the given offsets replaced; the length stays
    // the same.
    const auto changed = [&cards](std::initializer_list<std::pair<qsizetype, char>> bytes) {
        QByteArray copy = cards;
        for (const auto &[at, byte] : bytes)
            copy[at] = byte;
        return copy;
    };
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // Offsets 7 and 15 are the highest bytes of the first two eight-byte little-endian words. A
    // sum of such words modulo 2^64 would miss that change, as each flip shifts it by 2^63 and the
    // two cancel out. Removing the last byte turns the final CR LF into a CR: the lines read are
    // the same, yet the checksum must differ. The last case moves the first 26 bytes, one whole
    // line, to the end.
    const Case cases[] = {
        {"first byte", changed({{0, 'B'}})},
        {"last byte before the line end", changed({{cards.size() - 3, 'A'}})},
        {"byte at a block's edge", changed({{kBlock, '\xB1'}})},
        {"two answers swapped",
         changed({{kBlock + 20, cards[kBlock + 21]}, {kBlock + 21, cards[kBlock + 20]}})},
        {"top bits of two words", changed({{7, char(cards[7] ^ 0x80)}, {15, char(cards[15] ^ 0x80)}})},
        {"a byte added", cards + "A"},
        {"the last byte removed", cards.chopped(1)},
        {"the same lines in another order", cards.mid(26) + cards.first(26)},
    };
    for (const Case &c : cases) {
        // Guards the table itself: swapping two equal letters, for example, would change nothing,
        // and the comparison below would then blame the checksum.
        ASSERT_NE(c.bytes, cards) << c.what;
        EXPECT_NE(checksumOf(c.bytes), original) << c.what;
    }
}

// A line longer than the reader is told to take is refused at that line, as soon as it is too long;
// without a limit a line of several blocks reads whole.
TEST(TextLineReader, ALineBeyondTheLimitIsRefusedAtItsLine) {
    ProgramFolder folder;
    // Five bytes more than three blocks, so the line cannot fit into one block wherever it starts.
    const QByteArray longLine(3 * kBlock + 5, 'A');
    folder.write(QStringLiteral("c.Txt"), "A1\r\nA2\r\n" + longLine + "\r\nA4\r\n");
    struct Case {
        qsizetype limit;
        QList<QByteArray> lines;
        qint64 refusedAt; // 0: every line read
    };
    // A limit of 0 means no limit. The limit is the longest length still accepted: a line of
    // exactly that many bytes reads, and with one less it is refused. After the refusal, A4 is not
    // returned either.
    const Case cases[] = {
        {0, {"A1", "A2", longLine, "A4"}, 0},
        {4096, {"A1", "A2"}, 3},
        {longLine.size(), {"A1", "A2", longLine, "A4"}, 0},
        {longLine.size() - 1, {"A1", "A2"}, 3},
    };
    for (const Case &c : cases) {
        TextLineReader reader(folder.file(QStringLiteral("c.Txt")), c.limit);
        ASSERT_TRUE(reader.open(nullptr));
        QList<QByteArray> lines;
        QByteArray line;
        while (reader.next(&line))
            lines.append(line);
        EXPECT_EQ(lines, c.lines) << c.limit;
        EXPECT_FALSE(reader.failed()) << c.limit;
        EXPECT_EQ(reader.textProblem().isEmpty(), c.refusedAt == 0) << c.limit;
        if (c.refusedAt != 0) {
            EXPECT_EQ(reader.lineNumber(), c.refusedAt);
            EXPECT_EQ(reader.textProblem(),
                      QStringLiteral("这一行超过 %1 个字符，比答题卡的一行长得多").arg(c.limit));
        }
    }
}

// Only a regular file is read: a named pipe would wait for a writer for ever, a folder holds no lines.
// The alarm ends the test instead of letting it hang.
TEST(TextLineReader, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    ProgramFolder folder;
    const QString pipe = folder.file(QStringLiteral("pipe.Txt"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString dir = folder.file(QStringLiteral("dir.Txt"));
    ASSERT_TRUE(QDir().mkdir(dir));
    const QString link = folder.file(QStringLiteral("link.Txt"));
    folder.write(QStringLiteral("real.Txt"), "A1\r\n");
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("real.Txt")), link));
    // SIGALRM ends the whole process by default, so a hang costs the tests after this one as well,
    // but not more than 20 seconds.
    alarm(20);
    struct Case {
        QString path;
        QString problem; // empty: read
    };
    // /dev/zero never reaches an end, so it must be turned away before anything is read. The link
    // is followed and judged by its target, a regular file.
    const Case cases[] = {
        {pipe, QStringLiteral("这不是普通文件（是管道、设备或套接字）")},
        {QStringLiteral("/dev/zero"), QStringLiteral("这不是普通文件（是管道、设备或套接字）")},
        {dir, QStringLiteral("这是一个文件夹，不是文件")},
        {link, QString()},
    };
    for (const Case &c : cases) {
        QString error;
        TextLineReader reader(c.path);
        EXPECT_EQ(reader.open(&error), c.problem.isEmpty()) << c.path.toStdString();
        // Also covers success, where the error must stay empty.
        EXPECT_EQ(error, c.problem) << c.path.toStdString();
        if (c.problem.isEmpty()) {
            QByteArray line;
            // The target holds a single line, so the second call must report the end.
            EXPECT_TRUE(reader.next(&line)) << c.path.toStdString();
            EXPECT_FALSE(reader.next(&line)) << c.path.toStdString();
        }
        if (c.problem.isEmpty())
            continue;
        // The same refusal through ForEachTextLine, which puts the kind of file and the path in
        // front of the reader's bare reason.
        EXPECT_FALSE(ForEachTextLine(
            c.path, QStringLiteral("标答文件"), [](const QByteArray &, qint64) { return true; }, nullptr,
            &error));
        EXPECT_EQ(error, QStringLiteral("无法读取标答文件 %1：%2").arg(c.path, c.problem));
    }
    // Cancels the pending alarm, which would otherwise go off in a later test.
    alarm(0);
}
