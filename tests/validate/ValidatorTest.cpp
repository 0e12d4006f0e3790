/*
 * Tests validate::Validator on month folders copied from a fixture, and the command-line tool
 * built from it. A clean month must give no finding. A parameterized suite then breaks a private
 * copy in one place per case and checks the finding's rule, code, severity, file, element path and
 * rough line. Later tests cover a requested month or year that disagrees with the headers, and
 * references that only an earlier month can answer: through a sibling folder, a host-supplied
 * SentBefore or a MANIFEST.json. The rest cover missing files, CPF/CNPJ check digits and the
 * tool's exit codes. Every test works inside its own TestDir, so edits never reach the shared
 * fixture.
 */
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "MonthFixture.h"
#include "runs/Manifest.h"
#include "validate/Layout.h"

namespace {

// One broken-month case: the file inside the month folder, the bytes to find and what replaces
// them, the rule text expected (compared with Finding::rule, not the code), and the path of the
// element the finding must name.
struct Fault {
    const char *name;
    QString file;
    QByteArray from; // first occurrence replaced
    QByteArray to;
    // Full rule text such as "VALOR VAZIO"; ruleOf maps it to the rule's code and severity.
    QString rule;
    QString path; // of the finding expected
    // Total findings the whole folder must give after the break, not only those of this rule;
    // every case listed keeps the default of one.
    int count = 1; // findings the fault gives in all
};

// Lets googletest print a parameter by its name in failure messages instead of dumping the
// struct's bytes.
std::ostream &operator<<(std::ostream &os, const Fault &f)
{
    return os << f.name;
}

// Each parameter gets a fresh TestDir, so one case's broken copy never feeds the next.
class OneFault : public ::testing::TestWithParam<Fault> {
protected:
    TestDir dir;
};

} // namespace

// Validates the fixture folder in place, located through the path of its Cad file; nothing is
// written, so no copy is needed.
TEST(Validator, CleanMonthHasNoFinding)
{
    validate::Validator v;
    QList<Finding> findings;
    QString error;
    EXPECT_EQ(v.validateFolder(QFileInfo(fixture(Cad)).path(), &findings, &error), validate::Outcome::Clean)
        << describe(findings).toStdString() << error.toStdString();
    // month() and year() are read from the headers during validateFolder: an int for the month,
    // text for the year.
    EXPECT_EQ(v.month(), 1);
    EXPECT_EQ(v.year(), "2014");
}

