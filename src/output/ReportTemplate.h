#pragma once

#include "output/ReportStyle.h"

#include <QPageLayout>
#include <QRegularExpression>
#include <QString>

#include <vector>

// The three report pages as bands of text cells; positions and sizes in px (1/96 inch), a cell's x
// from the page's left margin and its y from the top of its band. Pages, bands, cells and data links are
// named by their role (scoreTitle, groupCaption1, scores ...).

struct ReportCell {
    QString name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int style = 0; // index into ReportTemplate::styles()
    QString text;  // may hold field expressions such as [scores."考号"]
    bool zeroAsBlank = false;
    bool literal = false; // `text` prints as it stands, never read for fields (a group's name)
};

enum class BandKind { Title, ColumnTitle, Data };

struct ReportBand {
    QString name;
    BandKind kind = BandKind::Data;
    int height = 0;
    QString dataLink; // data bands only
    std::vector<ReportCell> cells;
};

struct ReportPage {
    QString name;
    QPageLayout layout; // paper, orientation and margins in millimetres
    int bandWidth = 0;
    std::vector<ReportBand> bands;
};

class ReportTemplate {
public:
    // Reads a template written as the program's resource ":/reports/ReportTemplate.json" is. A template
    // that names its pages, bands, cells and links as they were first named (Memo1, RMDBDataSet1 ...) is
    // read with the role names (TemplateRoleName).
    static bool load(const QString &path, ReportTemplate *out, QString *error);
    // The program's own three pages.
    static bool loadDefault(ReportTemplate *out, QString *error);

    // The first cell of that name in page order, or null.
    ReportCell *findCell(const QString &name);
    const ReportCell *findCell(const QString &name) const;

    const std::vector<ReportPage> &pages() const { return m_pages; }
    const std::vector<ReportStyle> &styles() const { return m_styles; }

private:
    std::vector<ReportPage> m_pages;
    std::vector<ReportStyle> m_styles;
};

// The role name of a page, band, cell or data link first named `name` (MasterData1, Memo2,
// RMDBDataSet1 ...); a name of no earlier template comes back as it is.
QString TemplateRoleName(const QString &name);
// The name a role had first, for the messages that have always named it that way; `role` itself when it
// had none.
QString TemplateFirstName(const QString &role);

// A field expression in a cell's text: [link."field"], a quote inside the field's name doubled. Captures
// the link (1) and the field as written (2).
const QRegularExpression &FieldExpressionPattern();
