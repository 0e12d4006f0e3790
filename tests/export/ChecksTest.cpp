#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "config/PathResolver.h"
#include "export/checks/Checks.h"

namespace {

using Icon = UserDialogs::Icon;

// Entity 1 (type 2, managing unit 101, unit 020100) with one expense card,
// on a host that passes every check; extra rows plant one fault.
struct ChecksHost : ExportHost {
    explicit ChecksHost(const QString &extra = QString())
        : ExportHost({ClientRow + PassingChecksRows
                          + "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) "
                            "VALUES (1, 'PREFEITURA', 2, 101, '020100');\n"
                            "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) "
                            "VALUES (2, 'CAMARA', 2, 102, '010100');\n"
                            "INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('020100', 'GABINETE', '101');\n"
                            "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA, BALCO) "
                            "VALUES (1, 1, '020100', 'N', '33903000');\n",
                      extra})
    {
        QString error;
        EXPECT_TRUE(writeCourtTables(host.env, &error)) << error.toStdString();
    }

    RunOutcome run(int month, const std::function<void(ExportOptions &)> &change = {},
                   const std::function<void(ExportRun &)> &configure = {})
    {
        ExportRun r(*dm, dialogs);
        r.setChecks(consistencyChecks());
        if (configure)
            configure(r);
        ExportOptions o = options(month, QStringLiteral("1"), QStringLiteral("PREFEITURA"));
        if (change)
            change(o);
        const RunOutcome outcome = r.run(o);
        endedBy = r.endedBy().number;
        return outcome;
    }

    QString tablesFolder() const { return RETORNA_CAMINHO(host.env, QStringLiteral("TD")).path; }

    QList<ScriptedDialogs::Call> callsOf(const QString &kind) const
    {
        QList<ScriptedDialogs::Call> out;
        for (const ScriptedDialogs::Call &c : dialogs.calls)
            if (c.kind == kind)
                out << c;
        return out;
    }

    int endedBy = 0;
};

QString quoted(const char *text)
{
    return QLatin1Char('"') + QString::fromUtf8(text) + QLatin1Char('"');
}

} // namespace

TEST(Checks, RegisteredInTheirRunOrder)
{
    const QList<ConsistencyCheck> checks = consistencyChecks();
    ASSERT_EQ(checks.size(), 20);
    for (int i = 0; i < checks.size(); ++i) {
        EXPECT_EQ(checks[i].number, i + 1);
        EXPECT_FALSE(checks[i].name.isEmpty());
    }
}

TEST(Checks, CleanHostPassesEveryCheckWithoutAQuestion)
{
    for (int month : {1, 3, 12}) {
        SCOPED_TRACE(month);
        ChecksHost f;
        EXPECT_EQ(f.run(month), RunOutcome::NothingToExport) << f.dialogs.texts().join("\n").toStdString();
        EXPECT_EQ(f.endedBy, 0);
        EXPECT_TRUE(f.callsOf("question").isEmpty());
        EXPECT_TRUE(f.callsOf("choose").isEmpty());
        EXPECT_TRUE(f.dialogs.reports.isEmpty());
    }
}

