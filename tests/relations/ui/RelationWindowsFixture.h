/*
 * Extends the register fixture with a script of entities, revenue cards, deductions, expense cards
 * and categories, and with helpers that write court lists as data packets. writeList turns rows of
 * strings into a DataPacket and saves it in the folder that the host environment resolves for
 * "TD". writeRevenueList and writeSubList write the two 2014 lists that the relation windows and
 * pickers load. Tests call these before opening a window so that the window finds the lists. The
 * cell helpers read grid cells and edit them by row and column.
 */
#pragma once

#include <QAbstractItemView>
#include <QLineEdit>

#include "RegisterWindowsFixture.h"
#include "config/PathResolver.h"
#include "data/DataPacket.h"
#include "relations/ui/RelationGrid.h"

// Entities 1, 3 and 100; revenue cards of entities 1 and 3 (one without
// code, one with a dotted code, one extra-budget, one "9510" card); two
// deductions; categories used by commitments on budget cards, two of them
// sharing element 30 and sub-element 01 and a third one with it unused.
inline const QString RelationsScript = ClientRow + QStringLiteral(
    "UPDATE CADCLI SET TRAVA = '2014-03-31', TRAVADIARIO = NULL;\n"
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) VALUES (1, 'PREFEITURA', 1, 101, '020100');\n"
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) VALUES (3, 'FUNDO DE SAUDE', 2, 103, NULL);\n"
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) VALUES (100, 'CONSORCIO', 2, NULL, NULL);\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('020100', 'GABINETE DO PREFEITO', '20101');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('020200', 'SECRETARIA DE SAUDE', '20202');\n"
    "INSERT INTO RECTAB (CODRE, NOMRE, VALIDO) VALUES ('1112.02.00', 'IPTU', 'S');\n"
    "INSERT INTO RECTAB (CODRE, NOMRE, VALIDO) VALUES ('1325.01.00', 'REMUNERACAO DE DEPOSITOS', 'S');\n"
    "INSERT INTO RECTAB (CODRE, NOMRE, VALIDO) VALUES ('1721.33.00', 'TRANSFERENCIAS DO SUS', 'S');\n"
    "INSERT INTO RECTAB (CODRE, NOMRE, VALIDO) VALUES ('1721.01.02', 'COTA-PARTE DO FPM', 'S');\n"
    "INSERT INTO RECTAB (CODRE, NOMRE, VALIDO) VALUES ('2188.01.01', 'INSS RETIDO', 'S');\n"
    "INSERT INTO RECTAB (CODRE, NOMRE, VALIDO) VALUES ('9510.00.00', 'DEDUCOES', 'S');\n"
    "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, COD_TCE, EXP_TCE) VALUES (101, 1, '1112.02.00', 'N', '1.1.1.2.02.00', 'S');\n"
    "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, COD_TCE, EXP_TCE) VALUES (102, 1, '1325.01.00', 'N', '', 'N');\n"
    "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, COD_TCE, EXP_TCE) VALUES (103, 3, '1721.33.00', 'N', '17213300', 'S');\n"
    "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, COD_TCE, EXP_TCE) VALUES (104, 1, '1721.01.02', 'N', NULL, 'S');\n"
    "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, COD_TCE, EXP_TCE) VALUES (105, 1, '2188.01.01', 'S', NULL, 'N');\n"
    "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, COD_TCE, EXP_TCE) VALUES (106, 100, '1325.01.00', 'N', '13250100', 'S');\n"
    "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, COD_TCE, EXP_TCE) VALUES (107, 1, '9510.00.00', 'N', NULL, 'N');\n"
    "INSERT INTO RECORC_DEDUCOES (FICHA, CODRE_REF, CODRE, COD_TCE) VALUES (104, '951017210102', '1721.01.02', NULL);\n"
    "INSERT INTO RECORC_DEDUCOES (FICHA, CODRE_REF, CODRE, COD_TCE) VALUES (103, '951017213300', '1721.33.00', '917213300');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (1, 1, '020100', 'N');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (2, 1, '020100', 'S');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (3, 1, '020200', 'N');\n"
    "INSERT INTO TABCATEC (CATEC, ELEMENTO, DESDOBRO, NOME, COD_TCE) VALUES ('3.3.90.30.01', '30', '01', 'COMBUSTIVEIS', NULL);\n"
    "INSERT INTO TABCATEC (CATEC, ELEMENTO, DESDOBRO, NOME, COD_TCE) VALUES ('3.3.90.30.91', '30', '01', 'COMBUSTIVEL DE AVIACAO', '3.3.90.30.001');\n"
    "INSERT INTO TABCATEC (CATEC, ELEMENTO, DESDOBRO, NOME, COD_TCE) VALUES ('3.3.91.30.01', '30', '01', 'NAO USADA', NULL);\n"
    "INSERT INTO TABCATEC (CATEC, ELEMENTO, DESDOBRO, NOME, COD_TCE) VALUES ('3.3.90.77.01', '77', '01', 'SEM ELEMENTO NA LISTA', NULL);\n"
    "INSERT INTO TABCATEC (CATEC, ELEMENTO, DESDOBRO, NOME, COD_TCE) VALUES ('3.3.90.39.05', '39', '05', 'SO EXTRA', NULL);\n"
    "INSERT INTO DESPES (PKEMP, FICHA, CATEC) VALUES (1, 1, '3.3.90.30.01');\n"
    "INSERT INTO DESPES (PKEMP, FICHA, CATEC) VALUES (2, 1, '3.3.90.30.91');\n"
    "INSERT INTO DESPES (PKEMP, FICHA, CATEC, CATEC_ANT) VALUES (3, 2, '3.3.90.39.05', '3.3.90.77.01');\n");

