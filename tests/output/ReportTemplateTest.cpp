/*
 * Checks the program's report template against a table of layout rules, then shows that the rules
 * can fail by running them over templates broken on purpose. Each rule is a function that walks
 * pages, bands and cells and returns a list of faults, empty when the rule is kept. The broken
 * templates come from editing the built-in JSON cell by cell, writing it to a temporary file and
 * loading it again. The later tests compare templates through a line-by-line description and
 * compare reports by their saved bytes, so that older names and an older saved report keep
 * working. The last ones check the messages given for data that is missing and for a template that
 * cannot be loaded.
 */
#include "output/ReportTemplate.h"

#include "output/PreparedReportFile.h"
#include "output/ReportLayout.h"
#include "output/ReportRun.h"

#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

// Uses EXPECT because a gtest ASSERT returns without a value and so fits only functions returning
// void. On a failed load the test is marked failed but goes on with whatever the template then
// holds.
ReportTemplate Loaded() {
    ReportTemplate reportTemplate;
    QString error;
    EXPECT_TRUE(ReportTemplate::loadDefault(&reportTemplate, &error)) << error.toStdString();
    return reportTemplate;
}

// The tests need QUILLMARK_SOURCE_DIR in the environment. Unset, it reads as an empty string, the
// path starts at /tests/output/ and the fixtures are not found.
QString SourceFile(const QString &name) {
    return qEnvironmentVariable("QUILLMARK_SOURCE_DIR") + QStringLiteral("/tests/output/") + name;
}

// ---- The rules every template of the program keeps; each returns what breaks it, empty when kept.

using Faults = QStringList;

// Both values go into one arg call, which fills the places in a single pass, so a name that itself
// holds "%2" is left as it stands.
QString CellText(const QString &page, const ReportCell &cell) {
    return QStringLiteral("%1/%2").arg(page, cell.name);
}

// Each cell inside its band, each band as wide as the page's printable width at most, and a title, the
// column titles and one row fit on a page.
Faults CellsOutsideThePrintableArea(const ReportTemplate &reportTemplate) {
    Faults faults;
    for (const ReportPage &page : reportTemplate.pages()) {
        const QRectF content = ContentPxRect(page.layout);
        // The pages were drawn in whole px: a band may reach into the last px.
        if (page.bandWidth <= 0 || page.bandWidth > qRound(content.width()))
            faults.append(QStringLiteral("%1: bands %2 px wide, printable %3")
                              .arg(page.name)
                              .arg(page.bandWidth)
                              .arg(content.width()));
        // Each band counts once, so a data band adds the height of one row however many rows a
        // report prints.
        int stack = 0;
        for (const ReportBand &band : page.bands) {
            stack += band.height;
            for (const ReportCell &cell : band.cells) {
                // Edges may touch: a cell at x 100 and 50 wide is inside a band 150 wide, since
                // 150 is not greater than 150. One px more is a fault, and so is a cell without
                // width or height.
                if (cell.x < 0 || cell.y < 0 || cell.width <= 0 || cell.height <= 0 ||
                    cell.x + cell.width > page.bandWidth || cell.y + cell.height > band.height)
                    faults.append(CellText(page.name, cell) + QStringLiteral(" outside its band"));
            }
        }
        // This sum catches what the cell check cannot: a band and its cells grown together, as the
        // broken case with the 1200 px row does, stay consistent with each other yet no longer fit
        // on the page.
        if (stack > content.height())
            faults.append(QStringLiteral("%1: its bands take %2 px of %3")
                              .arg(page.name)
                              .arg(stack)
                              .arg(content.height()));
    }
    return faults;
}

