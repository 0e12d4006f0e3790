/*
 * Tests the twenty numbered consistency checks that an export run goes through before any file is
 * written. Each test builds a ChecksHost, a database that passes every check, and adds rows that
 * plant one fault or one near miss. ChecksHost::run drives a fresh ExportRun and records which
 * check ended it and the pendencias it left. ScriptedDialogs replays the scripted answers and
 * choices and records every dialog call and report, in order. The tests compare the outcome, the
 * ending check's number, the last dialog's kind, caption, text and icon, and the titles, sections,
 * blocks and rows of the reports. Some tests call Checks helpers directly: journalReaches,
 * splitSagresNumber, moneyText and ordersWithoutApportionmentRows.
 */
#include <QDir>
#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "config/PathResolver.h"
#include "export/checks/CheckSupport.h"
#include "export/checks/Checks.h"

namespace {

using Icon = UserDialogs::Icon;

// Entity 1 (type 2, managing unit 101, unit 020100) with one expense card,
// on a host that passes every check; extra rows plant one fault.
struct ChecksHost : ExportHost {
    // The base host gets two scripts: the client and passing rows with both entities, unit 020100
    // and card 1, then extra. The fault cases rely on extra running second, since their UPDATE and
    // DELETE statements act on the passing rows. With the default empty extra the host passes
    // every check.
    explicit ChecksHost(const QString &extra = QString())
        : ExportHost({ClientRow + PassingChecksRows +
                          "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) "
                          "VALUES (1, 'PREFEITURA', 2, 101, '020100');\n"
                          "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) "
                          "VALUES (2, 'CAMARA', 2, 102, '010100');\n"
                          "INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('020100', 'GABINETE', '101');\n"
                          "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA, BALCO) "
                          "VALUES (1, 1, '020100', 'N', '33903000');\n",
                      extra})
    {
        // A failure to write the court parameter tables is only an EXPECT failure with the error
        // text, so the host is still built. The run then fails at check 8, which is where those
        // files are loaded.
        QString error;
        EXPECT_TRUE(writeCourtTables(host.env, &error)) << error.toStdString();
    }

    // Each call builds a new ExportRun with the full check list, so no state of one run reaches
    // the next. configure runs after setChecks, so it may replace the list or register writers.
    // change edits the default options for the month, entity "1" and "PREFEITURA" before the run
    // starts.
    RunOutcome run(int month, const std::function<void(ExportOptions &)> &change = {},
                   const std::function<void(ExportRun &)> &configure = {})
    {
        // dialogs belongs to the host and is not reset here, so two runs on one host add to the
        // same list of calls and reports.
        ExportRun r(*dm, dialogs);
        r.setChecks(consistencyChecks());
        if (configure)
            configure(r);
        ExportOptions o = options(month, QStringLiteral("1"), QStringLiteral("PREFEITURA"));
        if (change)
            change(o);
        const RunOutcome outcome = r.run(o);
        // Read after the run; the clean-host tests expect 0 when no check ended it.
        endedBy = r.endedBy().number;
        pendencias = r.pendencias();
        return outcome;
    }

    // The folder the "TD" key resolves to for this host. The court-table tests delete, damage or
    // remove the parameter files there.
    QString tablesFolder() const { return resolvePath(host.env, QStringLiteral("TD")).path; }

    // Replaced by each call to run, so it only ever holds the findings of the latest run.
    QList<PendenciaEntry> pendencias; // of the last run

    // Keeps the recorded calls of one kind ("question", "choose", "message" or "report") in the
    // order they were made. An unknown kind gives an empty list.
    QList<ScriptedDialogs::Call> callsOf(const QString &kind) const
    {
        QList<ScriptedDialogs::Call> out;
        for (const ScriptedDialogs::Call &c : dialogs.calls)
            if (c.kind == kind)
                out << c;
        return out;
    }

    // The number of the check that ended the last run, or 0 when none did.
    int endedBy = 0;
};

// Wraps UTF-8 text in double quotes, the way menu names appear inside check messages:
// quoted("Relacionamentos") gives "\"Relacionamentos\"".
QString quoted(const char *text)
{
    return QLatin1Char('"') + QString::fromUtf8(text) + QLatin1Char('"');
}

} // namespace

// Pins both the order of the checks in the list and the order in which a run calls them.
TEST(Checks, RegisteredInTheirRunOrder)
{
    // The checks in the order the run must meet them, by what each looks at.
    const QStringList expected = {
        "versão das tabelas",
        "unidades orçamentárias duplicadas (janeiro)",
        "CPF do contador",
        "CPF do gestor",
        "restos a pagar de unidade inexistente",
        "unidades orçamentárias duplicadas",
        "agentes políticos, ordenadores e gestores cadastrados",
        "tabelas de parâmetros do TCE",
        "categorias econômicas sem código do TCE",
        "pagamentos sem especificação do empenho",
        "ordens de pagamento sem rateio",
        "rateio diferente dos pagamentos",
        "ordens de pagamento com vários cheques ou contas",
        "diário atualizado até o mês",
        "restos a pagar com data de empenho no exercício",
        "entidades relacionadas ao SAGRES",
        "agência e conta do SAGRES das contas bancárias",
        "lançamentos sem sequência do SAGRES",
        "contas bancárias sem classificação do TCE",
        "fichas da execução diferentes do orçamento",
    };
    // Each number must equal its position plus one, so the list runs from 1 to 20 with no gaps and
    // no repeats.
    const QList<ConsistencyCheck> checks = consistencyChecks();
    QStringList names;
    for (int i = 0; i < checks.size(); ++i) {
        EXPECT_EQ(checks[i].number, i + 1);
        names << checks[i].name;
    }
    EXPECT_EQ(names, expected);
    // A run calls every one of them, in that order, on a host that passes them.
    ChecksHost f;
    QList<int> called;
    // Each copy's run is wrapped so that it logs its number first. c is captured by value before
    // the assignment, so the wrapper calls the original function and not itself.
    QList<ConsistencyCheck> watched = checks;
    for (ConsistencyCheck &c : watched)
        c.run = [&called, c](RunContext &run) {
            called << c.number;
            return c.run(run);
        };
    // Month 1 is used so the January-only check 2 is called as well. The clean host gets through
    // every check and ends with NothingToExport, not EndedByCheck.
    EXPECT_EQ(f.run(1, {}, [&watched](ExportRun &r) { r.setChecks(watched); }), RunOutcome::NothingToExport);
    QList<int> all;
    // The expected trace is 1 through 20, each once and in order.
    for (int n = 1; n <= 20; ++n)
        all << n;
    EXPECT_EQ(called, all);
}

TEST(Checks, CleanHostPassesEveryCheckWithoutAQuestion)
{
    // January brings in check 2, and December brings in the closing entries that check 18 looks
    // at; March is an ordinary month.
    for (int month : {1, 3, 12}) {
        SCOPED_TRACE(month);
        ChecksHost f;
        // When the outcome differs, every recorded dialog text is printed to show which check
        // spoke.
        EXPECT_EQ(f.run(month), RunOutcome::NothingToExport) << f.dialogs.texts().join("\n").toStdString();
        EXPECT_EQ(f.endedBy, 0);
        // A passing host must not ask anything, offer a choice or show a report.
        EXPECT_TRUE(f.callsOf("question").isEmpty());
        EXPECT_TRUE(f.callsOf("choose").isEmpty());
        EXPECT_TRUE(f.dialogs.reports.isEmpty());
    }
}

