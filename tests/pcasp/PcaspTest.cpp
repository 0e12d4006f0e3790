/*
 * Drives the PCASP engine against scripted databases. A PcaspHost writes a client row and, when
 * given, PCASP rows, then builds a HostDatabase over them. The engine helper wraps that database
 * in a CountingAccess and hands it to PcaspStateEngine::Create. The first two tests check the
 * state index and the code formatters, which need no database. The rest cover engine creation, the
 * per-state rules, the table lookups, the GetCampos column sets and PcaspEngineFactory, whose
 * failures go through ScriptedDialogs. Each engine gets its state and year as Create arguments, so
 * one host whose client is RR 2014 serves many cases.
 */
#include <QSqlDatabase>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/HostDatabase.h"
#include "pcasp/PcaspStateEngine.h"
#include "pcasp/PcaspDatabaseAccess.h"
#include "pcasp/PcaspEngineFactory.h"

namespace {

// A host whose client is in state and year, with a PCASP database holding rows.
struct PcaspHost {
    // The client row is written before the HostDatabase exists, so create() already finds it.
    // estado and year are pasted into the INSERT as plain text. The PCASP rows run only when
    // given; otherwise the PCASP tables stay empty.
    PcaspHost(const QString &estado, const QString &year, const QString &pcaspRows = QString())
    {
        TestDatabase::exec(host.hostDb, "INSERT INTO CADCLI (MEXER, CLNT1, EST) VALUES ('" + year + "', 'TESTE', '"
                                            + estado + "');");
        if (!pcaspRows.isEmpty())
            TestDatabase::exec(host.pcaspDb, pcaspRows);
        dm = std::make_unique<HostDatabase>(host.env, dialogs);
        // A failed create() is only recorded as a test failure: the fixture is still built and dm
        // still holds the object.
        EXPECT_TRUE(dm->create());
    }

    // Members are built in this order: host takes dir, and dm, made in the constructor body, takes
    // host.env and dialogs. They are destroyed in reverse, so dm goes first and dir last.
    TestDir dir;
    TestHost host{dir};
    ScriptedDialogs dialogs;
    std::unique_ptr<HostDatabase> dm;
};

// The engine's data access, counting the statements it passes on.
struct CountingAccess : PcaspDataAccess {
    explicit CountingAccess(HostDatabase &dm) : real(dm) {}
    // The statement is appended before it is forwarded, so one whose execution throws is still
    // counted.
    DataPacket ExecutaConsulta(const QString &statement) override
    {
        statements << statement;
        return real.ExecutaConsulta(statement);
    }
    PcaspDatabaseAccess real;
    // UtilizaPcaspComparesYearsAsTextAndAsksOnce reads this list to show that a repeated question
    // reaches no database.
    QStringList statements;
};

// Each call builds a new CountingAccess, so its statement list starts empty. The caller may keep
// the same object through access while the engine shares ownership of it.
std::shared_ptr<PcaspEngine> engine(PcaspHost &h, const QString &estado, const QString &year,
                                    std::shared_ptr<CountingAccess> *access = nullptr)
{
    auto a = std::make_shared<CountingAccess>(*h.dm);
    if (access)
        *access = a;
    return PcaspStateEngine::Create(estado, year, a);
}

// Four ESTADOS_PCASP rows, each holding a state, three S/N flags and a year. The expected tables,
// PCASP use and field sets in the tests below follow from these rows. A state absent here, such as
// BA, shows the case with no row.
const char *States =
    "INSERT INTO ESTADOS_PCASP VALUES ('RR', 'N', 'N', 'N', '2014');\n"
    "INSERT INTO ESTADOS_PCASP VALUES ('PI', 'N', 'S', 'N', '2015');\n"
    "INSERT INTO ESTADOS_PCASP VALUES ('PE', 'S', 'N', 'S', '2013');\n"
    "INSERT INTO ESTADOS_PCASP VALUES ('MT', 'S', 'S', 'N', '2014');\n";

} // namespace