// Each case breaks the clean month in one place: the finding names the file,
// the line of the break, the element path and the rule.
TEST_P(OneFault, IsFoundWhereItIs)
{
    // The case table is shared by every instantiation; each run copies the clean month first.
    const Fault &c = GetParam();
    const QString month = copyMonth(dir.path());
    const QString path = month + QLatin1Char('/') + c.file;
    QByteArray bytes = read(path);
    // ASSERT_GE guards the table: if the fixture changed and the text is gone, the case fails
    // instead of validating an unbroken month.
    const qsizetype at = bytes.indexOf(c.from);
    ASSERT_GE(at, 0) << c.from.toStdString();
    // Replacing at the found offset changes only the first occurrence; QByteArray::replace(before,
    // after) would change every one.
    bytes.replace(at, c.from.size(), c.to);
    write(path, bytes);

    validate::Validator v;
    QList<Finding> findings;
    QString error;
    // Findings, not Unreadable: even the malformed and byte-order-mark cases must still yield
    // findings rather than an error.
    ASSERT_EQ(v.validateFolder(month, &findings, &error), validate::Outcome::Findings) << error.toStdString();
    EXPECT_EQ(findings.size(), c.count) << describe(findings).toStdString();
    // A break may give several findings in some files, so the one expected is picked out by rule
    // text; the count checked just above covers the rest.
    const auto it = std::find_if(findings.begin(), findings.end(), [&](const Finding &f) { return f.rule == c.rule; });
    ASSERT_NE(it, findings.end()) << describe(findings).toStdString();
    // Its rule's code and weight come with it.
    const validate::Rule *rule = validate::ruleOf(c.rule);
    // ruleOf gives null for rule text it does not know, which catches a misspelt rule in the table
    // before it is dereferenced.
    ASSERT_NE(rule, nullptr) << c.rule.toStdString();
    EXPECT_EQ(it->code, rule->code);
    EXPECT_EQ(it->severity, rule->severity);
    EXPECT_EQ(it->file, c.file);
    EXPECT_EQ(it->path, c.path) << describe(findings).toStdString();
    // The line of the broken text, or of the element it ends (a child
    // missing is told where its parent ends, a sum where the entry starts).
    const int line = lineOf(bytes, at);
    EXPECT_TRUE(it->line >= line - 30 && it->line <= line + 30) << it->line << " vs " << line;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, OneFault, ::testing::Values(
    Fault{"Declaration", Cad, R"( encoding="utf-8")", "", "DECLARAÇÃO XML INCORRETA", "/"},
    Fault{"DeclarationsOrder", Emp, R"(xmlns:gen="gen" xmlns:aux="aux")", R"(xmlns:aux="aux" xmlns:gen="gen")",
          "DECLARAÇÕES DE NAMESPACE DA RAIZ INCORRETAS", "/EmpenhoseRP"},
    Fault{"RootName", Lan, "<LancamentosContabeis xmlns=\"lan\"", "<LancamentosContabeis xmlns:x=\"y\" xmlns=\"lan\"",
          "DECLARAÇÕES DE NAMESPACE DA RAIZ INCORRETAS", "/LancamentosContabeis"},
    Fault{"Namespace", Emp, "<aux:cpfContador>11144477735</aux:cpfContador>",
          "<gen:cpfContador>11144477735</gen:cpfContador>", "NAMESPACE INCORRETO",
          "/EmpenhoseRP/PrestacaoContas/gen:cpfContador"},
    Fault{"Prefix", Emp, "<aux:versaoXml>0</aux:versaoXml>", "<x:versaoXml xmlns:x=\"aux\">0</x:versaoXml>",
          "PREFIXO INCORRETO", "/EmpenhoseRP/PrestacaoContas/x:versaoXml"},
    Fault{"Attribute", Emp, "<valorRetencao>", "<valorRetencao moeda=\"BRL\">", "ATRIBUTO NÃO PREVISTO",
          "/EmpenhoseRP/Retencao[1]/valorRetencao"},
    Fault{"MissingChild", Cad, "<tipoAcao>2</tipoAcao>", "", "ELEMENTO OBRIGATÓRIO AUSENTE",
          "/CadastrosAuxiliares/Acao[1]/tipoAcao"},
    Fault{"OutOfOrder", Emp, "<tipoFontRecurso>001</tipoFontRecurso>\n    <codigoSubeDespesa>30001</codigoSubeDespesa>",
          "<codigoSubeDespesa>30001</codigoSubeDespesa>\n    <tipoFontRecurso>001</tipoFontRecurso>",
          "ELEMENTO FORA DE ORDEM", "/EmpenhoseRP/Empenho[1]/tipoFontRecurso"},
    Fault{"Unexpected", Cad, "<tipoDataVigencia>1</tipoDataVigencia>\n  </Gestor>",
          "<tipoDataVigencia>1</tipoDataVigencia>\n    <extra>1</extra>\n  </Gestor>", "ELEMENTO INESPERADO",
          "/CadastrosAuxiliares/Gestor[1]/extra"},
    Fault{"Repeated", Cad, "<tipoDataVigencia>1</tipoDataVigencia>\n  </Gestor>",
          "<tipoDataVigencia>1</tipoDataVigencia>\n    <tipoDataVigencia>1</tipoDataVigencia>\n  </Gestor>",
          "ELEMENTO REPETIDO", "/CadastrosAuxiliares/Gestor[1]/tipoDataVigencia"},
    Fault{"StrayText", Cad, "<Programa>", "<Programa>ABC", "TEXTO FORA DE ELEMENTO SIMPLES",
          "/CadastrosAuxiliares/Programa[1]"},
    Fault{"Malformed", Cad, "</Gestor>", "</Gestorx>", "XML MAL FORMADO", "/CadastrosAuxiliares/Gestor[1]"},
    Fault{"TwoCurrentAccounts", Lan, "</cc:EmissaoEmpenho>",
          "</cc:EmissaoEmpenho>\n        <cc:ContaGenerica><atributoSupeFinanceiro>F</atributoSupeFinanceiro>"
          "<codigoContContabil>1</codigoContContabil></cc:ContaGenerica>",
          "ELEMENTO REPETIDO",
          "/LancamentosContabeis/LancamentoContabil[1]/LancamentoContabilItem[2]/ContaCorrente/cc:ContaGenerica"},
    Fault{"Empty", Cad, "MANUTENCAO DO GABINETE", "", "VALOR VAZIO", "/CadastrosAuxiliares/Acao[1]/denominacaoAcao"},
    Fault{"TooLong", Cad, "GABINETE DO PREFEITO", "GABINETE DO PREFEITO MUNICIPAL DE SERRA DO TEPEQUEM RR",
          "TEXTO LONGO DEMAIS", "/CadastrosAuxiliares/UnidadeOrcamentaria[1]/nomeUnidOrcamentaria"},
    Fault{"TooShort", Cad, "JOSE DA SILVA PEREIRA", "JOSE", "TEXTO CURTO DEMAIS",
          "/CadastrosAuxiliares/Fornecedor[2]/nomeDenoOuRazaJuridica"},
    Fault{"EntryHistoryTooShort", Lan, "PAGAMENTO DO EMPENHO 12 A PAPELARIA BOA VISTA LTDA", "PAGAMENTO",
          "TEXTO CURTO DEMAIS", "/LancamentosContabeis/LancamentoContabil[2]/historicoRegiContabil"},
    Fault{"Unclean", Cad, "GESTAO ADMINISTRATIVA", "Gestão administrativa", "CARACTERE NÃO ACEITO NO TEXTO",
          "/CadastrosAuxiliares/Programa[1]/denominacaoPrograma"},
    Fault{"Width", Cad, "<codigoAgencia>001234</codigoAgencia>", "<codigoAgencia>01234</codigoAgencia>",
          "LARGURA INCORRETA", "/CadastrosAuxiliares/CadastroContaBancaria[1]/codigoAgencia"},
    Fault{"DigitsOnly", Cad, "<numero>100</numero>", "<numero>10A</numero>", "SÓ DÍGITOS SÃO ACEITOS",
          "/CadastrosAuxiliares/Fornecedor[1]/numero"},
    Fault{"BankAccount", Cad, "00000010567X", "0000001056XX", "SÓ DÍGITOS SÃO ACEITOS",
          "/CadastrosAuxiliares/CadastroContaBancaria[1]/numeroContBancaria"},
    Fault{"Integer", Emp, "<codigoFuncao>4</codigoFuncao>", "<codigoFuncao>04</codigoFuncao>", "INTEIRO INVÁLIDO",
          "/EmpenhoseRP/Empenho[1]/codigoFuncao"},
    Fault{"Decimal", Cad, "12,5", "12.5", "NÚMERO INVÁLIDO", "/CadastrosAuxiliares/Orcamento[1]/percentualAutoSuplLoa"},
    Fault{"Money", Emp, "0000000000015.00", "15.00", "VALOR MONETÁRIO INVÁLIDO",
          "/EmpenhoseRP/Retencao[1]/valorRetencao"},
    Fault{"MoneyTooWide", Emp, "0000000001500.00", "10000000001500.00", "VALOR MONETÁRIO INVÁLIDO",
          "/EmpenhoseRP/Empenho[1]/valorEmpenho"},
    Fault{"Date", Cad, "2014-01-15", "2014-02-30", "DATA INVÁLIDA", "/CadastrosAuxiliares/Decreto[1]/dataDecreto"},
    Fault{"NoDate", Cad, "2013-07-10", "1899-12-30", "DATA NÃO INFORMADA", "/CadastrosAuxiliares/Orcamento[1]/dataPublLdo"},
    Fault{"DateOutsideMonth", Emp, "2014-01-10", "2014-02-10", "DATA FORA DO MÊS DE REFERÊNCIA",
          "/EmpenhoseRP/Empenho[1]/dataEmisEmpenho"},
    Fault{"EntryOutsideMonth", Lan, "<dataRegiOuLancamento>2014-01-20", "<dataRegiOuLancamento>2013-01-20",
          "DATA FORA DO MÊS DE REFERÊNCIA", "/LancamentosContabeis/LancamentoContabil[2]/dataRegiOuLancamento"},
    Fault{"Year", Emp, "<gen:ano>2013</gen:ano>", "<gen:ano>13</gen:ano>", "ANO INVÁLIDO",
          "/EmpenhoseRP/RestosApagar[1]/naProcLicitatorio/gen:ano"},
    Fault{"ExerciseYear", Cad, "<anoVigeLoa>2014", "<anoVigeLoa>2015", "ANO DIFERENTE DO EXERCÍCIO",
          "/CadastrosAuxiliares/Orcamento[1]/anoVigeLoa"},
    Fault{"Cpf", Cad, "<cpfAgenPolitico>52998224725</cpfAgenPolitico>\n    <numeroRg",
          "<cpfAgenPolitico>52998224724</cpfAgenPolitico>\n    <numeroRg", "CPF INVÁLIDO",
          "/CadastrosAuxiliares/AgentePolitico[1]/cpfAgenPolitico"},
    Fault{"CpfAllEqual", Emp, "<cpfOrdeDespesa>52998224725", "<cpfOrdeDespesa>00000000000", "CPF INVÁLIDO",
          "/EmpenhoseRP/Empenho[1]/cpfOrdeDespesa"},
    Fault{"Cnpj", Lan, "<cpfCnpjCredor>11222333000181", "<cpfCnpjCredor>11222333000182", "CPF/CNPJ INVÁLIDO",
          "/LancamentosContabeis/LancamentoContabil[2]/LancamentoContabilItem[1]/ContaCorrente/cc:CredorFornecedor/cpfCnpjCredor"},
    Fault{"EntryCreditorNotRegistered", Lan, "<cpfCnpjCredor>11222333000181", "<cpfCnpjCredor>04567890000179",
          "CREDOR NÃO CADASTRADO NESTE MÊS NEM ANTES",
          "/LancamentosContabeis/LancamentoContabil[2]/LancamentoContabilItem[1]/ContaCorrente/cc:CredorFornecedor/cpfCnpjCredor"},
    Fault{"Enum", Cad, "<tipoConcBancaria>2", "<tipoConcBancaria>7", "VALOR FORA DA LISTA",
          "/CadastrosAuxiliares/ConciliacaoBancaria[2]/tipoConcBancaria"},
    Fault{"CarriedOverModalityIsNotACommitments", Emp, "<tipoModaLicitacao>9", "<tipoModaLicitacao>6",
          "VALOR FORA DA LISTA", "/EmpenhoseRP/Empenho[2]/tipoModaLicitacao"},
    Fault{"Constant", Cad, "<tipoPublicacao>1", "<tipoPublicacao>2", "VALOR FIXO DIFERENTE",
          "/CadastrosAuxiliares/Decreto[1]/tipoPublicacao"},
    Fault{"Account", Lan, "622110000", "6221.1", "CONTA CONTÁBIL INVÁLIDA",
          "/LancamentosContabeis/LancamentoContabil[1]/LancamentoContabilItem[1]/ContaCorrente/cc:DotacaoOrcamentaria/codigoContContabil"},
    Fault{"CreditorKind", Cad, "<tipoCredor>2", "<tipoCredor>1", "CPF/CNPJ NÃO CONFERE COM O TIPO DO CREDOR",
          "/CadastrosAuxiliares/Fornecedor[1]/cpfCnpjCredor"},
    Fault{"CommitmentYear", Emp, "<anoEmisEmpenho>2014", "<anoEmisEmpenho>2013",
          "ANO DO EMPENHO DIFERENTE DO ANO DA DATA DE EMISSÃO", "/EmpenhoseRP/Empenho[1]/anoEmisEmpenho"},
    Fault{"SubElement", Emp, "<codigoSubeDespesa>30001", "<codigoSubeDespesa>31001",
          "SUBELEMENTO DE OUTRO ELEMENTO DE DESPESA", "/EmpenhoseRP/Empenho[1]/codigoSubeDespesa"},
    Fault{"Unbalanced", Lan, "<valorLancado>0000000001500.00", "<valorLancado>0000000001400.00",
          "LANÇAMENTO COM DÉBITOS DIFERENTES DOS CRÉDITOS",
          "/LancamentosContabeis/LancamentoContabil[1]/numeroRegiOuLancamento"},
    Fault{"CommitmentIssuedNotSent", Lan, "<numeroEmpenho>0000012</numeroEmpenho>\n          <codigoContContabil>622130100",
          "<numeroEmpenho>0000099</numeroEmpenho>\n          <codigoContContabil>622130100",
          "EMPENHO NÃO ENVIADO NESTE MÊS NEM ANTES",
          "/LancamentosContabeis/LancamentoContabil[1]/LancamentoContabilItem[2]/ContaCorrente/cc:EmissaoEmpenho/numeroEmpenho"},
    Fault{"CommitmentNotSent", Lan, "<numeroEmpenho>0000012</numeroEmpenho>\n          <numeroDocuPagamento>",
          "<numeroEmpenho>0000099</numeroEmpenho>\n          <numeroDocuPagamento>",
          "EMPENHO NÃO ENVIADO NESTE MÊS NEM ANTES",
          "/LancamentosContabeis/LancamentoContabil[2]/LancamentoContabilItem[2]/ContaCorrente/cc:PagamentoEmpenho/numeroEmpenho"},
    Fault{"CreditorNotRegistered", Emp, "<cpfCnpjCredor>11222333000181", "<cpfCnpjCredor>04567890000179",
          "CREDOR NÃO CADASTRADO NESTE MÊS NEM ANTES", "/EmpenhoseRP/Empenho[1]/cpfCnpjCredor"},
    Fault{"UnitNotRegistered", Cad, "020100</codigoUnidOrcamentaria>\n    <dataInicOuFim",
          "020200</codigoUnidOrcamentaria>\n    <dataInicOuFim", "UNIDADE ORÇAMENTÁRIA NÃO CADASTRADA NESTE MÊS NEM ANTES",
          "/CadastrosAuxiliares/Ordenador[1]/codigoUnidOrcamentaria"},
    Fault{"ProgrammeNotRegistered", Lan, "<codigoPrograma>0001", "<codigoPrograma>0002",
          "PROGRAMA NÃO CADASTRADO NESTE MÊS NEM ANTES",
          "/LancamentosContabeis/LancamentoContabil[1]/LancamentoContabilItem[1]/ContaCorrente/cc:DotacaoOrcamentaria/codigoPrograma"},
    Fault{"ActionNotRegistered", Emp, "<codigoAcao>2001", "<codigoAcao>2002", "AÇÃO NÃO CADASTRADA NESTE MÊS NEM ANTES",
          "/EmpenhoseRP/Empenho[1]/codigoAcao"},
    Fault{"WithholdingOfNoCommitment", Emp, "0000012</numeroEmpenho>\n    <numeroDocuPagamento>",
          "0000014</numeroEmpenho>\n    <numeroDocuPagamento>", "RETENÇÃO DE EMPENHO QUE NÃO ESTÁ NO ARQUIVO",
          "/EmpenhoseRP/Retencao[1]/numeroEmpenho"},
    Fault{"CarriedOverWithholdingOfNoPayable", Emp, "0000450</numeroEmpenho>", "0000451</numeroEmpenho>",
          "RETENÇÃO DE EMPENHO QUE NÃO ESTÁ NO ARQUIVO", "/EmpenhoseRP/RetencaoRP[1]/numeroEmpenho"},
    Fault{"ReconciliationNumberTwice", Cad, "<numeroSequencial>00000002", "<numeroSequencial>00000001",
          "NÚMERO REPETIDO", "/CadastrosAuxiliares/ConciliacaoBancaria[2]/numeroSequencial"},
    Fault{"EntryNumberTwice", Lan, "<numeroRegiOuLancamento>00000002", "<numeroRegiOuLancamento>00000001",
          "NÚMERO REPETIDO", "/LancamentosContabeis/LancamentoContabil[2]/numeroRegiOuLancamento"},
    Fault{"HeadersDiffer", Lan, "<aux:cpfContador>11144477735", "<aux:cpfContador>12345678909",
          "CABEÇALHO DIFERENTE ENTRE OS ARQUIVOS DO MÊS", "/LancamentosContabeis/PrestacaoContas"},
    // The file apart from the other two is the one blamed, even the first read.
    Fault{"FirstHeaderDiffers", Cad, "<cpfContador>11144477735", "<cpfContador>12345678909",
          "CABEÇALHO DIFERENTE ENTRE OS ARQUIVOS DO MÊS", "/CadastrosAuxiliares/PrestacaoContas"},
    Fault{"LastHeaderDiffers", Emp, "<aux:mesReferencia>01", "<aux:mesReferencia>02",
          "CABEÇALHO DIFERENTE ENTRE OS ARQUIVOS DO MÊS", "/EmpenhoseRP/PrestacaoContas"},
    Fault{"ByteOrderMark", Emp, "<?xml", "\xEF\xBB\xBF<?xml", "ARQUIVO COMEÇA COM MARCA DE ORDEM DE BYTES (BOM)", "/"},
    Fault{"CommitmentWrittenTwice", Emp, "  <Retencao>",
          "  <Empenho>\n    <codigoUnidOrcamentaria>020100</codigoUnidOrcamentaria>\n    <codigoFuncao>4</codigoFuncao>\n"
          "    <codigoSubFuncao>122</codigoSubFuncao>\n    <codigoPrograma>0001</codigoPrograma>\n"
          "    <codigoAcao>2001</codigoAcao>\n    <codigoCateEconomica>3</codigoCateEconomica>\n"
          "    <codigoNatuDespesa>3</codigoNatuDespesa>\n    <codigoModaAplicacao>90</codigoModaAplicacao>\n"
          "    <codigoElemDespesa>30</codigoElemDespesa>\n    <tipoFontRecurso>001</tipoFontRecurso>\n"
          "    <codigoSubeDespesa>30001</codigoSubeDespesa>\n    <anoEmisEmpenho>2014</anoEmisEmpenho>\n"
          "    <numeroEmpenho>0000012</numeroEmpenho>\n    <dataEmisEmpenho>2014-01-10</dataEmisEmpenho>\n"
          "    <tipoModaLicitacao>0</tipoModaLicitacao>\n    <naProcLicitatorio>\n      <gen:numero>000012</gen:numero>\n"
          "      <gen:ano>2014</gen:ano>\n    </naProcLicitatorio>\n"
          "    <historicoEmpenho>AQUISICAO DE MATERIAL DE EXPEDIENTE PARA O GABINETE DO PREFEITO</historicoEmpenho>\n"
          "    <cpfOrdeDespesa>52998224725</cpfOrdeDespesa>\n    <cpfCnpjCredor>11222333000181</cpfCnpjCredor>\n"
          "    <codigoAplicacao>100</codigoAplicacao>\n    <tipoEmpenho>1</tipoEmpenho>\n"
          "    <valorEmpenho>0000000001500.00</valorEmpenho>\n  </Empenho>\n  <Retencao>",
          "EMPENHO ESCRITO DUAS VEZES", "/EmpenhoseRP/Empenho[3]/numeroEmpenho"},
    Fault{"WithholdingWrittenTwice", Emp, "  <RestosApagar>",
          "  <Retencao>\n    <codigoUnidOrcamentaria>020100</codigoUnidOrcamentaria>\n"
          "    <numeroEmpenho>0000012</numeroEmpenho>\n    <numeroDocuPagamento>000001</numeroDocuPagamento>\n"
          "    <tipoRetencao>1</tipoRetencao>\n    <valorRetencao>0000000000015.00</valorRetencao>\n  </Retencao>\n"
          "  <RestosApagar>",
          "RETENÇÃO ESCRITA DUAS VEZES", "/EmpenhoseRP/Retencao[2]/numeroEmpenho"}),
    [](const ::testing::TestParamInfo<Fault> &info) { return std::string(info.param.name); });
