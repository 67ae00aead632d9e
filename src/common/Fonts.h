#pragma once

// The reports and windows name Windows fonts; map them to the installed CJK fonts.
void InstallFontSubstitutions();
