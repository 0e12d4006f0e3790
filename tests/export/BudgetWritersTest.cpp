/*
 * Checks the Orcamento and UnidadeOrcamentaria writers end to end. Each test seeds an
 * AuxRegistersFixture with SQL and may alter rows with exec. It then runs one named writer for a
 * month and compares the written body, the error log lines and the per-register status with
 * expected values. budgetElement and unitElement build the expected XML through xmlElement, so any
 * change in child order or value formatting shows up as a string mismatch. In these tests status
 * "1" means written without errors, "0" written with logged errors, and "3" that no element was
 * written.
 */
#include "AuxRegistersFixture.h"

#include <QRegularExpression>

#include "export/registers/BudgetWriters.h"

namespace {

// Each list pairs the register name that statusOf looks up with its writer function, so a run
// produces that one register only.
const NamedWriters BudgetWriter = {{"Orcamento", Orcamento}};
const NamedWriters UnitWriter = {{"UnidadeOrcamentaria", UnidadeOrcamentaria}};

// A complete budget: plan, guidelines law, plan change, parameters, two
// budget cards and two revenue estimates.
const char *BudgetSeed =
    "INSERT INTO PPA_CADASTRO (TIPO_LANC, MODULO, LEI, DTPUBL) VALUES ('NV', 'PPA', '100', '2013-12-20');\n"
    "INSERT INTO PPA_CADASTRO (TIPO_LANC, MODULO, LEI, DTPUBL) VALUES ('NV', 'LDO', '45', '2013-07-01');\n"
    "INSERT INTO PPA_CADASTRO (TIPO_LANC, MODULO, LEI, DTPUBL) VALUES ('AL', 'ALT', '77', '2014-01-10');\n"
    "INSERT INTO PARAMORC (PERCE, LEI) VALUES (12.5, '12/2013');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, DOTAC) VALUES (1, 1, 1000000.00);\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, DOTAC) VALUES (2, 1, 234567.80);\n"
    "INSERT INTO RECDIS (FICHA, EMPRESA, TOTOR) VALUES (1, 1, 1200000.00);\n"
    "INSERT INTO RECDIS (FICHA, EMPRESA, TOTOR) VALUES (2, 1, 34567.80);\n";

// Builds the expected Orcamento element for the 2014 exercise from BudgetSeed; only the percentage
// and the two totals vary between cases. The defaults are the seed's sums: revenue 1200000.00 +
// 34567.80 and expense 1000000.00 + 234567.80 both give 1234567.80, written zero-padded to
// thirteen integer digits with a point and two decimals.
QString budgetElement(const QString &perc, const QString &receita = "0000001234567.80",
                      const QString &despesa = "0000001234567.80")
{
    // The values trace to the seed. numeroLoa reads as PARAMORC.LEI '12/2013' without the slash,
    // followed by the year 2014. The LDO law '45', PPA law '100' and change law '77' are padded to
    // six digits and paired with the exercise year. dataPublLoa repeats the PPA row's date, which
    // is why nulling that date logs the LOA date check.
    return xmlElement("Orcamento", {{"anoVigeLoa", "2014"},
                                    {"dataPublLoa", "2013-12-20"},
                                    {"percentualAutoSuplLoa", perc},
                                    {"numeroLoa", "1220132014"},
                                    {"dataPublLdo", "2013-07-01"},
                                    {"numeroLdo", {{"gen:numero", "000045"}, {"gen:ano", "2014"}}},
                                    {"numeroLeiPpa", {{"gen:numero", "000100"}, {"gen:ano", "2014"}}},
                                    {"dataPublPpa", "2013-12-20"},
                                    {"numeroLeiAltePpa", {{"gen:numero", "000077"}, {"gen:ano", "2014"}}},
                                    {"dataPublAltePpa", "2014-01-10"},
                                    {"valorRecePrevista", receita},
                                    {"valorDespFixada", despesa}});
}

} // namespace

