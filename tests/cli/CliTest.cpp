#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <csignal>

#include "ExportTestSupport.h"
#include "data/Connections.h"

namespace {

// The client, fund entity 2 of unit 101 and what passes every check, with
// the rows of a test.
void fillHost(const TestHost &host, const QString &rows = QString())
{
    TestDatabase::exec(host.hostDb,
                       "INSERT INTO CADCLI (MEXER, CLNT1, EST) VALUES ('2014', 'PREFEITURA DE TESTE', 'RR');\n"
                       "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) "
                       "VALUES (2, 'FUNDO', 2, 101, '020100');\n" +
                           PassingChecksRows + rows);
    ASSERT_TRUE(writeCourtTables(host.env));
}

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

TEST(Cli, ExitCodesTellHowTheRunEnded)
{
    TestDir dir;
    TestHost host(dir);
    fillHost(host);
    const QString out = dir.file("out");
    QDir().mkpath(out);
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
    // all, a wrong value still gives 6 and names its option, never 5.
    const QStringList nowhere = {"--ini-dir", dir.file("nowhere"), "--out", out};
    const QStringList good = {"--month", "3", "--entity", "2"};
    struct Case {
        QStringList args;
        const char *named;
    };
    const QList<Case> cases = {
        {{"--month", "13", "--entity", "2"}, "--month"},
        {{"--month", "0", "--entity", "2"}, "--month"},
        {{"--month", "-1", "--entity", "2"}, "--month"},
        {{"--month", "abc", "--entity", "2"}, "--month"},
        {{"--month", "3.5", "--entity", "2"}, "--month"},
        {{"--month", "3", "--month", "4", "--entity", "2"}, "--month"},
        {{"--month", "3", "--entity", QString(40, '9')}, "--entity"},
        {good + QStringList{"--unit", QString(40, '1')}, "--unit"},
        {good + QStringList{"--unit", "10 OR 1=1"}, "--unit"},
        {good + QStringList{"--cpf-gestor", "5"}, "--cpf-gestor"},
        {good + QStringList{"--cpf-gestor", QString(100000, '5')}, "--cpf-gestor"},
        {good + QStringList{"--cpf-contador", "111.444.777-36"}, "--cpf-contador"},
        {good + QStringList{"--cpf-contador", "111.444.777-35", "--cpf-contador", "529.982.247-25"},
         "--cpf-contador"},
        {good + QStringList{"sobra"}, "sobra"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').left(80).toStdString());
        r = runCli(nowhere + c.args);
        EXPECT_EQ(r.exitCode, 6) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.named)) << r.err.left(300).toStdString();
        EXPECT_LT(r.err.size(), 400) << "a wrong value is not echoed whole";
    }
    // The masked and the bare forms of a CPF are both taken.
    r = runCli(nowhere + good + QStringList{"--cpf-gestor", "52998224725"});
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

    // A missing database ends the program with its message.
    QFile::remove(host.hostDb);
    r = runCli(base + QStringList{"--month", "3", "--out", out});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(r.err.contains("Base de Dados do sistema não encontrada !!! O Sistema será finalizado."));
}

// Each question of the checks gets the answer its word means: "continue"
// lets the run go on, "stop" ends it, and the run's end names the check.
TEST(Cli, OnQuestionMeansWhatItSaysForEveryQuestion)
{
    TestDir dir;
    TestHost host(dir);
    // C9 asks "interromper?" (No goes on), C11 opens the payment dialog
    // (closing it goes on), C19 asks "gerar mesmo assim?" (Yes goes on).
    fillHost(host, "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (1, 2, '020100', 'N');\n"
                   "INSERT INTO TABCATEC (CATEC, ELEMENTO, DESDOBRO, NOME) VALUES ('3.3.90.30.77', '30', '77', 'X');\n"
                   "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CATEC, DATAE, VADEM) "
                   "VALUES (10, '00010', 1, '3.3.90.30.77', '2014-02-03', 100);\n"
                   "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, COMP, DTPAG) VALUES (3, 17, 2, 'S', '2014-03-10');\n"
                   "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, CONTAC, EMPRESA) VALUES ('7', '001', '1234-5', "
                   "'12345-6', 2);\n");
    const QString out = dir.file("out");
    QDir().mkpath(out);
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
TEST(Cli, ProgramFolderFromIniDirThenEnvironment)
{
    TestDir dir;
    TestHost host(dir);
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
}

// A month whose files carry data and log no problem ends with 0; a month
// with nothing to send, with 2.
TEST(Cli, CleanMonthGivesZeroAndAnEmptyOneTwo)
{
    TestDir dir;
    TestHost host(dir);
    fillHost(host, FundAsSupplier);
    const QString out = dir.file("out");
    QDir().mkpath(out);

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

// Ctrl+C is the stop button: the first asks the run to stop and it ends with
// 4 at its next step, no file under its final name; a second one leaves at
// once, even while the run waits on the database. The run is held inside a
// statement by a row another connection keeps locked (the month's
// reconciliation lines it must replace), through the Firebird server.
// A run held by a row another transaction keeps locked on the server: Ctrl+C
// cancels the statement it waits in, and the run stops at once with nothing
// written; left alone, it ends when its wait limit passes, naming the table.
TEST(Cli, ARunWaitingOnALockStopsAtCtrlCOrAtItsLimit)
{
    QString output;
    ASSERT_TRUE(FirebirdServer::start(&output)) << output.toStdString();
    TestDir dir;
    TestHost host(dir);
    fillHost(host, FundAsSupplier
                       + "INSERT INTO SAGRES_CONCILIA (ID, EMPRESA, REF, BANCO, AGENCIA, CONTA, TIPOCONTA) VALUES "
                         "(1, 2, '03.2014', '001', '000001', '000000000001', '1');\n");
    host.setIni("Servidor", "localhost");
    host.setIni("SO_Servidor", "LINUX");
    host.setIni("Diretorio_Servidor", host.baseFolder);
    const QString out = dir.file("out");
    QDir().mkpath(out);

    const DbSettings settings = DbSettings::fromEnvironment();
    Connections::Scoped holder("cli-lock", "localhost:" + host.hostDb, settings);
    Connections::Scoped monitor("cli-monitor", "localhost:" + host.hostDb, settings);
    ASSERT_TRUE(holder.isOpen()) << holder.error().toStdString();
    ASSERT_TRUE(monitor.isOpen()) << monitor.error().toStdString();
    QSqlDatabase lockDb = holder.db();
    // The export waits in its statement that replaces the month's lines.
    const auto waiting = [&monitor] { return statementWaiting(monitor.db(), "DELETE FROM SAGRES_CONCILIA"); };
    const auto noFinalFile = [&out] {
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