// Cells are compared only within their own band, because their positions are relative to it. The
// second index starts after the first, so a pair is reported once and no cell is compared with
// itself.
Faults OverlappingCells(const ReportTemplate &reportTemplate) {
    Faults faults;
    for (const ReportPage &page : reportTemplate.pages()) {
        for (const ReportBand &band : page.bands) {
            for (size_t i = 0; i < band.cells.size(); ++i) {
                const ReportCell &a = band.cells[i];
                for (size_t j = i + 1; j < band.cells.size(); ++j) {
                    const ReportCell &b = band.cells[j];
                    // QRect counts whole px, so neighbours sharing an edge do not intersect: a
                    // cell at x 0 and 44 wide covers 0 to 43, and the next may start at 44.
                    if (QRect(a.x, a.y, a.width, a.height).intersects(QRect(b.x, b.y, b.width, b.height)))
                        faults.append(CellText(page.name, a) + QStringLiteral(" overlaps ") + b.name);
                }
            }
        }
    }
    return faults;
}

// Over the rows, each column title spans the cells it names, from its left edge to its right, the first of
// them printing the field the title says; every cell of a row stands under a title. Checked with the group
// columns bound as a run binds them, so that their titles say their fields.
Faults CaptionsOutOfPlace(const ReportTemplate &loaded) {
    // Works on a copy, since binding the group columns changes the template and the caller's must
    // stay as loaded for the rules that follow.
    ReportTemplate reportTemplate = loaded;
    QStringList groups;
    // Ten different names, one for each group column, so that a title standing over another
    // group's value shows as a mismatch.
    for (int k = 1; k <= 10; ++k)
        groups.append(QStringLiteral("第%1组").arg(k));
    BindGroupColumns(reportTemplate, groups);
    Faults faults;
    for (const ReportPage &page : reportTemplate.pages()) {
        // The pointers lead into the copy's bands and hold only while its pages are left
        // unchanged. With two bands of one kind on a page, the last would be the one checked.
        const ReportBand *captions = nullptr, *rows = nullptr;
        for (const ReportBand &band : page.bands) {
            if (band.kind == BandKind::ColumnTitle)
                captions = &band;
            else if (band.kind == BandKind::Data)
                rows = &band;
        }
        // Titles are compared with rows only where a page has both; a page lacking either is
        // passed over without a fault.
        if (!captions || !rows)
            continue;
        // Marks the row cells that some title has claimed; those still false after the loop stand
        // under none.
        std::vector<bool> covered(rows->cells.size(), false);
        for (const ReportCell &caption : captions->cells) {
            int left = INT_MAX, right = INT_MIN;
            const ReportCell *first = nullptr;
            for (size_t i = 0; i < rows->cells.size(); ++i) {
                const ReportCell &value = rows->cells[i];
                // A cell belongs to the title its centre falls under, so one slightly too narrow
                // or too wide is still matched and then reported by the span check. The right edge
                // is excluded: a cell at x 100 and 50 wide has its centre at 125, so it goes to a
                // title starting at 125, not to one ending there.
                const int centre = value.x + value.width / 2;
                if (centre < caption.x || centre >= caption.x + caption.width)
                    continue;
                covered[i] = true;
                // The leftmost cell is found by position, because the order of cells in the
                // template need not follow the page.
                if (!first || value.x < first->x)
                    first = &value;
                left = std::min(left, value.x);
                right = std::max(right, value.x + value.width);
            }
            // Must come before the checks below: with no cell matched, the first pointer is null
            // and the two edges still hold their INT_MAX and INT_MIN starting values.
            if (!first) {
                faults.append(CellText(page.name, caption) + QStringLiteral(" stands over no cell"));
                continue;
            }
            // Both edges must match exactly. With rankValue made 10 px narrower, its centre moves
            // by only 5, so it stays under its title, but the right edge falls 10 px short and the
            // title is reported.
            if (left != caption.x || right != caption.x + caption.width)
                faults.append(CellText(page.name, caption) + QStringLiteral(" does not span its cells"));
            // The second capture is the field name, the first the link. Only the leftmost cell is
            // compared: a title such as an option's spans more than one cell, and the others need
            // only stand under it. A cell without a field expression gives an empty string, which
            // differs from any title that has text.
            const QString printed = FieldExpressionPattern().match(first->text).captured(2);
            if (printed != caption.text)
                faults.append(
                    CellText(page.name, caption) +
                    QStringLiteral(" says %1 over %2 printing %3").arg(caption.text, first->name, printed));
        }
        for (size_t i = 0; i < rows->cells.size(); ++i) {
            if (!covered[i])
                faults.append(CellText(page.name, rows->cells[i]) + QStringLiteral(" has no column title"));
        }
    }
    return faults;
}