// IndiceUF ignores letter case and yields 0 for AC through 26 for TO, with SP at 25, and -1 for
// anything else. Both per-state tables answer empty or zero outside 0..26, as the -1 and 27 checks
// show.
TEST(Pcasp, IndiceUFAndThePerStateTables)
{
    EXPECT_EQ(IndiceUF("AC"), 0);
    EXPECT_EQ(IndiceUF("rr"), int(TPCASPUF::ufRR));
    EXPECT_EQ(IndiceUF("Sp"), 25);
    EXPECT_EQ(IndiceUF("TO"), 26);
    EXPECT_EQ(IndiceUF("XX"), -1);
    EXPECT_EQ(IndiceUF(""), -1);
    EXPECT_EQ(IndiceUF("RRR"), -1);

    struct Case {
        const char *uf;
        const char *subdesdobro;
        int codre;
    };
    // PR and MT both default to a four-digit subdesdobro, yet their revenue codes are 12 and 10
    // long. So the revenue length is not a function of the subdesdobro length alone.
    for (const Case &c : {Case{"AL", "00000000", 16}, Case{"TO", "00000000", 16}, Case{"MT", "0000", 10},
                          Case{"PA", "0000", 10}, Case{"PR", "0000", 12}, Case{"RO", "000000", 14},
                          Case{"RS", "000000", 14}, Case{"RR", "00", 8}, Case{"SP", "00", 8}, Case{"AC", "00", 8}}) {
        SCOPED_TRACE(c.uf);
        EXPECT_EQ(defaultSubdesdobro(IndiceUF(c.uf)), c.subdesdobro);
        EXPECT_EQ(revenueCodeLength(IndiceUF(c.uf)), c.codre);
    }
    EXPECT_EQ(defaultSubdesdobro(-1), "");
    EXPECT_EQ(revenueCodeLength(27), 0);
}

// ExpenseClassCode splits on dots and blanks into categoria, grupo, modalidade, elemento, desdobro
// and subdesdobro. ToString() rejoins the parts with dots. ToString(uf) concatenates them undotted
// and adds the state's default subdesdobro when none was given. Traced for RR: 3, 3, 90, 39 and 01
// give 33903901, and RR's default 00 makes 3390390100.
TEST(Pcasp, CatecAndCodreForms)
{
    const int rr = IndiceUF("RR");
    struct Case {
        const char *value;
        const char *dotted;
        const char *forRR;
    };
    // In the third case everything after the fifth dot becomes one subdesdobro, 0203, which
    // replaces RR's default 00. In the last case the empty modalidade stays empty and is not
    // padded, so RR gets 33, then 39, then the default 00.
    for (const Case &c : {
             Case{"3.3.90.39.01", "3.3.90.39.01", "3390390100"},
             Case{"3.3.90.39", "3.3.90.39", "33903900"},
             Case{"3.3.90.39.01.02.03", "3.3.90.39.01.0203", "33903901" "0203"},
             // Blanks end a part too, and blanks around a dot belong to it.
             Case{" 3 3 . 90.39", "3.3.90.39", "33903900"},
             Case{"3.3..39", "3.3..39", "33" "3900"},
         }) {
        SCOPED_TRACE(c.value);
        const ExpenseClassCode t(QString::fromLatin1(c.value));
        EXPECT_EQ(t.ToString(), c.dotted);
        EXPECT_EQ(t.ToString(rr), c.forRR);
    }
    // Five parts fill categoria through desdobro and leave subdesdobro empty. For AL the undotted
    // form is 31901101 plus AL's eight-zero default. With index -1 there is no default, and the
    // whole result is empty.
    const ExpenseClassCode t("3.1.90.11.01");
    EXPECT_EQ(t.categoria, "3");
    EXPECT_EQ(t.grupo, "1");
    EXPECT_EQ(t.modalidade, "90");
    EXPECT_EQ(t.elemento, "11");
    EXPECT_EQ(t.desdobro, "01");
    EXPECT_EQ(t.subdesdobro, "");
    EXPECT_EQ(t.ToString(IndiceUF("AL")), "3190110100000000");
    EXPECT_EQ(t.ToString(-1), "");
    // A trailing dot opens one last, empty part.
    EXPECT_EQ(ExpenseClassCode("3.1.").elemento, "");
    EXPECT_EQ(ExpenseClassCode("3.1.").modalidade, "");

    // RevenueCodeParts joins its parts undotted and cuts the result to the state's revenue code
    // length without padding. 111202000102 is cut to 8 characters for RR and to 10 for MT, while
    // 1112 stays four long even with AL's 16.
    EXPECT_EQ(RevenueCodeParts("1112.02.00").ToString(rr), "11120200");
    EXPECT_EQ(RevenueCodeParts("1112.02.00.01.02").ToString(rr), "11120200");
    EXPECT_EQ(RevenueCodeParts("1112.02.00.01.02").ToString(IndiceUF("MT")), "1112020001");
    EXPECT_EQ(RevenueCodeParts("1112").ToString(IndiceUF("AL")), "1112");
}

