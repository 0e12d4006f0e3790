/*
 * Links the register repair window to the monthly export. It runs only the programme writer, and
 * it moves programme 0002's reference from April to March through the window. It then checks which
 * monthly files carry which programmes before and after the move, and that January carries all of
 * them.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "UtilitiesUiSupport.h"
#include "export/registers/ProgrammeWriters.h"
#include "utilities/ui/RegisterRepairWindow.h"

namespace {

// The dates set the starting months: 0001 in January, 0004 in March, and 0002 and 0003 in April.
const QString Seed = ClientRow + QStringLiteral(
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'PREFEITURA', 1, 101);\n"
    "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, DT_INSERIR) VALUES ('0001', 'GESTAO ADMINISTRATIVA', '2014-01-02');\n"
    "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, DT_INSERIR) VALUES ('0002', 'SAUDE PARA TODOS', '2014-04-10');\n"
    "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, DT_INSERIR) VALUES ('0003', 'EDUCACAO BASICA', '2014-04-20');\n"
    "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, DT_INSERIR) VALUES ('0004', 'ESPORTE E LAZER', '2014-03-05');\n");

// The exact block written for 0002, indentation included. The objective text is the writer's
// default, because no PPA row is seeded.
const QString Moved = QStringLiteral("  <Programa>\n"
                                     "    <codigoPrograma>0002</codigoPrograma>\n"
                                     "    <denominacaoPrograma>SAUDE PARA TODOS</denominacaoPrograma>\n"
                                     "    <descricaoObjePrograma>NADA INFORMADO</descricaoObjePrograma>\n"
                                     "  </Programa>\n");

} // namespace

// The reference the window gives a programme decides the month whose file
// sends it: moved from April to March, March sends it and April no longer does.
TEST(ProgrammeReference, MovedToMarchThroughTheWindowIsSentInMarch)
{
    ExportHost db({Seed});
    ASSERT_TRUE(db.opened);
    const auto exportMonth = [&db](int month) {
        // The programmes' writer alone: the consistency checks have tests of their own.
        const WriterRun r = db.runWriters(db.options(month, "1", "PREFEITURA"), {{"Programas", Programas}});
        // Files that are written with errors are accepted too. Only the XML and the programme
        // blocks matter here.
        EXPECT_TRUE(r.outcome == RunOutcome::WrittenOk || r.outcome == RunOutcome::WrittenWithErrors)
            << month << ": " << db.dialogs.texts().join("\n").toStdString();
        QString error;
        EXPECT_TRUE(parsesAsXml(r.file, &error)) << error.toStdString();
        return QString::fromUtf8(r.file);
    };

    // Before the move, March sends 0004 but not 0002, and April sends 0002.
    const QString marchBefore = exportMonth(3);
    EXPECT_TRUE(marchBefore.contains("<codigoPrograma>0004</codigoPrograma>"));
    EXPECT_FALSE(marchBefore.contains("<codigoPrograma>0002</codigoPrograma>"));
    EXPECT_TRUE(exportMonth(4).contains(Moved));

    RegisterRepairWindow w(*db.dm, db.dialogs);
    w.show();
    QApplication::processEvents();
    const RegisterRepairWindow::Box *programme = w.box("programa");
    QTest::keyClicks(programme->code, "0002");
    // The reference is chosen by its text, so March is picked whatever its index in the list.
    programme->reference->setCurrentIndex(programme->reference->findText("03.2014"));
    db.dialogs.calls.clear();
    programme->executar->click();
    // The recorded dialogs are cleared first, so the success report is the only text expected.
    EXPECT_EQ(db.dialogs.texts(), QStringList{"Operação Efetuada Com Sucesso!"});
    w.close();

    // After the move, March sends 0002 next to 0004 and still not 0003. April keeps 0003 and loses
    // 0002.
    const QString march = exportMonth(3);
    EXPECT_TRUE(march.contains(Moved)) << march.toStdString();
    EXPECT_TRUE(march.contains("<codigoPrograma>0004</codigoPrograma>"));
    EXPECT_FALSE(march.contains("<codigoPrograma>0003</codigoPrograma>"));
    const QString april = exportMonth(4);
    EXPECT_FALSE(april.contains("<codigoPrograma>0002</codigoPrograma>"));
    EXPECT_TRUE(april.contains("<codigoPrograma>0003</codigoPrograma>"));
    // January's file carries the whole register, whatever the reference.
    const QString january = exportMonth(1);
    for (const QString code : {"0001", "0002", "0003", "0004"})
        EXPECT_TRUE(january.contains("<codigoPrograma>" + code + "</codigoPrograma>")) << code.toStdString();
}