// Every data band reads one of the three links the report reads, and every field a cell prints comes from
// its own band's link; titles print no fields.
Faults UnknownLinks(const ReportTemplate &reportTemplate) {
    const QStringList links = {kScoreReportLink, kRateReportLink, kWrongReportLink};
    Faults faults;
    for (const ReportPage &page : reportTemplate.pages()) {
        for (const ReportBand &band : page.bands) {
            if (band.kind == BandKind::Data && !links.contains(band.dataLink))
                faults.append(
                    QStringLiteral("%1/%2 reads link \"%3\"").arg(page.name, band.name, band.dataLink));
            for (const ReportCell &cell : band.cells) {
                // Goes through every expression in the text, not just the first, so a cell that
                // mixes two links is found. The iterator moves on inside the body, where next() is
                // called.
                for (auto it = FieldExpressionPattern().globalMatch(cell.text); it.hasNext();) {
                    const QString link = it.next().captured(1);
                    // A known link is not enough: totalValue reading from wrongCounts is a fault
                    // although the report reads that link, because the band steps through the rows
                    // of another.
                    if (band.kind != BandKind::Data || link != band.dataLink)
                        faults.append(CellText(page.name, cell) +
                                      QStringLiteral(" prints from \"%1\"").arg(link));
                }
            }
        }
    }
    return faults;
}

// Pages, bands and cells have a name each, none used twice (findCell finds the one meant).
Faults NamesNotUnique(const ReportTemplate &reportTemplate) {
    Faults faults;
    // Pages, bands and cells share one list, so a band named like a page is a fault too.
    QStringList names;
    for (const ReportPage &page : reportTemplate.pages()) {
        names.append(page.name);
        for (const ReportBand &band : page.bands) {
            names.append(band.name);
            for (const ReportCell &cell : band.cells)
                names.append(cell.name);
        }
    }
    for (const QString &name : names) {
        // A name used twice is reported once for each use. Renaming optionRateB to optionRateA
        // therefore gives two equal entries.
        if (name.isEmpty() || names.count(name) > 1)
            faults.append(QStringLiteral("name \"%1\"").arg(name));
    }
    return faults;
}

// The ten group columns BindGroupColumns points at the groups: a title in the score page's column titles
// and a value cell in its rows for each, or a group would print nowhere without a word.
Faults MissingGroupColumns(const ReportTemplate &reportTemplate) {
    Faults faults;
    // Takes the first page as the score page, so the template must have at least one page and keep
    // the scores in front.
    const ReportPage &scores = reportTemplate.pages().front();
    // Answers by the first cell of that name: one with the right name in the wrong kind of band
    // counts as missing, just like one that is not there.
    const auto inBand = [&](const QString &name, BandKind kind) {
        for (const ReportBand &band : scores.bands) {
            for (const ReportCell &cell : band.cells) {
                if (cell.name == name)
                    return band.kind == kind;
            }
        }
        return false;
    };
    for (int k = 1; k <= 10; ++k) {
        if (!inBand(QStringLiteral("groupCaption%1").arg(k), BandKind::ColumnTitle))
            faults.append(QStringLiteral("groupCaption%1").arg(k));
        if (!inBand(QStringLiteral("groupValue%1").arg(k), BandKind::Data))
            faults.append(QStringLiteral("groupValue%1").arg(k));
    }
    return faults;
}

