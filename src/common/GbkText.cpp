#include "common/GbkText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

// Stateless converters can be reused for every call; opening one per card line would cost more than
// the conversion itself.
QString DecodeGbk(QByteArrayView bytes) {
    thread_local QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray EncodeGbk(const QString &text) {
    thread_local QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

bool IsPlainAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