// clang-format on

// The month asked for and the month the header gives must agree: one
// finding, not one for every date and year the files then seem to miss.
TEST(Validator, MonthAskedIsTheHeadersMonth)
{
    // One requested period: the month and year passed in Options, the rule expected, and the value
    // the finding carries, which is the header's own value.
    struct Case {
        int month;
        QString year;
        QString rule;
        QString value;
    };
    // The fixture's headers say month 01 of 2014. Asking 2015 gives the year rule with "2014";
    // asking February gives the month rule with "01"; asking March with an empty year gives only
    // the month rule.
    const QList<Case> cases{{1, "2015", "ANO DIFERENTE DO PEDIDO", "2014"},
                            {2, "2014", "MÊS DIFERENTE DO PEDIDO", "01"},
                            {3, "", "MÊS DIFERENTE DO PEDIDO", "01"}};
    TestDir dir;
    // One copy serves every case because no case writes to it.
    const QString month = copyMonth(dir.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule.toStdString() + " " + std::to_string(c.month));
        validate::Options o;
        o.month = c.month;
        o.year = c.year;
        // A new Validator per case, since the options are fixed at construction.
        validate::Validator v(o);
        QList<Finding> findings;
        QString error;
        ASSERT_EQ(v.validateFolder(month, &findings, &error), validate::Outcome::Findings);
        // Exactly one finding: the dates that now fall outside the asked month must not each add
        // one.
        ASSERT_EQ(findings.size(), 1) << describe(findings).toStdString();
        EXPECT_EQ(findings.first().rule, c.rule);
        EXPECT_EQ(findings.first().value, c.value);
        // The mismatch is Blocking whatever other rules weigh.
        EXPECT_EQ(findings.first().severity, Severity::Blocking);
        // month() still reports the header's month, 1, not the one asked for.
        EXPECT_EQ(v.month(), 1);
    }
}

