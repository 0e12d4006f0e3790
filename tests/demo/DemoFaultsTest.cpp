/*
 * Copies the demo installation and plants faults into it and derived installations with
 * DemoFaults::plant. It then runs sagres-export on each planted installation and checks the exit
 * code, the check named on stdout and the messages on stderr. exportMonth parses the report PDF
 * paths the run prints on stdout. reportText looks a report up by file name across all collected
 * runs and turns it into text with pdftotext. Messages are gathered from all runs and each
 * expected one need only appear once. Finally it opens the main copy's host database to confirm
 * that C17 filled in the SAGRES agency and account fields.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "DemoInstallation.h"
#include "ExportTestSupport.h"
#include "data/Connections.h"
#include "data/DbSettings.h"
#include "data/Sql.h"
#include "demo/DemoFaults.h"
#include "demo/DemoGenerator.h"

namespace {

// The command-line result plus the report paths parsed from its stdout.
struct CliRun : CliResult {
    QStringList reports; // PDF files the run printed
};

CliRun exportMonth(const QString &installation, int month, const QString &outDir, const QStringList &extra = {})
{
    CliRun r;
    // Assigns only the CliResult part, leaving reports empty for the loop below. The extra
    // arguments go after the fixed ones.
    static_cast<CliResult &>(r) = runCli(QStringList{"--ini-dir", installation, "--month", QString::number(month),
                                                     "--entity", "1", "--out", outDir, "--on-question", "continue"}
                                         + extra);
    // MultilineOption makes ^ and $ match at each stdout line. The captured path must start with
    // "/" and end in ".pdf", so a line "Relatório: X: /tmp/r.pdf" yields "/tmp/r.pdf".
    static const QRegularExpression report(QStringLiteral("^Relatório: .*: (/.*\\.pdf)$"),
                                           QRegularExpression::MultilineOption);
    for (auto it = report.globalMatch(r.out); it.hasNext();)
        r.reports << it.next().captured(1);
    return r;
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    // The "-" output argument sends the text to stdout. -layout keeps the columns side by side,
    // which the row patterns with \s+ rely on.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits up to 60 seconds. On a timeout or non-zero exit the test is failed and an empty string
    // is returned, so the caller's checks fail too.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString() << " (install poppler-utils)";
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The report of runs whose file name holds name, as text.
QString reportText(const QList<CliRun> &runs, const QString &name)
{
    // The first run, in run order, with a PDF whose path contains name wins; the match is a plain
    // substring of the full path.
    for (const CliRun &r : runs)
        for (const QString &pdf : r.reports)
            if (pdf.contains(name))
                return pdfText(pdf);
    // No run printed such a report; the empty text fails the title and row checks as well.
    ADD_FAILURE() << "no report " << name.toStdString();
    return QString();
}

} // namespace

// Every check meets the user in the demo with faults: its message through
// sagres-export, and every report as a PDF that holds its title and data.
TEST(DemoFaults, EveryCheckFiresThroughTheCommandLine)
{
    TestDir dir;
    QString error;
    const QString folder = DemoInstallation::copyInto(dir.file("faltas"), &error);
    ASSERT_FALSE(folder.isEmpty()) << error.toStdString();
    // Filled by plant with the installations to run. The first entry's folder is treated below as
    // the main installation.
    QList<DemoFaults::Installation> made;
    ASSERT_TRUE(DemoFaults::plant(folder, &made, &error)) << error.toStdString();
    const QString out = dir.file("saida");
    QDir().mkpath(out);
    const QStringList cpfs = cpfArguments();

    QList<CliRun> runs;
    QString messages;
    for (const DemoFaults::Installation &i : made) {
        SCOPED_TRACE(i.checks.toStdString());
        // The C3 installation runs twice, each time without one CPF. Leaving out the contador's
        // CPF must stop at C3, leaving out the gestor's must stop at C4, and both must exit with
        // 3.
        const bool cpfCase = i.checks.startsWith("C3");
        if (cpfCase) {
            CliRun contador = exportMonth(i.folder, i.month, out, {"--cpf-gestor", TestCpfGestor});
            CliRun gestor = exportMonth(i.folder, i.month, out, {"--cpf-contador", TestCpfContador});
            EXPECT_EQ(contador.exitCode, 3);
            EXPECT_EQ(gestor.exitCode, 3);
            EXPECT_TRUE(contador.out.contains("verificação C3 (")) << contador.out.toStdString();
            EXPECT_TRUE(gestor.out.contains("verificação C4 (")) << gestor.out.toStdString();
            // These two runs contribute their stderr but are not added to runs, so reportText
            // never searches their output.
            messages += contador.err + gestor.err;
            continue;
        }
        // Every other installation gets both CPFs.
        const CliRun r = exportMonth(i.folder, i.month, out, cpfs);
        // The March run of the main installation only asks and reports: with
        // "continue" it writes the files; every other one ends at its check.
        if (i.month == 3 && i.folder == made.first().folder)
            EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        else if (i.checks == "C11" || i.checks == "C12")
            EXPECT_EQ(r.exitCode, 1) << r.err.toStdString(); // the dialog closed goes on
        else {
            // Exit 3 means the run ended at a check. stdout must name the last of the
            // installation's space-separated checks: "C13 C14" expects "verificação C14 (".
            EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
            const QString last = i.checks.section(' ', -1);
            EXPECT_TRUE(r.out.contains("verificação " + last + " (")) << r.out.toStdString();
        }
        // stderr of every run is concatenated, and each expected message below is searched in the
        // whole text.
        messages += r.err;
        runs << r;
    }

    // Substrings of the messages, matched with contains, so a message may be cut short, as for C6
    // and C13.
    const QStringList expected = {
        "Versão mínima é a 7211!",                                                                   // C1
        "Foi Encontrado Problemas com as Unidades Orçamentárias!, Deseja Interromper a Exportação?", // C2
        "Informe o CPF do Contador Responsável pela Geração dos Arquivos!!",                         // C3
        "Informe o CPF do Gestor Responsável pela Geração dos Arquivos!!",                           // C4
        "Existem Unidade Orçamentárias Duplicadas,",                                                 // C6
        "Não foi Encontrado Nenhum Gestor Cadastro, Cadastre-os antes de Continuar!",                // C7
        "Para essa versão do Sagres é necessário um arquivo de parâmetros que não foi encontrado!",  // C8
        "Deseja interromper a Geração dos Arquivos?",                                                // C9
        "Foram encontrados alguns pagamentos sem especificação do empenho!",                         // C10
        "[pergunta] DIARIO TCE",                                                                     // C11, C12
        "Foram encontrados alguns Empenhos com problemas no rateio de pagamento!",                   // C12
        "Reveja os pagamentos efetuado com vários cheque ou várias",                                 // C13
        "Deseja interromper a exportação dos Arquivos ?",                                            // C13
        "A data final informada para geração dos arquivos é maior que a ultima data",                // C14
        "Existem Restos à Pagar com Data do Empenho Dentro do Exercício Atual!",                     // C15
        "Foi Encontrado Problemas nos Restos à Pagar!, Deseja Interromper a Exportação?",            // C15
        "Nenhuma Entidade foi Relacionada com as Unidades Orçamentárias do ZELT",                    // C16
        "Existem Lançamentos de Rotina sem Identificação para o SAGRES",                             // C18
        "Deseja Gerar os Arquivos mesmo Assim?",                                                     // C19, C20
    };
    for (const QString &m : expected)
        EXPECT_TRUE(messages.contains(m)) << m.toStdString();

    // Each report: its title and a row of the planted data.
    struct Expect {
        const char *file;
        const char *title;
        // A regular expression, matched anywhere in the extracted text.
        const char *row; // a pattern of one data line
    };
    // Seven reports, each found by part of its file name.
    const Expect reports[] = {
        {"RelatorioProblemas", "RELAÇÃO DE PROBLEMAS ENCONTRADOS", "CAMPO: 029900"},
        {"RelatorioUnidadesDuplicadas", "RELAÇÃO DE EMPENHO COM UNIDADE ORÇAMENTÁRIA DIFERENTE",
         "020200\\s+0\\s+01/01/2014\\s+2 - C[ÂA]MARA"},
        {"RelatorioFichasPorUnidade", "RELAÇÃO DE UNIDADES ORÇAMENTÁRIAS QUE CONSTAM EM MAIS DE UMA ENTIDADE",
         "020200\\s+99901\\s+2 - SECRETARIA"},
        {"RelatorioOrdensVariosCheques", "Relação de Ordens de Pagamentos com mais de um CHEQUE cadastrado",
         "\\n1\\s+\\d+\\s+2014\\s+\\d+\\s+\\d+\\s+2\\n"},
        {"RelatorioRestosDoExercicio", "RELAÇÃO DE RESTOS A PAGAR COM DATA DE EMPENHO IGUAL A DATA DO EXERCÍCIO",
         "\\d+\\s+\\d+\\s+15/01/2014\\s+[\\d.]+,\\d\\d\\s+\\d{4}"},
        {"RelatorioContasSemClassificacao", "DETALHAMENTO DAS CONTAS BANCÁRIAS", "Entidade: 1 - PREFEITURA"},
        {"RelatorioFichasOrcamento", "INCONSISTÊNCIA NAS CARACTERISTICAS DA FICHA", "1\\.000,00"},
    };
    for (const Expect &e : reports) {
        SCOPED_TRACE(e.file);
        const QString text = reportText(runs, e.file);
        // A long title wraps onto a second line.
        EXPECT_TRUE(text.simplified().contains(QString::fromUtf8(e.title))) << text.toStdString();
        // The pattern is decoded from UTF-8 before compiling, because some patterns hold accented
        // letters such as "Â".
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(e.row)))) << text.toStdString();
    }

    // C17 filled the SAGRES agency and account of the accounts that had none.
    Connections::Scoped conn("faults-check", DemoGenerator::hostDatabasePath(folder), DbSettings::fromEnvironment());
    ASSERT_TRUE(conn.isOpen()) << conn.error().toStdString();
    Sql::Query q(conn.db());
    // Counts accounts that have an agency but still lack either SAGRES field; zero means C17
    // filled them all in the copy the runs used.
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM DESCON WHERE COALESCE(AGENCIA, '') <> '' AND "
                       "(AGENCIA_XML IS NULL OR CONTA_XML IS NULL)"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}
