/*
 * Exports each of the twelve demo months once, through the command line, into a copied demo
 * installation. For each month it keeps the exit code, the standard error, the error-log rows and
 * the validator's findings on the written folder. The fixture's tests then check that findings and
 * validation log rows match one for one and that each written file gets its status line. They also
 * check that every finding fits exactly one explanation, with no explanation left unused, and that
 * each finding's host key exists in the host database. A separate test runs an in-process export
 * with a drifted programme writer and expects width and order findings.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include "DemoInstallation.h"
#include "ExportTestSupport.h"
#include "export/ElementWriter.h"
#include "export/ExportSetup.h"
#include "export/StatusList.h"
#include "court/ValueForms.h"
#include "export/ExportValidation.h"
#include "validate/Validator.h"

using validate::Finding;

namespace {

// Prefix shared by the per-file status lines on standard error and by the tipo column of
// validation rows in the error log; the logging test checks both against it.
const QString Validation = QStringLiteral("VALIDAÇÃO DO ARQUIVO");

struct MonthRun {
    // Stays -1 when no command line runs, as in exportInProcess.
    int exitCode = -1;
    QString err; // what sagres-export told, the status rows among it
    // Rows of the installation's error log after the run; left empty when the log fails to load.
    QList<ErrorRow> errors;
    // The month's own subfolder of the output folder, where the validator looks.
    QString folder;
    QList<Finding> findings; // of the folder, read again on its own
};

// One export of the town hall (entity 1, consolidated) by sagres-export,
// every question answered so that the run goes on.
MonthRun exportMonth(const QString &installation, int month)
{
    MonthRun r;
    const QString out = installation + "/saida";
    QDir().mkpath(out);
    // Answering every question with continue keeps the run from waiting on a prompt; entity 1 and
    // the two test CPFs fix which entity is exported and who signs.
    const CliResult cli = runCli({"--ini-dir", installation, "--month", QString::number(month), "--entity", "1",
                                  "--out", out, "--cpf-contador", TestCpfContador, "--cpf-gestor", TestCpfGestor,
                                  "--on-question", "continue"});
    r.exitCode = cli.exitCode;
    r.err = cli.err;
    ErrorLog log;
    QString error;
    // A log that fails to load is not itself a failure here: errors stays empty, and the logging
    // test's comparison with the findings then fails instead.
    if (log.load(installation + "/" + ErrorLog::fileName(), &error))
        r.errors = log.rows();
    // For example, month 3 gives <installation>/saida/3, so the twelve months end up side by side
    // under saida.
    r.folder = out + "/" + QString::number(month);
    validate::Validator v;
    // Validates the folder a second time, apart from the export's own read-back; only Unreadable
    // fails, because the demo is expected to give findings.
    EXPECT_NE(v.validateFolder(r.folder, &r.findings, &error), validate::Outcome::Unreadable) << error.toStdString();
    return r;
}

// The same in the process, with writers replaced by `change`.
MonthRun exportInProcess(const QString &installation, int month, const std::function<void(ExportRun &)> &change)
{
    MonthRun r;
    ScriptedDialogs dialogs;
    HostDatabase dm(HostEnvironment::withProgramFolder(installation), dialogs);
    // If the demo database does not open, the failure is recorded and an empty MonthRun comes
    // back, so the caller's checks fail on it rather than crash.
    if (!dm.create()) {
        ADD_FAILURE() << "the demo installation does not open: " << dialogs.texts().join('\n').toStdString();
        return r;
    }
    ExportRun run(dm, dialogs);
    configureExport(run);
    // The empty check list is set before change runs, so whatever change does to the run comes
    // last and is what the run uses.
    run.setChecks({});
    change(run);
    const ExportOptions o = townHallOptions(dm, installation, month);
    const RunOutcome outcome = run.run(o);
    // The demo plants faults, so a run that wrote its files cleanly would also be wrong here.
    EXPECT_EQ(outcome, RunOutcome::WrittenWithErrors) << dialogs.texts().join('\n').toStdString();
    r.errors = run.errorLog().rows();
    // The month is appended to outputFolder with no separator added, unlike exportMonth.
    r.folder = o.outputFolder + QString::number(month);
    QString error;
    validate::Validator v;
    EXPECT_NE(v.validateFolder(r.folder, &r.findings, &error), validate::Outcome::Unreadable) << error.toStdString();
    return r;
}

// Joins each finding's text line with a newline, for use as the message of a failed expectation.
QString describe(const QList<Finding> &findings)
{
    QString s;
    for (const Finding &f : findings)
        s += f.textLine() + QLatin1Char('\n');
    return s;
}

// Why the demo gives each finding: a fault it plants on purpose, or what the
// court's layout asks and the host's data cannot give.
struct Explanation {
    // Only a human-readable reason; explain matches on the three fields below.
    const char *why;
    QString rule;
    QRegularExpression path;
    QRegularExpression value;
};

const QList<Explanation> &explanations()
{
    // Built once and returned by reference, so the addresses explain hands out stay the same for
    // every call; EveryFindingIsExplained relies on that when it keys a set by them. Several
    // entries share a rule, such as VALOR VAZIO, and are told apart only by path. The first
    // entry's value pattern also accepts an empty value, and the second one's requires a space
    // after the number.
    static const QList<Explanation> list{
        {"planted suppliers with a wrong CPF (RAIMUNDO NONATO CPF ERRADO) or CNPJ (MERCADINHO CNPJ ERRADO), or "
         "none, as creditors of commitments",
         "CPF/CNPJ INVÁLIDO", QRegularExpression("/(Empenho|RestosApagar)\\[\\d+\\]/cpfCnpjCredor$"),
         QRegularExpression("^(00834986729|27592500000117|)$")},
        {"the same planted suppliers in the register: CPF or CNPJ failing its check digits, or none at all",
         "CPF/CNPJ NÃO CONFERE COM O TIPO DO CREDOR", QRegularExpression("/Fornecedor\\[\\d+\\]/cpfCnpjCredor$"),
         QRegularExpression("^(00834986729|27592500000117|00000000000000) ")},
        {"planted supplier JOSE (name shorter than 10 characters)", "TEXTO CURTO DEMAIS",
         QRegularExpression("/Fornecedor\\[\\d+\\]/nomeDenoOuRazaJuridica$"), QRegularExpression("^JOSE$")},
        {"planted supplier TRANSPORTADORA SEM ENDEREÇO (no city, no state)", "VALOR VAZIO",
         QRegularExpression("/Fornecedor\\[\\d+\\]/(municipio|siglaUf)$"), QRegularExpression("^$")},
        {"units without an expense ordainer: agriculture (020800) has neither manager nor ordainer, and the "
         "planted payables of units 029700, 029900 and 990100 name units that do not exist",
         "CPF INVÁLIDO", QRegularExpression("/(Empenho|RestosApagar)\\[\\d+\\]/cpfOrdeDespesa$"),
         QRegularExpression("^0{11}$")},
        {"agriculture (020800) has no manager, so it is never sent as a budget unit; the planted payables of "
         "units 029900 (extinguished) and 990100 (no unit)",
         "UNIDADE ORÇAMENTÁRIA NÃO CADASTRADA NESTE MÊS NEM ANTES", QRegularExpression("/codigoUnidOrcamentaria$"),
         QRegularExpression("^(020800|029900|990100)$")},
        {"revenue cards planted without a court code: the translation is empty", "VALOR VAZIO",
         QRegularExpression("cc:(IdentificadorReceitas|ReceitaArrecadar|PrevisaoReceitaOrcamentaria)/"
                            "codigoReceOrcamentaria$"),
         QRegularExpression("^$")},
        {"planted journal entries: a line of class 3 outside December or of an unknown kind leaves the file, the "
         "rest of the entry goes",
         "LANÇAMENTO COM DÉBITOS DIFERENTES DOS CRÉDITOS", QRegularExpression("/numeroRegiOuLancamento$"),
         QRegularExpression("^D ")},
        {"planted journal entry whose lines differ in reversal flag: sent once per combination",
         "NÚMERO REPETIDO", QRegularExpression("/LancamentoContabil\\[\\d+\\]/numeroRegiOuLancamento$"),
         QRegularExpression("^\\d{8}$")},
        {"planted unit 020900 without name", "VALOR VAZIO",
         QRegularExpression("/UnidadeOrcamentaria\\[\\d+\\]/nomeUnidOrcamentaria$"), QRegularExpression("^$")},
        {"planted programme 0099 without name", "VALOR VAZIO",
         QRegularExpression("/Programa\\[\\d+\\]/denominacaoPrograma$"), QRegularExpression("^$")},
        {"planted action without name", "VALOR VAZIO", QRegularExpression("/Acao\\[\\d+\\]/denominacaoAcao$"),
         QRegularExpression("^$")},
        {"planted action without type", "VALOR FORA DA LISTA", QRegularExpression("/Acao\\[\\d+\\]/tipoAcao$"),
         QRegularExpression("^$")},
        {"the plan has no alteration law registered (module 'ALT')", "DATA NÃO INFORMADA",
         QRegularExpression("/Orcamento\\[1\\]/dataPublAltePpa$"), QRegularExpression("^1899-12-30$")},
    };
    return list;
}

// A finding is explained when the rule is equal and both patterns find a match. Entries are tried
// in list order and the first that fits is returned; nullptr means no entry fits.
const Explanation *explain(const Finding &f)
{
    for (const Explanation &e : explanations())
        if (f.rule == e.rule && e.path.match(f.path).hasMatch() && e.value.match(f.value).hasMatch())
            return &e;
    return nullptr;
}

// The twelve months of the demo, exported once for the whole suite, in
// order: each month's folder sees the earlier ones beside it.
class DemoValidation : public ::testing::Test {
protected:
    // Runs once before any test of the fixture. The months go in order 1 to 12 because each export
    // writes next to the folders of the earlier months.
    static void SetUpTestSuite()
    {
        dir = new TestDir;
        QString error;
        installation = DemoInstallation::copyInto(dir->file("demo"), &error);
        // A failed assert here only leaves SetUpTestSuite, so months may stay short; the logging
        // test's size check then reports it.
        ASSERT_FALSE(installation.isEmpty()) << error.toStdString();
        for (int m = 1; m <= 12; ++m)
            months.append(exportMonth(installation, m));
    }
    static void TearDownTestSuite()
    {
        // Clears the shared results before the folder they describe is deleted.
        months.clear();
        delete dir;
        dir = nullptr;
    }

    // Kept on the heap so the copied installation lasts from suite set-up to tear-down, across
    // every test of the fixture.
    static inline TestDir *dir = nullptr;
    static inline QString installation;
    static inline QList<MonthRun> months;
};

} // namespace

// The run reads back what it wrote: every finding is a row of the error log
// under its own SEQ, each file gets its status row, and the run ends "with
// errors", as the command line's exit code 1.
TEST_F(DemoValidation, EachExportLogsTheFindingsOfItsFiles)
{
    // Guards against a suite set-up that stopped early.
    ASSERT_EQ(months.size(), 12);
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        const MonthRun &r = months[m - 1];
        QStringList logged, found;
        for (const ErrorRow &e : r.errors)
            if (e.seq == validate::ErrorLogSeq) {
                // A log row's id may carry a '#' suffix; only the part before it is compared with
                // the id logRowOf gives a finding.
                logged << e.id.section('#', 0, 0);
                EXPECT_TRUE(e.tipo.startsWith(Validation)) << e.tipo.toStdString();
                EXPECT_FALSE(e.solucao.isEmpty());
            }
        for (const Finding &f : r.findings)
            found << validate::logRowOf(f).id;
        // Sorting both lists makes the comparison ignore order but keep counts, so a finding
        // logged twice or not at all still fails.
        logged.sort();
        found.sort();
        EXPECT_EQ(logged, found) << describe(r.findings).toStdString();
        // Exit code 0 when the read-back found nothing, 1 otherwise.
        EXPECT_EQ(r.exitCode, r.findings.isEmpty() ? 0 : 1) << r.err.toStdString();
        // A status line is expected exactly for the files present in the folder. Its wording
        // depends on whether any finding names the file, for example "  VALIDAÇÃO DO ARQUIVO
        // X.xml: Gerado com Sucesso" for a file without findings.
        for (const QString &name : ExportRun::fileNames()) {
            const bool written = QFileInfo::exists(r.folder + "/" + name);
            const bool faulty = std::any_of(r.findings.begin(), r.findings.end(),
                                            [&](const Finding &f) { return f.file == name; });
            const QString line = "  " + Validation + " " + name + ": "
                                 + (faulty ? QStringLiteral("Dados incorretos no arquivo")
                                           : QStringLiteral("Gerado com Sucesso"));
            EXPECT_EQ(r.err.contains(line), written) << line.toStdString() << "\n" << r.err.toStdString();
        }
    }
}

// Every finding the twelve months give is one the demo plants, or a known
// gap between the host's data and the court's layout; none is left over.
TEST_F(DemoValidation, EveryFindingIsExplained)
{
    QSet<const Explanation *> used;
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        for (const Finding &f : months[m - 1].findings) {
            const Explanation *e = explain(f);
            EXPECT_NE(e, nullptr) << f.textLine().toStdString();
            // An unexplained finding inserts nullptr, which never equals an explanation's address
            // and so does not hide an unused one.
            used.insert(e);
            // An entry sent unbalanced or twice: the entries writer told why, for that entry.
            if (f.path.endsWith("/numeroRegiOuLancamento")) {
                // hostKey reads "COLUMN = value". Going through toInt drops leading zeros, so "NUM
                // = 00012" gives "12", which must then follow "Nº SAGRES = " as a whole word in a
                // row of SEQ 22, 23 or 24.
                const QString number = QString::number(f.hostKey.section(" = ", 1).toInt());
                const auto &errors = months[m - 1].errors;
                EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const ErrorRow &r) {
                    return (r.seq == 22 || r.seq == 23 || r.seq == 24)
                           && r.erro.contains(QRegularExpression(QStringLiteral("Nº SAGRES = ") + number + "\\b"));
                })) << f.textLine().toStdString();
            }
        }
    }
    // Fails for any explanation no month needed.
    for (const Explanation &e : explanations())
        EXPECT_TRUE(used.contains(&e)) << "explanation no longer needed: " << e.why;
}

// Each finding names the host row it came from, and that row is there.
TEST_F(DemoValidation, FindingsTraceToTheirHostRows)
{
    ScriptedDialogs dialogs;
    HostDatabase dm(HostEnvironment::withProgramFolder(installation), dialogs);
    ASSERT_TRUE(dm.create());
    // Keeps letters and digits and strips leading zeros, so host values and finding keys that
    // differ only in punctuation or zero padding compare equal; for example "020.800" and "20800"
    // both become "20800".
    const auto digits = [](QString v) {
        v.remove(QRegularExpression("[^0-9A-Za-z]"));
        v.remove(QRegularExpression("^0+"));
        return v;
    };
    QHash<QString, QSet<QString>> columns; // "TABLE.COLUMN" -> its values, as digits
    int traced = 0;
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        for (const Finding &f : months[m - 1].findings) {
            ASSERT_FALSE(f.hostTable.isEmpty()) << f.textLine().toStdString();
            EXPECT_FALSE(f.fix.isEmpty()) << f.textLine().toStdString();
            // Findings without a host key are checked only for table and fix.
            if (f.hostKey.isEmpty())
                continue;
            const QString column = f.hostKey.section(" = ", 0, 0);
            const QString key = f.hostTable + "." + column;
            // Each TABLE.COLUMN is queried once and cached across all months and findings.
            if (!columns.contains(key)) {
                QSet<QString> values;
                // Table and column names come straight from the finding and are pasted into the
                // query text.
                auto q = dm.runQuery("SELECT " + column + " FROM " + f.hostTable);
                while (q->next())
                    values.insert(digits(q->value(0).toString()));
                columns.insert(key, values);
            }
            EXPECT_TRUE(columns.value(key).contains(digits(f.hostKey.section(" = ", 1))))
                << f.textLine().toStdString() << " -> " << f.hostTable.toStdString() << " "
                << f.hostKey.toStdString();
            ++traced;
        }
    }
    // Keeps the test from passing when no finding carried a host key.
    EXPECT_GT(traced, 0);
}

// A writer whose own table drifts from the court's layout (here the
// programme code five wide and the name before the code) is caught by the
// validator's tables, which do not follow the writers.
TEST(DemoValidationWriters, AWriterLeavingTheLayoutIsCaught)
{
    TestDir dir;
    QString error;
    const QString installation = DemoInstallation::copyInto(dir.file("demo"), &error);
    ASSERT_FALSE(installation.isEmpty()) << error.toStdString();
    // Replaces the Programas writer with one that writes the code five wide and puts
    // denominacaoPrograma after descricaoObjePrograma, while the validator's own layout tables
    // stay as they are.
    const auto drifted = [](ExportRun &run) {
        run.registerWriter("Programas", [](RunContext &r) {
            ElementWriter w(r, {QStringLiteral("Programas"), QStringLiteral("CadastrosAuxiliares"),
                                QStringLiteral("3. PROGRAMAS")});
            w.run(QStringLiteral("SELECT PROGRAMA, NOME FROM TABPROGRAMA WHERE NOME <> ''"),
                  [&](const QSqlRecord &row) {
                      SagresXmlWriter &xml = w.xml();
                      xml.startElement(QStringLiteral("Programa"));
                      xml.textElement(QStringLiteral("codigoPrograma"),
                                      codeForm(row.value("PROGRAMA").toString(), 5));
                      xml.textElement(QStringLiteral("descricaoObjePrograma"), QStringLiteral("NADA INFORMADO"));
                      xml.textElement(QStringLiteral("denominacaoPrograma"), row.value("NOME").toString());
                      xml.endElement();
                  });
            w.finish();
            // Tells the run whether the writer produced any element.
            return w.wroteAnything();
        });
    };
    // Only January is exported, in process, so no command line or exit code is involved.
    const MonthRun r = exportInProcess(installation, 1, drifted);
    QStringList rules;
    for (const Finding &f : r.findings)
        if (f.path.contains("/Programa["))
            rules << f.rule;
    // Each rule counts once, however many programmes break it.
    rules.removeDuplicates();
    rules.sort();
    // The name written after the description is out of order, not also missing.
    EXPECT_EQ(rules, QStringList({QStringLiteral("ELEMENTO FORA DE ORDEM"), QStringLiteral("LARGURA INCORRETA")}))
        << describe(r.findings).toStdString();
    // The width finding must also have reached the error log under the validation SEQ, with erro
    // starting with the rule and then the path.
    const bool logged = std::any_of(r.errors.begin(), r.errors.end(), [](const ErrorRow &e) {
        return e.seq == validate::ErrorLogSeq && e.erro.startsWith(QStringLiteral("LARGURA INCORRETA: /CadastrosAuxiliares/Programa["));
    });
    EXPECT_TRUE(logged);
}
