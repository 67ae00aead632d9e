/*
 * Registers substitute families with QFont, tried in list order, for text that asks for 宋体 or
 * 楷体_GB2312 where these are missing.
 */
#include "common/Fonts.h"

#include <QFont>
#include <QStringList>

void InstallFontSubstitutions() {
    const QStringList song = {QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW")};
    const QStringList kai = {QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL UKai TW")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), song);
    QFont::insertSubstitutions(QStringLiteral("楷体_GB2312"), kai);
}
