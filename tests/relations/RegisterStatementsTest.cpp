/*
 * Compares whole SQL texts and typed-value checks used by the agent, unit and assignment windows.
 * OneLineSelect is the agent select as the search, pick and navigation queries embed it.
 * UnitList2014 is the 2014 unit statement, with {C} wherever a condition goes. Search and pick
 * queries return a statement plus named parameters, or nothing with a problem message when a typed
 * code is not a whole number.
 */
#include <gtest/gtest.h>

#include "relations/AgentRegister.h"
#include "relations/AssignmentRegister.h"
#include "relations/TypedValues.h"

namespace {

// Ends with a blank, so a clause appended without a leading blank, as in the navigation query,
// still stays apart.
const QString OneLineSelect = QStringLiteral(
    "SELECT   CODIGO, CPF, NOME,   CASE TIPO     WHEN '0' THEN 'CONTADOR'     WHEN '1' THEN 'PREFEITO'     WHEN "
    "'2' THEN 'VICE-PREFEITO'     WHEN '3' THEN 'VEREADOR'     WHEN '4' THEN 'VEREADOR-PRESIDENTE'     WHEN '5' "
    "THEN 'SECRETARIO MUNICIPAL'     WHEN '6' THEN 'GESTOR DE FUNDO'     WHEN '7' THEN 'DIRETOR/PRESIDENTE'     "
    "WHEN '8' THEN 'SUPERINTENDENTE'   END AS TIPO FROM TCEPI_AGENTEPOLITICO ");

// The unit list as the managers' and ordainers' windows read it, for 2014.
const QString UnitList2014 = QStringLiteral(
    "SELECT DISTINCT T.CODLO AS UNIDADE, T.NOME  FROM TABUNIDADE T    INNER JOIN DESDIS D               ON D.CODLO   "
    "= T.CODLO    INNER JOIN TABEMPRESA E           ON E.EMPRESA = D.EMPRESA WHERE D.EXTRA = 'N' AND ((NOT T.CODLO "
    "IS NULL) AND (T.CODLO<>'')) {C}\n"
    "UNION SELECT DISTINCT P.CODLO_ANT AS UNIDADE, T.NOME  FROM DESPES P    INNER JOIN TABUNIDADE T          ON "
    "T.CODLO   = P.CODLO_ANT    LEFT JOIN DESDIS D               ON D.FICHA   = P.FICHA    LEFT JOIN TABEMPRESA E  "
    "         ON E.EMPRESA = D.EMPRESA WHERE ((NOT P.CODLO_ANT IS NULL) AND (P.CODLO_ANT<>'')) {C}\n"
    "UNION SELECT DISTINCT P.CODLO_ANT AS UNIDADE, T.NOME  FROM CALCULA_APAGAR('01.01.2014') C    INNER JOIN DESDIS "
    "D              ON D.FICHA = C.FICHA    INNER JOIN DESPES P              ON P.PKEMP = C.PKEMP    LEFT JOIN "
    "TABUNIDADE T           ON T.CODLO = P.CODLO_ANT    LEFT JOIN TABEMPRESA E           ON E.EMPRESA = D.EMPRESA "
    "WHERE (D.BALCO LIKE '3211%') AND (C.VADEM > 0) AND ((NOT P.CODLO_ANT IS NULL) AND (P.CODLO_ANT<>'')) {C}\n"
    "UNION SELECT DISTINCT    T.CODLO AS \"UNIDADE\",    CAST(SUBSTRING(COALESCE(T.NOME,'') FROM 1 FOR 60) AS "
    "VARCHAR(60)) AS NOME  FROM TABEMPRESA E    LEFT  JOIN TABUNIDADE T           ON T.CODLO = E.CODLO_TCE    LEFT "
    " JOIN TCEPI_GESTOR G         ON G.UNIDADE = T.CODLO    LEFT  JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO  = "
    "G.CODIGO_AG WHERE ((NOT E.CODLO_TCE IS NULL) AND (E.CODLO_TCE <> '')) ORDER BY 1");

} // namespace