// The host is RR 2014, but each case passes its own state and year to Create. The engine then
// reports whose revenue, expense and chart tables it uses. PE 2014 answers SP for revenue and
// chart and its own PE for expense, with the standard chart flag set. MT 2010 keeps only its own
// chart.
TEST(Pcasp, CreationChoosesTheStatesWhoseTablesApply)
{
    PcaspHost h("RR", "2014", States);
    struct Case {
        const char *estado;
        const char *year;
        const char *receita, *despesa, *plano;
        bool planoPadrao;
    };
    for (const Case &c : {
             Case{"RR", "2014", "RR", "RR", "RR", false},
             // Before 2014 the Roraima, Piauí and Paraíba clients used the standard tables.
             Case{"RR", "2013", "SP", "SP", "SP", true},
             Case{"PI", "2014", "PI", "SP", "PI", false},
             Case{"PI", "2013", "SP", "SP", "SP", true},
             // Pernambuco: only the chart followed the standard before 2014.
             Case{"PE", "2014", "SP", "PE", "SP", true},
             Case{"PE", "2013", "SP", "PE", "SP", true},
             Case{"MT", "2010", "SP", "SP", "MT", false},
             // A state without a row uses its own tables.
             Case{"BA", "2014", "BA", "BA", "BA", false},
         }) {
        SCOPED_TRACE(std::string(c.estado) + " " + c.year);
        const auto e = engine(h, c.estado, c.year);
        EXPECT_EQ(e->GetUFReceita(), c.receita);
        EXPECT_EQ(e->GetUFDespesa(), c.despesa);
        EXPECT_EQ(e->GetUFPlano(), c.plano);
        EXPECT_EQ(e->GetUtilizaPlanoPadrao(), c.planoPadrao);
    }
    // The PCASP connection is never held between statements.
    for (const QString &name : QSqlDatabase::connectionNames())
        EXPECT_FALSE(name.startsWith("ConexaoPCASP")) << name.toStdString();

    // Only the four states that compare the year need it as a number.
    try {
        // PE compares the client year with its row's year, so the text 20X4 makes Create throw
        // PcaspFailure carrying the conversion message. MT reaches no such comparison in the next
        // check and succeeds.
        engine(h, "PE", "20X4");
        ADD_FAILURE() << "a year that is no number was accepted";
    } catch (const PcaspFailure &f) {
        EXPECT_EQ(f.message, "'20X4' não é um valor inteiro válido");
    }
    EXPECT_EQ(engine(h, "MT", "20X4")->GetUFPlano(), "MT");
    // The state reaches the statement quoted.
    EXPECT_EQ(engine(h, "R'R", "2014")->GetUFPlano(), "R'R");
}

// Each case gets a fresh CountingAccess. Two identical GetUtilizaPcasp calls must leave exactly
// two statements, so the second answer comes from the engine itself. Here the answer is true when
// the state's row year, read as text, is not after the client's year, and true with no row. PI's
// 2015 against 2014 gives false; RR's 2014 against 2014 gives true.
TEST(Pcasp, UtilizaPcaspComparesYearsAsTextAndAsksOnce)
{
    PcaspHost h("RR", "2014", States);
    struct Case {
        const char *estado;
        const char *year;
        bool expected;
    };
    for (const Case &c : {Case{"RR", "2014", true}, Case{"PI", "2014", false}, Case{"PE", "2014", true},
                          Case{"BA", "2014", true},
                          // "2014" <= "999" as text, although not as numbers.
                          Case{"MT", "999", true}, Case{"MT", "2013", false}}) {
        SCOPED_TRACE(std::string(c.estado) + " " + c.year);
        std::shared_ptr<CountingAccess> access;
        const auto e = engine(h, c.estado, c.year, &access);
        EXPECT_EQ(e->GetUtilizaPcasp(), c.expected);
        EXPECT_EQ(e->GetUtilizaPcasp(), c.expected);
        EXPECT_EQ(access->statements.size(), 2); // creation and the first question only
    }
}

// This host has no ESTADOS_PCASP rows, so these answers come from the state and year alone.
// GetEstadoDiferenciado is true for PR, TO, RO, RS and PA whatever the year, for MT and AL only in
// 2014, and false for RR and SP. GetQuantidadeNiveis stays the same across years, as the MT and AL
// pairs show.
TEST(Pcasp, RulesThatDependOnTheStateAlone)
{
    PcaspHost h("RR", "2014");
    struct Case {
        const char *estado;
        const char *year;
        bool diferenciado;
        int niveis;
    };
    for (const Case &c : {Case{"PR", "2010", true, 9}, Case{"TO", "2014", true, 11}, Case{"RO", "2014", true, 10},
                          Case{"RS", "2014", true, 10}, Case{"PA", "2014", true, 8}, Case{"MT", "2014", true, 8},
                          Case{"MT", "2013", false, 8}, Case{"AL", "2014", true, 11}, Case{"AL", "2013", false, 11},
                          Case{"RR", "2014", false, 7}, Case{"SP", "2014", false, 7}}) {
        SCOPED_TRACE(std::string(c.estado) + " " + c.year);
        const auto e = engine(h, c.estado, c.year);
        EXPECT_EQ(e->GetEstadoDiferenciado(), c.diferenciado);
        EXPECT_EQ(e->GetQuantidadeNiveis(), c.niveis);
    }
    // GetTamanhoSubdesdobro takes any state in any letter case, whatever the engine's own state
    // is. Its sizes match the lengths from defaultSubdesdobro in the first test, and an unknown
    // state gives 0.
    const auto e = engine(h, "RR", "2014");
    EXPECT_EQ(e->GetTamanhoSubdesdobro("al"), 8);
    EXPECT_EQ(e->GetTamanhoSubdesdobro("PR"), 4);
    EXPECT_EQ(e->GetTamanhoSubdesdobro("RS"), 6);
    EXPECT_EQ(e->GetTamanhoSubdesdobro("RR"), 2);
    EXPECT_EQ(e->GetTamanhoSubdesdobro("ZZ"), 0);
}