// February, with January's folder beside it or not.
class EarlierMonths : public ::testing::Test {
protected:
    // Builds folder "1" from the clean month and folder "2" as February from the same fixture,
    // edited so that some of February's references resolve only through January.
    void SetUp() override
    {
        // January stays untouched, so it answers for commitment 13 and programme 0001.
        copyMonth(dir.path(), 1);
        feb = copyMonth(dir.path(), 2);
        for (const QString &name : {Cad, Lan, Emp}) {
            QByteArray b = read(feb + "/" + name);
            // Days 30 and 31 become 2x before the general month swap, so 2014-01-31 becomes
            // 2014-02-21. The other order would make 2014-02-31, an invalid date.
            b.replace("mesReferencia>01<", "mesReferencia>02<").replace(">2014-01-3", ">2014-02-2").replace(">2014-01-", ">2014-02-");
            // February no longer issues 13, yet its payment below names 13, so only January can
            // answer for it.
            if (name == Emp) // February's commitment 13 becomes 14; a payment names 13, sent in January
                b.replace("<numeroEmpenho>0000013</numeroEmpenho>", "<numeroEmpenho>0000014</numeroEmpenho>");
            if (name == Lan)
                b.replace("<numeroEmpenho>0000012</numeroEmpenho>\n          <numeroDocuPagamento>",
                          "<numeroEmpenho>0000013</numeroEmpenho>\n          <numeroDocuPagamento>");
            // February's programme becomes 0003, leaving references to 0001 answered only by
            // January's registration.
            if (name == Cad) // the programme was registered in January
                b.replace("<Programa>\n    <codigoPrograma>0001</codigoPrograma>", "<Programa>\n    <codigoPrograma>0003</codigoPrograma>");
            write(feb + "/" + name, b);
        }
    }