// The name is more than a label for failures: BrokenTemplate entries refer to their rule by this
// text.
struct Rule {
    const char *name;
    Faults (*check)(const ReportTemplate &);
};

// A new rule is added here to be run on the program's template, and needs an entry in kBroken to
// show that it can find a fault. Renaming one means changing the same text in kBroken.
const Rule kRules[] = {
    {"inside the printable area", CellsOutsideThePrintableArea},
    {"no overlapping cells", OverlappingCells},
    {"captions over their values", CaptionsOutOfPlace},
    {"known links", UnknownLinks},
    {"unique role names", NamesNotUnique},
    {"group columns", MissingGroupColumns},
};

// ---- Templates broken for one rule each, made from the program's own by editing its JSON.

using CellEdit = std::function<void(QJsonObject &page, QJsonObject &band, QJsonObject &cell)>;

// Reads the template from the Qt resources built into the test program. If it cannot be opened the
// test fails, and an empty object is returned.
QJsonObject DefaultJson() {
    QFile file(QStringLiteral(":/reports/ReportTemplate.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The program's template with `edit` applied to every cell, with its band and page.
QByteArray Edited(const CellEdit &edit) {
    QJsonObject root = DefaultJson();
    QJsonArray pages = root.value(QLatin1String("pages")).toArray();
    // Qt's JSON getters return copies, so a change to a cell does not reach the document by
    // itself. Each level is put back into the one above it: cell into cells, cells into band, band
    // into bands, and so on up to the root. Leaving out one step would lose the edit.
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QJsonObject page = pages.at(p).toObject();
        QJsonArray bands = page.value(QLatin1String("bands")).toArray();
        for (qsizetype b = 0; b < bands.size(); ++b) {
            QJsonObject band = bands.at(b).toObject();
            QJsonArray cells = band.value(QLatin1String("cells")).toArray();
            for (qsizetype c = 0; c < cells.size(); ++c) {
                QJsonObject cell = cells.at(c).toObject();
                // The edit runs once for every cell, so one that changes a band or a page is
                // repeated for each cell in it. Such an edit must set a fixed value; adding to the
                // old one would pile up.
                edit(page, band, cell);
                cells.replace(c, cell);
            }
            // Written after the loop, so this replaces any "cells" value an edit put into the band
            // itself; its changes to other keys, such as height, are kept.
            band.insert(QLatin1String("cells"), cells);
            bands.replace(b, band);
        }
        page.insert(QLatin1String("bands"), bands);
        pages.replace(p, page);
    }
    root.insert(QLatin1String("pages"), pages);
    return QJsonDocument(root).toJson();
}

// A missing name reads as an empty string, so the edits, which look for a given name, pass such an
// object by.
QString Name(const QJsonObject &object) {
    return object.value(QLatin1String("name")).toString();
}

// Sets `key` of the cell `name` to `value`.
CellEdit SetCell(const char *name, const char *key, const QJsonValue &value) {
    // The captures copy the two pointers, not their characters, and the edit runs much later. The
    // names passed in must therefore live as long as the program, as string literals do.
    return [=](QJsonObject &, QJsonObject &, QJsonObject &cell) {
        if (Name(cell) == QLatin1String(name))
            cell.insert(QLatin1String(key), value);
    };
}

// A key that is missing or not a whole number reads as 0.
int Number(const QJsonObject &cell, const char *key) {
    return cell.value(QLatin1String(key)).toInt();
}

// The first text is shown when the rule finds nothing; the edit is applied to a fresh copy of the
// program's template.
struct BrokenTemplate {
    const char *what;
    const char *rule; // the rule that must find the fault
    CellEdit edit;
};

// Every entry must still load, must change something that Described prints, and must break the
// rule it names. It may break others as well, since only the named one is checked. The cell and
// band names are those of the program's template and have to follow it when it changes.
const BrokenTemplate kBroken[] = {
    {"a name cell twice as wide as the page", "inside the printable area",
     SetCell("nameValue", "width", 2000)},
    {"a title above its band", "inside the printable area", SetCell("scoreTitle", "y", -4)},
    {"a title taller than its band", "inside the printable area", SetCell("itemRateTitle", "height", 60)},
    {"bands wider than the paper", "inside the printable area",
     [](QJsonObject &page, QJsonObject &, QJsonObject &) {
         if (Name(page) == QLatin1String("itemRatePage"))
             page.insert(QLatin1String("bandWidth"), 1200);
     }},
    {"a row taller than a page", "inside the printable area",
     [](QJsonObject &, QJsonObject &band, QJsonObject &cell) {
         // The test is on the band, so all its cells grow along with it. If only the band grew or
         // only the cells, the case would not show that the sum of the heights is checked against
         // the page.
         if (Name(band) == QLatin1String("wrongCountRowBand")) {
             band.insert(QLatin1String("height"), 1200);
             cell.insert(QLatin1String("height"), 1200);
         }
     }},
    {"a total cell moved onto the name", "no overlapping cells", SetCell("totalValue", "x", 120)},
    {"two group titles in one place", "no overlapping cells", SetCell("groupCaption4", "x", 324)},
    {"exam number and name printed in each other's column", "captions over their values",
     [](QJsonObject &, QJsonObject &, QJsonObject &cell) {
         // Both cells still read from the same link and keep their places, so only the comparison
         // of titles with printed fields can tell that they were swapped.
         if (Name(cell) == QLatin1String("examNumberValue"))
             cell.insert(QLatin1String("text"), QStringLiteral("[scores.\"姓名\"]"));
         else if (Name(cell) == QLatin1String("nameValue"))
             cell.insert(QLatin1String("text"), QStringLiteral("[scores.\"考号\"]"));
     }},
    {"an option's title over its count only", "captions over their values",
     SetCell("optionCaptionA", "width", 43)},
    {"a caption saying another column", "captions over their values",
     SetCell("correctRateCaption", "text", QStringLiteral("答案"))},
    {"a rank cell narrower than its title", "captions over their values",
     [](QJsonObject &, QJsonObject &, QJsonObject &cell) {
         if (Name(cell) == QLatin1String("rankValue"))
             cell.insert(QLatin1String("width"), Number(cell, "width") - 10);
     }},
    {"a field read from a link no query fills", "known links",
     SetCell("questionValue", "text", QStringLiteral("[itemRate.\"题号\"]"))},
    {"a score cell reading the wrong counts", "known links",
     SetCell("totalValue", "text", QStringLiteral("[wrongCounts.\"成绩\"]"))},
    {"a band linked to nothing the report reads", "known links",
     [](QJsonObject &, QJsonObject &band, QJsonObject &) {
         // The name lacks the final s of wrongCounts. The cells keep printing from the old link,
         // so they are reported along with the band.
         if (Name(band) == QLatin1String("wrongCountRowBand"))
             band.insert(QLatin1String("dataLink"), QStringLiteral("wrongCount"));
     }},
    {"a title printing a field", "known links",
     SetCell("scoreTitle", "text", QStringLiteral("[scores.\"姓名\"]"))},
    {"one role name on two cells", "unique role names",
     SetCell("optionRateB", "name", QStringLiteral("optionRateA"))},
    {"a cell without a name", "unique role names", SetCell("answerValue", "name", QString())},
    {"a group value renamed", "group columns",
     SetCell("groupValue10", "name", QStringLiteral("groupValue11"))},
    {"a group title renamed", "group columns",
     SetCell("groupCaption3", "name", QStringLiteral("groupTitle3"))},
};

// What a template holds, one line per page, band and cell, for comparing two templates.
QStringList Described(const ReportTemplate &reportTemplate) {
    // A field added to the template's types has to be added here too. Left out, a difference in it
    // would pass the comparison of two templates unnoticed, and an edit to it would count as
    // having changed nothing.
    QStringList lines;
    for (const ReportStyle &style : reportTemplate.styles())
        lines.append(QStringLiteral("style %1 %2 %3 %4")
                         .arg(style.fontFamily)
                         .arg(style.pointSize)
                         .arg(style.bold)
                         .arg(style.framed));
    for (const ReportPage &page : reportTemplate.pages()) {
        // Asked for in millimetres, so that two layouts are compared in the same unit whatever
        // unit each was set up in.
        const QMarginsF margins = page.layout.margins(QPageLayout::Millimeter);
        lines.append(QStringLiteral("page %1 %2 %3 %4,%5,%6,%7 %8")
                         .arg(page.name)
                         .arg(page.layout.pageSize().id())
                         .arg(page.layout.orientation())
                         .arg(margins.left())
                         .arg(margins.top())
                         .arg(margins.right())
                         .arg(margins.bottom())
                         .arg(page.bandWidth));
        for (const ReportBand &band : page.bands) {
            lines.append(QStringLiteral("band %1 %2 %3 %4")
                             .arg(band.name)
                             .arg(int(band.kind))
                             .arg(band.height)
                             .arg(band.dataLink));
            // The text is filled in last, so a percent sign followed by a digit in it cannot be
            // taken for the place of a later value.
            for (const ReportCell &cell : band.cells)
                lines.append(QStringLiteral("cell %1 %2,%3 %4x%5 %6 %7 %8 %9")
                                 .arg(cell.name)
                                 .arg(cell.x)
                                 .arg(cell.y)
                                 .arg(cell.width)
                                 .arg(cell.height)
                                 .arg(cell.style)
                                 .arg(cell.zeroAsBlank)
                                 .arg(cell.literal)
                                 .arg(cell.text));
        }
    }
    return lines;
}

// The rows FirstNamesReport.qmr was saved from: two groups (one zero, one rank 0: printed and blank), the
// average row, two questions with two options, two wrong counts.
ReportData FixtureData() {
    // The values agree with each other: 40.0 and 52.5 make 92.5, and the average row holds half of
    // each, 46.25, 20.0 and 26.25, for two candidates. It has no exam number and no rank. Changing
    // any printed value here breaks the byte comparison with the saved fixture.
    const QList<QVariantList> scores = {
        {QStringLiteral("20230101"), QStringLiteral("张三"), 92.5, 1, 40.0, 52.5},
        {QStringLiteral("20230102"), QStringLiteral("李四"), 0.0, 0, 0.0, 0.0},
        {QString(), QStringLiteral("平均分"), 46.25, QVariant(), 20.0, 26.25}};
    // In question 1 one of two candidates chose A, the answer, which gives 50.0. In question 2
    // both chose B and none chose A, so nobody gave BD and the rate is 0.0.
    const QList<QVariantList> rates = {{1, QStringLiteral("A"), 50.0, 1, 50.0, 1, 50.0},
                                       {2, QStringLiteral("BD"), 0.0, 0, 0.0, 2, 100.0}};
    const QList<QVariantList> wrong = {{1, 1}, {2, 2}};
    // Each snapshot lists the field names, one flag per field and then the rows, all in the same
    // column order: six names, six flags and six values for the scores. The flag is true for the
    // fields that hold numbers.
    return {{kScoreReportLink,
             DataSnapshot{{QStringLiteral("考号"), QStringLiteral("姓名"), QStringLiteral("成绩"),
                           QStringLiteral("名次"), QStringLiteral("选择题"), QStringLiteral("非选择题")},
                          {false, false, true, true, true, true},
                          scores}},
            {kRateReportLink,
             DataSnapshot{{QStringLiteral("题号"), QStringLiteral("答案"), QStringLiteral("正答率"),
                           QStringLiteral("答A人数"), QStringLiteral("答A率"), QStringLiteral("答B人数"),
                           QStringLiteral("答B率")},
                          {true, false, true, true, true, true, true},
                          rates}},
            {kWrongReportLink,
             DataSnapshot{{QStringLiteral("题号"), QStringLiteral("错答人数")}, {true, true}, wrong}}};
}

// The bytes of the report `reportTemplate` makes of FixtureData, saved.
QByteArray SavedReport(ReportTemplate reportTemplate) {
    // The template is taken by value because binding changes it. The two groups bound are the last
    // two fields of the score rows in FixtureData.
    BindGroupColumns(reportTemplate, {QStringLiteral("选择题"), QStringLiteral("非选择题")});
    PreparedReport document;
    QString error;
    EXPECT_TRUE(PrepareReport(reportTemplate, FixtureData(), {}, &document, &error)) << error.toStdString();
    ProgramFolder folder;
    EXPECT_TRUE(SavePreparedReport(document, folder.file(QStringLiteral("r.qmr")), &error))
        << error.toStdString();
    // Comparing these bytes relies on saving being repeatable: anything that differs from run to
    // run, such as a time or the temporary folder's path, would make equal reports look different.
    return FileBytes(folder.file(QStringLiteral("r.qmr")));
}

} // namespace

TEST(ReportTemplate, TheProgramsTemplateKeepsEveryLayoutRule) {
    const ReportTemplate reportTemplate = Loaded();
    // Stops here if a page is missing: the rules that loop over pages would find no fault in an
    // empty template, and the one for group columns needs a first page.
    ASSERT_EQ(reportTemplate.pages().size(), 3u);
    for (const Rule &rule : kRules) {
        SCOPED_TRACE(rule.name);
        // Compared with an empty list rather than tested for emptiness, so that a failure prints
        // the faults found.
        EXPECT_EQ(rule.check(reportTemplate), Faults());
    }
}

class BrokenTemplates : public testing::TestWithParam<BrokenTemplate> {};

// Takes one entry of kBroken through the whole path: edit the JSON, write it, load it, and let the
// named rule look at the result.
TEST_P(BrokenTemplates, BreakTheirRule) {
    const BrokenTemplate &broken = GetParam();
    ProgramFolder folder;
    folder.write(QStringLiteral("t.json"), Edited(broken.edit));
    ReportTemplate reportTemplate;
    QString error;
    // The broken template has to load, or the rule would have nothing to look at. Load therefore
    // must not refuse these layout faults.
    ASSERT_TRUE(ReportTemplate::load(folder.file(QStringLiteral("t.json")), &reportTemplate, &error))
        << error.toStdString();
    // An edit aimed at a name the template no longer has would do nothing. Comparing the
    // descriptions tells that apart from a rule that missed its fault.
    ASSERT_NE(Described(reportTemplate), Described(Loaded())) << "the edit changed nothing";
    // Compares the characters, since equal literals in two tables need not share an address.
    const auto rule = std::find_if(std::begin(kRules), std::end(kRules),
                                   [&](const Rule &r) { return qstrcmp(r.name, broken.rule) == 0; });
    // A misspelt rule name ends the test here, before the end iterator would be used as a rule.
    ASSERT_NE(rule, std::end(kRules)) << broken.rule;
    EXPECT_FALSE(rule->check(reportTemplate).isEmpty()) << broken.what;
}

INSTANTIATE_TEST_SUITE_P(ReportTemplate, BrokenTemplates, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<BrokenTemplate> &broken) {
                             // Test names in gtest may hold only letters, digits and underscores,
                             // so the descriptions with their spaces cannot serve. The number is
                             // the place in kBroken, so an entry put in the middle renumbers those
                             // after it.
                             return "Case" + std::to_string(broken.index);
                         });

