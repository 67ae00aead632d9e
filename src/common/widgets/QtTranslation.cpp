/*
 * Tries two folders in turn and installs the first Chinese translation of Qt's texts that loads.
 */
#include "common/widgets/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

#include <memory>

QTranslator *InstallQtChineseTranslation() {
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    // The application object must exist already, as it becomes the parent. If neither folder
    // serves, the unique_ptr deletes the translator; on success release() leaves it to that
    // parent.
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    for (const QString &folder : folders) {
        // qtbase holds the texts of every dialog and button the program shows; print support included.
        if (translator->load(QStringLiteral("qtbase_zh_CN"), folder) &&
            QCoreApplication::installTranslator(translator.get()))
            return translator.release();
    }
    qWarning("Qt's Chinese translation (qtbase_zh_CN.qm) was not found; standard dialogs stay in English.");
    return nullptr;
}