// The list statement keeps its line breaks and indentation, while the search forms embed the
// one-line select. The code field is trimmed and read as a whole number, so ' 12 ' is bound as 12.
// A blank code adds no WHERE and lists everyone.
TEST(AgentRegisterStatements, ListSearchAndNavigation)
{
    EXPECT_EQ(AgentRegister::listStatement(),
              "SELECT\n  CODIGO,\n  CPF,\n  NOME,\n  CASE TIPO\n    WHEN '0' THEN 'CONTADOR'\n"
              "    WHEN '1' THEN 'PREFEITO'\n    WHEN '2' THEN 'VICE-PREFEITO'\n    WHEN '3' THEN 'VEREADOR'\n"
              "    WHEN '4' THEN 'VEREADOR-PRESIDENTE'\n    WHEN '5' THEN 'SECRETARIO MUNICIPAL'\n"
              "    WHEN '6' THEN 'GESTOR DE FUNDO'\n    WHEN '7' THEN 'DIRETOR/PRESIDENTE'\n"
              "    WHEN '8' THEN 'SUPERINTENDENTE'\n  END AS TIPO\nFROM TCEPI_AGENTEPOLITICO");

    QString problem;
    // Typed text goes in as a bound value, never into the statement.
    const auto byName = AgentRegister::searchQuery(AgentRegister::SearchBy::Description, "D'AVILA", &problem);
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->statement, OneLineSelect + " WHERE NOME LIKE '%' || :NOME || '%' ORDER BY CODIGO");
    EXPECT_EQ(byName->parameters.value("NOME"), QVariant("D'AVILA"));

    const auto byCode = AgentRegister::searchQuery(AgentRegister::SearchBy::Code, " 12 ", &problem);
    ASSERT_TRUE(byCode);
    EXPECT_EQ(byCode->statement, OneLineSelect + " WHERE CODIGO = :CODIGO ORDER BY CODIGO");
    EXPECT_EQ(byCode->parameters.value("CODIGO"), QVariant(12));

    const auto everyone = AgentRegister::searchQuery(AgentRegister::SearchBy::Code, "  ", &problem);
    ASSERT_TRUE(everyone);
    EXPECT_EQ(everyone->statement, OneLineSelect + "ORDER BY CODIGO");

    // Each of these is refused with the same message: an expression, a second statement, letters,
    // a sign, and a number past the int range, as TypedValues::integer also shows below.
    for (const char *typed : {"1 OR 1=1", "1;DELETE", "abc", "-3", "99999999999"}) {
        problem.clear();
        EXPECT_FALSE(AgentRegister::searchQuery(AgentRegister::SearchBy::Code, typed, &problem)) << typed;
        EXPECT_EQ(problem, "O Campo Código Aceita Somente Números!");
    }

    // Every type has its text in the navigation list too.
    EXPECT_EQ(AgentRegister::navigationQuery().statement, OneLineSelect + "ORDER BY CODIGO");
}

// The pick select drops the CONTADOR branch, loses OneLineSelect's final blank and keeps only
// types above 0. Name text is split on ';'. The first term must start the upper-cased name, and
// each later term may appear anywhere. With Contains, the first term is a bare '%'. Names go into
// the statement with quotes doubled, as O''HARA shows, while a code is still bound.
TEST(AgentRegisterStatements, AgentSearchWindow)
{
    QString pick = OneLineSelect;
    pick.replace("     WHEN '0' THEN 'CONTADOR'", "");
    pick.chop(1);
    pick += " WHERE COALESCE(TIPO, 0) > 0";
    QString problem;
    using P = AgentRegister::PickBy;
    EXPECT_EQ(AgentRegister::pickQuery(P::StartsWith, "", &problem)->statement, pick + " ORDER BY CODIGO ");
    EXPECT_EQ(AgentRegister::pickQuery(P::StartsWith, "jose;silva", &problem)->statement,
              pick + " AND  (Upper(NOME) like 'JOSE%') AND  (Upper(NOME) like '%SILVA%') ORDER BY CODIGO ");
    EXPECT_EQ(AgentRegister::pickQuery(P::Contains, "o'hara", &problem)->statement,
              pick + " AND  (Upper(NOME) like '%') AND  (Upper(NOME) like '%O''HARA%') ORDER BY CODIGO ");
    const auto code = AgentRegister::pickQuery(P::Code, " 7", &problem);
    EXPECT_EQ(code->statement, pick + " AND CODIGO = :CODIGO  ORDER BY CODIGO ");
    EXPECT_EQ(code->parameters.value("CODIGO"), QVariant(7));
    EXPECT_FALSE(AgentRegister::pickQuery(P::Code, "7 OR 1=1", &problem));
}

// choosableTypes lists 1 to 8 in order and leaves out 0, which typeText still names. An unknown
// code gives empty text.
TEST(AgentRegisterStatements, TypesAndCpfCheck)
{
    QStringList texts;
    for (const auto &t : AgentRegister::choosableTypes())
        texts << t.code + "=" + t.text;
    EXPECT_EQ(texts.join(","), "1=PREFEITO,2=VICE-PREFEITO,3=VEREADOR,4=VEREADOR-PRESIDENTE,5=SECRETARIO MUNICIPAL,"
                               "6=GESTOR DE FUNDO,7=DIRETOR/PRESIDENTE,8=SUPERINTENDENTE");
    EXPECT_EQ(AgentRegister::typeText("0"), "CONTADOR");
    EXPECT_EQ(AgentRegister::typeText("9"), "");

    // A blank CPF is accepted. Otherwise dots, the dash and surrounding blanks are ignored, and
    // eleven digits with matching check digits are needed. So changing the last digit, repeating
    // one digit throughout, dropping a digit or adding a letter all fail.
    const QList<std::pair<const char *, bool>> cpfs = {
        {"", true},           {"   ", true},          {"529.982.247-25", true}, {" 52998224725 ", true},
        {"529.982.247-24", false}, {"111.111.111-11", false}, {"5299822472", false}, {"529A982247-25", false},
    };
    for (const auto &[cpf, ok] : cpfs)
        EXPECT_EQ(AgentRegister::cpfAcceptable(cpf), ok) << cpf;
}