// January is the only month that writes the budget. In February and December the run ends as
// NothingToExport with an empty body and status "3", and no error is logged.
TEST(Orcamento, SentInJanuaryOnly)
{
    AuxRegistersFixture f(BudgetSeed);
    struct Case {
        int month;
        bool sent;
    };
    for (const Case c : {Case{1, true}, Case{2, false}, Case{12, false}}) {
        SCOPED_TRACE(c.month);
        const auto r = f.run(c.month, BudgetWriter);
        EXPECT_TRUE(r.errors.isEmpty()) << errorLines(r.errors).join("\n").toStdString();
        if (c.sent) {
            EXPECT_EQ(r.outcome, RunOutcome::WrittenOk);
            // PERCE 12.5 from PARAMORC is written with a decimal comma, as "12,5".
            EXPECT_EQ(r.body.toStdString(), budgetElement("12,5").toStdString());
            EXPECT_EQ(r.statusOf("Orcamento").status, "1");
            EXPECT_EQ(r.statusOf("Orcamento").registros, "1");
            QString error;
            // The whole file, not just the body, must parse as XML.
            EXPECT_TRUE(parsesAsXml(r.file, &error)) << error.toStdString();
        } else {
            EXPECT_EQ(r.outcome, RunOutcome::NothingToExport);
            EXPECT_EQ(r.body.toStdString(), "");
            EXPECT_EQ(r.statusOf("Orcamento").status, "3");
        }
    }
}

