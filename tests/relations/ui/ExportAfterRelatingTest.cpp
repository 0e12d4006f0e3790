/*
 * End-to-end tests that relate a host code to its court code in a relation window, save it, run
 * the March export, and find that code in the written XML. One fixture holds a single commitment
 * whose category has no code. The other holds a single revenue entry whose card's court code is
 * empty. Each test picks the code through F2 and the picker, checks the saved column, then matches
 * the element of the exported file that carries the code.
 */
#include <QPushButton>
#include <QRegularExpression>

#include "RelationWindowsFixture.h"
#include "widgets/ListGrid.h"
#include "export/ExportRun.h"
#include "export/ExportSetup.h"
#include "relations/ui/CodePicker.h"
#include "relations/ui/RevenueRelationsWindow.h"
#include "relations/ui/CategoryRelationsWindow.h"

namespace {

// A town hall ready for the checks with one March commitment of the
// category 3.3.90.30.01, which has no SAGRES code yet.
// A function: PassingChecksRows belongs to another file's static initialisation.
QString commitmentScript()
{
    // PassingChecksRows is read here at call time rather than in a namespace-scope initializer.
    return ClientRow + PassingChecksRows + QStringLiteral(
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) VALUES (1, 'PREFEITURA', 1, 101, '020100');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('020100', 'GABINETE DO PREFEITO', '20101');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA, BALCO, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV, FONGRUPO) "
    "VALUES (1, 1, '020100', 'N', '522110000', '04', '122', '0001', '2001', 1);\n"
    "INSERT INTO DESFOR (CODIF, INSMF, NOME, AUDESP_NUMERO, AUDESP_TIPO) "
    "VALUES (10, '11.222.333/0001-81', 'COMERCIAL NORTE LTDA', '11222333000181', '2');\n"
    "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO) VALUES ('100', '0001');\n"
    "INSERT INTO TABCATEC (CATEC, ELEMENTO, DESDOBRO, NOME, COD_TCE) VALUES ('3.3.90.30.01', '30', '01', 'COMBUSTIVEIS', NULL);\n"
    "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, DESDOBRO, CATEC, TPEM, "
    "DATAE, VADEM, VINGRUPO, VINCODIGO, PRODU) VALUES (1, '000001', 1, 10, '3', '3', '90', '30', '01', '3.3.90.30.01', "
    "'1', '2014-03-10', 100, '100', '0001', 'COMPRA DE COMBUSTIVEL');\n");
}

// Shared base: it forwards the database script to RelationWindowsTest and runs the export once the
// relating is done.
class RelatedThenExported : public RelationWindowsTest {
protected:
    using RelationWindowsTest::RelationWindowsTest;

    // The town hall's March export, run once the relating is done: one of
    // its files, which must be written and parse.
    QString exportMarch(const QString &file)
    {
        // Clears the recorded dialogs so the outcome message prints only what the export raised.
        dialogs.calls.clear();
        ExportRun run(*dm, dialogs);
        configureExport(run);
        const RunOutcome outcome = run.run(options(3, "1", "PREFEITURA"));
        EXPECT_TRUE(outcome == RunOutcome::WrittenOk || outcome == RunOutcome::WrittenWithErrors)
            << int(outcome) << " " << dialogs.texts().join("\n").toStdString();
        // Month 3's output file of the given name. It must parse as XML before its text is
        // returned.
        const QByteArray bytes = output(3, file);
        QString parseError;
        EXPECT_TRUE(parsesAsXml(bytes, &parseError)) << parseError.toStdString();
        return QString::fromUtf8(bytes);
    }
};

class ExportAfterRelating : public RelatedThenExported {
protected:
    ExportAfterRelating() : RelatedThenExported(commitmentScript()) {}
};

// A town hall ready for the checks with one March entry that collects revenue
// 1325.01.00 on a revenue account (kind "(4)"). The card's court code is empty,
// not NULL: the window fills a NULL code by itself when it opens, an empty one
// waits for the user.
QString revenueEntryScript()
{
    return ClientRow + PassingChecksRows + QStringLiteral(
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) VALUES (1, 'PREFEITURA', 1, 101, '020100');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('020100', 'GABINETE DO PREFEITO', '20101');\n"
    "INSERT INTO RECTAB (CODRE, NOMRE, VALIDO) VALUES ('1325.01.00', 'REMUNERACAO DE DEPOSITOS', 'S');\n"
    "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, COD_TCE, EXP_TCE) VALUES (1, 1, '1325.01.00', 'N', '', 'S');\n"
    "INSERT INTO CONPLA_TCE VALUES ('121110100', 'CREDITOS', '(0)', 'P');\n"
    "INSERT INTO CONPLA_TCE VALUES ('421110100', 'REMUNERACAO', '(4)', 'P');\n"
    "INSERT INTO CONDIA_TCE (SEQ_SAGRES, DATAE, BALCO, CREDI, DEBIT, ESTORNO, IE, UG, DISCRI) "
    "VALUES (1, '2014-03-10', '121110100', 0, 50, 'N', 10, 1, 'RENDIMENTO DE APLICACAO FINANCEIRA DO MES');\n"
    "INSERT INTO CONDIA_TCE (SEQ_SAGRES, DATAE, BALCO, CREDI, DEBIT, ESTORNO, IE, UG, DISCRI, CODRE, FONGRUPO) "
    "VALUES (1, '2014-03-10', '421110100', 50, 0, 'N', 10, 1, 'RENDIMENTO DE APLICACAO FINANCEIRA DO MES', "
    "'1325.01.00', 1);\n");
}

