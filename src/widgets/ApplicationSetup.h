#pragma once

class QApplication;
class QWidget;

// What every window program does to its QApplication before the first window:
// the style the windows' sizes are made for, Qt's own Portuguese texts, and
// Tab through each window in reading order.
void prepareWindowApplication(QApplication &app);

// Loads Qt's Brazilian Portuguese translations (standard dialogs and buttons)
// from Qt's translations folder; false when they are not installed.
bool loadQtTranslations(QApplication &app);

// Sets the Tab chain of window's controls to reading order: the order of its
// layouts (rows top to bottom, items of a row left to right), a tab bar before
// its pages. The installed filter does this whenever a window is shown.
void setReadingTabOrder(QWidget *window);