class RelationWindowsTest : public RegisterWindowsTest {
protected:
    // Passes the relations script to the register fixture, which hands it to the host.
    explicit RelationWindowsTest(const QString &script = RelationsScript) : RegisterWindowsTest(script) {}

    QString tablesFolder() const
    {
        const PathResult td = resolvePath(host.env, QStringLiteral("TD"));
        // EXPECT, not ASSERT, so a failed resolve is recorded and the path held by the result is
        // returned anyway.
        EXPECT_TRUE(td.ok()) << td.error.toStdString();
        return td.path;
    }

    // A court list in the tables folder, every field text of width 256.
    void writeList(const QString &name, const QStringList &fields, const QList<QStringList> &rows) const
    {
        QList<QList<QVariant>> values;
        for (const QStringList &r : rows)
            values << QList<QVariant>(r.cbegin(), r.cend());
        const DataPacket p = textPacket(fields, values);
        QString error;
        // Creates the tables folder if it is missing, so a fresh host can take its first list.
        QDir().mkpath(tablesFolder());
        // A failed save stops only writeList; the message carries the error text from
        // DataPacket::save.
        ASSERT_TRUE(p.save(QDir(tablesFolder()).filePath(name), &error)) << error.toStdString();
    }

    void writeRevenueList() const
    {
        // Codes starting with "1721" are "17210102" and the dotted "1721.33.00", which the F2
        // tests expect the picker to list for card 104; the two codes starting with 9 are the only
        // choices the deduction picker shows.
        writeList(QStringLiteral("VUVUD_RECEITAORC_2014.XML"), {"CODIGO", "DESCRICAO"},
                  {{"11120200", "IMPOSTO PREDIAL"}, {"13250100", "REMUNERACAO DE DEPOSITOS BANCARIOS"},
                   {"17210102", "COTA-PARTE DO FPM"}, {"1721.33.00", "CODIGO COM PONTOS"},
                   {"917210102", "DEDUCAO DO FPM"}, {"917220101", "DEDUCAO DO ICMS"}});
    }

    void writeSubList() const
    {
        // Sub-element codes have three digits; element 30 has two entries, and element 77 of the
        // category script has none.
        writeList(QStringLiteral("VUVUD_SUBELEMDESP_2014.XML"), {"ELEMENTO", "SUB", "DESCRICAO"},
                  {{"30", "001", "COMBUSTIVEIS E LUBRIFICANTES"}, {"30", "022", "MATERIAL DE LIMPEZA"},
                   {"39", "005", "SERVICOS TECNICOS"}});
    }

    // The user types text into a cell and presses Enter.
    static void typeInCell(QAbstractItemView *grid, int row, int column, const QString &text)
    {
        // Goes through typeIntoCell with the model index of the given row and column.
        typeIntoCell(grid, grid->model()->index(row, column), text);
    }

    static QString cell(QAbstractItemView *grid, int row, int column)
    {
        // Reads the display-role value of the cell as a string.
        return grid->model()->data(grid->model()->index(row, column)).toString();
    }

    static QStringList column(QAbstractItemView *grid, int column) { return columnValues(grid, column); }
};
