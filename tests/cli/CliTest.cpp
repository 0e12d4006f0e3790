#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

CliResult runCli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(SAGRES_CLI_PATH), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(Cli, ExitCodesTellHowTheRunEnded)
{
    TestDir dir;
    TestHost host(dir);
    TestDatabase::exec(host.hostDb,
                       "INSERT INTO CADCLI (MEXER, CLNT1, EST) VALUES ('2014', 'PREFEITURA DE TESTE', 'RR');\n"
                       "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (2, 'FUNDO', 2, 101);\n");
    const QString out = dir.file("out");
    QDir().mkpath(out);
    const QStringList base = {"--ini-dir", host.programFolder, "--entity", "2", "--cpf-contador", "111.444.777-35",
                              "--cpf-gestor", "529.982.247-25"};

    // Help lists the exit codes.
    CliResult r = runCli({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("3  encerrado por uma verificação"));

    // Usage: the month and the folder are required; a bad answer word is refused.
    EXPECT_EQ(runCli(base).exitCode, 6);
    EXPECT_EQ(runCli(base + QStringList{"--month", "3", "--out", out, "--on-question", "maybe"}).exitCode, 6);
    EXPECT_EQ(runCli(base + QStringList{"--month", "3", "--out", out, "--statement-plan", "fast"}).exitCode, 6);

    // An input check ends the run: no month 13.
    r = runCli(base + QStringList{"--month", "13", "--out", out});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains("Escolha o Mês de Referência !"));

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
