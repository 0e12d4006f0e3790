/*
 * Copies the clean January fixture files into a temporary month folder and applies each case's
 * byte replacements. It then validates the folder and compares the findings, as "rule @ path ->
 * fix" strings in order, with what the case expects; an empty list means the month must validate
 * with no findings. A second test checks the fix texts of unsentFix, zeroCreditorFix and fieldFix.
 * Each must name the register or window where the fix is made, and must be empty for Retencao and
 * for a Fornecedor's cpfCnpjCredor.
 */
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "validate/Layout.h"
#include "validate/Validator.h"

using validate::Finding;

namespace {

// These are the three files of one month that every case reads, edits and writes back.
const QString Cad = QStringLiteral("CadastrosAuxiliares.xml");
const QString Lan = QStringLiteral("LancamentosContabeis.xml");
const QString Emp = QStringLiteral("EmpenhoseRP.xml");

struct Change {
    QString file;
    QByteArray from; // first occurrence replaced
    QByteArray to;
};

struct Expected {
    QString rule;
    QString path;
    QString fix;
};

struct Case {
    const char *name;
    QList<Change> changes;
    QList<Expected> findings; // none: the month reads back clean
};

// Lets googletest print a failing parameter by its name instead of by its bytes.
std::ostream &operator<<(std::ostream &os, const Case &c)
{
    return os << c.name;
}

// These rule texts are shared by several cases and must match the validator's wording exactly.
const QString ZeroCreditor = QStringLiteral("CREDOR SEM CPF/CNPJ (00000000000000) NÃO CADASTRADO NESTE MÊS NEM ANTES");
const QString CreditorUnknown = QStringLiteral("CREDOR NÃO CADASTRADO NESTE MÊS NEM ANTES");

// The clean January month: a payroll commitment (Empenho[2]) names fourteen
// zeros, and the register sends the payroll pseudo-creditor under them.
const QList<Case> &cases()
{
    // A function-local static, built once on first use; INSTANTIATE_TEST_SUITE_P reads it when
    // tests are registered.
    static const QList<Case> list{
        {"ZerosOfACreditorTheCourtKeepsWithoutNumber",
         {{Emp, "<codigoNatuDespesa>1</codigoNatuDespesa>", "<codigoNatuDespesa>3</codigoNatuDespesa>"},
          {Emp, "<codigoElemDespesa>11</codigoElemDespesa>", "<codigoElemDespesa>30</codigoElemDespesa>"},
          {Emp, "<codigoSubeDespesa>11001", "<codigoSubeDespesa>30001"}},
         {}},
        {"ZerosOfACarriedOverPayable",
         {{Emp, "<cpfCnpjCredor>12345678909", "<cpfCnpjCredor>00000000000000"}},
         {}},
        {"ZerosOfAnEntryItem",
         {{Lan, "<cpfCnpjCredor>11222333000181", "<cpfCnpjCredor>00000000000000"}},
         {}},
        {"ZerosNoRegisterSent",
         {{Cad, "<cpfCnpjCredor>00000000000000", "<cpfCnpjCredor>11444777000161"}},
         {{ZeroCreditor, "/EmpenhoseRP/Empenho[2]/cpfCnpjCredor", validate::zeroCreditorFix()}}},
        {"ZerosOfAnEntryNoRegisterSent",
         {{Cad, "<cpfCnpjCredor>00000000000000", "<cpfCnpjCredor>11444777000161"},
          {Lan, "<cpfCnpjCredor>11222333000181", "<cpfCnpjCredor>00000000000000"}},
         {{ZeroCreditor,
           "/LancamentosContabeis/LancamentoContabil[2]/LancamentoContabilItem[1]/ContaCorrente/cc:CredorFornecedor/"
           "cpfCnpjCredor",
           validate::zeroCreditorFix()}}},
        {"CreditorMissingIsFixedInTheSupplierRegister",
         {{Emp, "<cpfCnpjCredor>11222333000181", "<cpfCnpjCredor>04567890000179"}},
         {{CreditorUnknown, "/EmpenhoseRP/Empenho[1]/cpfCnpjCredor", validate::unsentFix("Fornecedor")}}},
        {"PayableCreditorMissingIsFixedInTheSupplierRegister",
         {{Emp, "<cpfCnpjCredor>12345678909", "<cpfCnpjCredor>04567890000179"}},
         {{CreditorUnknown, "/EmpenhoseRP/RestosApagar[1]/cpfCnpjCredor", validate::unsentFix("Fornecedor")}}},
        {"UnitMissingIsFixedWhereUnitsAreSent",
         {{Emp, "<codigoUnidOrcamentaria>020100", "<codigoUnidOrcamentaria>020900"}},
         {{QStringLiteral("UNIDADE ORÇAMENTÁRIA NÃO CADASTRADA NESTE MÊS NEM ANTES"),
           "/EmpenhoseRP/Empenho[1]/codigoUnidOrcamentaria", validate::unsentFix("UnidadeOrcamentaria")}}},
        {"WrongCreditorNumberIsFixedInTheSupplierRegister",
         {{Emp, "<cpfCnpjCredor>11222333000181", "<cpfCnpjCredor>11222333000182"}},
         {{QStringLiteral("CPF/CNPJ INVÁLIDO"), "/EmpenhoseRP/Empenho[1]/cpfCnpjCredor",
           validate::fieldFix("Empenho", "cpfCnpjCredor")}}},
        {"EmptyCreditorOfAPayableIsFixedInThePayable",
         {{Emp, "<cpfCnpjCredor>12345678909", "<cpfCnpjCredor>"}},
         {{QStringLiteral("CPF/CNPJ INVÁLIDO"), "/EmpenhoseRP/RestosApagar[1]/cpfCnpjCredor",
           validate::hostSourceOf("RestosApagar")->fix}}},
        {"MissingOrdainerIsFixedInTheOrdainerRegister",
         {{Emp, "<cpfOrdeDespesa>52998224725", "<cpfOrdeDespesa>00000000000"}},
         {{QStringLiteral("CPF INVÁLIDO"), "/EmpenhoseRP/Empenho[1]/cpfOrdeDespesa",
           validate::fieldFix("Empenho", "cpfOrdeDespesa")}}},
    };
    return list;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing fixture fails the test through this EXPECT but returns empty bytes, so any change
    // to that file then stops at the ASSERT_GE below.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

class CreditorLink : public ::testing::TestWithParam<Case> {
protected:
    // Each parameterised case gets its own temporary folder.
    TestDir dir;
};

} // namespace

// Fourteen zeros name the creditor without number: written on purpose, they
// are linked to the register like any creditor. A reference to what no
// month's register sent is fixed in that register; a value fixed in another
// register than its record's names that register.
TEST_P(CreditorLink, FindsWhatTheUserCanFixWhereItIsFixed)
{
    const Case &c = GetParam();
    const QString month = dir.file(QStringLiteral("1"));
    QDir().mkpath(month);
    const QString fixtures = QStringLiteral(SAGRES_TEST_DATA_DIR) + QStringLiteral("/validate/1/");
    for (const QString &name : {Cad, Lan, Emp}) {
        QByteArray bytes = readFile(fixtures + name);
        // Changes are applied in list order to the same bytes. Each change searches the bytes as
        // left by the earlier ones, and only their first match is replaced.
        for (const Change &ch : c.changes) {
            if (ch.file != name)
                continue;
            const qsizetype at = bytes.indexOf(ch.from);
            // A missing search text stops the case, so a stale fixture cannot leave a case testing
            // the clean month.
            ASSERT_GE(at, 0) << ch.from.toStdString();
            bytes.replace(at, ch.from.size(), ch.to);
        }
        QFile f(month + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    validate::Validator v;
    QList<Finding> findings;
    QString error;
    // Any outcome but Unreadable is accepted; the findings, not the outcome, decide the case.
    ASSERT_NE(v.validateFolder(month, &findings, &error), validate::Outcome::Unreadable) << error.toStdString();
    QStringList found, wanted;
    for (const Finding &f : findings)
        found << f.rule + " @ " + f.path + " -> " + f.fix;
    for (const Expected &e : c.findings) {
        // An expected fix may not be empty, so a case cannot pass merely because both fix texts
        // are empty.
        ASSERT_FALSE(e.fix.isEmpty()) << e.rule.toStdString();
        wanted << e.rule + " @ " + e.path + " -> " + e.fix;
    }
    // The comparison is order-sensitive, so findings must come out in the order the case lists
    // them.
    EXPECT_EQ(found, wanted);
}

INSTANTIATE_TEST_SUITE_P(Cases, CreditorLink, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// Each fix names the register, menu and window where it is made.
TEST(CreditorLinkFixes, NameTheRegisterWhereTheFixIsMade)
{
    EXPECT_TRUE(validate::unsentFix("Fornecedor").contains("MENU CADASTROS AUXILIARES, 3-FORNECEDORES"));
    EXPECT_TRUE(validate::unsentFix("Fornecedor").contains("ACERTAR REFERÊNCIA DE ENVIO DO FORNECEDOR"));
    EXPECT_TRUE(validate::unsentFix("UnidadeOrcamentaria").contains("GESTORES POR UNIDADE ORÇAMENTÁRIA"));
    EXPECT_TRUE(validate::unsentFix("Programa").contains("TABELA DE PROGRAMAS"));
    EXPECT_TRUE(validate::unsentFix("Acao").contains("TABELA DA DESPESA"));
    EXPECT_TRUE(validate::unsentFix("Empenho").contains("1-EMPENHOS"));
    // Retencao has no register fix text, so its text is empty.
    EXPECT_TRUE(validate::unsentFix("Retencao").isEmpty());
    EXPECT_TRUE(validate::zeroCreditorFix().contains("JANEIRO"));
    EXPECT_TRUE(validate::fieldFix("RestosApagar", "cpfCnpjCredor").contains("3-FORNECEDORES"));
    EXPECT_TRUE(validate::fieldFix("RestosApagar", "cpfOrdeDespesa").contains("ORDENADORES POR UNIDADE ORÇAMENTÁRIA"));
    EXPECT_TRUE(validate::fieldFix("LancamentoContabil", "codigoReceOrcamentaria").contains("RELACIONAMENTO RECEITA"));
    // A creditor number in the supplier register itself gets an empty text from fieldFix.
    EXPECT_TRUE(validate::fieldFix("Fornecedor", "cpfCnpjCredor").isEmpty());
}
