#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <csignal>

#include "ExportTestSupport.h"
#include "config/LaunchContract.h"
#include "data/Connections.h"

namespace {

// A host in local mode and an empty output folder.
class Cli : public ::testing::Test {
protected:
    Cli() { QDir().mkpath(out); }

    // The client, fund entity 2 of unit 101 and what passes every check,
    // with the rows of a test.
    void fillHost(const QString &rows = QString())
    {
        TestDatabase::exec(host.hostDb,
                           "INSERT INTO CADCLI (MEXER, CLNT1, EST) VALUES ('2014', 'PREFEITURA DE TESTE', 'RR');\n"
                           "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) "
                           "VALUES (2, 'FUNDO', 2, 101, '020100');\n" +
                               PassingChecksRows + rows);
        ASSERT_TRUE(writeCourtTables(host.env));
    }

    TestDir dir;
    TestHost host{dir};
    const QString out = dir.file("out");
};

// The fund as a creditor of its own, so that no supplier check logs: a month
// with nothing else to send then ends with nothing to export.
const QString FundAsSupplier =
    "UPDATE TABEMPRESA SET CGC = '45.678.901/0001-75' WHERE EMPRESA = 2;\n"
    "INSERT INTO DESFOR (CODIF, INSMF, NOME) VALUES (1, '45.678.901/0001-75', 'FUNDO MUNICIPAL');\n";

const QStringList &ExportedFiles = MonthFileNames;

// The arguments of an export of March for the fund into out.
QStringList marchOfTheFund(const TestHost &host, const QString &out)
{
    return QStringList{"--ini-dir", host.programFolder, "--entity", "2", "--month", "3", "--out", out}
           + cpfArguments();
}

// Ctrl+C to a running program; nothing when it does not run (a process id
// of 0 would name this test's whole process group).
void interrupt(const QProcess &program)
{
    if (program.state() == QProcess::Running && program.processId() > 0)
        ::kill(program.processId(), SIGINT);
}

} // namespace