// Checks that end the run with a message and nothing else.
TEST(Checks, FaultsThatEndTheRunWithTheirMessage)
{
    const QString cr = "\r";
    const QString fixEntities = "\r\r\nPara Corrigir Acesse o Menu " + quoted("Relacionamentos") + " item "
                                + quoted("Relacionamento das Entidades (UG./UO.)");
    const QString journalLate =
        "A data final informada para geração dos arquivos é maior que a ultima data encontrada nos\r"
        "lançamentos do Diário [ZELT], esses arquivos só poderão ser gerados no período informado após\r"
        "efetuar os lançamentos de rotina para o mesmo período!";
    const QString noSequence =
        "Existem Lançamentos de Rotina sem Identificação para o SAGRES, para Corrigir...\r\n"
        "Efetue Novamente os Lançamentos de Rotina no Módulo Diário/Razão para o Perído!\r\n\r\n"
        "Se o Problema Persistir Entre em Contato com o Suporte";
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
         "Não foi Encontrado Nenhum Agente Político Cadastro, Cadastre-os antes de Continuar!" + cr + "Acesse o Menu "
             + quoted("Cadastros Auxiliares") + " > " + quoted("Cadastro de Agentes Políticos"),
         Icon::Warning},
        {"no ordainer", "DELETE FROM TCEPI_ORDENADOR;\n", 3, 7, "Lançamento interrompido!!!",
         "Não foi Encontrado Nenhum Ordenador de Despesa Cadastro, Cadastre-os antes de Continuar!" + cr
             + "Acesse o Menu " + quoted("Cadastros Auxiliares") + " > "
             + quoted("Cadastro de Ordenadores de Despesas"),
         Icon::Warning},
        {"no manager", "DELETE FROM TCEPI_GESTOR;\n", 3, 7, "Lançamento interrompido!!!",
         "Não foi Encontrado Nenhum Gestor Cadastro, Cadastre-os antes de Continuar!" + cr + "Acesse o Menu "
             + quoted("Cadastros Auxiliares") + " > " + quoted("Cadastro de Gestores"),
         Icon::Warning},
        {"payment apportioned to no commitment",
         "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, COMP, DTPAG) VALUES (1, 7, 1, 'S', '2014-03-10');\n"
         "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA) VALUES (NULL, 1, 1);\n",
         3, 10, "Lançamento interrompido!!!",
         "Foram encontrados alguns pagamentos sem especificação do empenho!\rEntre no módulo contas, no menu "
             + quoted("Conta Corrente") + " - " + quoted("6-Ordem de pagamento") + " - "
             + quoted("6-Efetuar Rateio dos cheques p/ empenhos"),
         Icon::Warning},
        {"journal ends the month before", "DELETE FROM CONDIA_TCE;\n" + unsequencedLine.arg("2014-02-28").arg(10)
                                              .replace("NULL, '2014", "1, '2014"),
         3, 14, "TCE-RR", journalLate, Icon::Information},
        {"journal ends in December of the year before",
         "DELETE FROM CONDIA_TCE;\n" + unsequencedLine.arg("2013-12-31").arg(10).replace("NULL, '2013", "1, '2013"),
         3, 14, "TCE-RR", journalLate, Icon::Information},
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
        EXPECT_EQ(f.run(c.month), RunOutcome::EndedByCheck);
        EXPECT_EQ(f.endedBy, c.check);
        ASSERT_FALSE(f.dialogs.calls.isEmpty());
        const ScriptedDialogs::Call last = f.dialogs.calls.last();
        EXPECT_EQ(last.kind, "message");
        EXPECT_EQ(last.caption, c.caption);
        EXPECT_EQ(last.text, c.text);
        EXPECT_EQ(last.icon, c.icon);
        // Nothing is written when a check ends the run.
        EXPECT_TRUE(filesUnder(f.out).isEmpty());
    }
}

TEST(Checks, NearMissesLetTheRunGoOn)
{
    struct Case {
        const char *name;
        QString rows;
        int month;
    };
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
        {"payment order apportioned", "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, COMP, DTPAG) VALUES (1, 7, 1, 'S', "
                                      "'2014-03-10');\nINSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, ITEM, "
                                      "DTLAN, VALOR) VALUES (1, 1, 1, 10, '99999', '2014-03-10', 5);\n",
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChecksHost f(c.rows);
        EXPECT_EQ(f.run(c.month), RunOutcome::NothingToExport) << f.dialogs.texts().join("\n").toStdString();
    }
}

TEST(Checks, JournalComparesYearAndMonth)
{
    const QDate march(2014, 3, 31);
    EXPECT_TRUE(Checks::journalReaches(QDate(2014, 3, 1), march));
    EXPECT_TRUE(Checks::journalReaches(QDate(2015, 1, 2), march));
    EXPECT_FALSE(Checks::journalReaches(QDate(2014, 2, 28), march));
    EXPECT_FALSE(Checks::journalReaches(QDate(2013, 12, 31), march));
    EXPECT_FALSE(Checks::journalReaches(QVariant(), march));
}

