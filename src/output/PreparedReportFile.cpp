/*
 * Writes a built document to a binary stream and reads it back. Saving picks the format version
 * first, then writes styles, page setup and pages, each page followed by its items and shapes.
 * Loading reads the same fields in the same order and uses the version to know which are there, so
 * a change to one side needs the same change on the other. The loaded report is built apart and
 * replaces the caller's document only when the whole file has been accepted.
 */
#include "output/PreparedReportFile.h"

#include "common/AtomicFile.h"
#include "output/PageWalk.h"

#include <QDataStream>
#include <QFile>
#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>

#include <algorithm>

namespace {

constexpr quint32 kMagic = 0x514D5250; // "QMRP"
// Version 1 holds texts only; version 2 adds shapes and marks a chart's labels; version 3 adds ellipses
// (a plot's points); version 4 adds the page setup. A document is saved in the lowest version that holds it,
// so that earlier versions of the program still open what they can show.
constexpr quint32 kTextsVersion = 1;
constexpr quint32 kShapesVersion = 2;
constexpr quint32 kEllipsesVersion = 3;
constexpr quint32 kPageSetupVersion = 4;

// The highest kind a file of that version may hold. It relies on the order of the enum, whose
// numbers are also what the file stores.
PreparedShape::Kind LastKindOf(quint32 version) {
    return version >= kEllipsesVersion ? PreparedShape::Kind::Ellipse : PreparedShape::Kind::Line;
}

// A page setup needs version 4; else the pages at hand decide, and the deferred ones by what they say they
// draw.
quint32 VersionFor(const PreparedReport &document) {
    if (document.pageSetup.paper || document.pageSetup.margins)
        return kPageSetupVersion;
    // Deferred pages hold no shapes yet, so they are judged by drawsShapes, before the loop looks
    // at the stored pages.
    quint32 version = document.deferred && document.deferred->drawsShapes() ? kShapesVersion : kTextsVersion;
    for (const PreparedPage &page : document.pages) {
        // An ellipse settles the version at once, since page setup, the one thing that needs a
        // higher one, has been ruled out above. Other shapes or chart labels raise it to 2, and
        // the loop goes on because a later page may still have an ellipse.
        if (std::any_of(page.shapes.begin(), page.shapes.end(), [](const PreparedShape &shape) {
                return shape.kind == PreparedShape::Kind::Ellipse;
            }))
            return kEllipsesVersion;
        if (!page.shapes.empty() || std::any_of(page.items.begin(), page.items.end(),
                                                [](const PreparedItem &item) { return item.drawing; }))
            version = kShapesVersion;
    }
    return version;
}

// The enums go out as their numbers, so reordering Kind or Hatch would change the meaning of files
// already saved.
void WriteShape(QDataStream &out, const PreparedShape &shape) {
    out << quint8(shape.kind) << shape.rect << shape.line << qint32(shape.fillGrey) << quint8(shape.hatch)
        << qint32(shape.penGrey) << shape.penWidth << shape.dashed;
}

bool ReadShape(QDataStream &in, quint32 version, PreparedShape *shape) {
    quint8 kind = 0, hatch = 0;
    qint32 fillGrey = 0, penGrey = 0;
    in >> kind >> shape->rect >> shape->line >> fillGrey >> hatch >> penGrey >> shape->penWidth >>
        shape->dashed;
    // The numbers are checked before they become enums. A kind of 2, an ellipse, is refused in a
    // version 2 file and accepted from version 3 on.
    if (kind > quint8(LastKindOf(version)) || hatch > quint8(Hatch::Vertical) || fillGrey < -1 ||
        fillGrey > 255 || penGrey < 0 || penGrey > 255)
        return false;
    shape->kind = PreparedShape::Kind(kind);
    shape->hatch = Hatch(hatch);
    shape->fillGrey = fillGrey;
    shape->penGrey = penGrey;
    return true;
}

// The paper by its size in millimetres too, so that a size of the user's own comes back.
void WritePageSetup(QDataStream &out, const PageSetup &setup) {
    // A flag goes before each part, so that a part that was not chosen comes back as not chosen.
    out << bool(setup.paper);
    if (setup.paper)
        out << qint32(setup.paper->id()) << setup.paper->size(QPageSize::Millimeter);
    out << bool(setup.margins);
    if (setup.margins)
        out << *setup.margins;
}

bool ReadPageSetup(QDataStream &in, PageSetup *setup) {
    bool hasPaper = false, hasMargins = false;
    in >> hasPaper;
    if (hasPaper) {
        qint32 id = 0;
        QSizeF size;
        in >> id >> size;
        // The id must lie in the enum's range before the cast, and the size is required even for a
        // standard paper, which is then rebuilt from its id alone.
        if (id < 0 || id > QPageSize::LastPageSize || size.isEmpty())
            return false;
        setup->paper = id == QPageSize::Custom ? QPageSize(size, QPageSize::Millimeter)
                                               : QPageSize(QPageSize::PageSizeId(id));
    }
    in >> hasMargins;
    if (hasMargins) {
        QMarginsF margins;
        in >> margins;
        if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
            return false;
        setup->margins = margins;
    }
    // A read past the end leaves zeros and false flags, which would pass the checks above as a
    // setup with nothing chosen; the status tells the two apart.
    return in.status() == QDataStream::Ok;
}

} // namespace