    // Runs the validator on February with an optional host list of what was sent before. An empty
    // SentBefore is the default. Unreadable would mean the setup broke, so it is flagged at once.
    validate::Outcome validate(const validate::SentBefore &host = {})
    {
        QString error;
        const validate::Outcome o = v.validateFolder(feb, &findings, &error, host);
        EXPECT_NE(o, validate::Outcome::Unreadable) << error.toStdString();
        return o;
    }
    // "code:references" of each rule not run.
    QStringList notChecked() const
    {
        // One "code:references" string per rule left unrun, e.g. "V-EMPENHO-NAO-ENVIADO:1", so
        // whole lists compare in one expectation.
        QStringList l;
        for (const validate::NotChecked &n : v.notChecked())
            l << n.code + ":" + QString::number(n.references);
        return l;
    }

    TestDir dir;
    QString feb;
    // Kept across calls in a test, so notChecked() reflects the latest validateFolder.
    validate::Validator v;
    QList<Finding> findings;
};

// What an earlier month's files sent counts as sent.
TEST_F(EarlierMonths, TheirFilesCountAsSent)
{
    // With January beside it, every cross-month reference resolves: clean, and nothing left
    // unchecked.
    EXPECT_EQ(validate(), validate::Outcome::Clean) << describe(findings).toStdString();
    EXPECT_TRUE(v.notChecked().isEmpty());

    // A number sent in no month is found.
    replaceIn(feb + "/" + Lan, "<numeroEmpenho>0000013</numeroEmpenho>", "<numeroEmpenho>0000015</numeroEmpenho>");
    // Commitment 15 was sent in neither month, so the payment naming it becomes a finding carrying
    // its code and number.
    ASSERT_EQ(validate(), validate::Outcome::Findings);
    ASSERT_EQ(findings.size(), 1) << describe(findings).toStdString();
    EXPECT_EQ(findings.first().rule, QStringLiteral("EMPENHO NÃO ENVIADO NESTE MÊS NEM ANTES"));
    EXPECT_EQ(findings.first().code, "V-EMPENHO-NAO-ENVIADO");
    EXPECT_EQ(findings.first().value, "0000015");
}