// Each case breaks one part of the budget. The log keeps one row per sequence
// and identifier, so of the checks (all with an empty identifier) only the
// first that fails is seen; the null totals carry their own identifiers.
TEST(Orcamento, ChecksAndTheirLog)
{
    // Status "3" means no element at all. Otherwise a non-null perc asks for an exact comparison
    // with budgetElement, and a nullptr perc only for a prefix check, because the row then carries
    // values the case does not spell out.
    struct Case {
        const char *name;
        const char *change;
        QStringList errors;
        const char *status;
        const char *perc; // nullptr: no element written
        const char *receita;
        const char *despesa;
    };
    const QString sol1 = "INFORME NO MODULO PPA/LDO MENU LEI DO PPA, DATA DA LEI";
    // A null percentage is logged and written as an empty element while the run goes on, whereas
    // PERCE 0 passes and is written "0". Deleting RECDIS writes the revenue as 0000000000000.00
    // and logs under the identifier RECEITA_PREVISTA, so the checks sharing the empty identifier
    // do not hide it. The last case therefore shows two lines: the percentage check and
    // DESPESA_FIXADA.
    const QList<Case> cases = {
        {"no plan registration",
         "DELETE FROM PPA_CADASTRO WHERE MODULO = 'PPA';",
         {"1|ORÇAMENTO|0|CADASTRO NÃO ENCONTRADO|INFORME NO MODULO PPA/LDO MENU PROGRAMAS DA LDO, LEI DA LDO"},
         "3",
         nullptr,
         nullptr,
         nullptr},
        {"plan date missing (budget law date first)",
         "UPDATE PPA_CADASTRO SET DTPUBL = NULL WHERE MODULO = 'PPA';",
         {"1|ORÇAMENTO||DATA DA PUBLICAÇÃO DA LOA|" + sol1},
         "0",
         nullptr,
         nullptr,
         nullptr},
        {"percentage null: logged and written empty",
         "UPDATE PARAMORC SET PERCE = NULL;",
         {"1|ORÇAMENTO||PERCENTUAL AUTORIZADO PARA SUPLEMENTAÇÃO DA LOA INVALIDO|"
          "INFORME NO MODULO ORÇAMENTO MENU PARAMETROS, Nº DA LEI"},
         "0",
         "",
         "0000001234567.80",
         "0000001234567.80"},
        {"percentage zero is valid",
         "UPDATE PARAMORC SET PERCE = 0;",
         {},
         "1",
         "0",
         "0000001234567.80",
         "0000001234567.80"},
        {"percentage ten", "UPDATE PARAMORC SET PERCE = 10;", {}, "1", "10", "0000001234567.80", "0000001234567.80"},
        {"budget law number empty",
         "UPDATE PARAMORC SET LEI = '';",
         {"1|ORÇAMENTO||NUMERO DA LOA INVALIDO|INFORME NO MODULO PPA/LDO MENU PROGRAMAS DO PPA, LEI DO PPA"},
         "0",
         nullptr,
         nullptr,
         nullptr},
        {"guidelines date missing",
         "UPDATE PPA_CADASTRO SET DTPUBL = NULL WHERE MODULO = 'LDO';",
         {"1|ORÇAMENTO||DATA DE PUBLICAÇÃO DA LDO INVALIDA|INFORME NO MODULO PPA/LDO MENU PROGRAMAS DA LDO, LEI DA "
          "LDO"},
         "0",
         nullptr,
         nullptr,
         nullptr},
        {"guidelines law null",
         "UPDATE PPA_CADASTRO SET LEI = NULL WHERE MODULO = 'LDO';",
         {"1|ORÇAMENTO||NUMERO DA LDO INVALIDO|INFORME NO MODULO PPA/LDO MENU PROGRAMAS DA LDO, LEI DA LDO"},
         "0",
         nullptr,
         nullptr,
         nullptr},
        {"plan law empty",
         "UPDATE PPA_CADASTRO SET LEI = '' WHERE MODULO = 'PPA';",
         {"1|ORÇAMENTO||NUMERO DA LEI ORCAMENTARIA INVALIDO|INFORME NO MODULO PPA/LDO MENU PROGRAMAS DO PPA, LEI DO "
          "PPA"},
         "0",
         nullptr,
         nullptr,
         nullptr},
        {"no plan change",
         "DELETE FROM PPA_CADASTRO WHERE MODULO = 'ALT';",
         {"1|ORÇAMENTO||NUMERO DA LEI DE ALTERAÇÃO DO PPA INVALIDO|INFORME NO MODULO PPA/LDO MENU ALTERAÇÕES"},
         "0",
         nullptr,
         nullptr,
         nullptr},
        {"plan change date missing",
         "UPDATE PPA_CADASTRO SET DTPUBL = NULL WHERE MODULO = 'ALT';",
         {"1|ORÇAMENTO||DATA DE PUBLICAÇÃO DA ALTERAÇÃO DO PPA INVALIDA|INFORME NO MODULO PPA/LDO MENU ALTERAÇÕES"},
         "0",
         nullptr,
         nullptr,
         nullptr},
        {"no revenue estimate",
         "DELETE FROM RECDIS;",
         {"1|ORÇAMENTO|RECEITA_PREVISTA|VALOR DA RECEITA PREVISTA INVALIDO|INFORME NO MODULO ORÇAMENTO A PREVISÃO DA "
          "RECEITA"},
         "0",
         "12,5",
         "0000000000000.00",
         "0000001234567.80"},
        {"no budget card, and a check failing",
         "DELETE FROM DESDIS;\nUPDATE PARAMORC SET PERCE = NULL;",
         {"1|ORÇAMENTO||PERCENTUAL AUTORIZADO PARA SUPLEMENTAÇÃO DA LOA INVALIDO|"
          "INFORME NO MODULO ORÇAMENTO MENU PARAMETROS, Nº DA LEI",
          "1|ORÇAMENTO|DESPESA_FIXADA|VALOR DA DESPESA FIXADA INVALIDO|INFORME NO MODULO ORÇAMENTO AS DOTAÇÕES DA "
          "DESPESA"},
         "0",
         "",
         "0000001234567.80",
         "0000000000000.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, since each change edits the seeded rows and would otherwise
        // leak into the next case.
        AuxRegistersFixture f(BudgetSeed);
        f.exec(c.change);
        const auto r = f.run(1, BudgetWriter);
        EXPECT_EQ(errorLines(r.errors).join("\n").toStdString(), c.errors.join("\n").toStdString());
        EXPECT_EQ(r.statusOf("Orcamento").status, c.status);
        // With no plan registration nothing is written, yet the logged error makes the outcome
        // WrittenWithErrors, unlike the empty months of SentInJanuaryOnly.
        if (QString(c.status) == "3") {
            EXPECT_EQ(r.body.toStdString(), "");
            EXPECT_EQ(r.outcome, RunOutcome::WrittenWithErrors);
        } else if (c.perc) {
            EXPECT_EQ(r.body.toStdString(), budgetElement(c.perc, c.receita, c.despesa).toStdString());
        } else {
            // Written with whatever the row holds.
            EXPECT_TRUE(r.body.startsWith("  <Orcamento>\n")) << r.body.toStdString();
        }
    }
}

// Null dates are written as 1899-12-30 and null or missing law numbers as 000000, so the element
// keeps every child. Deleting the ALT row blanks both the change law and its date.
TEST(Orcamento, EmptyValuesAreWrittenAsTheirForms)
{
    AuxRegistersFixture f(BudgetSeed);
    f.exec("UPDATE PPA_CADASTRO SET DTPUBL = NULL WHERE MODULO IN ('PPA', 'LDO');\n"
           "UPDATE PPA_CADASTRO SET LEI = NULL WHERE MODULO = 'LDO';\n"
           "DELETE FROM PPA_CADASTRO WHERE MODULO = 'ALT';\n");
    const auto r = f.run(1, BudgetWriter);
    QString expected = budgetElement("12,5");
    // Starts from the full element and swaps only the affected values, so any other field that
    // changed would still fail the comparison.
    expected.replace("<dataPublLoa>2013-12-20", "<dataPublLoa>1899-12-30")
        .replace("<dataPublPpa>2013-12-20", "<dataPublPpa>1899-12-30")
        .replace("<dataPublLdo>2013-07-01", "<dataPublLdo>1899-12-30")
        .replace("<gen:numero>000045", "<gen:numero>000000")
        .replace("<gen:numero>000077", "<gen:numero>000000")
        .replace("<dataPublAltePpa>2014-01-10", "<dataPublAltePpa>1899-12-30");
    EXPECT_EQ(r.body.toStdString(), expected.toStdString());
    // Six checks fail; the log keeps the first.
    EXPECT_EQ(errorLines(r.errors).join("\n").toStdString(),
              "1|ORÇAMENTO||DATA DA PUBLICAÇÃO DA LOA|INFORME NO MODULO PPA/LDO MENU LEI DO PPA, DATA DA LEI");
    // Status "0": the element is written and errors are logged.
    EXPECT_EQ(r.statusOf("Orcamento").status, "0");
}

// An error raised while the rows are fetched (a singleton subquery finding
// two rows fails there, not when the statement runs) ends the run as a
// failure; read as "no row", it would log "CADASTRO NÃO ENCONTRADO" instead.
TEST(Orcamento, ADatabaseErrorEndsTheRun)
{
    AuxRegistersFixture f(BudgetSeed);
    // A second LDO row makes the singleton subquery for the guidelines law find two rows.
    f.exec("INSERT INTO PPA_CADASTRO (TIPO_LANC, MODULO, LEI, DTPUBL) VALUES ('NV', 'LDO', '46', '2013-08-01');");
    const auto r = f.run(1, BudgetWriter);
    EXPECT_EQ(r.outcome, RunOutcome::Failed) << errorLines(r.errors).join("\n").toStdString() << r.body.toStdString();
    // A failed run leaves no file at all, not a partial one.
    EXPECT_TRUE(r.file.isEmpty());
}

namespace {

// Units reaching the file by each of the four roads, and some that must not:
// 0101 ordinary card, two managers starting in January (the second without CPF)
// 0102 registered in February, manager from February
// 0103 ordinary card, no name
// 0104 registered in January, manager from February
// 0105 registered in March, manager from January
// 0106 named only by a commitment
// 0107 manager from before the exercise
// 0999 named by a carried-over payable, missing from TABUNIDADE
// 0200 the unit of entity 1; entity 2 names 0300, missing from TABUNIDADE
const char *UnitSeed =
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) VALUES (2, 'CAMARA', 2, 102, '0300');\n"
    "UPDATE TABEMPRESA SET CODLO_TCE = '0200' WHERE EMPRESA = 1;\n"
    "INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME) VALUES (1, '529.982.247-25', 'MARIA');\n"
    "INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME) VALUES (2, NULL, 'JOSE');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, DT_INSERIR) VALUES ('0101', 'Secretaria de Educação', '2013-12-01');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, DT_INSERIR) VALUES ('0102', "
    "'Secretaria Municipal de Administração e Planejamento Urbano', '2014-02-10');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, DT_INSERIR) VALUES ('0103', NULL, '2013-12-01');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, DT_INSERIR) VALUES ('0104', 'OBRAS', '2014-01-10');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, DT_INSERIR) VALUES ('0105', 'SAUDE', '2014-03-05');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, DT_INSERIR) VALUES ('0106', 'ASSISTENCIA', '2013-12-01');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, DT_INSERIR) VALUES ('0107', 'ANTIGA', '2013-12-01');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, DT_INSERIR) VALUES ('0200', 'GABINETE DO PREFEITO', '2013-12-01');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA, BALCO) VALUES (1, 1, '0101', 'N', '33903000');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA, BALCO) VALUES (2, 1, '0102', 'N', '33903000');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA, BALCO) VALUES (3, 1, '0103', 'N', '33903000');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA, BALCO) VALUES (4, 1, '0104', 'N', '33903000');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA, BALCO) VALUES (5, 1, '0105', 'N', '33903000');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA, BALCO) VALUES (6, 1, '0106', 'S', '33903000');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA, BALCO) VALUES (7, 1, '0107', 'N', '33903000');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA, BALCO) VALUES (9, 1, NULL, 'S', '32110101');\n"
    "INSERT INTO DESPES (PKEMP, FICHA, CODLO_ANT, DATAE, VADEM) VALUES (1, 6, '0106', '2014-01-15', 100);\n"
    "INSERT INTO DESPES (PKEMP, FICHA, CODLO_ANT, DATAE, VADEM) VALUES (2, 9, '0999', '2013-11-10', 500);\n"
    "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (1, 1, '0101', '2014-01-01');\n"
    "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (2, 2, '0101', '2014-01-20');\n"
    "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (3, 1, '0102', '2014-02-15');\n"
    "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (4, 1, '0103', '2014-01-05');\n"
    "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (5, 1, '0104', '2014-02-03');\n"
    "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (6, 1, '0105', '2014-01-02');\n"
    "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (7, 1, '0106', '2014-01-07');\n"
    "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (8, 1, '0107', '2013-12-01');\n"
    "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (9, 1, '0999', '2014-01-03');\n"
    "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (10, 1, '0200', '2014-01-01');\n"
    "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (11, 1, '0300', '2014-01-08');\n";

// Expected UnidadeOrcamentaria element. The act type "4" and act number 000001/2014 are the same
// in every element the tests expect, so only the code, name, manager CPF and manager start date
// vary.
QString unitElement(const QString &codigo, const QString &nome, const QString &cpf, const QString &data)
{
    return xmlElement("UnidadeOrcamentaria", {{"codigoUnidOrcamentaria", codigo},
                                              {"nomeUnidOrcamentaria", nome},
                                              {"cpfGestor", cpf},
                                              {"tipoAtoJuridico", "4"},
                                              {"numeroAtoQueNomeGestor", {{"gen:numero", "000001"}, {"gen:ano", "2014"}}},
                                              {"dataPublAtoQueNomeGestor", data}});
}

// Collects every unit code in body order with duplicates kept, so a unit with two managers counts
// twice and a change of order fails the comparison.
QStringList unitCodes(const QString &body)
{
    QStringList codes;
    const QRegularExpression re("<codigoUnidOrcamentaria>(\\d+)</codigoUnidOrcamentaria>");
    for (auto it = re.globalMatch(body); it.hasNext();)
        codes << it.next().captured(1);
    return codes;
}

} // namespace