// Checks that end the run with a message and nothing else.
TEST(Checks, FaultsThatEndTheRunWithTheirMessage)
{
    // A lone carriage return is the line break these messages use. fixEntities instead starts with
    // "\r\r\n" before its menu hint.
    const QString cr = "\r";
    const QString fixEntities = "\r\r\nPara Corrigir Acesse o Menu " + quoted("Relacionamentos") + " item " +
                                quoted("Relacionamento das Entidades (UG./UO.)");
    const QString journalLate =
        "A data final informada para geração dos arquivos é maior que a ultima data encontrada nos\r"
        "lançamentos do Diário [ZELT], esses arquivos só poderão ser gerados no período informado após\r"
        "efetuar os lançamentos de rotina para o mesmo período!";
    const QString noSequence = "Existem Lançamentos de Rotina sem Identificação para o SAGRES, para Corrigir...\r\n"
                               "Efetue Novamente os Lançamentos de Rotina no Módulo Diário/Razão para o Perído!\r\n\r\n"
                               "Se o Problema Persistir Entre em Contato com o Suporte";
    // A journal row with a NULL sequence, date %1 and IE %2 on entity 1. The journal cases replace
    // "NULL, '2014" (or 2013) with "1, '2014", so the row gets a sequence and only its date
    // matters. For example, arg("2014-02-28").arg(10) gives "VALUES (NULL, '2014-02-28', ..., 10,
    // 1)", which then becomes "VALUES (1, '2014-02-28', ...".
    const QString unsequencedLine = "INSERT INTO CONDIA_TCE (SEQ_SAGRES, DATAE, BALCO, DEBIT, CREDI, IE, UG) "
                                    "VALUES (NULL, '%1', '111110200', 10, 0, %2, 1);\n";
    struct Case {
        const char *name;
        QString rows;
        int month;
        int check;
        QString caption;
        QString text;
        Icon icon;
    };
    // Each case gives the planted rows, the month, the check that must end the run, and that
    // check's exact caption, text and icon. Version 7210 and a missing VERSAO row both fail check
    // 1 with minimum 7211. A journal ending in February, in the December before, or empty fails
    // check 14 for March. One caption differs from the others only by its spaces, and the test
    // holds it to that exact text.
    const QList<Case> cases = {
        {"version 7210", "UPDATE VERSAO SET NROSCRIPT = 7210;\n", 3, 1, "Atenção",
         "O TABDEF está desatualizado, faça a Atualização Antes de Continuar!\rVersão mínima é a 7211!",
         Icon::Information},
        {"no version row", "DELETE FROM VERSAO;\n", 3, 1, "Atenção",
         "O TABDEF está desatualizado, faça a Atualização Antes de Continuar!\rVersão mínima é a 7211!",
         Icon::Information},
        {"no register at all",
         "DELETE FROM TCEPI_GESTOR;\nDELETE FROM TCEPI_ORDENADOR;\nDELETE FROM TCEPI_AGENTEPOLITICO;\n", 3, 7,
         "Lançamento interrompido!!!",
         "Não foi Encontrado Nenhum Agente Político Cadastro, Cadastre-os antes de Continuar!" + cr + "Acesse o Menu " +
             quoted("Cadastros Auxiliares") + " > " + quoted("Cadastro de Agentes Políticos"),
         Icon::Warning},
        {"no ordainer", "DELETE FROM TCEPI_ORDENADOR;\n", 3, 7, "Lançamento interrompido!!!",
         "Não foi Encontrado Nenhum Ordenador de Despesa Cadastro, Cadastre-os antes de Continuar!" + cr +
             "Acesse o Menu " + quoted("Cadastros Auxiliares") + " > " + quoted("Cadastro de Ordenadores de Despesas"),
         Icon::Warning},
        {"no manager", "DELETE FROM TCEPI_GESTOR;\n", 3, 7, "Lançamento interrompido!!!",
         "Não foi Encontrado Nenhum Gestor Cadastro, Cadastre-os antes de Continuar!" + cr + "Acesse o Menu " +
             quoted("Cadastros Auxiliares") + " > " + quoted("Cadastro de Gestores"),
         Icon::Warning},
        {"payment apportioned to no commitment",
         "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, COMP, DTPAG) VALUES (1, 7, 1, 'S', '2014-03-10');\n"
         "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA) VALUES (NULL, 1, 1);\n",
         3, 10, "Lançamento interrompido!!!",
         "Foram encontrados alguns pagamentos sem especificação do empenho!\rEntre no módulo contas, no menu " +
             quoted("Conta Corrente") + " - " + quoted("6-Ordem de pagamento") + " - " +
             quoted("6-Efetuar Rateio dos cheques p/ empenhos"),
         Icon::Warning},
        {"journal ends the month before",
         "DELETE FROM CONDIA_TCE;\n" + unsequencedLine.arg("2014-02-28").arg(10).replace("NULL, '2014", "1, '2014"), 3,
         14, "TCE-RR", journalLate, Icon::Information},
        {"journal ends in December of the year before",
         "DELETE FROM CONDIA_TCE;\n" + unsequencedLine.arg("2013-12-31").arg(10).replace("NULL, '2013", "1, '2013"), 3,
         14, "TCE-RR", journalLate, Icon::Information},
        {"empty journal", "DELETE FROM CONDIA_TCE;\n", 3, 14, "TCE-RR", journalLate, Icon::Information},
        {"no entity related to SAGRES codes", "UPDATE TABEMPRESA SET CODAUDESP = 0;\n", 3, 16, "TCE-RR",
         "Nenhuma Entidade foi Relacionada com os Códigos do SAGRES " + fixEntities, Icon::Information},
        {"no entity related to units", "UPDATE TABEMPRESA SET CODLO_TCE = NULL;\n", 3, 16, " TCE - RR ",
         "Nenhuma Entidade foi Relacionada com as Unidades Orçamentárias do ZELT " + fixEntities, Icon::Information},
        {"routine entry without sequence", unsequencedLine.arg("2014-03-12").arg(10), 3, 18, "TCE-RR", noSequence,
         Icon::Information},
        {"December closing entry without sequence", unsequencedLine.arg("2014-12-31").arg(40), 12, 18, "TCE-RR",
         noSequence, Icon::Information},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChecksHost f(c.rows);
        // Every case must end on its own check; an earlier check ending the run would show up in
        // the endedBy comparison.
        EXPECT_EQ(f.run(c.month), RunOutcome::EndedByCheck);
        EXPECT_EQ(f.endedBy, c.check);
        // ASSERT rather than EXPECT, because last() on an empty call list would be undefined.
        ASSERT_FALSE(f.dialogs.calls.isEmpty());
        // The ending message must be the very last dialog, with nothing shown after it.
        const ScriptedDialogs::Call last = f.dialogs.calls.last();
        EXPECT_EQ(last.kind, "message");
        EXPECT_EQ(last.caption, c.caption);
        EXPECT_EQ(last.text, c.text);
        EXPECT_EQ(last.icon, c.icon);
        // Nothing is written when a check ends the run.
        EXPECT_TRUE(filesUnder(f.out).isEmpty());
    }
}