// Without January, what the month resolves is still checked, what it does
// not is said not checked, never passed as clean; the host may say the rest.
TEST_F(EarlierMonths, WithoutThemWhatIsNotCheckedIsSaid)
{
    // The same unknown commitment, but January's folder is deleted next, so nothing can show that
    // 15 was never sent.
    replaceIn(feb + "/" + Lan, "<numeroEmpenho>0000013</numeroEmpenho>", "<numeroEmpenho>0000015</numeroEmpenho>");
    ASSERT_TRUE(QDir(dir.path() + "/1").removeRecursively());
    // Clean, since nothing was found, but the month is not fully checked. The CLI reports that
    // case as exit 2.
    EXPECT_EQ(validate(), validate::Outcome::Clean) << describe(findings).toStdString();
    // Two rules stay unrun, one reference each: the payment's commitment and programme 0001.
    EXPECT_EQ(notChecked(), QStringList({"V-EMPENHO-NAO-ENVIADO:1", "V-PROGRAMA-NAO-CADASTRADO:1"}));
    ASSERT_FALSE(v.notChecked().isEmpty());
    // The reason names the months whose files are missing.
    EXPECT_TRUE(v.notChecked().first().reason.contains("meses 1")) << v.notChecked().first().reason.toStdString();

    // The host says what was sent.
    validate::SentBefore host;
    // known marks the lists as authoritative. With commitments 12 and 13 and programme 0001 given,
    // every reference can be judged, so 15 becomes a finding and nothing stays unchecked.
    host.known = true;
    host.commitments << QStringLiteral("0000012") << QStringLiteral("0000013");
    host.programmes << QStringLiteral("0001");
    ASSERT_EQ(validate(host), validate::Outcome::Findings);
    ASSERT_EQ(findings.size(), 1) << describe(findings).toStdString();
    EXPECT_EQ(findings.first().value, "0000015");
    EXPECT_TRUE(v.notChecked().isEmpty());
}

