/*
 * End-to-end tests that start from registers with nothing in them. One test registers a political
 * agent, makes that agent a unit manager and an expense ordainer through the register windows,
 * runs the March export for PREFEITURA, and checks the AgentePolitico, Ordenador and Gestor XML
 * fragments and their export statuses. The other test builds the main window from the program's
 * window registry and checks that each register command opens its window over a backdrop, and that
 * the backdrop is removed when the window closes.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "RegisterWindowsFixture.h"
#include "widgets/BackdropHost.h"
#include "app/ui/MainWindow.h"
#include "export/ExportRun.h"
#include "export/ExportSetup.h"
#include "relations/ui/AssignmentWindow.h"
#include "relations/ui/PoliticalAgentWindow.h"
#include "app/ui/RegisteredWindows.h"

namespace {

// A town hall with its own unit and one ordinary expense card, and nothing
// in the registers yet: a new installation, otherwise ready for the checks.
const QString EmptyRegisters = ClientRow + QStringLiteral(
    "INSERT INTO VERSAO (NROSCRIPT) VALUES (7315);\n"
    "INSERT INTO CONPLA_TCE (BALCO, NOME, ESPECIFIC) VALUES ('111110200', 'BANCOS', '(2)');\n"
    "INSERT INTO CONDIA_TCE (SEQ_SAGRES, DATAE, BALCO, DEBIT, CREDI, IE, UG) "
    "VALUES (9000, '2014-12-31', '111110200', 0, 0, 40, 1);\n"
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) VALUES (1, 'PREFEITURA', 1, 101, '0201');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('0201', 'GABINETE DO PREFEITO', '20101');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('0202', 'SECRETARIA DE SAUDE', '20202');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (1, 1, '0202', 'N');\n");

// Passes EmptyRegisters to the base fixture as the database script.
class ExportAfterRegistering : public RegisterWindowsTest {
protected:
    ExportAfterRegistering() : RegisterWindowsTest(EmptyRegisters) {}

    // Adds one assignment through the window: insert, then agent code, unit code and start date,
    // then OK. Each code field is left before the next one is typed. The final check means OK
    // saved the assignment and left edit mode.
    void assign(AssignmentWindow &w, const QString &agent, const QString &unit, const QString &start)
    {
        present(w);
        w.btnInserir()->click();
        type(w.edAgente(), agent);
        leave(w.edAgente());
        type(w.edUnidade(), unit);
        leave(w.edUnidade());
        type(w.edDataInicio(), start);
        w.btnOk()->click();
        EXPECT_FALSE(w.inEditMode());
    }
};

} // namespace

TEST_F(ExportAfterRegistering, TheMonthsFileSendsWhatTheWindowsRegistered)
{
    QString agentCode;
    {
        PoliticalAgentWindow w(context());
        present(w);
        EXPECT_EQ(w.lblRegistros()->text(), ".: 0 Registros encontrados.");
        w.btnInserir()->click();
        // Dates are typed as bare digits, day, month, year; 10032014 is 10 March 2014.
        type(w.edData(), "10032014");
        type(w.edNome(), "MARIA DAS DORES");
        w.cbTipo()->setCurrentIndex(0);
        type(w.edCpf(), "529.982.247-25");
        type(w.edCidade(), "BOA VISTA");
        type(w.edRg(), "1234567");
        type(w.edOrgao(), "SSP/RR");
        type(w.edUf(), "RR");
        type(w.edEmail(), "maria-dores@pm.rr.gov.br");
        w.btnOk()->click();
        EXPECT_FALSE(w.inEditMode());
        // The code given on save is read back from the window. It is the key the two assignments
        // below refer to.
        agentCode = w.edCodigo()->text();
        EXPECT_FALSE(agentCode.isEmpty());
    }
    {
        std::unique_ptr<AssignmentWindow> w(AssignmentWindow::createUnitManagers(context()));
        assign(*w, agentCode, "0201", "01032014");
    }
    {
        std::unique_ptr<AssignmentWindow> w(AssignmentWindow::createExpenseOrdainers(context()));
        assign(*w, agentCode, "0202", "01032014");
    }
    // No dialog may appear while registering; the recorded texts are printed if one did.
    EXPECT_TRUE(dialogs.calls.isEmpty()) << dialogs.texts().join("\n").toStdString();

    QString error;
    ASSERT_TRUE(writeCourtTables(host.env, &error)) << error.toStdString();
    ExportRun run(*dm, dialogs);
    configureExport(run);
    const RunOutcome outcome = run.run(options(3, "1", "PREFEITURA"));
    // A run that wrote the file with errors still counts, since only these three elements are
    // checked.
    EXPECT_TRUE(outcome == RunOutcome::WrittenOk || outcome == RunOutcome::WrittenWithErrors)
        << int(outcome) << " " << dialogs.texts().join("\n").toStdString();
    const QByteArray bytes = output(3);
    QString parseError;
    EXPECT_TRUE(parsesAsXml(bytes, &parseError)) << parseError.toStdString();
    const QString xml = QString::fromUtf8(bytes);
    // Shows the export's formatting. "529.982.247-25" goes out as 52998224725 and RG 1234567 is
    // padded to 00001234567. "SSP/RR" becomes "SSP RR", and the e-mail is uppercased with its
    // hyphen dropped. Further down, unit 0202 becomes 000202 and start date 01032014 becomes
    // 2014-03-01.
    EXPECT_EQ(fragment(xml, "AgentePolitico"), "  <AgentePolitico>\n"
                                               "    <cpfAgenPolitico>52998224725</cpfAgenPolitico>\n"
                                               "    <numeroRgAgenPolitico>00001234567</numeroRgAgenPolitico>\n"
                                               "    <orgaoExpedidor>SSP RR</orgaoExpedidor>\n"
                                               "    <nome>MARIA DAS DORES</nome>\n"
                                               "    <email>MARIADORES@PM.RR.GOV.BR</email>\n"
                                               "    <tipoAgenPolitico>1</tipoAgenPolitico>\n"
                                               "  </AgentePolitico>\n");
    EXPECT_EQ(fragment(xml, "Ordenador"), "  <Ordenador>\n"
                                          "    <cpfAgenPolitico>52998224725</cpfAgenPolitico>\n"
                                          "    <codigoUnidOrcamentaria>000202</codigoUnidOrcamentaria>\n"
                                          "    <dataInicOuFimVigencia>2014-03-01</dataInicOuFimVigencia>\n"
                                          "    <tipoDataVigencia>1</tipoDataVigencia>\n"
                                          "  </Ordenador>\n");
    EXPECT_EQ(fragment(xml, "Gestor"), "  <Gestor>\n"
                                       "    <cpfGestor>52998224725</cpfGestor>\n"
                                       "    <dataInicOuFimVigencia>2014-03-01</dataInicOuFimVigencia>\n"
                                       "    <tipoDataVigencia>1</tipoDataVigencia>\n"
                                       "  </Gestor>\n");
    // Each of the three elements must be recorded with status "1" in the run's status rows.
    for (const QString element : {"AgentePolitico", "Ordenador", "Gestor"})
        EXPECT_EQ(statusOf(run.status().rows(), element).status, "1") << element.toStdString();
}

TEST_F(ExportAfterRegistering, TheMainWindowsCommandsOpenTheRegisters)
{
    WindowRegistry registry;
    registerProgramWindows(registry);
    // The main window is started with launch arguments carrying the launch marker, so it opens as
    // a normal launch.
    MainWindow main(*dm, dialogs, registry, LaunchContract::parse({"x", QLatin1String(LaunchContract::kLaunchMarker), "maria"}));
    main.show();
    QApplication::processEvents();
    // Object name of each panel button and the title its window must show. The Gestores title ends
    // with a space.
    const QList<std::pair<const char *, QString>> commands = {
        {"btnAgentes", "Cadastro de Agente Político"},
        {"btnGestores", "Cadastro de Gestores por Unidade Orçamentária "},
        {"btnOrdenadores", "Cadastro de Ordenador de Despesa"},
    };
    for (const auto &[button, caption] : commands) {
        SCOPED_TRACE(button);
        QPushButton *b = main.panelButton(button);
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->isEnabled());
        QString seen;
        bool overBackdrop = false;
        // Runs while the register window is shown. It records the window's title and whether slot
        // 1 holds a backdrop, then closes the window with Voltar.
        whenShown<RegisterWindow>([&](RegisterWindow *w) {
            seen = w->windowTitle();
            overBackdrop = backdropInSlot(1) != nullptr;
            w->btnVoltar()->click();
        });
        b->click();
        EXPECT_EQ(seen, caption);
        EXPECT_TRUE(overBackdrop);
        // Closing the window must also take its backdrop out of slot 1.
        EXPECT_EQ(backdropInSlot(1), nullptr);
    }
}