// Rows that come close to a fault but must not end the run.
TEST(Checks, NearMissesLetTheRunGoOn)
{
    struct Case {
        const char *name;
        QString rows;
        int month;
    };
    // Version 7211 is exactly the minimum. A journal reaching 2014-03-05 counts for March because
    // only the year and month are compared. An unsequenced closing entry (IE 40) matters only in
    // December. An unsequenced entry of entity 2 is outside this run. A payment order with a full
    // apportionment row passes.
    const QList<Case> cases = {
        {"version 7211", "UPDATE VERSAO SET NROSCRIPT = 7211;\n", 3},
        {"journal reaches the middle of the month",
         "DELETE FROM CONDIA_TCE;\nINSERT INTO CONDIA_TCE (SEQ_SAGRES, DATAE, BALCO, IE, UG) "
         "VALUES (1, '2014-03-05', '111110200', 10, 1);\n",
         3},
        // Closing entries are only asked for in December.
        {"closing entry without sequence before December",
         "INSERT INTO CONDIA_TCE (SEQ_SAGRES, DATAE, BALCO, IE, UG) VALUES (NULL, '2014-03-31', '111110200', 40, 1);\n",
         3},
        {"entry without sequence of another entity",
         "INSERT INTO CONDIA_TCE (SEQ_SAGRES, DATAE, BALCO, IE, UG) VALUES (NULL, '2014-03-12', '111110200', 10, 2);\n",
         3},
        {"payment order apportioned",
         "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, COMP, DTPAG) VALUES (1, 7, 1, 'S', "
         "'2014-03-10');\nINSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, ITEM, "
         "DTLAN, VALOR) VALUES (1, 1, 1, 10, '99999', '2014-03-10', 5);\n",
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChecksHost f(c.rows);
        // On failure every dialog text is printed, naming the check that stopped.
        EXPECT_EQ(f.run(c.month), RunOutcome::NothingToExport) << f.dialogs.texts().join("\n").toStdString();
    }
}

// journalReaches checks only the year and month of the journal's last date against the end of the
// period. Any day of March 2014, or any later year, reaches March 31. February 28 and December of
// the year before do not. A null QVariant, as for an empty journal, never reaches.
TEST(Checks, JournalComparesYearAndMonth)
{
    const QDate march(2014, 3, 31);
    EXPECT_TRUE(Checks::journalReaches(QDate(2014, 3, 1), march));
    EXPECT_TRUE(Checks::journalReaches(QDate(2015, 1, 2), march));
    EXPECT_FALSE(Checks::journalReaches(QDate(2014, 2, 28), march));
    EXPECT_FALSE(Checks::journalReaches(QDate(2013, 12, 31), march));
    EXPECT_FALSE(Checks::journalReaches(QVariant(), march));
}

// The contador CPF is check 3 and the gestor CPF is check 4. Both must hold digits, and both stop
// with caption "Atenção".
TEST(Checks, CpfFieldsMustHoldDigits)
{
    struct Case {
        const char *name;
        std::function<void(ExportOptions &)> change;
        int check;
        const char *text;
    };
    // The input-mask placeholder has separators but no digit, so it counts as missing, just like
    // an empty string.
    const QList<Case> cases = {
        {"accountant", [](ExportOptions &o) { o.cpfContador = "___.___.___-__"; }, 3,
         "Informe o CPF do Contador Responsável pela Geração dos Arquivos!!"},
        {"manager", [](ExportOptions &o) { o.cpfGestor = ""; }, 4,
         "Informe o CPF do Gestor Responsável pela Geração dos Arquivos!!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChecksHost f;
        EXPECT_EQ(f.run(3, c.change), RunOutcome::EndedByCheck);
        EXPECT_EQ(f.endedBy, c.check);
        EXPECT_EQ(f.dialogs.calls.last().text, QString::fromUtf8(c.text));
        EXPECT_EQ(f.dialogs.calls.last().caption, QString::fromUtf8("Atenção"));
    }
    // Only presence is tested: a CPF with wrong check digits passes.
    ChecksHost f;
    // A CPF with digits but wrong check digits still lets the run reach NothingToExport.
    EXPECT_EQ(f.run(3, [](ExportOptions &o) { o.cpfGestor = "123.456.789-00"; }), RunOutcome::NothingToExport);
}

namespace {

// Unit 020100 on a card of entity 1 and on a card of entity 2: one code in
// two entities.
QString unitInTwoEntities(const QString &code)
{
    // Apostrophes are doubled, so a code such as 02'02 stays inside its SQL string literal.
    QString c = code;
    c.replace("'", "''");
    // The unit gets CODAUDESP '101' like the host's own unit. Card 21 belongs to entity 1 and card
    // 22 to entity 2, so the code appears in two entities.
    return "INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('" + c +
           "', 'SECRETARIA', '101');\n"
           "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (21, 1, '" +
           c +
           "', 'N');\n"
           "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (22, 2, '" +
           c + "', 'N');\n";
}

// The exact text check 6 shows before it ends the run. It is compared character for character,
// spelling included.
const QString UnitsMessage = QString::fromUtf8(
    "Existem Unidade Orçamentárias Duplicadas,\r"
    "Verifique os Restos à Pagar que possam estar Em Entidade Diferentes com a Mesma Undiade Orçamentária,\r"
    "Verifique Também se não Existema Mais de Um Agente Político Cadastra para a Mesma Unidade Orçamentária,\r"
    "Verifique se a mesma unidade orçamentária não consta em mais de uma entidade!");

// The question the January check 2 asks about the same units.
const QString UnitsQuestion =
    QString::fromUtf8("Foi Encontrado Problemas com as Unidades Orçamentárias!, Deseja Interromper a Exportação?");

} // namespace

TEST(Checks, DuplicateUnitsStopEveryMonthWithTheirReports)
{
    // A code holding an apostrophe neither breaks the test nor escapes it.
    for (const QString &code : {QString("020200"), QString("02'02"), QString("02%")}) {
        SCOPED_TRACE(code.toStdString());
        ChecksHost f(unitInTwoEntities(code));
        EXPECT_EQ(f.run(3), RunOutcome::EndedByCheck);
        // March skips the January check 2, so the duplicate units end the run at check 6 with a
        // message and no question.
        EXPECT_EQ(f.endedBy, 6);
        EXPECT_TRUE(f.callsOf("question").isEmpty());
        ASSERT_EQ(f.callsOf("message").size(), 1);
        EXPECT_EQ(f.callsOf("message").first().text, UnitsMessage);
        // Two reports: commitments per unit, then cards per unit.
        ASSERT_EQ(f.dialogs.reports.size(), 2);

        const Report &units = f.dialogs.reports[0];
        EXPECT_EQ(units.title, QString::fromUtf8("RELAÇÃO DE EMPENHO COM UNIDADE ORÇAMENTÁRIA DIFERENTE"));
        EXPECT_EQ(units.subtitles,
                  QStringList{"OU GESTORES / ORDENADORES IGUAIS COM DUAS OU MAIS UNIDADES ORÇAMENTÁRIAS"});
        EXPECT_EQ(units.clientName, "PREFEITURA DE TESTE");
        EXPECT_EQ(units.exerciseLine, QString::fromUtf8("Exercício: 2014"));
        EXPECT_EQ(units.columns, QStringList({"Unidade", "Empenho", "Data do Emp.", "Entidade", "TIPO", "Gestor"}));
        // Only the duplicated code, once per entity; the unit's own rows need no fix.
        QList<QStringList> rows = units.rows;
        // Sorted by the entity column (index 3), so the test does not depend on the order the
        // report lists them in.
        std::sort(rows.begin(), rows.end(), [](const QStringList &a, const QStringList &b) { return a[3] < b[3]; });
        // Only the duplicated code appears, one row per entity. Unit 020100 is on entity 1 alone,
        // so it is not listed.
        EXPECT_EQ(rows, QList<QStringList>({{code, "0", "01/01/2014", "1 - PREFEITURA", "OK", ""},
                                            {code, "0", "01/01/2014", "2 - CAMARA", "OK", ""}}));

        const Report &cards = f.dialogs.reports[1];
        EXPECT_EQ(cards.title,
                  QString::fromUtf8("RELAÇÃO DE UNIDADES ORÇAMENTÁRIAS QUE CONSTAM EM MAIS DE UMA ENTIDADE"));
        ASSERT_EQ(cards.sections.size(), 1);
        EXPECT_EQ(cards.sections[0].heading, "LISTA DE FICHAS PARA UNIDADE: " + code);
        EXPECT_EQ(cards.sections[0].columns, QStringList({"Sagres", "Unidade", "Ficha", "Entidade"}));
        // One section per duplicated code, with each card's number and its entity number joined to
        // the unit name.
        EXPECT_EQ(cards.sections[0].rows,
                  QList<QStringList>({{"101", code, "21", "1 - SECRETARIA"}, {"101", code, "22", "2 - SECRETARIA"}}));
    }
}

TEST(Checks, JanuaryAsksAboutUnitsAndNoStillStops)
{
    {
        // "No" to the January question: the monthly test finds the same units.
        ChecksHost f(unitInTwoEntities("020200"));
        // In January a "No" lets check 2 go on (goOn 1). Check 6 then finds the same units, so
        // there are two messages and four reports: two reports from each check.
        f.dialogs.answers = {UserDialogs::Answer::No};
        EXPECT_EQ(f.run(1), RunOutcome::EndedByCheck);
        EXPECT_EQ(f.endedBy, 6);
        ASSERT_EQ(f.callsOf("question").size(), 1);
        EXPECT_EQ(f.callsOf("question").first().text, UnitsQuestion);
        EXPECT_EQ(f.callsOf("question").first().goOn, 1); // "No" goes on
        EXPECT_EQ(f.callsOf("message").size(), 2);
        EXPECT_EQ(f.dialogs.reports.size(), 4);
    }
    {
        ChecksHost f(unitInTwoEntities("020200"));
        // "Yes" ends the run at check 2, with only that check's two reports shown.
        f.dialogs.answers = {UserDialogs::Answer::Yes};
        EXPECT_EQ(f.run(1), RunOutcome::EndedByCheck);
        EXPECT_EQ(f.endedBy, 2);
        EXPECT_EQ(f.dialogs.reports.size(), 2);
    }
}

TEST(Checks, DuplicateCodeOutsideTheConflictListLetsTheRunGoOn)
{
    // Unit 029000 is on no ordinary card. A commitment of entity 1 names it
    // as its unit of the year before, and so does a payable on a card of an
    // entity that does not exist: the unit list has the code twice, but the
    // conflict list leaves both rows out.
    ChecksHost f("INSERT INTO TABUNIDADE (CODLO, NOME) VALUES ('029000', 'EXTINTA');\n"
                 "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (5, 1, '029000', 'S');\n"
                 "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO) VALUES (6, 99, 'N', '32110000');\n"
                 "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODLO_ANT, DATAE, VADEM) "
                 "VALUES (1, '00001', 5, '029000', '2013-04-01', 0);\n"
                 "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODLO_ANT, DATAE, VADEM) "
                 "VALUES (2, '00002', 6, '029000', '2013-05-01', 100);\n");
    // The run must neither end nor show a report, though TABUNIDADE holds the code twice.
    EXPECT_EQ(f.run(1), RunOutcome::NothingToExport) << f.dialogs.texts().join("\n").toStdString();
    EXPECT_TRUE(f.dialogs.reports.isEmpty());
}

TEST(Checks, PayablesOfMissingUnitsAreReportedAndTheRunGoesOn)
{
    // Commitment 9001 of two entities, each under a unit of its own that is
    // gone; ids that sort apart as text and as numbers.
    ChecksHost f("INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (7, 2, '020100', 'S');\n"
                 "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODLO_ANT, DATAE, VADEM) "
                 "VALUES (10, '10', 1, '029900', '2009-06-01', 500);\n"
                 "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODLO_ANT, DATAE, VADEM) "
                 "VALUES (11, '9', 1, '029900', '2009-06-02', 80);\n"
                 "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODLO_ANT, DATAE, VADEM) "
                 "VALUES (12, '9001', 1, '029800', '2009-06-03', 70);\n"
                 "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODLO_ANT, DATAE, VADEM) "
                 "VALUES (13, '9001', 7, '029700', '2009-06-04', 60);\n");
    // Commitments under vanished units are reported, but the run still reaches NothingToExport
    // with no question asked.
    EXPECT_EQ(f.run(3), RunOutcome::NothingToExport);
    EXPECT_TRUE(f.callsOf("question").isEmpty());
    ASSERT_EQ(f.dialogs.reports.size(), 1);
    const Report &r = f.dialogs.reports[0];
    EXPECT_EQ(r.title, QString::fromUtf8("RELAÇÃO DE PROBLEMAS ENCONTRADOS"));
    // One block per commitment: four commitments give four blocks.
    ASSERT_EQ(r.blocks.size(), 4);
    EXPECT_EQ(r.blocks[0].bandLeftLabel + r.blocks[0].bandLeftValue, "Tipo: EMPENHO");
    EXPECT_EQ(r.blocks[0].bandRightLabel + r.blocks[0].bandRightValue, "ID: 9");
    const QList<QPair<QString, QString>> lines = {
        {"Entidade:", "1"},
        {"CAMPO:", "029900"},
        {"Erro:", "CÓDIGO DA UNIDADE ORÇAMENTÁRIA INEXISTENTE NO EXERCÍCIO ATUAL"},
        {"Solução:", "ALTERE O EMPENHO DE RESTOS A PAGAR INFORMANDO UMA UNIDADE EXISTENTE"}};
    EXPECT_EQ(r.blocks[0].lines, lines);
    QStringList shown;
    for (const ReportBlock &b : r.blocks)
        shown << b.lines[0].second + "|" + b.bandRightValue + "|" + b.lines[1].second;
    // Blocks sort by the id as a number, so 9 comes before 10 even though "10" < "9" as text. The
    // two 9001 blocks follow in entity order, 1 then 2.
    EXPECT_EQ(shown, QStringList({"1|9|029900", "1|10|029900", "1|9001|029800", "2|9001|029700"}));

    // Each block is a finding on its commitment, the fix its "Solução".
    QStringList found;
    // The same findings come back as pendencias with code C05, the commitment's record (table,
    // NEMPG and EMPRESA) and the block's solution, in block order.
    for (const PendenciaEntry &e : f.pendencias)
        found << e.pendencia.code + " " + e.pendencia.record.text() + " | " + e.pendencia.fix;
    const QString fix = " | ALTERE O EMPENHO DE RESTOS A PAGAR INFORMANDO UMA UNIDADE EXISTENTE";
    EXPECT_EQ(found, QStringList({"C05 DESPES NEMPG = '9', EMPRESA = 1" + fix, "C05 DESPES NEMPG = '10', EMPRESA = 1" + fix,
                                  "C05 DESPES NEMPG = '9001', EMPRESA = 1" + fix,
                                  "C05 DESPES NEMPG = '9001', EMPRESA = 2" + fix}));
}

TEST(Checks, CourtTablesLoadInOrderAndStopAtTheFirstMissing)
{
    const QString missing =
        QString::fromUtf8("Para essa versão do Sagres é necessário um arquivo de parâmetros que não foi encontrado!\r"
                          "Atualize o sistema baixando o módulo: \"ZELT - Auxiliares (Tabdef)\"");
    {
        // Only the third file missing: the first two are loaded, then the run ends.
        ChecksHost f;
        // Removing the third of the files loaded in turn makes check 8 stop with the missing-file
        // message.
        ASSERT_TRUE(QFile::remove(QDir(f.tablesFolder()).filePath("VUVUD_CODIGO_APLICACAO_2014.XML")));
        EXPECT_EQ(f.run(3), RunOutcome::EndedByCheck);
        EXPECT_EQ(f.endedBy, 8);
        EXPECT_EQ(f.dialogs.calls.last().text, missing);
        EXPECT_EQ(f.dialogs.calls.last().caption, QString::fromUtf8("Lançamento interrompido!!!"));
        EXPECT_EQ(f.dialogs.calls.last().icon, Icon::Warning);
        // A second run that holds only check 8 shows what was loaded before the stop: Sub and
        // Fonte, but not Aplicacao.
        ExportRun probe(*f.dm, f.dialogs);
        probe.setChecks({{8, "tabelas", Checks::courtTables}});
        EXPECT_EQ(probe.run(f.options(3, "1", "PREFEITURA")), RunOutcome::EndedByCheck);
        EXPECT_TRUE(probe.courtTablesToLoad().has(CourtTables::Sub));
        EXPECT_TRUE(probe.courtTablesToLoad().has(CourtTables::Fonte));
        EXPECT_FALSE(probe.courtTablesToLoad().has(CourtTables::Aplicacao));
    }
    {
        // A file present but damaged names itself and the place of the fault.
        ChecksHost f;
        // The file is cut off in the middle of the FIELD element on its third line, so the parse
        // error must name the file and "linha 3".
        QFile damaged(QDir(f.tablesFolder()).filePath("VUVUD_FONTE_RECURSO_2014.XML"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("<?xml version=\"1.0\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>\n<FIELD attrname=");
        damaged.close();
        EXPECT_EQ(f.run(3), RunOutcome::EndedByCheck);
        EXPECT_EQ(f.endedBy, 8);
        const QString text = f.dialogs.calls.last().text;
        EXPECT_TRUE(text.startsWith("O arquivo de parâmetros VUVUD_FONTE_RECURSO_2014.XML não pôde ser lido:"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("VUVUD_FONTE_RECURSO_2014.XML:")) << text.toStdString();
        EXPECT_TRUE(text.contains("linha 3")) << text.toStdString();
    }
    {
        // Loaded by the check, the tables are not read again by the writers:
        // removing the files after the check changes nothing.
        ChecksHost f;
        // A check appended after the twenty (numbered 9) deletes the whole tables folder. The
        // writer registered as "Orcamento" then checks that the tables loaded by check 8 are still
        // held by the run.
        bool present = false;
        f.run(3, {}, [&](ExportRun &run) {
            QList<ConsistencyCheck> checks = consistencyChecks();
            checks << ConsistencyCheck{9, "remove the files", [&f](RunContext &) {
                                           QDir(f.tablesFolder()).removeRecursively();
                                           return CheckOutcome::Continue;
                                       }};
            run.setChecks(checks);
            run.registerWriter("Orcamento", [&present](RunContext &r) {
                // Aplicacao and Fonte "001" must still be present without any file on disk.
                present = r.courtTables().has(CourtTables::Aplicacao) && r.courtTables().containsFonte("001");
                return false;
            });
        });
        // The appended check returns Continue, so no check ended the run.
        EXPECT_EQ(f.endedBy, 0);
        EXPECT_TRUE(present);
    }
}

namespace {

// A question asked with caption, text and icon; goOn 0 when "Yes" goes on.
struct QuestionCase {
    const char *name;
    QString rows;
    int month;
    int check;
    QString caption;
    QString question;
    Icon icon;
    // The answer that ends the run; the other answer lets it go on.
    UserDialogs::Answer stop;
    QStringList reports; // titles, in order
};

} // namespace

TEST(Checks, QuestionsEndTheRunOnlyOnTheirStopAnswer)
{
    // An economic category with NULL COD_TCE, used by a commitment on card 1, is what check 9 asks
    // about.
    const QString commitmentOfCard1 = "INSERT INTO TABCATEC (CATEC, ELEMENTO, DESDOBRO, NOME, COD_TCE) "
                                      "VALUES ('3.3.90.30.77', '30', '77', 'OUTROS MATERIAIS', NULL);\n"
                                      "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CATEC, DATAE, VADEM) "
                                      "VALUES (10, '00010', 1, '3.3.90.30.77', '2014-02-03', 100);\n";
    // Payment order 5 is split into two apportionment rows on accounts 1 and 2 with cheques 100
    // and 101. Check 13 lists it in its report and then asks.
    const QString severalCheques =
        "INSERT INTO DESFOR (CODIF, NOME) VALUES (1, 'COMERCIAL NORTE');\n"
        "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, NOME) VALUES ('100', '1', 'GERAL');\n"
        "INSERT INTO DESCON (CONTA, CONTAC, CLASSPI, EMPRESA, AGENCIA_XML, CONTA_XML) "
        "VALUES ('1', '1234-5', '1', 1, '1', '1');\n"
        "INSERT INTO DESCON (CONTA, CONTAC, CLASSPI, EMPRESA, AGENCIA_XML, CONTA_XML) "
        "VALUES ('2', '6789-0', '1', 1, '1', '1');\n"
        "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, DATAE, VADEM, VINGRUPO, VINCODIGO) "
        "VALUES (10, '00010', 1, 1, '2014-03-03', 150, '100', '1');\n"
        "INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (10, 1, '2014-03-10', 150);\n"
        "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, COMP, DTPAG) VALUES (5, 5, 1, 'S', '2014-03-10');\n"
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, ITEM, CONTA, CHEQN, DTLAN, VALOR) "
        "VALUES (1, 5, 1, 10, '00010', 1, '1', '1', '100', '2014-03-10', 100);\n"
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, ITEM, CONTA, CHEQN, DTLAN, VALOR) "
        "VALUES (2, 5, 1, 10, '00010', 1, '2', '2', '101', '2014-03-10', 50);\n";
    // A payable whose commitment date is 2014-02-03, in the exercise itself, though ANO_RESTO is
    // 2013. This is what check 15 reports.
    const QString payableOfTheYear = "UPDATE DESDIS SET BALCO = '32110000' WHERE FICHA = 1;\n"
                                     "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, DATAE, VADEM, ANO_RESTO) "
                                     "VALUES (10, '00010', 1, '2014-02-03', 1234.5, '2013');\n";
    // For checks 19 and 20 the question is whether to generate anyway, so "No" stops. For the
    // others "Yes" stops.
    const QList<QuestionCase> cases = {
        {"economic category without court code",
         commitmentOfCard1,
         3,
         9,
         "TCE-RR",
         "Para essa versão do Sagres é extramente recomendável \rque seja feito o ralacionamento das categorias "
         "econômicas,\rpara isso acesse nesse módulo o menu \"Relacionamento das Tabelas\" \rsub item "
         "\"Relacionamento das Categorias Econômicas\"\r\rDeseja interromper a Geração dos Arquivos?",
         Icon::Question,
         UserDialogs::Answer::Yes,
         {}},
        {"payment order with two cheques",
         severalCheques,
         3,
         13,
         "Atenção",
         "Deseja interromper a exportação dos Arquivos ?",
         Icon::Information,
         UserDialogs::Answer::Yes,
         {"Relação de Ordens de Pagamentos com mais de um CHEQUE cadastrado"}},
        {"payable committed in the exercise",
         payableOfTheYear,
         3,
         15,
         "Confirmação",
         "Foi Encontrado Problemas nos Restos à Pagar!, Deseja Interromper a Exportação?",
         Icon::Question,
         UserDialogs::Answer::Yes,
         {"RELAÇÃO DE RESTOS A PAGAR COM DATA DE EMPENHO IGUAL A DATA DO EXERCÍCIO"}},
        {"bank account without classification",
         "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, CONTAC, EMPRESA, AGENCIA_XML, CONTA_XML) "
         "VALUES ('7', '001', '1234-5', '12345-6', 1, '1234', '12345');\n",
         3,
         19,
         "Confirmação",
         "Deseja Gerar os Arquivos mesmo Assim?",
         Icon::Question,
         UserDialogs::Answer::No,
         {"RELATORIO DE ERROS - EXPORTAÇÃO SAGRES"}},
        {"card that differs from the budget",
         "INSERT INTO DESORC (FICHA, FUNCAO, DOTAC) VALUES (1, '04', 1000);\n"
         "UPDATE DESDIS SET FUNCAO = '12', DOTAC = 900 WHERE FICHA = 1;\n",
         3,
         20,
         "Confirmação",
         "Deseja Gerar os Arquivos mesmo Assim?",
         Icon::Question,
         UserDialogs::Answer::No,
         {"RELATORIO DE ERROS - EXPORTAÇÃO SAGRES"}},
    };
    for (const QuestionCase &c : cases) {
        // Each case runs once per answer, so both the stop and the go-on path are tested.
        for (const UserDialogs::Answer answer : {UserDialogs::Answer::Yes, UserDialogs::Answer::No}) {
            SCOPED_TRACE(std::string(c.name) + (answer == UserDialogs::Answer::Yes ? " / Sim" : " / Não"));
            ChecksHost f(c.rows);
            f.dialogs.answers = {answer};
            const RunOutcome outcome = f.run(c.month);
            const QList<ScriptedDialogs::Call> questions = f.callsOf("question");
            ASSERT_EQ(questions.size(), 1) << f.dialogs.texts().join("\n").toStdString();
            EXPECT_EQ(questions[0].caption, c.caption);
            EXPECT_EQ(questions[0].text, c.question);
            EXPECT_EQ(questions[0].icon, c.icon);
            // goOn is the index of the answer that goes on: 1 ("No") when "Yes" stops, 0
            // otherwise.
            EXPECT_EQ(questions[0].goOn, c.stop == UserDialogs::Answer::Yes ? 1 : 0);
            QStringList titles;
            for (const Report &r : f.dialogs.reports)
                titles << r.title;
            EXPECT_EQ(titles, c.reports);
            // The question that stops comes last, after its report; a run that
            // goes on ends with its own last word.
            EXPECT_EQ(f.dialogs.calls.last().kind, answer == c.stop ? "question" : "message");
            if (answer != c.stop) {
                EXPECT_EQ(f.dialogs.calls.last().text, "Nenhum Arquivo para Ser Exportado!");
            }
            if (!c.reports.isEmpty()) {
                // Finds the first report and the last question in the call list; the report must
                // come before the question.
                qsizetype report = -1, question = -1;
                for (qsizetype i = 0; i < f.dialogs.calls.size(); ++i) {
                    if (f.dialogs.calls[i].kind == "report" && report < 0)
                        report = i;
                    if (f.dialogs.calls[i].kind == "question")
                        question = i;
                }
                EXPECT_LT(report, question);
            }
            if (answer == c.stop) {
                EXPECT_EQ(outcome, RunOutcome::EndedByCheck);
                EXPECT_EQ(f.endedBy, c.check);
            } else {
                EXPECT_EQ(outcome, RunOutcome::NothingToExport);
            }
        }
    }
}

TEST(Checks, ReportsOfChequesPayablesAccountsAndCards)
{
    {
        // Accounts 7 (entity 2) and 8 (entity 1) lack CLASSPI, while 9 has it. The report gets one
        // section per entity, in entity order, and 9 appears in none.
        ChecksHost f("INSERT INTO DESCON (CONTA, BANCO, AGENCIA, CONTAC, EMPRESA, AGENCIA_XML, CONTA_XML) "
                     "VALUES ('7', '001', '1234-5', '12345-6', 2, '1234', '12345');\n"
                     "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, CONTAC, EMPRESA, AGENCIA_XML, CONTA_XML) "
                     "VALUES ('8', '104', '0001', '555-1', 1, '1', '555');\n"
                     "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, CONTAC, EMPRESA, CLASSPI, AGENCIA_XML, CONTA_XML) "
                     "VALUES ('9', '104', '0001', '556-1', 1, '1', '1', '556');\n");
        // "Yes" to check 19's question means generate anyway, so the run goes on. Its outcome is
        // not checked here.
        f.dialogs.answers = {UserDialogs::Answer::Yes};
        f.run(3);
        ASSERT_EQ(f.dialogs.reports.size(), 1);
        const Report &r = f.dialogs.reports[0];
        EXPECT_EQ(r.subtitles, QStringList{"DETALHAMENTO DAS CONTAS BANCÁRIAS"});
        EXPECT_EQ(r.notes, QStringList({"As Contas listadas abaixo estão sem a classificação do TCE-RR, corrija no "
                                        "cadastro de contas bancárias e depois gere o Diário",
                                        "Novamente para corrigir os lançamentos."}));
        ASSERT_EQ(r.sections.size(), 2);
        EXPECT_EQ(r.sections[0].heading, "Entidade: 1 - PREFEITURA");
        EXPECT_EQ(r.sections[0].columns, QStringList({"Banco", "Agência", "Conta", "Conta Completa"}));
        EXPECT_EQ(r.sections[0].rows, QList<QStringList>({{"104", "0001", "8", "555-1"}}));
        EXPECT_EQ(r.sections[1].heading, "Entidade: 2 - CAMARA");
        EXPECT_EQ(r.sections[1].rows, QList<QStringList>({{"001", "1234-5", "7", "12345-6"}}));
    }
    {
        // Card 1 differs from the budget in FUNCAO (12 against 04), in FONGRUPO (2 against 1) and
        // in DOTAC (900.5 against 1000); SUBFUNCAO matches, so it gets no section. Card 2, with
        // DOTAC 50, is missing from DESORC.
        ChecksHost f(
            "INSERT INTO DESORC (FICHA, FUNCAO, SUBFUNCAO, FONGRUPO, DOTAC) VALUES (1, '04', '122', 1, 1000);\n"
            "UPDATE DESDIS SET FUNCAO = '12', SUBFUNCAO = '122', FONGRUPO = 2, DOTAC = 900.5 WHERE FICHA = 1;\n"
            "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA, DOTAC) VALUES (2, 1, '020100', 'S', 50);\n");
        f.dialogs.answers = {UserDialogs::Answer::Yes};
        EXPECT_EQ(f.run(3), RunOutcome::NothingToExport);
        ASSERT_EQ(f.dialogs.reports.size(), 1);
        const Report &r = f.dialogs.reports[0];
        EXPECT_EQ(r.subtitles, QStringList{"INCONSISTÊNCIA NAS CARACTERISTICAS DA FICHA"});
        EXPECT_EQ(r.notes.size(), 3);
        ASSERT_EQ(r.sections.size(), 4);
        EXPECT_EQ(r.sections[0].heading, "FUNCAO");
        EXPECT_EQ(r.sections[0].columns, QStringList({"FICHA", "FUNCAO EXECUÇÃO", "FUNCAO ORÇAMENTO", "ENTIDADE"}));
        EXPECT_EQ(r.sections[0].rows, QList<QStringList>({{"1", "12", "04", "1"}}));
        EXPECT_EQ(r.sections[1].heading, "FONTE");
        EXPECT_EQ(r.sections[1].rows, QList<QStringList>({{"1", "2", "1", "1"}}));
        EXPECT_EQ(r.sections[2].heading, QString::fromUtf8("DOTAÇÃO COM VALOR DIFERENTE"));
        EXPECT_EQ(r.sections[2].columns,
                  QStringList({"FICHA", "VALOR NA EXECUÇÃO", "VALOR NO ORÇAMENTO", "ENTIDADE", "DIFERENÇA"}));
        // The difference is 1000 − 900.50 = 99.50. Every amount uses a dot for thousands and a
        // comma for decimals.
        EXPECT_EQ(r.sections[2].rows, QList<QStringList>({{"1", "900,50", "1.000,00", "1", "99,50"}}));
        EXPECT_EQ(r.sections[3].heading, QString::fromUtf8("DOTAÇÃO NÃO EXISTE NO ORÇAMENTO"));
        EXPECT_EQ(r.sections[3].columns.size(), 4);
        // A card absent from the budget has an empty budget column.
        EXPECT_EQ(r.sections[3].rows, QList<QStringList>({{"2", "50,00", "", "1"}}));
    }
}

TEST(Checks, PaymentDialogEndsOnEitherButtonAndGoesOnWhenClosed)
{
    const QString rateio = "Foram encontrados alguns pagamentos sem especificação do empenho!\rEntre no módulo contas, "
                           "no menu \"Conta Corrente\" - \"6-Ordem de pagamento\" - \"6-Efetuar Rateio dos cheques p/ "
                           "empenhos\"!";
    const QString empenhos = "Foram encontrados alguns Empenhos com problemas no rateio de pagamento!\rEntre no módulo "
                             "contas, no menu \"Conta Corrente\" - \"6-Ordem de pagamento\" - \"6-Efetuar Rateio dos "
                             "cheques p/ empenhos\"!";
    struct Case {
        const char *name;
        QString rows;
        int check;
        QString text;
        QString warning;
    };
    // Order 3, sequence 17, has no apportionment, which is check 11; its warning names the order
    // by ORDPGSEQ and entity. An apportionment of 100 against 90 paid is check 12. An
    // apportionment whose payment falls in April leaves nothing paid in March, which is also check
    // 12.
    const QList<Case> cases = {
        {"order without apportionment",
         "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, COMP, DTPAG) VALUES (3, 17, 1, 'S', '2014-03-10');\n", 11,
         rateio,
         "Se o Rateio já foi efetuado. Então verifique um possível problema com a ORDEM DE PAGAMENTO N.17 ENTIDADE:1!"},
        {"apportionment other than the payments",
         "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, ITEM, DTLAN, VALOR) "
         "VALUES (1, 3, 1, 10, '00010/2014', '1', '2014-03-10', 100);\n"
         "INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (10, 1, '2014-03-10', 90);\n",
         12, empenhos, "Se o Rateio já foi efetuado. Então verifique um possível problema com o empenho N.00010/2014!"},
        {"apportionment with nothing paid in the month",
         "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, ITEM, DTLAN, VALOR) "
         "VALUES (1, 3, 1, 10, '00011/2014', '1', '2014-03-10', 100);\n"
         "INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (10, 1, '2014-04-10', 100);\n",
         12, empenhos, "Se o Rateio já foi efetuado. Então verifique um possível problema com o empenho N.00011/2014!"},
    };
    for (const Case &c : cases) {
        // Choices 0 and 1 both end the run; only closing the dialog (UserDialogs::Closed) lets it
        // go on.
        for (const int choice : {0, 1, UserDialogs::Closed}) {
            SCOPED_TRACE(std::string(c.name) + " / " + std::to_string(choice));
            ChecksHost f(c.rows);
            f.dialogs.choices = {choice};
            const RunOutcome outcome = f.run(3);
            const QList<ScriptedDialogs::Call> dialogs = f.callsOf("choose");
            ASSERT_EQ(dialogs.size(), 1);
            EXPECT_EQ(dialogs[0].caption, "DIARIO TCE");
            EXPECT_EQ(dialogs[0].text, c.text);
            EXPECT_EQ(dialogs[0].icon, Icon::Information);
            // The dialog declares Closed as its go-on choice.
            EXPECT_EQ(dialogs[0].goOn, UserDialogs::Closed);
            if (choice == UserDialogs::Closed) {
                EXPECT_EQ(outcome, RunOutcome::NothingToExport);
                continue;
            }
            EXPECT_EQ(outcome, RunOutcome::EndedByCheck);
            EXPECT_EQ(f.endedBy, c.check);
            // Choice 1 shows a follow-up warning naming the order or commitment, while choice 0
            // ends on the dialog itself.
            EXPECT_EQ(f.dialogs.calls.last().kind, choice == 1 ? "message" : "choose");
            if (choice == 1) {
                EXPECT_EQ(f.dialogs.calls.last().text, c.warning);
                EXPECT_EQ(f.dialogs.calls.last().caption, QString::fromUtf8("Atenção"));
            }
        }
    }
}

TEST(Checks, BankNumbersSplitAtTheFirstDash)
{
    struct Case {
        const char *text;
        int width;
        const char *number;
        const char *digit;
    };
    // The number keeps only the digits before the first dash, cut to width: "123456789-0" at width
    // 7 gives 1234567, and the dot of "12.345" is dropped. The check digit is the first digit
    // after that dash, skipping other characters, and "0" when there is none: "1234-X" gives 0,
    // "12.345-X6" gives 6 and "12-3-4" gives 3.
    const Case cases[] = {
        {"1234-5", 7, "1234", "5"},
        {"1234-X", 7, "1234", "0"},
        {"1234", 7, "1234", "0"},
        {"12345-67", 20, "12345", "6"},
        {"12.345-X6", 20, "12345", "6"},
        {"123456789-0", 7, "1234567", "0"},
        {"", 7, "", "0"},
        {"-", 7, "", "0"},
        {"12-3-4", 7, "12", "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Checks::SagresNumber n = Checks::splitSagresNumber(c.text, c.width);
        EXPECT_EQ(n.number, c.number);
        EXPECT_EQ(n.digit, c.digit);
    }
}

TEST(Checks, BankSagresFieldsAreFilledOnceAndAFailedSaveIsLogged)
{
    // Accounts 1 and 2 have empty agency and account fields and are filled by the run. Account 3
    // is already filled, so it keeps its values.
    const QString accounts = "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, CONTAC, CLASSPI, EMPRESA) "
                             "VALUES ('1', '001', '1234-5', '12345-67', '1', 1);\n"
                             "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, CONTAC, CLASSPI, EMPRESA) "
                             "VALUES ('2', '001', '1234-X', '999', '1', 1);\n"
                             // Filled already: kept even though the agency changed.
                             "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, CONTAC, CLASSPI, EMPRESA, AGENCIA_XML, "
                             "DVAGENCIA_XML, CONTA_XML, DV_CONTA_XML) "
                             "VALUES ('3', '001', '4321-9', '777-1', '1', 1, '1111', '2', '777', '1');\n";
    // Reads the filled fields of every account, ordered by CONTA, as "conta|agência|dv|conta|dv".
    const auto fields = [](ExportHost &f) {
        QStringList out;
        auto q = f.dm->runQuery("SELECT CONTA, AGENCIA_XML, DVAGENCIA_XML, CONTA_XML, DV_CONTA_XML FROM DESCON "
                                  "ORDER BY CONTA");
        while (q->next())
            out << QStringList{q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                               q->value(3).toString(), q->value(4).toString()}
                       .join('|');
        return out;
    };
    {
        ChecksHost f(accounts);
        EXPECT_EQ(f.run(3), RunOutcome::NothingToExport);
        // Agency 1234-5 with account 12345-67 gives 1234, 5, 12345 and 6. Agency 1234-X with
        // account 999 gives check digits 0 and 0.
        EXPECT_EQ(fields(f), QStringList({"1|1234|5|12345|6", "2|1234|0|999|0", "3|1111|2|777|1"}));
    }
    {
        // The save fails: the run goes on, and the log tells which accounts
        // go without agency and account, and why.
        ChecksHost f(accounts + "CREATE EXCEPTION E_DESCON 'cadastro de contas bloqueado';\n");
        // A trigger that raises E_DESCON before any update of DESCON makes every save of the
        // account fields fail.
        f.exec("CREATE TRIGGER DESCON_BU FOR DESCON ACTIVE BEFORE UPDATE AS BEGIN EXCEPTION E_DESCON; END;\n");
        // A failed save does not end the run; it ends WrittenWithErrors instead.
        EXPECT_EQ(f.run(3), RunOutcome::WrittenWithErrors);
        // Accounts 1 and 2 stay empty, and account 3 needed no save.
        EXPECT_EQ(fields(f), QStringList({"1||||", "2||||", "3|1111|2|777|1"}));
        ExportRun probe(*f.dm, f.dialogs);
        ErrorLog log;
        QString error;
        // LOG_ERROS.XML in the program folder gets one row per account that could not be saved.
        // The solution carries the database exception's text.
        ASSERT_TRUE(log.load(f.host.programFolder + "/LOG_ERROS.XML", &error)) << error.toStdString();
        ASSERT_EQ(log.rows().size(), 2);
        EXPECT_EQ(log.rows()[0].id, "1");
        EXPECT_EQ(log.rows()[1].id, "2");
        EXPECT_EQ(log.rows()[0].tipo, QString::fromUtf8("CONTAS BANCÁRIAS"));
        EXPECT_EQ(log.rows()[0].erro,
                  QString::fromUtf8("AGÊNCIA E CONTA DO SAGRES NÃO GRAVADAS NO CADASTRO DA CONTA BANCÁRIA"));
        EXPECT_TRUE(log.rows()[0].solucao.contains("cadastro de contas bloqueado"))
            << log.rows()[0].solucao.toStdString();
    }
}

// C11 and C14 read the month in statements linear in their rows; on orders,
// apportionments and journals with NULLs, duplicates and nothing at all they
// give what the outer join and the latest date give.
TEST(Checks, LinearStatementsAnswerAsTheOuterJoinAndTheLatestDate)
{
    // The order template takes %1 ORDPG, %2 ORDPGSEQ, %3 COMP and %4 DTPAG. The share template
    // takes %1 ID and %2 ORDPG, always on entity 1.
    const QString order = "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, COMP, DTPAG) VALUES (%1, %2, 1, '%3', '%4');\n";
    const QString share = "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, VALOR) VALUES (%1, %2, 1, 10);\n";
    // Three data sets: nothing at all, a mixed set, and one fully apportioned order that must give
    // no row. In the mixed set the join gives order 1, order 5 twice (two shares without ID),
    // order 6 once and order 7. Order 2 is apportioned, 3 is not 'S' and 4 falls in April.
    const QStringList apportionments = {
        "",
        order.arg(1).arg(11).arg("S", "2014-03-01") + order.arg(2).arg(12).arg("S", "2014-03-31")
            + order.arg(3).arg(13).arg("N", "2014-03-10") + order.arg(4).arg(14).arg("S", "2014-04-01")
            + order.arg(5).arg(15).arg("S", "2014-03-15") + order.arg(6).arg(16).arg("S", "2014-03-16")
            + order.arg(7).arg(17).arg("S", "2014-03-17")
            // 2: apportioned; 5: two shares without ID; 6: one with and one
            // without; a share of no order and one of no number.
            + share.arg("1", "2") + share.arg("NULL", "5") + share.arg("NULL", "5") + share.arg("2", "6")
            + share.arg("NULL", "6") + share.arg("3", "99") + share.arg("NULL", "NULL"),
        order.arg(8).arg(18).arg("S", "2014-03-05") + share.arg("4", "8"),
    };
    for (const QString &rows : apportionments) {
        SCOPED_TRACE(rows.toStdString());
        ChecksHost f(rows);
        QStringList ours;
        f.run(3, {}, [&ours](ExportRun &r) {
            // The check list is replaced by a single check numbered 11 that collects the rows from
            // the helper and always continues.
            r.setChecks({{11, "C11", [&ours](RunContext &run) {
                              for (const QSqlRecord &rec : Checks::ordersWithoutApportionmentRows(run))
                                  ours << rec.value(0).toString() + "|" + rec.value(1).toString() + "|"
                                              + rec.value(2).toString();
                              return CheckOutcome::Continue;
                          }}});
        });
        // The reference statement is the plain LEFT JOIN over March 2014. Its duplicates must be
        // matched too, since the lists are compared whole.
        QStringList outerJoin = tableRows(*f.dm, "SELECT ORDPAG.ORDPG,ORDPAG.ORDPGSEQ,ORDPAG.EMPRESA FROM ORDPAG LEFT "
                                                 "JOIN RATEIO_PAGAMENTO RP ON RP.ORDPG=ORDPAG.ORDPG WHERE ID IS NULL "
                                                 "AND ORDPAG.COMP='S' AND ORDPAG.DTPAG>='01.03.2014' AND "
                                                 "ORDPAG.DTPAG<='31.03.2014'");
        std::sort(outerJoin.begin(), outerJoin.end());
        QStringList sorted = ours;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, outerJoin);
        // The helper's own order must already be the sorted order; with single-digit order
        // numbers, text order and number order agree.
        EXPECT_EQ(ours, sorted) << "by order number";
    }

    const QString line = "INSERT INTO CONDIA_TCE (SEQ_SAGRES, DATAE, BALCO, CREDI, DEBIT) VALUES (1, %1, '1', 0, 0);\n";
    // Seven journals. The empty journal, the NULL-only one, the one ending in December 2013, and
    // the February one with a NULL date all fall short of March, giving the four runs that end.
    const QStringList journals = {
        "",
        line.arg("NULL"),
        line.arg("'2013-12-31'"),
        line.arg("'2014-02-28'") + line.arg("NULL"),
        line.arg("'2014-03-01'"),
        line.arg("'2014-02-01'") + line.arg("'2014-03-31'") + line.arg("'2014-03-31'"),
        line.arg("'2015-01-10'"),
    };
    int ended = 0;
    for (const QString &rows : journals) {
        SCOPED_TRACE(rows.toStdString());
        // Without the passing host's own line of December.
        ChecksHost f("DELETE FROM CONDIA_TCE;\n" + rows);
        const QStringList latest = tableRows(*f.dm, "SELECT MAX(DATAE) FROM CONDIA_TCE");
        // MAX ignores NULL dates. An empty table or all-NULL dates give an empty first value,
        // which counts as not reaching.
        const bool reaches = !latest.isEmpty() && !latest.first().isEmpty() && latest.first() >= "2014-03-01";
        // Only check 14 is installed, so endedBy is 14 or 0 and nothing else.
        f.run(3, {}, [](ExportRun &r) {
            for (const ConsistencyCheck &c : consistencyChecks())
                if (c.number == 14)
                    r.setChecks({c});
        });
        EXPECT_EQ(f.endedBy, reaches ? 0 : 14);
        ended += reaches ? 0 : 1;
    }
    EXPECT_EQ(ended, 4);
}

TEST(Checks, MoneyInReportsIsDecimalText)
{
    // Amounts become text with dot thousands, comma decimals and two places. The double -2.675
    // lies just below -2.675 in binary, yet the test expects -2,68. The 18-digit text keeps its
    // cents, and 999.995 carries over to 1.000,00. Text that is not a number, such as "N/D", comes
    // back as it is, and a null QVariant gives an empty string.
    const QList<std::pair<QVariant, QString>> cases = {
        {QVariant(1234.5), "1.234,50"},
        {QVariant(-2.675), "-2,68"},
        {QVariant(QStringLiteral("9999999999999999.99")), "9.999.999.999.999.999,99"},
        {QVariant(QStringLiteral("-1234567.891")), "-1.234.567,89"},
        {QVariant(QStringLiteral("1.5E+3")), "1.500,00"},
        {QVariant(QStringLiteral("5.551115123125783e-17")), "0,00"},
        {QVariant(qlonglong(100)), "100,00"},
        {QVariant(QStringLiteral("999.995")), "1.000,00"},
        {QVariant(QStringLiteral("N/D")), "N/D"},
        {QVariant(), ""},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(Checks::moneyText(value), expected) << value.toString().toStdString();
}
