/*
 * Builds a test fixture for exporting commitments and carried-over commitments. Its own seed rows
 * for budget cards, creditors, an application code pair and an ordainer are placed ahead of any
 * seed a test supplies and are passed, with schema changes, to AuxRegistersFixture. A test can
 * write court code tables into the host's TABDEF folder and then run the four element writers for
 * one month through runAll. withheldRevenues builds extra RECEIT inserts a test can add to its
 * seed.
 */
#pragma once

#include <QVariant>

#include "AuxRegistersFixture.h"
#include "data/DataPacket.h"
#include "export/registers/CarriedOverWriters.h"
#include "export/registers/CommitmentWriters.h"

// Withheld revenues, each (PKEMP, NUMSUB, FICHA, VAREC, DTLAN).
inline QString withheldRevenues(const QList<QList<QVariant>> &rows)
{
    // Each row is read by position and must hold at least five entries; an empty list yields an
    // empty string, adding nothing to the seed.
    QString sql;
    for (const auto &r : rows)
        sql += insertRow("RECEIT", {{"PKEMP", r.at(0)}, {"NUMSUB", r.at(1)}, {"FICHA", r.at(2)}, {"VAREC", r.at(3)},
                                    {"DTLAN", r.at(4)}});
    return sql;
}

// A host of exercise 2014 (entity 1, managing unit 101) with what every
// commitment needs around it:
//   card 1 of unit 020100 (function 04, subfunction 122, programme 0001,
//   action 2001, source 1), card 2 of unit 020800 (no ordainer), card 3
//   extra-budget; creditor 10 (CNPJ, AUDESP type 2) and 11 (no taxpayer
//   number, type 3); application code pair 100/0001; the ordainer of 020100
//   (CPF 529.982.247-25).
struct CommitmentsFixture : AuxRegistersFixture {
    explicit CommitmentsFixture(const QString &seed = QString(), const QStringList &schemaChanges = {})
        : AuxRegistersFixture(base() + seed, schemaChanges)
    {
        // Overrides the inherited root value for every run of this fixture.
        root = QStringLiteral("EmpenhoseRP");
    }

    static QString base()
    {
        return insertRow("DESDIS", {{"FICHA", 1}, {"EMPRESA", 1}, {"CODLO", "020100"}, {"EXTRA", "N"},
                                    {"BALCO", "522110000"}, {"FUNCAO", "04"}, {"SUBFUNCAO", "122"},
                                    {"PROGRAMA", "0001"}, {"PROJATIV", "2001"}, {"FONGRUPO", 1}})
               + insertRow("DESDIS", {{"FICHA", 2}, {"EMPRESA", 1}, {"CODLO", "020800"}, {"EXTRA", "N"},
                                      {"BALCO", "522110000"}, {"FUNCAO", "20"}, {"SUBFUNCAO", "606"},
                                      {"PROGRAMA", "0009"}, {"PROJATIV", "2011"}, {"FONGRUPO", 1}})
               + insertRow("DESDIS", {{"FICHA", 3}, {"EMPRESA", 1}, {"CODLO", "020100"}, {"EXTRA", "S"},
                                      {"BALCO", "522110000"}, {"FUNCAO", "04"}, {"SUBFUNCAO", "122"},
                                      {"PROGRAMA", "0001"}, {"PROJATIV", "2001"}, {"FONGRUPO", 1}})
               + insertRow("DESFOR", {{"CODIF", 10}, {"INSMF", "11.222.333/0001-81"}, {"NOME", "COMERCIAL NORTE LTDA"},
                                      {"AUDESP_NUMERO", "11222333000181"}, {"AUDESP_TIPO", "2"}})
               + insertRow("DESFOR", {{"CODIF", 11}, {"NOME", "OFICINA SEM DOCUMENTO"}, {"AUDESP_NUMERO", "77"},
                                      {"AUDESP_TIPO", "3"}})
               + insertRow("VINCODIGO", {{"VINGRUPO", "100"}, {"VINCODIGO", "0001"}})
               + insertRow("TCEPI_AGENTEPOLITICO", {{"CODIGO", 1}, {"CPF", "529.982.247-25"}, {"NOME", "ANA"}})
               + insertRow("TCEPI_ORDENADOR", {{"CODIGO", 1}, {"CODIGO_AG", 1}, {"UNIDADE", "020100"}});
    }

    // Court code tables in the tables folder; an empty list leaves the file out.
    void courtTables(const QList<QPair<QString, QString>> &subs, const QStringList &sources,
                     const QStringList &applications) const
    {
        // Every file name below carries the year 2014, matching the exercise of the host.
        const QString folder = host.baseFolder + QStringLiteral("TABDEF/");
        auto save = [&](const QString &name, const QStringList &fields, const QList<QList<QVariant>> &rows) {
            if (rows.isEmpty())
                return;
            QString error;
            // ASSERT_TRUE returns only from the lambda, so a failed save records the failure with
            // its error text while the remaining tables are still written.
            ASSERT_TRUE(saveCodeTable(folder + name, fields, rows, &error)) << error.toStdString();
        };
        QList<QList<QVariant>> rows;
        // Each pair gives the element and the sub-element code; every row gets the same fixed
        // description.
        for (const auto &s : subs)
            rows << QList<QVariant>{s.first, s.second, QStringLiteral("SUBELEMENTO")};
        save(QStringLiteral("VUVUD_SUBELEMDESP_2014.XML"), {"ELEMENTO", "SUB", "DESCRICAO"}, rows);
        // The buffer is reused, so it is cleared before each table to keep rows from leaking into
        // the next file.
        rows.clear();
        for (const QString &s : sources)
            rows << QList<QVariant>{s, QStringLiteral("FONTE")};
        save(QStringLiteral("VUVUD_FONTE_RECURSO_2014.XML"), {"CODIGO", "DESCRICAO"}, rows);
        rows.clear();
        for (const QString &s : applications)
            rows << QList<QVariant>{s, QStringLiteral("APLICACAO")};
        save(QStringLiteral("VUVUD_CODIGO_APLICACAO_2014.XML"), {"CODIGO", "DESCRICAO"}, rows);
    }

    // Empenhos and Retencao are passed as they stand, while the carried-over writers are wrapped
    // in lambdas that capture plan by value to fit the one-argument ElementWriterFn.
    static QList<QPair<QString, ElementWriterFn>> writers(LookupPlan plan = LookupPlan::Set)
    {
        return {{QStringLiteral("Empenhos"), Empenhos},
                {QStringLiteral("Retencao"), Retencao},
                {QStringLiteral("RestosInscritos"), [plan](RunContext &r) { return RestosInscritos(r, plan); }},
                {QStringLiteral("RetencaoRestos"), [plan](RunContext &r) { return RetencaoRestos(r, plan); }}};
    }

    // The plan reaches only RestosInscritos and RetencaoRestos; all four writers run for the given
    // month.
    Result runAll(int month, LookupPlan plan = LookupPlan::Set) { return run(month, writers(plan)); }
};