class ExportAfterRelatingRevenue : public RelatedThenExported {
protected:
    ExportAfterRelatingRevenue() : RelatedThenExported(revenueEntryScript()) {}
};

} // namespace

TEST_F(ExportAfterRelating, ThePickedSubElementIsTheOneTheCommitmentSends)
{
    QString error;
    ASSERT_TRUE(writeCourtTables(host.env, &error)) << error.toStdString();
    writeSubList();
    {
        CategoryRelationsWindow w(context());
        present(w);
        // The single TABCATEC row of the fixture.
        ASSERT_EQ(w.grid()->model()->rowCount(), 1);
        whenShown<SubElementPicker>([](SubElementPicker *p) {
            // Row 1 of element 30's list is sub-element 022, as the saved code below shows.
            p->grid()->selectRow(1);
            p->btnOk()->click();
        });
        QTest::keyClick(w.grid(), Qt::Key_F2);
        w.btnSalvar()->click();
    }
    // The relation is checked as saved before the export reads it.
    EXPECT_EQ(single("SELECT COD_TCE FROM TABCATEC").toString(), "3.3.90.30.022");
    const QString xml = exportMarch("EmpenhoseRP.xml");
    // Without the relation the host's sub-element 01 would go as 001.
    const QRegularExpressionMatch m =
        QRegularExpression("<Empenho>.*?<codigoSubeDespesa>(\\d+)</codigoSubeDespesa>",
                           QRegularExpression::DotMatchesEverythingOption)
            .match(xml);
    ASSERT_TRUE(m.hasMatch()) << xml.toStdString();
    // The exported code joins element 30 and the picked sub-element 022.
    EXPECT_EQ(m.captured(1), "30022");
}

TEST_F(ExportAfterRelatingRevenue, ThePickedRevenueCodeIsTheOneTheEntrySends)
{
    QString error;
    ASSERT_TRUE(writeCourtTables(host.env, &error)) << error.toStdString();
    writeRevenueList();
    {
        // The window is opened in Receita mode, which lists the revenue cards (RECDIS).
        RevenueRelationsWindow w(context(), RevenueRelationsWindow::Mode::Receita);
        present(w);
        ASSERT_EQ(w.grid()->model()->rowCount(), 1);
        QStringList listed;
        whenShown<RevenueCodePicker>([&](RevenueCodePicker *p) {
            listed = listedRows(p->grid());
            p->grid()->selectRow(0);
            QTest::keyClick(p->grid(), Qt::Key_Return);
        });
        QTest::keyClick(w.grid(), Qt::Key_F2);
        // The list's code is the host's 1325.01.00 without its dots.
        EXPECT_EQ(listed, QStringList{"13250100|REMUNERACAO DE DEPOSITOS BANCARIOS"});
        w.btnSalvar()->click();
    }
    // This overwrites the card's empty code, which the window had left waiting for a pick.
    EXPECT_EQ(single("SELECT COD_TCE FROM RECDIS WHERE FICHA = 1").toString(), "13250100");
    const QString xml = exportMarch("LancamentosContabeis.xml");
    // Without the relation the item would go with an empty revenue code.
    const QRegularExpressionMatch m =
        QRegularExpression("\\n *<cc:IdentificadorReceitas>\\n.*?</cc:IdentificadorReceitas>\\n",
                           QRegularExpression::DotMatchesEverythingOption)
            .match(xml);
    ASSERT_TRUE(m.hasMatch()) << xml.toStdString();
    // The whole revenue block of the entry on account 421110100. It carries the picked code, the P
    // attribute, source 001 and the account number.
    EXPECT_EQ(m.captured(0).toStdString(), "\n        <cc:IdentificadorReceitas>\n"
                                           "          <codigoReceOrcamentaria>13250100</codigoReceOrcamentaria>\n"
                                           "          <atributoSupeFinanceiro>P</atributoSupeFinanceiro>\n"
                                           "          <tipoFontRecurso>001</tipoFontRecurso>\n"
                                           "          <codigoContContabil>421110100</codigoContContabil>\n"
                                           "        </cc:IdentificadorReceitas>\n");
}