TEST(Pcasp, ExpenseRevenueAndCounterpartLookups)
{
    PcaspHost h("RR", "2014",
                QString(States)
                    + "INSERT INTO TABCATEC VALUES ('3390390100', 'RR', '2014', '/*CONTA*/ LIKE ''6221%'' OR "
                      "/*CONTA*/ = ''1''', '/*CONTA*/ LIKE ''62213%''', '332310200', '213110100');\n"
                      "INSERT INTO TABCATEC VALUES ('3390390100', 'SP', '2014', 'X', 'Y', '1', '2');\n"
                      "INSERT INTO TABRECEITA VALUES ('11120200', 'RR', '2014', '/*CONTA*/ LIKE ''4%''', "
                      "'/*CONTA*/ LIKE ''1121%''', '421110100', '112110100');\n"
                      "INSERT INTO GRUPO VALUES (1, '213110100', 'D', '8.13-22', '2013', 'RR');\n"
                      "INSERT INTO GRUPO VALUES (2, '213110101', 'C', '8.13-22', '2013', 'RR');\n"
                      "INSERT INTO GRUPO VALUES (3, '218810100', 'C', '8.13-22', '2013', 'RR');\n"
                      "INSERT INTO GRUPO VALUES (4, '218810101', 'D', '8.13-22', '2013', 'RR');\n"
                      "INSERT INTO GRUPO VALUES (5, '211110100', 'D', '8.13-22', '2013', 'RR');\n"
                      "INSERT INTO GRUPO VALUES (6, '213110100', 'D', '8.13-22', '2012', 'RR');\n");
    const auto e = engine(h, "RR", "2014");

    const auto d = e->GetDespesa("3.3.90.39.01");
    EXPECT_EQ(d->GetFiltroDebito(), "BALCO LIKE '6221%' OR BALCO = '1'");
    EXPECT_EQ(d->GetFiltroCredito(), "BALCO LIKE '62213%'");
    EXPECT_EQ(d->GetContaDebito(), "332310200");
    EXPECT_EQ(d->GetContaCredito(), "213110100");
    // An unknown code still yields an object whose fields are empty and can be set afterwards.
    const auto none = e->GetDespesa("3.3.90.30.01");
    EXPECT_EQ(none->GetFiltroDebito(), "");
    EXPECT_EQ(none->GetContaCredito(), "");
    none->SetContaCredito("X");
    EXPECT_EQ(none->GetContaCredito(), "X");

    // 1112.02.00 becomes 11120200 for RR, which is the key of the TABRECEITA row. An unknown
    // revenue code gives empty fields.
    const auto r = e->GetReceita("1112.02.00");
    EXPECT_EQ(r->GetFILTRO_BALCO_PATRIM_V(), "BALCO LIKE '4%'");
    EXPECT_EQ(r->GetFILTRO_BALCO_PATRIM_C(), "BALCO LIKE '1121%'");
    EXPECT_EQ(r->GetCONTA_BALCO_PATRIM_V(), "421110100");
    EXPECT_EQ(r->GetCONTA_BALCO_PATRIM_C(), "112110100");
    EXPECT_EQ(e->GetReceita("9999.99.99")->GetCONTA_BALCO_PATRIM_V(), "");

    // The counterpart of a debited account of the previous year's closing event.
    EXPECT_EQ(e->GetContaContrapartida("213110100"), "213110101");
    // A debited account answers the account on the next row, so row 1's 213110100 gives row 2's
    // 213110101. Row 3's 218810100 is credited and gets nothing, and so does an account absent
    // from GRUPO.
    EXPECT_EQ(e->GetContaContrapartida("218810100"), ""); // credited
    EXPECT_EQ(e->GetContaContrapartida("999"), "");
    // The event's last row: nothing follows, the same account answers.
    EXPECT_EQ(e->GetContaContrapartida("211110100"), "211110100");
    // A state the tables cannot key answers empty results.
    EXPECT_EQ(engine(h, "XX", "2014")->GetDespesa("3.3.90.39.01")->GetContaDebito(), "");
}

