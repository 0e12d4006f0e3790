/*
 * Checks that a sub-element chosen in the category relation window is the one the export later
 * writes for a commitment of that category. The fixture seeds one commitment whose category has no
 * code. The test then does three things in order. First it writes the court tables and sub-list.
 * Then it opens TFrmRelacionarCATEC, answers its picker and saves. Finally it runs ExportRun for
 * March and reads codigoSubeDespesa from the first Empenho in EmpenhoseRP.xml. The window lives in
 * its own block, so it is gone before the export starts.
 */
#include <QPushButton>
#include <QRegularExpression>

#include "RelationWindowsFixture.h"
#include "app/ui/ListGrid.h"
#include "export/ExportRun.h"
#include "export/ExportSetup.h"
#include "relations/ui/CodePicker.h"
#include "relations/ui/TFrmRelacionarCATEC.h"

namespace {

// A town hall ready for the checks with one March commitment of the
// category 3.3.90.30.01, which has no SAGRES code yet.
// A function: PassingChecksRows belongs to another file's static initialisation.
QString commitmentScript()
{
    // Adds one entity, its unit, one expense record, one supplier, one link code, the category
    // with COD_TCE NULL and one commitment to the shared client and check rows. The commitment is
    // dated 2014-03-10 and uses that category, which is why the export below asks for month 3.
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

// Passes the seeded script to RelationWindowsTest, so each test here starts on a database holding
// this one commitment.
class ExportAfterRelating : public RelationWindowsTest {
protected:
    ExportAfterRelating() : RelationWindowsTest(commitmentScript()) {}
};

} // namespace

TEST_F(ExportAfterRelating, ThePickedSubElementIsTheOneTheCommitmentSends)
{
    QString error;
    // Writes the court tables before the window is built; a failure stops the test with the error
    // text.
    ASSERT_TRUE(writeCourtTables(host.env, &error)) << error.toStdString();
    writeSubList();
    {
        TFrmRelacionarCATEC w(context());
        present(w);
        // The only row is the one seeded category still lacking a code.
        ASSERT_EQ(w.grid()->model()->rowCount(), 1);
        // The handler is registered before the key press that brings up the picker, so it runs
        // once the picker appears: it selects row 1 and confirms.
        whenShown<TFListaCATEC>([](TFListaCATEC *p) {
            p->grid()->selectRow(1);
            p->btnOk()->click();
        });
        // F2 on the grid opens the picker answered above.
        QTest::keyClick(w.grid(), Qt::Key_F2);
        w.btnSalvar()->click();
    }
    // The saved code is read back from the database, not from the window, so it shows what Salvar
    // stored.
    EXPECT_EQ(single("SELECT COD_TCE FROM TABCATEC").toString(), "3.3.90.30.022");
    // Clears the dialog log so any text printed on failure comes from the export alone.
    dialogs.calls.clear();

    ExportRun run(*dm, dialogs);
    configureExport(run);
    // Month 3, entity 1 and the name of the seeded TABEMPRESA row; a run written with errors is
    // accepted, as only the sub-element is checked here.
    const RunOutcome outcome = run.run(options(3, "1", "PREFEITURA"));
    EXPECT_TRUE(outcome == RunOutcome::WrittenOk || outcome == RunOutcome::WrittenWithErrors)
        << int(outcome) << " " << dialogs.texts().join("\n").toStdString();
    const QByteArray bytes = output(3, "EmpenhoseRP.xml");
    QString parseError;
    EXPECT_TRUE(parsesAsXml(bytes, &parseError)) << parseError.toStdString();
    const QString xml = QString::fromUtf8(bytes);
    // Without the relation the host's sub-element 01 would go as 001.
    const QRegularExpressionMatch m =
        QRegularExpression("<Empenho>.*?<codigoSubeDespesa>(\\d+)</codigoSubeDespesa>",
                           QRegularExpression::DotMatchesEverythingOption)
            .match(xml);
    ASSERT_TRUE(m.hasMatch()) << xml.toStdString();
    // The field joins element 30 with the three-digit sub-element saved above.
    EXPECT_EQ(m.captured(1), "30022");
}
