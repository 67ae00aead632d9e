/*
 * Turns the version text fixed at build time into a QString.
 */
#include "common/Version.h"

QString ProgramVersion() {
    return QStringLiteral(QUILLMARK_VERSION);
}
