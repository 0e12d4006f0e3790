#pragma once

#include <QDate>
#include <QString>

// Dates of a reference month as the writers use them.
struct MonthDates {
    QDate firstDay;       // DtIni: 2 January for January, else the 1st
    QDate lastDay;        // DtFim: last day of the month
    QString firstDayText; // sDtIni: 'DD.MM.YYYY' of the 1st (January too)
    QString lastDayText;  // sDtFim: 'DD.MM.YYYY' of the last day
    bool valid = false;

    // month 1 to 12; year as the host keeps it (four digits expected).
    static MonthDates of(int month, const QString &year);
    // "01" to "12": characters 5 and 6 of firstDayText.
    QString monthText() const { return firstDayText.mid(4, 2); }
};

// The state every element writer works on.
struct RunState {
    QString exercicio;
    int month = 0;
    MonthDates dates;
    QString runFolder;                                   // CaminhoTXT: the run's folder, ending with the separator
    QString commitmentNumberForm = QStringLiteral("P");  // TipoNEMPG
    QString entityFilter;                                // FILTRO_EMPRESA, written against TABEMPRESA.EMPRESA
    QString entityInList;                                // FILTRO_EMPRESA_IN
    QString dateFilter;                                  // FILTRA_DATA
    QString zeros;
    bool stopping = false;                               // Parar

    // The entity condition for a statement whose entity column is column.
    QString filtroEmpresa(const QString &column) const;
};

// The three forms of the entity condition.
QString entityCondition(const QString &tipo, bool consolidated, const QString &entityCode,
                        const QString &inList);
