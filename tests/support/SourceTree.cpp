/*
 * Resolves a path against QUILLMARK_SOURCE_DIR or, when that is unset or empty, the folder two
 * levels above this file's own.
 */
#include "SourceTree.h"

#include <QDir>
#include <QFileInfo>

QString SourceFile(const QString &relative) {
    QString root = qEnvironmentVariable("QUILLMARK_SOURCE_DIR");
    if (root.isEmpty())
        root = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..");
    return QDir(root).filePath(relative);
}
