/*
 * Checks that a report written to disk and loaded again is the same report, and that files the
 * loader cannot accept are refused. The tests start from one small hand-built document and mostly
 * add a single feature to it: shapes, points or a page setup. Each added feature raises the
 * version number stored in the file's bytes 4 to 7, so the tests read those bytes as well as the
 * loaded content. The refusal cases save or patch a file first and then expect the load to fail
 * with one fixed message naming the path.
 */
#include "output/PreparedReportFile.h"

#include "ProgramFolder.h"
#include "SourceTree.h"

#include <gtest/gtest.h>

#include <QMarginsF>
#include <QLineF>
#include <QPageSize>
#include <QSizeF>

#include <optional>

namespace {

// What PreparedReport-v1.qmr holds: both orientations, both kinds of style, texts with line breaks.
PreparedReport SmallDocument() {
    // Must stay equal to the saved fixture: the first test compares the bytes saved from this
    // document with the fixture's, so changing any value here fails that test. The other tests add
    // their features to a copy of their own.
    PreparedReport document;
    // Items refer to these by position: an item ending in 0 uses the first style, one ending in 1
    // the second.
    document.styles = {{QStringLiteral("楷体_GB2312"), 14, true, false},
                       {QStringLiteral("宋体"), 10.5, false, true}};
    const QPageLayout portrait(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 15, 10, 15),
                               QPageLayout::Millimeter);
    const QPageLayout landscape(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(20, 10, 20, 10),
                                QPageLayout::Millimeter);
    document.pages.push_back({portrait,
                              {{QRect(0, 0, 680, 56), QStringLiteral("  考试成绩表\n======"), 0},
                               {QRect(0, 56, 96, 20), QStringLiteral("20230101"), 1}}});
    document.pages.push_back({landscape, {{QRect(12, 30, 64, 18), QStringLiteral("66.67"), 1}}});
    return document;
}

QString SavedFixture() {
    return SourceFile(QStringLiteral("tests/output/PreparedReport-v1.qmr"));
}

} // namespace

// Reports saved by earlier versions of the program must open, and saving must not drift from them.
TEST(PreparedReportFile, AFileSavedEarlierOpensAndIsSavedToTheSameBytes) {
    const QByteArray saved = FileBytes(SavedFixture());
    // Stops here with the fixture's path in the message, so that an empty read is not mistaken for
    // a loader error.
    ASSERT_FALSE(saved.isEmpty()) << SavedFixture().toStdString();
    const PreparedReport expected = SmallDocument();

    PreparedReport loaded;
    QString error;
    ASSERT_TRUE(LoadPreparedReport(SavedFixture(), &loaded, &error)) << error.toStdString();
    EXPECT_EQ(loaded.styles, expected.styles);
    // The sizes are asserted, not merely expected, because the loops index the loaded vectors by
    // the expected document's counts and would run past the end of a shorter one.
    ASSERT_EQ(loaded.pages.size(), expected.pages.size());
    for (size_t page = 0; page < expected.pages.size(); ++page) {
        EXPECT_EQ(loaded.pages[page].layout, expected.pages[page].layout) << page;
        ASSERT_EQ(loaded.pages[page].items.size(), expected.pages[page].items.size()) << page;
        for (size_t i = 0; i < expected.pages[page].items.size(); ++i) {
            const PreparedItem &got = loaded.pages[page].items[i];
            const PreparedItem &want = expected.pages[page].items[i];
            EXPECT_EQ(got.rect, want.rect) << page << "/" << i;
            EXPECT_EQ(got.text, want.text) << page << "/" << i;
            EXPECT_EQ(got.style, want.style) << page << "/" << i;
        }
    }

    ProgramFolder folder;
    // Saves the document built in code, not the loaded one, so the writer is checked without
    // depending on what the reader produced.
    ASSERT_TRUE(SavePreparedReport(expected, folder.file(QStringLiteral("报表.qmr")), &error))
        << error.toStdString();
    // Compared as hex so that a mismatch prints readable digits instead of raw bytes.
    EXPECT_EQ(FileBytes(folder.file(QStringLiteral("报表.qmr"))).toHex(), saved.toHex());
}