TEST_F(Cli, ExitCodesTellHowTheRunEnded)
{
    fillHost();
    const QStringList base = QStringList{"--ini-dir", host.programFolder, "--entity", "2"} + cpfArguments();

    // Help lists the exit codes.
    CliResult r = runCli({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("3  encerrado por uma verificação"));

    // Usage: the month and the folder are required; a bad answer word is refused.
    EXPECT_EQ(runCli(base).exitCode, 6);
    EXPECT_EQ(runCli(base + QStringList{"--month", "3", "--out", out, "--on-question", "maybe"}).exitCode, 6);
    EXPECT_EQ(runCli(base + QStringList{"--month", "3", "--out", out, "--statement-plan", "fast"}).exitCode, 6);

    // Every value is checked before anything opens: with no installation at
    // all, a wrong value still gives 6 and names its option (and the path),
    // never 5; nothing is opened and nothing written.
    const QStringList nowhere = {"--ini-dir", dir.file("nowhere")};
    const QStringList good = {"--month", "3", "--entity", "2", "--out", out};
    const QStringList noOut = {"--month", "3", "--entity", "2"};
    const QString aFile = dir.file("um-arquivo");
    QFile(aFile).open(QIODevice::WriteOnly);
    struct Case {
        QStringList args;
        QString named;
        QString also = QString(); // a second text the message must hold
    };
    const QList<Case> cases = {
        {{"--month", "13", "--entity", "2", "--out", out}, "--month"},
        {{"--month", "0", "--entity", "2", "--out", out}, "--month"},
        {{"--month", "-1", "--entity", "2", "--out", out}, "--month"},
        {{"--month", "abc", "--entity", "2", "--out", out}, "--month"},
        {{"--month", "3.5", "--entity", "2", "--out", out}, "--month"},
        {good + QStringList{"--month", "4"}, "--month", "mais de uma vez"},
        {good + QStringList{"--month=4"}, "--month", "mais de uma vez"},
        {{"--month", "3", "--entity", QString(40, '9'), "--out", out}, "--entity"},
        {good + QStringList{"--unit", QString(40, '1')}, "--unit"},
        {good + QStringList{"--unit", "10 OR 1=1"}, "--unit"},
        {good + QStringList{"--cpf-gestor", "5"}, "--cpf-gestor"},
        {good + QStringList{"--cpf-gestor", QString(100000, '5')}, "--cpf-gestor"},
        {good + QStringList{"--cpf-contador", "111.444.777-36"}, "--cpf-contador"},
        {good + QStringList{"--cpf-contador", "111.444.777-35", "--cpf-contador", "529.982.247-25"},
         "--cpf-contador"},
        {good + QStringList{"sobra"}, "sobra"},
        // The output folder: given, not empty, an existing folder.
        {noOut + QStringList{"--out", ""}, "--out", "vazio"},
        {noOut + QStringList{"--out="}, "--out", "vazio"},
        {noOut + QStringList{"--out", aFile}, "--out", "\"" + aFile + "\" não é uma pasta"},
        {noOut + QStringList{"--out", dir.file("sem-pasta")}, "--out", "\"" + dir.file("sem-pasta") + "\" não existe"},
        // Options without a value are refused twice as well.
        {good + QStringList{"--consolidated", "--consolidated"}, "--consolidated", "mais de uma vez"},
        {good + QStringList{"--no-consolidated", "--no-consolidated"}, "--no-consolidated", "mais de uma vez"},
        {{"--summary", "--summary"}, "--summary", "mais de uma vez"},
        {{"--months", "1-2", "--entity", "2", "--out", out, "--stop-on-error", "--stop-on-error"}, "--stop-on-error",
         "mais de uma vez"},
        // What the parser refuses, in Portuguese.
        {good + QStringList{"--bogus"}, "Opção desconhecida: 'bogus'."},
        {noOut + QStringList{"--out"}, "Falta o valor depois de '--out'."},
        {good + QStringList{"--summary=sim"}, "Valor inesperado depois de '--summary'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').left(80).toStdString());
        r = runCli(nowhere + c.args);
        EXPECT_EQ(r.exitCode, 6) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.named)) << r.err.left(300).toStdString();
        EXPECT_TRUE(r.err.contains(c.also)) << r.err.left(300).toStdString();
        EXPECT_LT(r.err.size(), 400) << "a wrong value is not echoed whole";
        EXPECT_FALSE(r.err.contains("Base de Dados")) << r.err.left(300).toStdString();
        EXPECT_FALSE(r.err.contains(QRegularExpression("Unknown|Missing|Unexpected"))) << r.err.toStdString();
        EXPECT_TRUE(filesUnder(out).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dir.file("nowhere")));
    }
    // The masked and the bare forms of a CPF are both taken, and a value that
    // looks like an option is a value: both get past the usage checks to the
    // missing installation.
    r = runCli(nowhere + good + QStringList{"--cpf-gestor", "52998224725"});
    EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();
    r = runCli(nowhere + good + QStringList{"--entity-name", "--month"});
    EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();

    // An almost empty host: the writers find what is missing (the entity is
    // not registered as a supplier...), log it and write the files anyway.
    r = runCli(base + QStringList{"--month", "3", "--out", out});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Arquivos Gerados Com Erro, Clique em Visualizar Erros para Conferir!"));
    EXPECT_TRUE(QFile::exists(host.programFolder + "/LOG_ERROS.XML"));
    EXPECT_TRUE(r.out.contains("Log de erros: "));
    // The error report is written as PDF beside the log.
    EXPECT_TRUE(QFile::exists(host.programFolder + "/03-RelatorioErros-01.pdf")) << r.err.toStdString();
    for (const char *f : {"CadastrosAuxiliares.xml", "EmpenhoseRP.xml"})
        EXPECT_TRUE(QFile::exists(out + "/3/" + f)) << f;
    // No journal entry in the month: no accounting-entries file.
    EXPECT_FALSE(QFile::exists(out + "/3/LancamentosContabeis.xml"));
    // The unit and the name came from the entity, as the entity search fills them.
    QFile aux(out + "/3/CadastrosAuxiliares.xml");
    ASSERT_TRUE(aux.open(QIODevice::ReadOnly));
    const QByteArray xml = aux.readAll();
    EXPECT_NE(xml.indexOf("<codigoUnidGestora>101</codigoUnidGestora>"), -1);
    EXPECT_NE(xml.indexOf("<nomeUnidGestora>FUNDO</nomeUnidGestora>"), -1);

    // An entity that is not registered ends the run as a check does, naming
    // the code and where to find the right one.
    r = runCli(QStringList{"--ini-dir", host.programFolder, "--entity", "9", "--month", "3", "--out", out}
               + cpfArguments());
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("A Entidade Contábil 9 não existe no cadastro de entidades")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("\"14-Entidades Contábeis\"")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Tipo da Entidade")) << r.err.toStdString();

    // A missing database ends the program with its message and where it was looked for.
    QFile::remove(host.hostDb);
    r = runCli(base + QStringList{"--month", "3", "--out", out});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(r.err.contains("Base de Dados do sistema não encontrada !!! O Sistema será finalizado.\n\n"
                               "Arquivo de configuração: " + host.programFolder + "/ZELT.INI\n"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Banco de dados: " + host.hostDb + "\n")) << r.err.toStdString();
}

// Each question of the checks gets the answer its word means: "continue"
// lets the run go on, "stop" ends it, and the run's end names the check.
TEST_F(Cli, OnQuestionMeansWhatItSaysForEveryQuestion)
{
    // C9 asks "interromper?" (No goes on), C11 opens the payment dialog
    // (closing it goes on), C19 asks "gerar mesmo assim?" (Yes goes on).
    fillHost("INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (1, 2, '020100', 'N');\n"
             "INSERT INTO TABCATEC (CATEC, ELEMENTO, DESDOBRO, NOME) VALUES ('3.3.90.30.77', '30', '77', 'X');\n"
             "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CATEC, DATAE, VADEM) "
             "VALUES (10, '00010', 1, '3.3.90.30.77', '2014-02-03', 100);\n"
             "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, COMP, DTPAG) VALUES (3, 17, 2, 'S', '2014-03-10');\n"
             "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, CONTAC, EMPRESA) VALUES ('7', '001', '1234-5', "
             "'12345-6', 2);\n");
    const QStringList base =
        QStringList{"--ini-dir", host.programFolder, "--entity", "2", "--month", "3", "--out", out} + cpfArguments();

    CliResult r = runCli({"--help"});
    EXPECT_TRUE(r.out.contains("--on-question")) << r.out.toStdString();
    EXPECT_TRUE(r.out.simplified().contains("Deseja Gerar os Arquivos mesmo Assim?")) << r.out.toStdString();

    r = runCli(base + QStringList{"--on-question", "continue"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Deseja interromper a Geração dos Arquivos?\n-> Não")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("[pergunta] DIARIO TCE")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("-> (janela fechada sem escolher)")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Deseja Gerar os Arquivos mesmo Assim?\n-> Sim")) << r.err.toStdString();
    // The account report is written beside the log, and its path printed.
    const QString pdf = host.programFolder + "/03-RelatorioContasSemClassificacao-01.pdf";
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(r.out.contains("Relatório: RELATORIO DE ERROS - EXPORTAÇÃO SAGRES: " + pdf)) << r.out.toStdString();

    r = runCli(base + QStringList{"--on-question", "stop"});
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Deseja interromper a Geração dos Arquivos?\n-> Sim")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("DIARIO TCE"));
    EXPECT_TRUE(r.out.contains("Exportação encerrada pela verificação C9 (categorias econômicas sem código do TCE)."))
        << r.out.toStdString();

    // With the categories related, "stop" meets the payment dialog and takes "Vou efetuar!".
    TestDatabase::exec(host.hostDb, "UPDATE TABCATEC SET COD_TCE = '339030';\n");
    r = runCli(base);
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("-> Vou efetuar!")) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Exportação encerrada pela verificação C11 (ordens de pagamento sem rateio)."))
        << r.out.toStdString();
}