// GetCampos(kind, part) answers a QVariant. Part S is a select list, G a group-by list and A a
// list of column names. RR has its own sets for kinds 0 through 21, and the part letter is
// case-sensitive.
TEST(Pcasp, GetCamposAnswersOfThePlanStates)
{
    PcaspHost h("RR", "2014", States);
    const auto rr = engine(h, "RR", "2014");
    EXPECT_EQ(rr->GetCampos(21, "S").toString(),
              "CONDIA_TCE.UG,CONDIA_TCE.BALCO, COALESCE(CONDIA_TCE.ISF, CONPLA_TCE.IDENTIFICADOR_SUP_FINAN) AS ISF");
    EXPECT_EQ(rr->GetCampos(21, "G").toString(),
              "CONDIA_TCE.UG, CONDIA_TCE.BALCO, COALESCE(CONDIA_TCE.ISF, CONPLA_TCE.IDENTIFICADOR_SUP_FINAN)");
    EXPECT_EQ(rr->GetCampos(3, "A").toStringList(),
              QStringList({"UG", "BALCO", "FORN_TIPO", "FORN_IDENT", "ISF"}));
    EXPECT_EQ(rr->GetCampos(11, "A").toStringList().last(), "NUMLIQ");
    EXPECT_TRUE(rr->GetCampos(12, "G").toString().startsWith("CONDIA_TCE.UG, CONDIA_TCE.BALCO,CONDIA_TCE.CODLO, "));
    EXPECT_EQ(rr->GetCampos(1, "S").toString(),
              "CONDIA_TCE.UG, CONDIA_TCE.BALCO,  CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER) AS \"FONGRUPO\", "
              "COALESCE(CONDIA_TCE.ISF, CONPLA_TCE.IDENTIFICADOR_SUP_FINAN) AS ISF");
    // Kind 0 has no grouping; unknown kinds and parts answer nothing.
    EXPECT_EQ(rr->GetCampos(0, "S").toString(), "CONDIA_TCE.UG,CONDIA_TCE.BALCO");
    // A kind with no grouping answers an invalid QVariant, which converts to an empty string.
    EXPECT_FALSE(rr->GetCampos(0, "G").isValid());
    EXPECT_EQ(rr->GetCampos(0, "G").toString(), "");
    EXPECT_FALSE(rr->GetCampos(22, "S").isValid());
    EXPECT_FALSE(rr->GetCampos(1, "X").isValid());
    EXPECT_FALSE(rr->GetCampos(1, "s").isValid());

    // Piauí exchanges the payment and the liquidation of carried-over payables.
    const auto pi = engine(h, "PI", "2014");
    // For PI, kinds 15 and 16 trade answers with RR's in every part, while kind 14 matches RR's.
    EXPECT_EQ(pi->GetCampos(15, "S"), rr->GetCampos(16, "S"));
    EXPECT_EQ(pi->GetCampos(16, "G"), rr->GetCampos(15, "G"));
    EXPECT_EQ(pi->GetCampos(14, "G"), rr->GetCampos(14, "G"));
    EXPECT_EQ(pi->GetCampos(15, "A"), rr->GetCampos(16, "A"));

    // The standard set that an RR client following the standard chart gets has no grouping.
    const auto pe = engine(h, "PE", "2014");
    // PE reports SP as its chart state, and its kinds 1 and 21 get an empty group list, unlike
    // RR's.
    EXPECT_EQ(pe->GetUFPlano(), "SP");
    EXPECT_EQ(pe->GetCampos(21, "G").toString(), "");
    EXPECT_EQ(pe->GetCampos(1, "G").toString(), "");

    // Any other state: one answer for every kind.
    const auto ba = engine(h, "BA", "2014");
    // Kinds 0, 7 and 35 all get the same answer, even 35, which lies past RR's last kind. The
    // select part equals RR's kind 21, but the group part joins its columns with || instead of
    // commas.
    for (int kind : {0, 7, 35}) {
        EXPECT_EQ(ba->GetCampos(kind, "A").toStringList(), QStringList({"UG", "BALCO", "ISF"}));
        EXPECT_EQ(ba->GetCampos(kind, "S"), rr->GetCampos(21, "S"));
        EXPECT_EQ(ba->GetCampos(kind, "G").toString(),
                  "CONDIA_TCE.UG||CONDIA_TCE.BALCO||COALESCE(CONDIA_TCE.ISF, CONPLA_TCE.IDENTIFICADOR_SUP_FINAN)");
    }
}