// A document with shapes is saved in the newer version: every shape and every chart label comes back as it
// was. A shape the program would not draw (a grey beyond white) makes the file refused as not its own.
TEST(PreparedReportFile, ShapesAndChartLabelsComeBack) {
    PreparedReport document = SmallDocument();
    // The last member is the item's drawing flag, which the loop below compares; the items from
    // SmallDocument leave it out.
    document.pages[0].items.push_back({QRect(10, 90, 40, 12), QStringLiteral("全体"), 1, true});
    // The fractions are halves and quarters, which binary floating point holds exactly, so shapes
    // can be compared for equality without a tolerance.
    document.pages[0].shapes = {PreparedShape::makeRectangle(QRectF(10.5, 100.25, 12.75, 80), 80),
                                PreparedShape::makeRectangle(QRectF(30, 120, 12.75, 60.5), 255, Hatch::Cross),
                                PreparedShape::makeLine(QLineF(0, 200.5, 700, 200.5), 0.5, true, 150)};
    // The -1 is the fillGrey that the last check of this test looks for again.
    document.pages[1].shapes = {PreparedShape::makeRectangle(QRectF(0, 0, 5, 5), -1, Hatch::BackDiagonal, 0)};

    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("图.qmr"));
    QString error;
    ASSERT_TRUE(SavePreparedReport(document, path, &error)) << error.toStdString();
    // The version is four bytes with the highest first, after the file's first four bytes; shapes
    // without points give 2.
    EXPECT_EQ(FileBytes(path).mid(4, 4).toHex(), QByteArray("00000002"));
    PreparedReport loaded;
    ASSERT_TRUE(LoadPreparedReport(path, &loaded, &error)) << error.toStdString();
    ASSERT_EQ(loaded.pages.size(), document.pages.size());
    for (size_t page = 0; page < document.pages.size(); ++page) {
        EXPECT_EQ(loaded.pages[page].shapes, document.pages[page].shapes) << page;
        ASSERT_EQ(loaded.pages[page].items.size(), document.pages[page].items.size()) << page;
        for (size_t i = 0; i < document.pages[page].items.size(); ++i) {
            EXPECT_EQ(loaded.pages[page].items[i].text, document.pages[page].items[i].text);
            EXPECT_EQ(loaded.pages[page].items[i].drawing, document.pages[page].items[i].drawing);
        }
    }

    // Saving accepts the 300 and only loading refuses it, which lets the test produce the bad file
    // with the ordinary writer.
    document.pages[1].shapes.front().fillGrey = 300;
    const QString odd = folder.file(QStringLiteral("odd.qmr"));
    ASSERT_TRUE(SavePreparedReport(document, odd, &error)) << error.toStdString();
    EXPECT_FALSE(LoadPreparedReport(odd, &loaded, &error));
    EXPECT_EQ(error, QStringLiteral("文件 %1 不是本程序保存的报表").arg(odd));
    // loaded still holds the first, successful load, where this grey was -1; a loader that filled
    // its output before finishing its checks would fail here.
    EXPECT_EQ(loaded.pages[1].shapes.front().fillGrey, -1) << "the document read before is kept";
}

// A plot's points need version 3: they come back as they were, and a version 2 file that claims one is
// refused as not the program's own (an earlier program could not draw it).
TEST(PreparedReportFile, PointsComeBackInTheirOwnVersion) {
    PreparedReport document = SmallDocument();
    document.pages[0].shapes = {PreparedShape::makeRectangle(QRectF(0, 0, 50, 20), 232, Hatch::None, 0),
                                PreparedShape::makePoint(QPointF(120.5, 300.25), 5, 0)};
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("点.qmr"));
    QString error;
    ASSERT_TRUE(SavePreparedReport(document, path, &error)) << error.toStdString();
    const QByteArray bytes = FileBytes(path);
    EXPECT_EQ(bytes.mid(4, 4).toHex(), QByteArray("00000003"));
    PreparedReport loaded;
    ASSERT_TRUE(LoadPreparedReport(path, &loaded, &error)) << error.toStdString();
    EXPECT_EQ(loaded.pages[0].shapes, document.pages[0].shapes);
    // A point is kept as the square around its centre: size 5 reaches 2.5 each way, so 120.5
    // becomes a left edge of 118 and 300.25 a top edge of 297.75.
    EXPECT_EQ(loaded.pages[0].shapes[1].rect, QRectF(118, 297.75, 5, 5));

    QByteArray older = bytes;
    // Byte 7 is the lowest byte of the version, so this turns 3 into 2 and leaves everything else
    // alone; the refusal can then come only from the version not matching the content.
    older[7] = 2;
    folder.write(QStringLiteral("旧.qmr"), older);
    EXPECT_FALSE(LoadPreparedReport(folder.file(QStringLiteral("旧.qmr")), &loaded, &error));
    EXPECT_EQ(error,
              QStringLiteral("文件 %1 不是本程序保存的报表").arg(folder.file(QStringLiteral("旧.qmr"))));
}