// Installed, the program sits in a system folder: the suite's folder comes
// from --ini-dir, else from SAGRES_PROGRAM_DIR, else it is the program's own.
TEST_F(Cli, ProgramFolderFromIniDirThenEnvironment)
{
    TestDatabase::exec(host.hostDb, "INSERT INTO CADCLI (MEXER, CLNT1, EST) VALUES ('2014', 'PREFEITURA', 'RR');\n");
    QDir().mkpath(dir.file("empty"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    env.insert("SAGRES_PROGRAM_DIR", host.programFolder);
    CliResult r = runCli({"--summary"}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Banco: " + host.hostDb + "\n")) << r.out.toStdString();

    env.insert("SAGRES_PROGRAM_DIR", dir.file("empty"));
    r = runCli({"--summary", "--ini-dir", host.programFolder}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Banco: " + host.hostDb + "\n")) << r.out.toStdString();

    r = runCli({"--summary"}, env);
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(r.err.contains("Base de Dados do sistema não encontrada")) << r.err.toStdString();

    // The build tree's program folder holds no ZELT.INI either.
    env.remove("SAGRES_PROGRAM_DIR");
    EXPECT_EQ(runCli({"--summary"}, env).exitCode, 5);

    // Checking an installation names what is wrong in it.
    host.setIni("Ano", "20x4");
    r = runCli({"--summary", "--ini-dir", host.programFolder}, env);
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(r.err.contains("[erro] Erro na Base de Dados\n"
                               "Base de Dados do sistema não encontrada !!! O Sistema será finalizado.\n\n"
                               "Arquivo de configuração: " + host.programFolder + "/ZELT.INI\n"
                               "Chave: [ZELT] Ano\n"
                               "Banco de dados: " + host.baseFolder + "ARQ20x4/ZELT20x4.FDB\n"
                               "Causa: o ano deve ter quatro dígitos, não \"20x4\"\n"))
        << r.err.toStdString();
}

// A month whose files carry data and log no problem ends with 0; a month
// with nothing to send, with 2.
TEST_F(Cli, CleanMonthGivesZeroAndAnEmptyOneTwo)
{
    fillHost(FundAsSupplier);

    CliResult r = runCli(marchOfTheFund(host, out));
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Nenhum Arquivo para Ser Exportado!")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(host.programFolder + "/03-RelatorioErros-01.pdf"));

    // A manager whose term starts in March: the month has one element to send.
    TestDatabase::exec(host.hostDb,
                       "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (2, 1, '020100', "
                       "'2014-03-05');\n");
    r = runCli(marchOfTheFund(host, out));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Arquivos Gerados Com Sucesso!")) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("Log de erros")) << r.out.toStdString();
    EXPECT_EQ(fragment(readAll(out + "/3/CadastrosAuxiliares.xml"), "Gestor"),
              xmlElement("Gestor", {{"cpfGestor", "52998224725"},
                                    {"dataInicOuFimVigencia", "2014-03-05"},
                                    {"tipoDataVigencia", "1"}}));
    // The fund journals nothing in March: no entries file at all.
    for (const QString &name : ExportedFiles) {
        if (name == "LancamentosContabeis.xml") {
            EXPECT_FALSE(QFile::exists(out + "/3/" + name));
            continue;
        }
        QString error;
        EXPECT_TRUE(parsesAsXml(readAll(out + "/3/" + name), &error)) << name.toStdString() << ": " << error.toStdString();
    }
}

// Once the run has placed its files, a report that cannot be written does
// not undo them: it is a warning of its own, saying the month's files stand,
// and the code stays the run's (1, written with errors), for --months too.
TEST_F(Cli, AReportNotWrittenAfterTheFilesArePlacedIsAWarning)
{
    fillHost();
    // A folder under the error report's name: its PDF cannot be created.
    const QString pdf = host.programFolder + "/03-RelatorioErros-01.pdf";
    ASSERT_TRUE(QDir().mkpath(pdf));
    const QString warning = "[aviso] TCE-RR [SAGRES 2014]\nOs arquivos de 03/2014 foram gerados e colocados em " + out
                            + "/3/, mas não foi possível gravar o relatório \"RELATORIO DE ERROS EXPORTAÇÃO SAGRES\":\n";

    for (const QStringList &month : {QStringList{"--month", "3"}, QStringList{"--months", "3"}}) {
        SCOPED_TRACE(month.join(' ').toStdString());
        const CliResult r = runCli(QStringList{"--ini-dir", host.programFolder, "--entity", "2", "--out", out}
                                   + month + cpfArguments());
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(warning)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(pdf)) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("Arquivos em: " + out + "/3/")) << r.out.toStdString();
        EXPECT_EQ(filesUnder(out + "/3").filter(QRegularExpression("^[^/]+$")),
                  QStringList({"CadastrosAuxiliares.xml", "EmpenhoseRP.xml", "MANIFEST.json"}));
    }
}

// Ctrl+C is the stop button: the first asks the run to stop and it ends with
// 4 at its next step, no file under its final name; a second one leaves at
// once, even while the run waits on the database. The run is held inside a
// statement by a row another connection keeps locked (the month's
// reconciliation lines it must replace), through the Firebird server.
// A run held by a row another transaction keeps locked on the server: Ctrl+C
// cancels the statement it waits in, and the run stops at once with nothing
// written; left alone, it ends when its wait limit passes, naming the table.
TEST_F(Cli, ARunWaitingOnALockStopsAtCtrlCOrAtItsLimit)
{
    QString output;
    ASSERT_TRUE(FirebirdServer::start(&output)) << output.toStdString();
    fillHost(FundAsSupplier
             + "INSERT INTO SAGRES_CONCILIA (ID, EMPRESA, REF, BANCO, AGENCIA, CONTA, TIPOCONTA) VALUES "
               "(1, 2, '03.2014', '001', '000001', '000000000001', '1');\n");
    host.setIni("Servidor", "localhost");
    host.setIni("SO_Servidor", "LINUX");
    host.setIni("Diretorio_Servidor", host.baseFolder);

    const DbSettings settings = DbSettings::fromEnvironment();
    Connections::Scoped holder("cli-lock", "localhost:" + host.hostDb, settings);
    Connections::Scoped monitor("cli-monitor", "localhost:" + host.hostDb, settings);
    ASSERT_TRUE(holder.isOpen()) << holder.error().toStdString();
    ASSERT_TRUE(monitor.isOpen()) << monitor.error().toStdString();
    QSqlDatabase lockDb = holder.db();
    // The export waits in its statement that replaces the month's lines.
    const auto waiting = [&monitor] { return statementWaiting(monitor.db(), "DELETE FROM SAGRES_CONCILIA"); };
    const auto noFinalFile = [this] {
        for (const QString &name : ExportedFiles)
            if (QFile::exists(out + "/3/" + name))
                return false;
        return true;
    };
    const auto lineKept = [&monitor] {
        QSqlQuery q(monitor.db());
        const bool kept = q.exec("SELECT COUNT(*) FROM SAGRES_CONCILIA WHERE ID = 1 AND DESCRICAO IS NULL") && q.next()
                          && q.value(0).toInt() == 1;
        q.finish();
        monitor.db().commit();
        return kept;
    };
    const auto hold = [&](QProcess &cli, const QString &limit) {
        ASSERT_TRUE(lockDb.transaction());
        QSqlQuery lock(lockDb);
        ASSERT_TRUE(lock.exec("UPDATE SAGRES_CONCILIA SET DESCRICAO = 'EM USO' WHERE ID = 1"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SAGRES_LOCK_TIMEOUT", limit);
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(SAGRES_CLI_PATH), marchOfTheFund(host, out));
        ASSERT_TRUE(cli.waitForStarted());
        ASSERT_TRUE(waitFor(waiting)) << cli.readAllStandardError().toStdString();
    };

    // Ctrl+C: the statement is cancelled on the server and the run stops.
    {
        QProcess cli;
        hold(cli, "120");
        if (HasFatalFailure())
            return;
        QElapsedTimer clock;
        clock.start();
        interrupt(cli);
        EXPECT_TRUE(cli.waitForFinished(2000)) << "still waiting after the first Ctrl+C";
        const qint64 took = clock.elapsed();
        cli.waitForFinished(30000);
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        EXPECT_EQ(cli.exitCode(), 4) << err.toStdString();
        EXPECT_TRUE(err.contains("Operação Cancelada pelo Usuário!")) << err.toStdString();
        EXPECT_TRUE(noFinalFile());
        ASSERT_TRUE(lockDb.rollback());
        EXPECT_TRUE(lineKept());
        std::printf("Ctrl+C to the end of the run: %lld ms\n", took);
    }
    // The wait limit: the run ends by itself, naming the table.
    {
        QProcess cli;
        hold(cli, "2");
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(cli.waitForFinished(15000));
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        EXPECT_EQ(cli.exitCode(), 5) << err.toStdString();
        EXPECT_TRUE(err.contains("A exportação esperou mais de 2 segundos por registros da tabela SAGRES_CONCILIA"))
            << err.toStdString();
        EXPECT_TRUE(noFinalFile());
        ASSERT_TRUE(lockDb.rollback());
        EXPECT_TRUE(lineKept());
    }
}

// The three programs refuse a wrong command line the same way: in
// Portuguese, naming what is wrong, with code 6; a folder that does not exist
// is a wrong argument too. --help and --version still answer.
TEST(CommandLines, UsageFaultsAreToldInPortugueseWithCodeSix)
{
    TestDir dir;
    const QString folder = dir.path();
    const QString none = dir.file("sem-pasta");
    struct Program {
        const char *path;
        QStringList good; // arguments that get past the usage checks
    };
    const QList<Program> programs = {
        {SAGRES_CLI_PATH, {"--ini-dir", dir.file("nowhere"), "--summary"}},
        {SAGRES_VALIDATE_PATH, {folder}},
        {SAGRES_DIFF_PATH, {folder, folder}},
    };
    struct Case {
        QStringList args;
        QString told;
    };
    const QList<Case> cases = {
        {{"--bogus"}, "Opção desconhecida: 'bogus'."},
        {{"--bogus", "--outra"}, "Opções desconhecidas: bogus, outra."},
        {{"--help=1"}, "Valor inesperado depois de '--help'"},
        {{"--version", "--version"}, ""}, // answered: version is given, whatever else
    };
    for (const Program &p : programs) {
        const QString name = QFileInfo(p.path).fileName();
        SCOPED_TRACE(name.toStdString());
        const auto run = [&](const QStringList &args) {
            QProcess process;
            process.start(p.path, args);
            EXPECT_TRUE(process.waitForFinished(60000));
            return CliResult{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                             QString::fromUtf8(process.readAllStandardError())};
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.args.join(' ').toStdString());
            const CliResult r = run(p.good + c.args);
            if (c.told.isEmpty()) {
                EXPECT_EQ(r.exitCode, 0);
                EXPECT_EQ(r.out, name + " " + LaunchContract::programVersion() + "\n");
                continue;
            }
            EXPECT_EQ(r.exitCode, 6) << r.err.toStdString();
            EXPECT_TRUE(r.err.startsWith(c.told)) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains(QRegularExpression("Unknown|Missing|Unexpected"))) << r.err.toStdString();
        }
        const CliResult help = run({"--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith("Usage: " + QString(p.path))) << help.out.toStdString();
        EXPECT_EQ(run({"--help-all"}).out, help.out);
    }
    // A value missing at the end.
    CliResult r = runCli({"--month"});
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_TRUE(r.err.startsWith("Falta o valor depois de '--month'.")) << r.err.toStdString();

    // The folders of the validator and of the comparison: one that does not
    // exist is a usage fault (6), one whose files cannot be read is not (5).
    const QList<std::pair<const char *, QStringList>> folders = {
        {SAGRES_VALIDATE_PATH, {none}},
        {SAGRES_DIFF_PATH, {folder, none}},
    };
    for (const auto &[path, args] : folders) {
        SCOPED_TRACE(path);
        QProcess process;
        process.start(path, args);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 6);
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), "A pasta \"" + none + "\" não existe.\n");
        process.start(path, QStringList(args.size(), folder));
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 5) << process.readAllStandardError().toStdString();
    }
}

