#pragma once

class Dialogs;
class ProgramDatabase;
class QWidget;

// The window's "预览成绩单…": asks for a class (all or one), builds the slips of the last run and shows
// them in the report preview, whose print, save and export then work as for the reports.
void PreviewSlips(ProgramDatabase &database, Dialogs &dialogs, QWidget *parent);