bool SavePreparedReport(const PreparedReport &document, const QString &path, QString *error,
                        const WriteProgress &progress) {
    PageWalk walk(document, progress);
    return walk.writeFile(
        path,
        [&](QIODevice &device, QString *reason) {
            QDataStream out(&device);
            // Fixes how Qt's own types are encoded, whichever Qt the program runs on.
            // LoadPreparedReport must set the same version.
            out.setVersion(QDataStream::Qt_6_0);
            // Needed before the first page is laid out, because it stands in the header and
            // decides which fields follow.
            const quint32 version = VersionFor(document);
            out << kMagic << version << quint32(document.styles.size());
            for (const ReportStyle &style : document.styles)
                out << style.fontFamily << style.pointSize << style.bold << style.framed;
            if (version >= kPageSetupVersion)
                WritePageSetup(out, document.pageSetup);
            out << quint32(document.pages.size());
            PreparedPage page;
            // One page object serves for the whole loop, so a long report is never held in memory
            // with all its rows laid out.
            for (int index = 0; index < walk.pageCount(); ++index) {
                if (!walk.next(index, &page, reason))
                    return false;
                // Asked for in millimetres whatever units the layout uses, as loading takes them
                // for millimetres.
                const QMarginsF margins = page.layout.margins(QPageLayout::Millimeter);
                out << qint32(page.layout.pageSize().id()) << qint32(page.layout.orientation())
                    << margins.left() << margins.top() << margins.right() << margins.bottom()
                    << quint32(page.items.size());
                for (const PreparedItem &item : page.items) {
                    out << item.rect << item.text << qint32(item.style);
                    if (version >= kShapesVersion)
                        out << item.drawing;
                }
                if (version >= kShapesVersion) {
                    out << quint32(page.shapes.size());
                    for (const PreparedShape &shape : page.shapes)
                        WriteShape(out, shape);
                }
            }
            // The stream keeps its first error, so one check here covers all the writes above.
            if (out.status() == QDataStream::Ok)
                return walk.finished();
            *reason = device.errorString();
            return false;
        },
        error);
}

bool LoadPreparedReport(const QString &path, PreparedReport *document, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    const QString notOurs = QStringLiteral("文件 %1 不是本程序保存的报表").arg(path);
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0, styleCount = 0, pageCount = 0;
    in >> magic >> version;
    // A version above the highest known is refused before anything else is read, since its fields
    // could not be told apart.
    if (magic != kMagic || version < kTextsVersion || version > kPageSetupVersion) {
        *error = notOurs;
        return false;
    }
    PreparedReport loaded;
    in >> styleCount;
    // The count comes from the file, so the status is tested on each round: a count larger than
    // the data ends the loop at the first failed read.
    for (quint32 i = 0; i < styleCount && in.status() == QDataStream::Ok; ++i) {
        ReportStyle style;
        in >> style.fontFamily >> style.pointSize >> style.bold >> style.framed;
        loaded.styles.push_back(style);
    }
    // Read between the styles and the page count, where saving puts it. Older versions leave both
    // parts unset.
    if (version >= kPageSetupVersion && !ReadPageSetup(in, &loaded.pageSetup)) {
        *error = notOurs;
        return false;
    }
    in >> pageCount;
    for (quint32 p = 0; p < pageCount && in.status() == QDataStream::Ok; ++p) {
        qint32 sizeId = 0, orientation = 0;
        double left = 0, top = 0, right = 0, bottom = 0;
        quint32 itemCount = 0;
        in >> sizeId >> orientation >> left >> top >> right >> bottom >> itemCount;
        // `deferred` keeps its -1: a saved page was laid out when it was written, so the loaded
        // document needs no builder.
        PreparedPage page;
        page.layout = QPageLayout(QPageSize(QPageSize::PageSizeId(sizeId)),
                                  orientation == QPageLayout::Landscape ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait,
                                  QMarginsF(left, top, right, bottom), QPageLayout::Millimeter);
        for (quint32 i = 0; i < itemCount && in.status() == QDataStream::Ok; ++i) {
            PreparedItem item;
            qint32 style = 0;
            in >> item.rect >> item.text >> style;
            if (version >= kShapesVersion)
                in >> item.drawing;
            // Each item must point at a style read above: with three styles, 0 to 2 pass and 3
            // refuses the file.
            if (style < 0 || quint32(style) >= styleCount) {
                *error = notOurs;
                return false;
            }
            item.style = style;
            page.items.push_back(std::move(item));
        }
        // Stays 0 for version 1, which has no such field, and the shape loop is then skipped.
        quint32 shapeCount = 0;
        if (version >= kShapesVersion)
            in >> shapeCount;
        for (quint32 i = 0; i < shapeCount && in.status() == QDataStream::Ok; ++i) {
            PreparedShape shape;
            if (!ReadShape(in, version, &shape)) {
                *error = notOurs;
                return false;
            }
            page.shapes.push_back(shape);
        }
        loaded.pages.push_back(std::move(page));
    }
    // Bytes left over after the last page refuse the file just as a cut-off one does.
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        *error = notOurs;
        return false;
    }
    *document = std::move(loaded);
    return true;
}
