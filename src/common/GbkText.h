#pragma once

#include <string_view>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Card and key files are GBK bytes; text is decoded only where it meets the user or the database.
QString DecodeGbk(QByteArrayView bytes);
QByteArray EncodeGbk(const QString &text);

// Plain ASCII reads the same in GBK and in UTF-8, so such text needs no conversion.
bool IsPlainAscii(std::string_view bytes);