// integer trims blanks and accepts only plain digit strings within int range: 2147483647 passes
// and 2147483648 fails, as do signs, decimals, inner blanks and quotes. date reads dd/MM/yyyy.
// '//' is an empty field and gives a null value with ok set. Impossible days or months, two-digit
// years and all zeros clear ok.
TEST(TypedValues, IntegersAndDates)
{
    EXPECT_EQ(TypedValues::integer(" 42 "), 42);
    EXPECT_EQ(TypedValues::integer("2147483647"), 2147483647);
    for (const char *bad : {"", "2147483648", "4.2", "4 2", "+4", "x", "'1'"})
        EXPECT_FALSE(TypedValues::integer(bad)) << bad;

    bool ok = false;
    EXPECT_EQ(TypedValues::date("15/03/2014", &ok).toDate(), QDate(2014, 3, 15));
    EXPECT_TRUE(ok);
    const QVariant empty = TypedValues::date("//", &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(empty.isNull());
    for (const char *bad : {"31/02/2014", "15/13/2014", "15/03/20", "00/00/0000"}) {
        TypedValues::date(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
    EXPECT_EQ(TypedValues::tooLong("Nome do Agente", 60), "O Campo Nome do Agente Aceita no Máximo 60 Caracteres!");
    EXPECT_EQ(TypedValues::notADate("Data Início"), "Data Inválida no Campo Data Início!");
}

// The year goes into the CALCULA_APAGAR call. A condition replaces {C} in the first three UNION
// parts only; the fourth, which reads TABEMPRESA, never takes it. codeCondition trims its text and
// doubles quotes, so ' 2'1 ' becomes '2''1'. nameCondition follows the pick window's prefix and
// contains patterns.
TEST(UnitListStatements, ConditionGoesIntoTheFirstThreeSources)
{
    QString plain = UnitList2014;
    plain.replace("{C}", "");
    EXPECT_EQ(UnitList::statement("2014"), plain);

    const QString code = UnitList::codeCondition(" 2'1 ");
    EXPECT_EQ(code, " AND (T.CODAUDESP STARTING WITH '2''1') ");
    QString filtered = UnitList2014;
    filtered.replace("{C}", code);
    EXPECT_EQ(UnitList::statement("2014", code), filtered);

    EXPECT_EQ(UnitList::nameCondition("SAUDE", false), " AND  (Upper(T.NOME) like 'SAUDE%') ");
    EXPECT_EQ(UnitList::nameCondition("SAUDE", true),
              " AND  (Upper(T.NOME) like '%') AND  (Upper(T.NOME) like '%SAUDE%') ");
}

// Both kinds share one list statement shape and differ only in table and alias. Each carries its
// own delete-all statement.
TEST(AssignmentStatements, ListAndTexts)
{
    EXPECT_EQ(AssignmentRegister::listStatement(AssignmentKind::gestor()),
              "SELECT\n    G.CODIGO,\n    G.CODIGO_AG, A.CPF, A.NOME,\n    G.UNIDADE, T.NOME AS \"NOME_UNIDADE\",\n"
              "    G.DTINI,\n    G.DTFIM\nFROM TCEPI_GESTOR G\nINNER JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO = "
              "G.CODIGO_AG\nLEFT JOIN  TABUNIDADE T ON T.CODLO = G.UNIDADE");
    EXPECT_EQ(AssignmentRegister::listStatement(AssignmentKind::ordenador()),
              "SELECT\n    O.CODIGO,\n    O.CODIGO_AG, A.CPF, A.NOME,\n    O.UNIDADE, T.NOME AS \"NOME_UNIDADE\",\n"
              "    O.DTINI,\n    O.DTFIM\nFROM TCEPI_ORDENADOR O\nINNER JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO = "
              "O.CODIGO_AG\nLEFT JOIN  TABUNIDADE T ON T.CODLO = O.UNIDADE");
    EXPECT_EQ(AssignmentKind::gestor().deleteAllStatement, "DELETE FROM TCEPI_GESTOR");
    EXPECT_EQ(AssignmentKind::ordenador().deleteAllStatement, "DELETE FROM TCEPI_ORDENADOR");
}