// The table pins every blank, so small differences are part of the check. Kind 12's group list has
// no space after its first comma, and kind 15's select list starts without spaces. Apart from such
// blanks, each group list is the select list without its AS aliases. The column list can name
// columns the select list lacks, such as FORN_TIPO for kind 3 or ANO_DOC for kind 9.
TEST(Pcasp, GetCamposRoraimaAnswersWordForWord)
{
    // Every character of S and G reaches the item statements, and the
    // grouping decides which lines become one item.
    struct Answer {
        int kind;
        // Compared after splitting on commas, so it holds no blanks.
        const char *columns;
        const char *select;
        const char *group; // null: the kind has none
    };
    const Answer answers[] = {
        {0, "UG,BALCO",
         R"(CONDIA_TCE.UG,CONDIA_TCE.BALCO)",
         nullptr},
        {1, "UG,BALCO,FONGRUPO,ISF",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, )"
         R"( CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER) AS "FONGRUPO", COALESCE(CONDIA_TCE.ISF, )"
         R"(CONPLA_TCE.IDENTIFICADOR_SUP_FINAN) AS ISF)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO,  CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER), )"
         R"(COALESCE(CONDIA_TCE.ISF, CONPLA_TCE.IDENTIFICADOR_SUP_FINAN))"},
        {2, "UG,BALCO,BANCO,AGENCIA,DVAGENCIA,CONTA_XML,DVCONTA_XML,CONTA_TIPO,ISF",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.BANCO, CONDIA_TCE.AGENCIA, )"
         R"(CONDIA_TCE.DVAGENCIA, CONDIA_TCE.CONTA_XML, CONDIA_TCE.DVCONTA_XML, )"
         R"(CONDIA_TCE.CONTA_TIPO, COALESCE(CONDIA_TCE.ISF, CONPLA_TCE.IDENTIFICADOR_SUP_FINAN) AS ISF)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.BANCO, CONDIA_TCE.AGENCIA, )"
         R"(CONDIA_TCE.DVAGENCIA, CONDIA_TCE.CONTA_XML, CONDIA_TCE.DVCONTA_XML, )"
         R"(CONDIA_TCE.CONTA_TIPO, COALESCE(CONDIA_TCE.ISF, CONPLA_TCE.IDENTIFICADOR_SUP_FINAN))"},
        {3, "UG,BALCO,FORN_TIPO,FORN_IDENT,ISF",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.FORN_IDENT, COALESCE(CONDIA_TCE.ISF, )"
         R"(CONPLA_TCE.IDENTIFICADOR_SUP_FINAN) AS ISF)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.FORN_IDENT, COALESCE(CONDIA_TCE.ISF, )"
         R"(CONPLA_TCE.IDENTIFICADOR_SUP_FINAN))"},
        {4, "UG,BALCO,CODRE,FONGRUPO,ISF",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODRE, )"
         R"(CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER) AS "FONGRUPO", COALESCE(CONDIA_TCE.ISF, )"
         R"(CONPLA_TCE.IDENTIFICADOR_SUP_FINAN) AS ISF)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODRE, )"
         R"(CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER), COALESCE(CONDIA_TCE.ISF, )"
         R"(CONPLA_TCE.IDENTIFICADOR_SUP_FINAN))"},
        {5, "UG,BALCO,CODRE,FONGRUPO",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODRE, )"
         R"(CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER) AS "FONGRUPO")",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODRE, )"
         R"(CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER))"},
        {6, "UG,BALCO,CODRE,FONGRUPO",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODRE, )"
         R"(CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER) AS "FONGRUPO")",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODRE, )"
         R"(CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER))"},
        {7, "UG,BALCO,CDCATEC,CODLO,UO,CDFUNCAO,CDSUBFUNCAO,CDPROGRAMA,CDPROJATIV,FONGRUPO",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CDCATEC, CONDIA_TCE.CODLO, CONDIA_TCE.UO, )"
         R"(CONDIA_TCE.CDFUNCAO, CONDIA_TCE.CDSUBFUNCAO, CONDIA_TCE.CDPROGRAMA, )"
         R"(CONDIA_TCE.CDPROJATIV, CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER) AS "FONGRUPO")",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CDCATEC, CONDIA_TCE.CODLO, CONDIA_TCE.UO, )"
         R"(CONDIA_TCE.CDFUNCAO, CONDIA_TCE.CDSUBFUNCAO, CONDIA_TCE.CDPROGRAMA, )"
         R"(CONDIA_TCE.CDPROJATIV, CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER))"},
        {8, "UG,BALCO,NUMEROATO,CDCATEC,CODLO,UO,CDFUNCAO,CDSUBFUNCAO,CDPROGRAMA,CDPROJATIV,FONGRUPO,DECRETO_TIPOALT",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.NUMEROATO, CONDIA_TCE.CDCATEC, )"
         R"(CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.CDFUNCAO, CONDIA_TCE.CDSUBFUNCAO, )"
         R"(CONDIA_TCE.CDPROGRAMA, CONDIA_TCE.CDPROJATIV, )"
         R"(CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER) AS "FONGRUPO", CONDIA_TCE.DECRETO_TIPOALT)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.NUMEROATO, CONDIA_TCE.CDCATEC, )"
         R"(CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.CDFUNCAO, CONDIA_TCE.CDSUBFUNCAO, )"
         R"(CONDIA_TCE.CDPROGRAMA, CONDIA_TCE.CDPROJATIV, )"
         R"(CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER), CONDIA_TCE.DECRETO_TIPOALT)"},
        {9, "UG,BALCO,CODLO,UO,NDOC,ANO_DOC",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.NDOC)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.NDOC)"},
        {10, "UG,BALCO,CODLO,UO,DATA_XML,ANO_DOC,NDOC",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.DATA_XML, )"
         R"(CONDIA_TCE.NDOC)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.DATA_XML, )"
         R"(CONDIA_TCE.NDOC)"},
        {11, "UG,BALCO,CODLO,UO,DATA_XML,ANO_DOC,NDOC,NUMLIQ",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.DATA_XML, )"
         R"(CONDIA_TCE.NDOC)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.DATA_XML, )"
         R"(CONDIA_TCE.NDOC)"},
        {12, "UG,BALCO,CODLO,UO,NDOC,ANO_DOC,ORDPGSEQ,FONGRUPO,VINGRUPO,VINCODIGO,DATA_XML,BANCO,AGENCIA,DVAGENCIA,CONTA_XML,DVCONTA_XML,CONTA_TIPO",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.NDOC, )"
         R"(CONDIA_TCE.ORDPGSEQ, CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER) AS "FONGRUPO", )"
         R"(CONDIA_TCE.VINGRUPO, CONDIA_TCE.VINCODIGO, CONDIA_TCE.DATA_XML, CONDIA_TCE.BANCO, )"
         R"(CONDIA_TCE.AGENCIA, CONDIA_TCE.DVAGENCIA, CONDIA_TCE.CONTA_XML, CONDIA_TCE.DVCONTA_XML, )"
         R"(CONDIA_TCE.CONTA_TIPO)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO,CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.NDOC, )"
         R"(CONDIA_TCE.ORDPGSEQ, CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER), )"
         R"(CONDIA_TCE.VINGRUPO, CONDIA_TCE.VINCODIGO, CONDIA_TCE.DATA_XML, CONDIA_TCE.BANCO, )"
         R"(CONDIA_TCE.AGENCIA, CONDIA_TCE.DVAGENCIA, CONDIA_TCE.CONTA_XML, CONDIA_TCE.DVCONTA_XML, )"
         R"(CONDIA_TCE.CONTA_TIPO)"},
        {13, "UG,BALCO,CODLO,UO,DATA_XML,ANO_DOC,NDOC",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.DTREF, )"
         R"(CONDIA_TCE.NDOC, CONDIA_TCE.ANO_DOC)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.DTREF, )"
         R"(CONDIA_TCE.NDOC, CONDIA_TCE.ANO_DOC)"},
        {14, "UG,BALCO,CODLO,UO,DATA_XML,ANO_DOC,NDOC",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.DATA_XML, )"
         R"(CONDIA_TCE.NDOC, CONDIA_TCE.ANO_DOC)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.DATA_XML, )"
         R"(CONDIA_TCE.NDOC, CONDIA_TCE.ANO_DOC)"},
        {15, "UG,BALCO,CODLO,UO,NDOC,ANO_DOC,DATA_XML,BANCO,AGENCIA,DVAGENCIA,CONTA_XML,DVCONTA_XML,CONTA_TIPO,ORDPGSEQ",
         R"(CONDIA_TCE.UG,CONDIA_TCE.BALCO,CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.NDOC, )"
         R"(CONDIA_TCE.ANO_DOC, CONDIA_TCE.DATA_XML, CONDIA_TCE.BANCO, CONDIA_TCE.AGENCIA, )"
         R"(CONDIA_TCE.DVAGENCIA, CONDIA_TCE.CONTA_XML, CONDIA_TCE.DVCONTA_XML, )"
         R"(CONDIA_TCE.CONTA_TIPO, CONDIA_TCE.ORDPGSEQ)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.NDOC, )"
         R"(CONDIA_TCE.ANO_DOC, CONDIA_TCE.DATA_XML, CONDIA_TCE.BANCO, CONDIA_TCE.AGENCIA, )"
         R"(CONDIA_TCE.DVAGENCIA, CONDIA_TCE.CONTA_XML, CONDIA_TCE.DVCONTA_XML, )"
         R"(CONDIA_TCE.CONTA_TIPO, CONDIA_TCE.ORDPGSEQ)"},
        {16, "UG,BALCO,CODLO,UO,DATA_XML,ANO_DOC,NDOC,NUMLIQ",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.DATA_XML, )"
         R"(CONDIA_TCE.NDOC, CONDIA_TCE.ANO_DOC)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.DATA_XML, )"
         R"(CONDIA_TCE.NDOC, CONDIA_TCE.ANO_DOC)"},
        {17, "UG,BALCO,CODLO,UO,DATA_XML,ANO_DOC,NDOC,FORN_TIPO,FORN_IDENT",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.DATA_XML, )"
         R"(CONDIA_TCE.NDOC, CONDIA_TCE.FORN_IDENT)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.CODLO, CONDIA_TCE.UO, CONDIA_TCE.DATA_XML, )"
         R"(CONDIA_TCE.NDOC, CONDIA_TCE.FORN_IDENT)"},
        {18, "UG,BALCO,ORGAORECEBEDOR",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.ORGAORECEBEDOR)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.ORGAORECEBEDOR)"},
        {19, "UG,BALCO,ORGAOCONCESSOR",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.ORGAOCONCESSOR)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, CONDIA_TCE.ORGAOCONCESSOR)"},
        {20, "UG,BALCO,ISF",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, COALESCE(CONDIA_TCE.ISF, )"
         R"(CONPLA_TCE.IDENTIFICADOR_SUP_FINAN) AS ISF, CONDIA_TCE.NDOC, CONDIA_TCE.ANO_DOC, )"
         R"(CONDIA_TCE.CODLO)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, COALESCE(CONDIA_TCE.ISF, )"
         R"(CONPLA_TCE.IDENTIFICADOR_SUP_FINAN), CONDIA_TCE.NDOC, CONDIA_TCE.ANO_DOC, CONDIA_TCE.CODLO)"},
        {21, "UG,BALCO,ISF",
         R"(CONDIA_TCE.UG,CONDIA_TCE.BALCO, COALESCE(CONDIA_TCE.ISF, )"
         R"(CONPLA_TCE.IDENTIFICADOR_SUP_FINAN) AS ISF)",
         R"(CONDIA_TCE.UG, CONDIA_TCE.BALCO, COALESCE(CONDIA_TCE.ISF, )"
         R"(CONPLA_TCE.IDENTIFICADOR_SUP_FINAN))"},
    };
    // The fixture is built after the table, for an RR 2014 client whose row in States keeps RR's
    // own chart.
    PcaspHost h("RR", "2014", States);
    const auto rr = engine(h, "RR", "2014");
    for (const Answer &a : answers) {
        SCOPED_TRACE(a.kind);
        EXPECT_EQ(rr->GetCampos(a.kind, "A").toStringList(), QString(a.columns).split(','));
        EXPECT_EQ(rr->GetCampos(a.kind, "S").toString().toStdString(), a.select);
        if (a.group)
            EXPECT_EQ(rr->GetCampos(a.kind, "G").toString().toStdString(), a.group);
        else
            EXPECT_FALSE(rr->GetCampos(a.kind, "G").isValid());
    }
}

