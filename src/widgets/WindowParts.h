#pragma once

#include <QColor>
#include <QMargins>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// Small pieces the program's windows share.

// A button that Enter never presses: Enter belongs to the fields and lists.
// A size of 0 leaves the style's own.
QPushButton *plainButton(const QString &text, QWidget *parent, const QString &name = QString(), int minimumWidth = 0,
                         int minimumHeight = 0);

// The look of a title band: its colour, the title's size (a pixel size, or
// points added to the window's font), the room around the title, and whether
// the title is indented by half an "x".
struct BandLook {
    QColor background;
    int pixelSize = 0;
    int enlarge = 0;
    QMargins margins;
    bool indented = false;
};

// Relationship and register windows, and (with a smaller title) their pickers.
inline BandLook registerBand(int enlarge = 5)
{
    return {QColor(51, 98, 115), 0, enlarge, QMargins(10, 8, 10, 8)};
}

// Maintenance windows.
inline BandLook maintenanceBand()
{
    return {QColor(0x0f, 0x7c, 0x80), 16, 0, QMargins(6, 8, 6, 8), true};
}

// The coloured band with a bold white title across the top of a window
// ("pnlTitulo" holding "lblTitulo"); *label, when given, receives the title.
QFrame *titleBand(const QString &text, QWidget *parent, const BandLook &look, QLabel **label = nullptr);

// The sunken status line at the foot of a list window.
QLabel *statusLine(const QString &name, QWidget *parent);