TEST(Checks, CpfFieldsMustHoldDigits)
{
    struct Case {
        const char *name;
        std::function<void(ExportOptions &)> change;
        int check;
        const char *text;
    };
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
        EXPECT_EQ(f.dialogs.calls.last().caption, "Atenção");
    }
    // Only presence is tested: a CPF with wrong check digits passes.
    ChecksHost f;
    EXPECT_EQ(f.run(3, [](ExportOptions &o) { o.cpfGestor = "123.456.789-00"; }), RunOutcome::NothingToExport);
}

namespace {

// Unit 020100 on a card of entity 1 and on a card of entity 2: one code in
// two entities.
QString unitInTwoEntities(const QString &code)
{
    QString c = code;
    c.replace("'", "''");
    return "INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('" + c + "', 'SECRETARIA', '101');\n"
           "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (21, 1, '" + c + "', 'N');\n"
           "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (22, 2, '" + c + "', 'N');\n";
}

const QString UnitsMessage = QString::fromUtf8(
    "Existem Unidade Orçamentárias Duplicadas,\r"
    "Verifique os Restos à Pagar que possam estar Em Entidade Diferentes com a Mesma Undiade Orçamentária,\r"
    "Verifique Também se não Existema Mais de Um Agente Político Cadastra para a Mesma Unidade Orçamentária,\r"
    "Verifique se a mesma unidade orçamentária não consta em mais de uma entidade!");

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
        EXPECT_EQ(f.endedBy, 6);
        EXPECT_TRUE(f.callsOf("question").isEmpty());
        ASSERT_EQ(f.callsOf("message").size(), 1);
        EXPECT_EQ(f.callsOf("message").first().text, UnitsMessage);
        ASSERT_EQ(f.dialogs.reports.size(), 2);

        const Report &units = f.dialogs.reports[0];
        EXPECT_EQ(units.title.toStdString(), "RELAÇÃO DE EMPENHO COM UNIDADE ORÇAMENTÁRIA DIFERENTE");
        EXPECT_EQ(units.subtitles, QStringList{"OU GESTORES / ORDENADORES IGUAIS COM DUAS OU MAIS UNIDADES ORÇAMENTÁRIAS"});
        EXPECT_EQ(units.clientName, "PREFEITURA DE TESTE");
        EXPECT_EQ(units.exerciseLine, "Exercício: 2014");
        EXPECT_EQ(units.columns,
                  QStringList({"Unidade", "Empenho", "Data do Emp.", "Entidade", "TIPO", "Gestor"}));
        // Only the duplicated code, once per entity; the unit's own rows need no fix.
        QList<QStringList> rows = units.rows;
        std::sort(rows.begin(), rows.end(), [](const QStringList &a, const QStringList &b) { return a[3] < b[3]; });
        EXPECT_EQ(rows, QList<QStringList>({{code, "0", "01/01/2014", "1 - PREFEITURA", "OK", ""},
                                            {code, "0", "01/01/2014", "2 - CAMARA", "OK", ""}}));

        const Report &cards = f.dialogs.reports[1];
        EXPECT_EQ(cards.title.toStdString(), "RELAÇÃO DE UNIDADES ORÇAMENTÁRIAS QUE CONSTAM EM MAIS DE UMA ENTIDADE");
        ASSERT_EQ(cards.sections.size(), 1);
        EXPECT_EQ(cards.sections[0].heading, "LISTA DE FICHAS PARA UNIDADE: " + code);
        EXPECT_EQ(cards.sections[0].columns, QStringList({"Sagres", "Unidade", "Ficha", "Entidade"}));
        EXPECT_EQ(cards.sections[0].rows,
                  QList<QStringList>({{"101", code, "21", "1 - SECRETARIA"}, {"101", code, "22", "2 - SECRETARIA"}}));
    }
}

