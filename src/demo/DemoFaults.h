#pragma once

#include <QList>
#include <QString>

// The demo municipality with faults: every consistency check of the export
// fires in it. A check that ends the run hides the ones after it, so the
// faults tied to the data of one month go into that month of the main
// installation, and each fault that stops every month gets an installation of
// its own, a copy of the main one in a sub-folder.
namespace DemoFaults {

struct Installation {
    QString folder; // holds its own ZELT.INI
    QString checks; // "C1", "C2 e C6", ...
    QString what;   // the fault, in the user's words
    int month = 3;  // the month to export to meet it
};

// Plants the faults into the demo generated in folder and makes the
// single-fault copies. *made lists the main installation first.
bool plant(const QString &folder, QList<Installation> *made, QString *error);

// What each month of the main installation shows.
QList<Installation> monthsOfMainInstallation(const QString &folder);

} // namespace DemoFaults
