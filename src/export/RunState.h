#pragma once

#include <QDate>
#include <QString>

// Dates of a reference month as the writers use them.
struct MonthDates {
    QDate DtIni;    // 2 January for January, else the 1st
    QDate DtFim;    // last day of the month
    QString sDtIni; // 'DD.MM.YYYY' of the 1st (January too)
    QString sDtFim; // 'DD.MM.YYYY' of the last day
    bool valid = false;

    // month 1 to 12; year as the host keeps it (four digits expected).
    static MonthDates of(int month, const QString &year);
    // "01" to "12": characters 5 and 6 of sDtIni.
    QString monthText() const { return sDtIni.mid(4, 2); }
};

// The state every element writer works on.
struct RunState {
    QString exercicio;
    int month = 0;
    MonthDates dates;
    QString CaminhoTXT;     // run folder, ending with the separator
    QString TipoNEMPG = QStringLiteral("P");
    QString FILTRO_EMPRESA; // written against TABEMPRESA.EMPRESA
    QString FILTRO_EMPRESA_IN;
    QString FILTRA_DATA;
    QString zeros;
    bool ARQUIVOEXPORTAR = false;
    bool Parar = false;

    // The entity condition for a statement whose entity column is column.
    QString filtroEmpresa(const QString &column) const;
};

// The three forms of the entity condition.
QString entityCondition(const QString &tipo, bool consolidated, const QString &entityCode,
                        const QString &inList);
