#pragma once

class QTranslator;

// Installs Qt's own Chinese texts, so that the buttons of message boxes read 确定/取消/是/否 and the file,
// print and page-setup dialogs speak Chinese like the rest of the program. They are looked for in Qt's
// translations folder, then in a "translations" folder beside the program (where a deployed copy keeps
// them). The translator belongs to the application; null when none was found, and the standard dialogs
// stay in English.
QTranslator *InstallQtChineseTranslation();