// January's MANIFEST.json stands in for its files for what it says January
// sent none of; it holds counts, not the numbers, for the rest.
TEST_F(EarlierMonths, TheirManifestStandsInForWhatItCounts)
{
    // January's folder, reduced below to a manifest alone.
    const QString jan = dir.path() + "/1";
    // January sent no programme.
    QByteArray cad = read(jan + "/" + Cad);
    // Cuts from the first programme's opening tag through its closing tag and newline, 12 bytes,
    // so January registers no programme.
    const qsizetype from = cad.indexOf("  <Programa>"), to = cad.indexOf("</Programa>\n") + 12;
    ASSERT_GT(from, 0);
    cad.remove(from, to - from);
    write(jan + "/" + Cad, cad);
    RunManifest m;
    QString error;
    // Summarizes January's three files into a manifest written beside them; the files are then
    // deleted so the manifest must stand in for them.
    ASSERT_TRUE(m.summarizeFolder(jan, {Cad, Lan, Emp}, &error)) << error.toStdString();
    ASSERT_TRUE(m.write(jan, &error)) << error.toStdString();
    for (const QString &name : {Cad, Lan, Emp})
        ASSERT_TRUE(QFile::remove(jan + "/" + name));

    // The manifest counts zero programmes, so 0001 is surely unregistered: a finding. It counts
    // commitments without their numbers, so the payment of 13 stays unchecked with one reference.
    ASSERT_EQ(validate(), validate::Outcome::Findings);
    ASSERT_EQ(findings.size(), 1) << describe(findings).toStdString();
    EXPECT_EQ(findings.first().code, "V-PROGRAMA-NAO-CADASTRADO");
    EXPECT_EQ(findings.first().value, "0001");
    EXPECT_EQ(notChecked(), QStringList({"V-EMPENHO-NAO-ENVIADO:1"}));
}

