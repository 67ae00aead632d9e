#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Card and key files are GBK bytes; text is decoded only where it meets the user or the database.
QString DecodeGbk(QByteArrayView bytes);
QByteArray EncodeGbk(const QString &text);