// The page setup is saved with the report (version 4, only when one was chosen) and comes back as it was:
// a paper of the user's own by its size, margins to the hundredth of a millimetre. Negative margins are
// refused as not the program's own.
TEST(PreparedReportFile, ThePageSetupComesBackWithTheReport) {
    // An empty optional means that part of the setup was not chosen. Either part alone is enough
    // for version 4, while the case with neither stays at version 1 because SmallDocument has no
    // shapes.
    const struct {
        const char *what;
        std::optional<QPageSize> paper;
        std::optional<QMarginsF> margins;
        const char *version;
    } cases[] = {
        {"none", {}, {}, "00000001"},
        {"paper", QPageSize(QPageSize::A3), {}, "00000004"},
        {"margins", {}, QMarginsF(40, 15, 10.25, 0), "00000004"},
        {"own paper and margins", QPageSize(QSizeF(200, 250.5), QPageSize::Millimeter), QMarginsF(5, 6, 7, 8),
         "00000004"},
    };
    ProgramFolder folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PreparedReport document = SmallDocument();
        document.pageSetup = {c.paper, c.margins};
        // The case's name is also its file name, so names must be distinct and valid in a path.
        const QString path = folder.file(QString::fromLatin1(c.what) + QStringLiteral(".qmr"));
        QString error;
        ASSERT_TRUE(SavePreparedReport(document, path, &error)) << error.toStdString();
        EXPECT_EQ(FileBytes(path).mid(4, 4).toHex(), QByteArray(c.version));
        PreparedReport loaded;
        ASSERT_TRUE(LoadPreparedReport(path, &loaded, &error)) << error.toStdString();
        // Asserted because the checks below dereference the loaded paper whenever the case has
        // one.
        ASSERT_EQ(loaded.pageSetup.paper.has_value(), c.paper.has_value());
        if (c.paper) {
            EXPECT_TRUE(loaded.pageSetup.paper->isEquivalentTo(*c.paper));
            // Equivalence works on whole points, where 200 mm (566.9 pt) and 200.1 mm (567.2 pt)
            // are both 567; comparing millimetres catches such a small drift.
            EXPECT_EQ(loaded.pageSetup.paper->size(QPageSize::Millimeter),
                      c.paper->size(QPageSize::Millimeter));
        }
        EXPECT_EQ(loaded.pageSetup.margins, c.margins);
        ASSERT_EQ(loaded.pages.size(), document.pages.size());
        // The second page is the landscape one: its own layout must come back untouched by the
        // setup saved beside it.
        EXPECT_EQ(loaded.pages[1].layout, document.pages[1].layout);
    }

    PreparedReport document = SmallDocument();
    // One negative side is enough for the refusal; as with the grey above, saving succeeds and the
    // loader does the checking.
    document.pageSetup.margins = QMarginsF(-1, 0, 0, 0);
    const QString odd = folder.file(QStringLiteral("odd.qmr"));
    QString error;
    ASSERT_TRUE(SavePreparedReport(document, odd, &error)) << error.toStdString();
    PreparedReport loaded;
    EXPECT_FALSE(LoadPreparedReport(odd, &loaded, &error));
    EXPECT_EQ(error, QStringLiteral("文件 %1 不是本程序保存的报表").arg(odd));
}