// The factory takes the client's state and year from the HostDatabase, so its engine reports RR. A
// second engine() call returns the same pointer, and a successful creation shows no dialog.
TEST(Pcasp, TheFactoryKeepsOneEngine)
{
    PcaspHost h("RR", "2014", States);
    PcaspEngineFactory pcasp(*h.dm);
    const auto e = pcasp.engine();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetUFPlano(), "RR");
    EXPECT_EQ(pcasp.engine(), e);
    EXPECT_TRUE(h.dialogs.calls.isEmpty());
}

// When creation fails, the factory returns null, shows the failure through the dialogs and ends
// the program. ScriptedDialogs records these in calls and ended.
TEST(Pcasp, AnEngineThatCannotBeCreatedEndsTheProgram)
{
    {
        SCOPED_TRACE("year of an RR client that is no number");
        PcaspHost h("RR", "2014");
        TestDatabase::exec(h.host.hostDb, "UPDATE CADCLI SET MEXER = 'ABCD';");
        // The client row was changed after create() read it, so reopenCliente() is called before
        // the factory asks for the year.
        ASSERT_TRUE(h.dm->reopenCliente());
        EXPECT_FALSE(PcaspEngineFactory(*h.dm).engine());
        ASSERT_FALSE(h.dialogs.calls.isEmpty());
        EXPECT_EQ(h.dialogs.calls[0].text, "'ABCD' não é um valor inteiro válido");
        EXPECT_TRUE(h.dialogs.ended);
    }
    {
        SCOPED_TRACE("PCASP database missing");
        TestDir dir;
        // The third argument builds the host without a PCASP database, as the trace names. This
        // client row has no CLNT1.
        TestHost host(dir, "2014", false);
        TestDatabase::exec(host.hostDb, "INSERT INTO CADCLI (MEXER, EST) VALUES ('2014', 'RR');");
        ScriptedDialogs d;
        HostDatabase dm(host.env, d);
        ASSERT_TRUE(dm.create());
        EXPECT_FALSE(PcaspEngineFactory(dm).engine());
        // Exactly two dialog calls come back: the message, compared only up to its first carriage
        // return, then an end call.
        ASSERT_EQ(d.calls.size(), 2);
        EXPECT_EQ(d.calls[0].text.section('\r', 0, 0),
                  "Base de Dados do sistema não encontrada TCE_PCASP.FDB!!! O Sistema será finalizado.");
        EXPECT_EQ(d.calls[1].kind, "end");
    }
}