// A template that names its objects and links as the first template did is read with the role names: it is
// the program's template, object for object, and makes the same report, byte for byte.
TEST(ReportTemplate, ATemplateWithTheFirstNamesLoadsWithTheRoleNames) {
    ReportTemplate first;
    QString error;
    ASSERT_TRUE(ReportTemplate::load(SourceFile(QStringLiteral("FirstNamesTemplate.json")), &first, &error))
        << error.toStdString();
    EXPECT_EQ(Described(first), Described(Loaded()));
    // After loading, cells are found by their role names only; a lookup by the first name gives
    // null.
    EXPECT_NE(first.findCell(QStringLiteral("groupValue1")), nullptr);
    EXPECT_EQ(first.findCell(QStringLiteral("MemoFdt1")), nullptr);
    EXPECT_EQ(SavedReport(first), SavedReport(Loaded()));
}

// FirstNamesReport.qmr was saved before the objects had role names: it opens, and the program's template
// makes the same report of the same rows today, byte for byte.
TEST(ReportTemplate, AReportSavedWithTheFirstNamesOpensAndIsMadeTheSameToday) {
    const QString fixture = SourceFile(QStringLiteral("FirstNamesReport.qmr"));
    const QByteArray saved = FileBytes(fixture);
    // Stops with the path in the message when the fixture cannot be read, which points to a wrong
    // source folder rather than a changed report.
    ASSERT_FALSE(saved.isEmpty()) << fixture.toStdString();
    PreparedReport loaded;
    QString error;
    ASSERT_TRUE(LoadPreparedReport(fixture, &loaded, &error)) << error.toStdString();
    ASSERT_EQ(loaded.pages.size(), 3u);
    // Compared as hex so that a failure prints readable text instead of raw bytes.
    EXPECT_EQ(saved.toHex(), SavedReport(Loaded()).toHex());
    ProgramFolder folder;
    ASSERT_TRUE(SavePreparedReport(loaded, folder.file(QStringLiteral("again.qmr")), &error))
        << error.toStdString();
    // Loading and saving again must give the same file, so nothing the older report holds may be
    // dropped or rewritten on the way.
    EXPECT_EQ(FileBytes(folder.file(QStringLiteral("again.qmr"))).toHex(), saved.toHex());
}