// After the run, the findings per rule; with --pendencias, the list as a
// Brazilian spreadsheet opens it, read here by Python's csv reader.
TEST_F(Cli, PendenciasAreSummedUpAndWrittenForASpreadsheet)
{
    fillHost();
    const QString csv = dir.file("pendencias.csv");
    const CliResult r = runCli(marchOfTheFund(host, out) + QStringList{"--pendencias", csv});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QRegularExpression open("Pendências: (\\d+) em aberto");
    const QRegularExpressionMatch m = open.match(r.out);
    ASSERT_TRUE(m.hasMatch()) << r.out.toStdString();
    EXPECT_GT(m.captured(1).toInt(), 0);
    EXPECT_TRUE(r.out.contains(QRegularExpression("Regra +Gravidade +Em aberto +Novas +Resolvidas +Justificadas")))
        << r.out.toStdString();

    const QByteArray bytes = readAll(csv);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with BOM";
    QProcess python;
    python.start("python3", {"-c",
                             "import csv, sys\n"
                             "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                             "    rows = list(csv.reader(f, dialect='excel', delimiter=';'))\n"
                             "print(len(rows)); print('|'.join(rows[0]))\n"
                             "print(set(len(r) for r in rows) == {len(rows[0])})\n"
                             "print('|'.join(rows[1][:3]))\n",
                             csv});
    ASSERT_TRUE(python.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), 4) << python.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0].toInt(), m.captured(1).toInt() + 1) << "the header and one row per finding";
    EXPECT_EQ(lines[1], "Mês|Código|Gravidade|Situação|Justificada|Origem|Tabela|Chave|Arquivo|Linha|Caminho|Valor|"
                        "Mensagem|Correção|Justificativa");
    EXPECT_EQ(lines[2], "True") << "every row has every column";
    EXPECT_TRUE(lines[3].startsWith("3|")) << lines[3].toStdString();

    // A second run finds the same faults still there; the history lists both runs.
    runCli(marchOfTheFund(host, out));
    const CliResult h = runCli({"--ini-dir", host.programFolder, "--pendencias-historico", "--month", "3", "--entity", "2"});
    EXPECT_EQ(h.exitCode, 0) << h.err.toStdString();
    EXPECT_EQ(h.out.count("Exportação de "), 2) << h.out.toStdString();
    EXPECT_EQ(h.out.count(m.captured(0)), 2) << h.out.toStdString();
    EXPECT_EQ(runCli({"--ini-dir", host.programFolder, "--pendencias-historico", "--month", "3"}).exitCode, 6);
}