// January sends a unit whose manager starts in January whatever its registration date, so 0105,
// registered in March, is in. Later months need both the manager start and the unit registration
// in that month. So 0104 (registered January, manager February) and 0107 (manager before the
// exercise) are never sent.
TEST(UnidadeOrcamentaria, UnitsWhoseManagerStartsInTheMonth)
{
    AuxRegistersFixture f(UnitSeed);
    struct Case {
        int month;
        QStringList codes;
        const char *status;
    };
    const QList<Case> cases = {
        {1, {"000000", "000101", "000101", "000103", "000105", "000106", "000200", "000999"}, "0"},
        {2, {"000102"}, "1"},
        {3, {}, "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.month);
        const auto r = f.run(c.month, UnitWriter);
        EXPECT_EQ(unitCodes(r.body).join(",").toStdString(), c.codes.join(",").toStdString()) << r.body.toStdString();
        EXPECT_EQ(r.statusOf("UnidadeOrcamentaria").status, c.status);
        // A month with no unit logs nothing and reports status "3".
        if (c.codes.isEmpty()) {
            EXPECT_TRUE(r.errors.isEmpty());
        }
    }
}

TEST(UnidadeOrcamentaria, JanuaryElementsAndChecks)
{
    AuxRegistersFixture f(UnitSeed);
    const auto r = f.run(1, UnitWriter);
    // The CPF '529.982.247-25' loses its punctuation.
    const QString cpf = "52998224725";
    // Both 0101 elements are written, the manager without a CPF with eleven zeros. Names are
    // upper-cased and stripped of accents ('Educação' becomes 'EDUCACAO'), and a null or absent
    // name is written empty.
    const QString expected = unitElement("000000", "", cpf, "2014-01-08")
                             + unitElement("000101", "SECRETARIA DE EDUCACAO", "00000000000", "2014-01-20")
                             + unitElement("000101", "SECRETARIA DE EDUCACAO", cpf, "2014-01-01")
                             + unitElement("000103", "", cpf, "2014-01-05")
                             + unitElement("000105", "SAUDE", cpf, "2014-01-02")
                             + unitElement("000106", "ASSISTENCIA", cpf, "2014-01-07")
                             + unitElement("000200", "GABINETE DO PREFEITO", cpf, "2014-01-01")
                             + unitElement("000999", "", cpf, "2014-01-03");
    EXPECT_EQ(r.body.toStdString(), expected.toStdString());
    // One line per problem: the unit missing from TABUNIDADE under an empty identifier, 0101's
    // second manager, 0103's null name, and the unit 0999 named by the carried-over payable.
    EXPECT_EQ(errorLines(r.errors).join("\n").toStdString(),
              QStringList({"2|UNIDADE ORCAMENTARIA||CODIGO DA UNIDADE ORCAMENTARIA INVALIDO|INFORME NO MODULO CONTAS "
                           "MENU CADASTRO AUXILIARES, TABELA DA DESPESA",
                           "2|UNIDADE ORCAMENTARIA|0101|GESTOR NÃO ENCONTRADO|INFORME NO MENU \"CADASTROS AUXILIARES\" "
                           "> \"CADASTRO DE GESTORES (VERIFIQUE SE AS DATAS ESTÃO NO EXERCICIO)\"",
                           "2|UNIDADE ORCAMENTARIA|0103|DENOMINACAO DA UNIDADE ORCAMENTARIA INVALIDO|INFORME OU "
                           "CADASTRE-A NO MODULO CONTAS MENU CADASTRO AUXILIARES, TABELA DA DESPESA",
                           "2|UNIDADE ORCAMENTARIA|0999|CÓDIGO DA UNIDADE ORÇAMENTÁRIA INEXISTENTE NO EXERCÍCIO "
                           "ATUAL|ALTERE OS EMPENHOS DE RESTOS A PAGAR INFORMANDO UMA UNIDADE EXISTENTE"})
                  .join("\n")
                  .toStdString());
    // registros counts all eight elements, including those with logged problems.
    EXPECT_EQ(r.statusOf("UnidadeOrcamentaria").registros, "8");
    QString error;
    EXPECT_TRUE(parsesAsXml(r.file, &error)) << error.toStdString();
}

TEST(UnidadeOrcamentaria, LaterMonthNeedsTheUnitRegisteredInTheMonth)
{
    AuxRegistersFixture f(UnitSeed);
    // In February only 0102 qualifies: it was registered 2014-02-10 and its manager starts
    // 2014-02-15.
    const auto r = f.run(2, UnitWriter);
    // The name is cut to 50 characters after cleaning.
    EXPECT_EQ(r.body.toStdString(),
              unitElement("000102", "SECRETARIA MUNICIPAL DE ADMINISTRACAO E PLANEJAMEN", "52998224725", "2014-02-15")
                  .toStdString());
    EXPECT_TRUE(r.errors.isEmpty());
    EXPECT_EQ(r.outcome, RunOutcome::WrittenOk);
}

// The carried-over payable of 500 on card 9 is what names 0999. A payment of 500 dated before the
// exercise closes it, so 0999 drops from January while the other units stay.
TEST(UnidadeOrcamentaria, PaidPayableNoLongerNamesItsUnit)
{
    AuxRegistersFixture f(UnitSeed);
    // Confirms 0999 is sent before the payment is added, so its absence afterwards comes from the
    // payment alone.
    EXPECT_TRUE(unitCodes(f.run(1, UnitWriter).body).contains("000999"));
    f.exec("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (2, 1, '2013-12-20', 500);");
    const auto r = f.run(1, UnitWriter);
    // The other units are still sent; only the paid payable's is gone.
    EXPECT_EQ(unitCodes(r.body), QStringList({"000000", "000101", "000101", "000103", "000105", "000106", "000200"}))
        << r.body.toStdString();
}