// The message of a link that did not open names the page and the link as it always has.
TEST(ReportTemplate, AMissingLinkIsToldByItsFirstName) {
    ReportData data = FixtureData();
    // The link is taken out altogether, which is not the same as a link that opened and has no
    // rows.
    data.remove(kRateReportLink);
    PreparedReport document;
    QString error;
    EXPECT_FALSE(PrepareReport(Loaded(), data, {}, &document, &error));
    // The whole message is compared, so any change to its wording, page name or link name shows
    // here.
    EXPECT_EQ(error, QStringLiteral("报表 Page2 的数据 RMDBDataSet2 未能打开，报表未生成。"));
}

TEST(ReportTemplate, ABrokenTemplateIsRefusedWithItsName) {
    ProgramFolder folder;
    const struct {
        // Each case gives a label, the content of the file and a piece of the message that tells
        // this fault from the others.
        const char *what;
        QByteArray content;
        const char *says;
    } cases[] = {
        {"not JSON", "{ pages: ", "有误"},
        {"unknown style", R"({"styles":{},"pages":[{"name":"P","paper":"A4","margins":[1,1,1,1],
            "bands":[{"name":"B","kind":"data","cells":[{"name":"C","style":"x"}]}]}]})",
         "样式"},
        {"unknown paper", R"({"pages":[{"name":"P","paper":"A3","margins":[1,1,1,1]}]})", "纸张"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Each round writes over the same file, so the path looked for in the message is the same
        // for all the cases.
        folder.write(QStringLiteral("t.json"), testCase.content);
        ReportTemplate reportTemplate;
        QString error;
        EXPECT_FALSE(ReportTemplate::load(folder.file(QStringLiteral("t.json")), &reportTemplate, &error));
        // The message must hold the full path as well as the reason, so that the user can tell
        // which file to mend.
        EXPECT_TRUE(error.contains(folder.file(QStringLiteral("t.json")))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(testCase.says))) << error.toStdString();
    }
}