TEST(Validator, MissingOrUnreadableFileIsNotAFinding)
{
    // The same Validator is reused for both calls, once per missing file.
    TestDir dir;
    const QString month = copyMonth(dir.path());
    // A month without entries has no entries file.
    ASSERT_TRUE(QFile::remove(month + "/" + Lan));
    validate::Validator v;
    QList<Finding> findings;
    QString error;
    // A month with no entries has no entries file, so its absence alone is clean.
    EXPECT_EQ(v.validateFolder(month, &findings, &error), validate::Outcome::Clean) << describe(findings).toStdString();
    ASSERT_TRUE(QFile::remove(month + "/" + Emp));
    // A missing commitments file is an error rather than a finding, and the error message names
    // the file.
    EXPECT_EQ(v.validateFolder(month, &findings, &error), validate::Outcome::Unreadable);
    EXPECT_TRUE(error.contains(Emp)) << error.toStdString();
}

TEST(Validator, TaxpayerCheckDigits)
{
    // Covers valid numbers, a wrong last check digit, all-equal digits and a short number. The
    // CNPJ in its punctuated form is refused: only bare digits pass.
    EXPECT_TRUE(validate::cpfValid("11144477735"));
    EXPECT_FALSE(validate::cpfValid("11144477736"));
    EXPECT_FALSE(validate::cpfValid("11111111111"));
    EXPECT_FALSE(validate::cpfValid("1114447773"));
    EXPECT_TRUE(validate::cnpjValid("11222333000181"));
    EXPECT_FALSE(validate::cnpjValid("11222333000180"));
    EXPECT_FALSE(validate::cnpjValid("00000000000000"));
    EXPECT_FALSE(validate::cnpjValid("11.222.333/0001-81"));
}

// The command line: exit codes and one line per finding.
TEST(ValidateCli, ExitCodesAndLines)
{
    TestDir dir;
    const QString month = copyMonth(dir.path());
    // Runs the built tool with up to a minute to finish and keeps the exit code and stdout. Codes
    // checked here: 0 clean, 1 findings, 5 unreadable file, 6 wrong arguments.
    const auto run = [](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral(SAGRES_VALIDATE_PATH), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()));
    };
    EXPECT_EQ(run({month}).first, 0);
    // Asking for the header's own month and year is as clean as asking nothing.
    EXPECT_EQ(run({month, "--month", "1", "--year", "2014"}).first, 0);

    QByteArray emp = read(month + "/" + Emp);
    emp.replace("<valorRetencao>0000000000015.00", "<valorRetencao>15.00");
    write(month + "/" + Emp, emp);
    const auto [code, out] = run({month});
    EXPECT_EQ(code, 1);
    // A text finding line is "file:line: path: rule: value", ending in a newline.
    EXPECT_EQ(out, "EmpenhoseRP.xml:" + QString::number(lineOf(emp, emp.indexOf("<valorRetencao>15.00")))
                       + ": /EmpenhoseRP/Retencao[1]/valorRetencao: VALOR MONETÁRIO INVÁLIDO: 15.00\n");
    const auto csv = run({month, "--format", "csv"});
    EXPECT_EQ(csv.first, 1);
    // CSV output quotes its fields and adds the table and key of the record holding the value.
    EXPECT_TRUE(csv.second.contains("\"DESPES\",\"NEMPG = 0000012\"")) << csv.second.toStdString();

    // Each of these is a usage error: no folder, two folders, month 13, a two-digit year, an
    // unknown format, a repeated option, an unknown flag.
    for (const QStringList &wrong : {QStringList{}, QStringList{month, month}, QStringList{month, "--month", "13"},
                                     QStringList{month, "--year", "14"}, QStringList{month, "--format", "xml"},
                                     QStringList{month, "--month", "1", "--month", "2"}, QStringList{month, "--bogus"}})
        EXPECT_EQ(run(wrong).first, 6) << wrong.join(' ').toStdString();

    ASSERT_TRUE(QFile::remove(month + "/" + Cad));
    // Without the Cad file the month cannot be read: exit 5, not a finding.
    EXPECT_EQ(run({month}).first, 5);
    // A folder that does not exist is a wrong argument.
    EXPECT_EQ(run({dir.path() + "/none"}).first, 6);
}
