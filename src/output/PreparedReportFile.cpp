#include "output/PreparedReportFile.h"

#include "common/AtomicFile.h"

#include <QDataStream>
#include <QFile>
#include <QMarginsF>
#include <QPageSize>

namespace {

constexpr quint32 kMagic = 0x514D5250; // "QMRP"
constexpr quint32 kVersion = 1;

} // namespace

bool SavePreparedReport(const PreparedReport &document, const QString &path, QString *error) {
    return WriteFileAtomically(
        path,
        [&document](QIODevice &device, QString *reason) {
            QDataStream out(&device);
            out.setVersion(QDataStream::Qt_6_0);
            out << kMagic << kVersion << quint32(document.styles.size());
            for (const ReportStyle &style : document.styles)
                out << style.fontFamily << style.pointSize << style.bold << style.framed;
            out << quint32(document.pages.size());
            for (const PreparedPage &page : document.pages) {
                const QMarginsF margins = page.layout.margins(QPageLayout::Millimeter);
                out << qint32(page.layout.pageSize().id()) << qint32(page.layout.orientation())
                    << margins.left() << margins.top() << margins.right() << margins.bottom()
                    << quint32(page.items.size());
                for (const PreparedItem &item : page.items)
                    out << item.rect << item.text << qint32(item.style);
            }
            if (out.status() == QDataStream::Ok)
                return true;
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
    if (magic != kMagic || version != kVersion) {
        *error = notOurs;
        return false;
    }
    PreparedReport loaded;
    in >> styleCount;
    for (quint32 i = 0; i < styleCount && in.status() == QDataStream::Ok; ++i) {
        ReportStyle style;
        in >> style.fontFamily >> style.pointSize >> style.bold >> style.framed;
        loaded.styles.push_back(style);
    }
    in >> pageCount;
    for (quint32 p = 0; p < pageCount && in.status() == QDataStream::Ok; ++p) {
        qint32 sizeId = 0, orientation = 0;
        double left = 0, top = 0, right = 0, bottom = 0;
        quint32 itemCount = 0;
        in >> sizeId >> orientation >> left >> top >> right >> bottom >> itemCount;
        PreparedPage page;
        page.layout = QPageLayout(QPageSize(QPageSize::PageSizeId(sizeId)),
                                  orientation == QPageLayout::Landscape ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait,
                                  QMarginsF(left, top, right, bottom), QPageLayout::Millimeter);
        for (quint32 i = 0; i < itemCount && in.status() == QDataStream::Ok; ++i) {
            PreparedItem item;
            qint32 style = 0;
            in >> item.rect >> item.text >> style;
            if (style < 0 || quint32(style) >= styleCount) {
                *error = notOurs;
                return false;
            }
            item.style = style;
            page.items.push_back(std::move(item));
        }
        loaded.pages.push_back(std::move(page));
    }
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        *error = notOurs;
        return false;
    }
    *document = std::move(loaded);
    return true;
}
