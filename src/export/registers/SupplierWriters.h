#pragma once

#include <QString>
#include <QStringList>

class ElementWriter;
class RunContext;

// What one recording of a month did in SAGRES_FORNECEDOR.
struct SupplierRecording {
    int selected = 0;          // rows of the month's creditor selection
    QStringList recorded;      // taxpayer values recorded under the month, in selection order
    QStringList rejected;      // taxpayer values the database refused
    bool keptPrevious = false; // the month's rewrite was undone: its earlier records stand
};

// Fornecedor: records the month in SAGRES_FORNECEDOR (January first when it
// was never recorded), then writes every supplier recorded under the month.
bool Fornecedores(RunContext &run);

// Records under REF ("MM.YYYY") the creditors used up to the end of the run's
// month that no month has recorded yet, after checking their registrations
// (failed checks go to writer, whose status becomes "0").
//
// The month's old records are replaced in one transaction. A supplier the
// database refuses is left out and logged; if it was recorded under REF
// before, the whole rewrite is undone so that no supplier the court may
// already have received under REF loses its record. A failing statement ends
// the run (RunFailure) with the month as it was.
SupplierRecording GRAVA_Fornecedores(RunContext &run, ElementWriter &writer, const QString &REF);

// The creditor selection of the month. January runs add the creditors of
// the carried-over payables the January file sends, and the payroll
// pseudo-creditor.
QString supplierSelection(RunContext &run);