TEST(Checks, JanuaryAsksAboutUnitsAndNoStillStops)
{
    {
        // "No" to the January question: the monthly test finds the same units.
        ChecksHost f(unitInTwoEntities("020200"));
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
    EXPECT_EQ(f.run(1), RunOutcome::NothingToExport) << f.dialogs.texts().join("\n").toStdString();
    EXPECT_TRUE(f.dialogs.reports.isEmpty());
}

TEST(Checks, PayablesOfMissingUnitsAreReportedAndTheRunGoesOn)
{
    ChecksHost f("INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODLO_ANT, DATAE, VADEM) "
                 "VALUES (10, '00010/2009', 1, '029900', '2009-06-01', 500);\n"
                 "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODLO_ANT, DATAE, VADEM) "
                 "VALUES (11, '00011/2009', 1, '029900', '2009-06-02', 80);\n");
    EXPECT_EQ(f.run(3), RunOutcome::NothingToExport);
    EXPECT_TRUE(f.callsOf("question").isEmpty());
    ASSERT_EQ(f.dialogs.reports.size(), 1);
    const Report &r = f.dialogs.reports[0];
    EXPECT_EQ(r.title.toStdString(), "RELAÇÃO DE PROBLEMAS ENCONTRADOS");
    ASSERT_EQ(r.blocks.size(), 2);
    EXPECT_EQ(r.blocks[0].bandLeftLabel + r.blocks[0].bandLeftValue, "Tipo: EMPENHO");
    EXPECT_EQ(r.blocks[0].bandRightLabel + r.blocks[0].bandRightValue, "ID: 00010/2009");
    const QList<QPair<QString, QString>> lines = {
        {"CAMPO:", "029900"},
        {"Erro:", "CÓDIGO DA UNIDADE ORÇAMENTÁRIA INEXISTENTE NO EXERCÍCIO ATUAL"},
        {"Solução:", "ALTERE O EMPENHO DE RESTOS A PAGAR INFORMANDO UMA UNIDADE EXISTENTE"}};
    EXPECT_EQ(r.blocks[0].lines, lines);
    EXPECT_EQ(r.blocks[1].bandRightValue, "00011/2009");
}

TEST(Checks, CourtTablesLoadInOrderAndStopAtTheFirstMissing)
{
    const QString missing = QString::fromUtf8(
        "Para essa versão do Sagres é necessário um arquivo de parâmetros que não foi encontrado!\r"
        "Atualize o sistema baixando o módulo: \"ZELT - Auxiliares (Tabdef)\"");
    {
        // Only the third file missing: the first two are loaded, then the run ends.
        ChecksHost f;
        ASSERT_TRUE(QFile::remove(QDir(f.tablesFolder()).filePath("VUVUD_CODIGO_APLICACAO_2014.XML")));
        EXPECT_EQ(f.run(3), RunOutcome::EndedByCheck);
        EXPECT_EQ(f.endedBy, 8);
        EXPECT_EQ(f.dialogs.calls.last().text, missing);
        EXPECT_EQ(f.dialogs.calls.last().caption, "Lançamento interrompido!!!");
        EXPECT_EQ(f.dialogs.calls.last().icon, Icon::Warning);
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
        bool present = false;
        f.run(3, {}, [&](ExportRun &run) {
            QList<ConsistencyCheck> checks = consistencyChecks();
            checks << ConsistencyCheck{9, "remove the files", [&f](ExportRun &) {
                                           QDir(f.tablesFolder()).removeRecursively();
                                           return CheckOutcome::Continue;
                                       }};
            run.setChecks(checks);
            run.registerWriter("Orcamento", [&present](ExportRun &r) {
                present = r.courtTables().has(CourtTables::Aplicacao) && r.courtTables().containsFonte("001");
            });
        });
        EXPECT_EQ(f.endedBy, 0);
        EXPECT_TRUE(present);
    }
}
