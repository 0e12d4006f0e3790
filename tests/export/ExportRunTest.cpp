/*
 * Tests the export run and the pieces it builds on: month dates, the entity condition, the error
 * log, the status list, the CPF mask and the stop path. Most ExportRun tests share one
 * ExportFixture host. Each builds an ExportRun over the fixture's dm and dialogs, optionally swaps
 * in writers or checks, and runs it with options. It then judges the run by its outcome, the
 * dialog texts it left, the files under the output folder, and the saved log and INI. Because one
 * fixture serves every case of a loop, cases clear the dialog calls themselves and may not assume
 * an empty folder left by an earlier run.
 */
#include <QFile>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "config/IniFile.h"
#include "export/RunStopPath.h"
#include "export/checks/Checks.h"

namespace {

// A host with a client row and three entities: 1 a consolidating town hall
// (type 1, unit 101), 2 an ordinary entity of the same unit, 3 without type.
struct ExportFixture : ExportHost {
    // One seed script: the client row, entities 1 (type 1), 2 (type 2) and 3 (type NULL, the
    // "entity without type" case), all but 3 under unit 101, and one DESDIS row with FICHA 1 that
    // the Orcamento writers below read.
    ExportFixture()
        : ExportHost({ClientRow +
                      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'PREFEITURA', 1, 101);\n"
                      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (2, 'FUNDO', 2, 101);\n"
                      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (3, 'SEM TIPO', NULL, 103);\n"
                      "INSERT INTO DESDIS (FICHA) VALUES (1);\n"})
    {
    }

    // Defaults to March and entity 2; tests change the returned copy, so the fixture's own options
    // never drift between cases.
    ExportOptions options(int month = 3) const
    {
        return ExportHost::options(month, QStringLiteral("2"), QStringLiteral("FUNDO MUNICIPAL"));
    }
};

} // namespace

// Each row gives the month and year with the expected first and last dates, their quoted texts and
// the two-digit month. February covers 2012 against 2014 so the leap day is checked.
TEST(MonthDates, DatesOfTheReferenceMonth)
{
    struct Case {
        int month;
        const char *year;
        QDate dtIni, dtFim;
        const char *sIni, *sFim, *mes;
    };
    // The January row expects firstDay on 2 January while its text stays '01.01.2014'; every other
    // row has both on day 1.
    const Case cases[] = {
        {1, "2014", QDate(2014, 1, 2), QDate(2014, 1, 31), "'01.01.2014'", "'31.01.2014'", "01"},
        {2, "2012", QDate(2012, 2, 1), QDate(2012, 2, 29), "'01.02.2012'", "'29.02.2012'", "02"},
        {2, "2014", QDate(2014, 2, 1), QDate(2014, 2, 28), "'01.02.2014'", "'28.02.2014'", "02"},
        {10, "2014", QDate(2014, 10, 1), QDate(2014, 10, 31), "'01.10.2014'", "'31.10.2014'", "10"},
        {12, "2014", QDate(2014, 12, 1), QDate(2014, 12, 31), "'01.12.2014'", "'31.12.2014'", "12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.month);
        const MonthDates m = MonthDates::of(c.month, c.year);
        ASSERT_TRUE(m.valid);
        EXPECT_EQ(m.firstDay, c.dtIni);
        EXPECT_EQ(m.lastDay, c.dtFim);
        EXPECT_EQ(m.firstDayText, c.sIni);
        EXPECT_EQ(m.lastDayText, c.sFim);
        EXPECT_EQ(m.monthText(), c.mes);
    }
    // Month 0 and a year with a letter are refused through the valid flag rather than by throwing.
    EXPECT_FALSE(MonthDates::of(0, "2014").valid);
    EXPECT_FALSE(MonthDates::of(3, "20a4").valid);
}

TEST(EntityCondition, ThreeFormsAndTheColumnOfEachStatement)
{
    // Three forms: a list of just the entity; the entity with 0 added when the second argument is
    // false; and, when a list is passed, that list plus rows whose entity column is NULL.
    EXPECT_EQ(entityCondition("2", true, "7", ""), " AND (TABEMPRESA.EMPRESA IN (7)) ");
    EXPECT_EQ(entityCondition("1", false, "7", ""), " AND (TABEMPRESA.EMPRESA IN (0,7)) ");
    EXPECT_EQ(entityCondition("1", true, "7", "(7,9)"), " AND (TABEMPRESA.EMPRESA IN (7,9) OR TABEMPRESA.EMPRESA IS NULL) ");
    RunState s;
    s.entityFilter = entityCondition("1", true, "7", "(7,9)");
    // filtroEmpresa keeps the condition and only puts the given column in place of
    // TABEMPRESA.EMPRESA, at both places it occurs.
    EXPECT_EQ(s.filtroEmpresa("C.EMPRESA"), " AND (C.EMPRESA IN (7,9) OR C.EMPRESA IS NULL) ");
}

TEST(ErrorLog, OneRowPerSeqAndIdKeepingTheFirstWording)
{
    ErrorLog log;
    // The key is seq plus id: the second call with (5, "0001") returns false and the first wording
    // "primeiro" is kept.
    EXPECT_TRUE(log.logError(5, "EMPENHOS", "0001", "primeiro", "s1"));
    EXPECT_FALSE(log.logError(5, "EMPENHOS", "0001", "segundo", "s2"));
    EXPECT_TRUE(log.logError(3, "FORNECEDORES", "0001", "outro", QString(300, 'x')));
    EXPECT_TRUE(log.logError(5, "EMPENHOS", "0000", "antes", "s"));
    // Rows come back ordered by seq, then id: (3, 0001), (5, 0000), (5, 0001), whatever the
    // insertion order.
    ASSERT_EQ(log.rows().size(), 3);
    EXPECT_EQ(log.rows()[0].seq, 3);
    EXPECT_EQ(log.rows()[1].id, "0000");
    EXPECT_EQ(log.rows()[2].erro, "primeiro");
    // The summary is cut to 250 characters; the 300-character solution itself survives the save
    // and load below whole.
    EXPECT_EQ(log.rows()[0].resumoSolucao().size(), 250);
    EXPECT_TRUE(log.errorsFlag());

    TestDir dir;
    QString error;
    // save writes LOG_ERROS.XML into the given folder, which is the name load reads back; status
    // "E" is what a loaded row carries.
    ASSERT_TRUE(log.save(dir.path(), &error)) << error.toStdString();
    ErrorLog back;
    ASSERT_TRUE(back.load(dir.file("LOG_ERROS.XML"), &error)) << error.toStdString();
    ASSERT_EQ(back.rows().size(), 3);
    EXPECT_EQ(back.rows()[0].solucao.size(), 300);
    EXPECT_EQ(back.rows()[2].status, "E");
}

TEST(StatusList, RowsFollowTheStatusRules)
{
    StatusList list;
    // A second write for the same element replaces the row, so Orcamento ends with 4 records,
    // status "0" and the element's file name with ".xml".
    list.writeStatus("Orcamento", "CadastrosAuxiliares", 0, "2");
    list.writeStatus("Orcamento", "CadastrosAuxiliares", 4, "0");
    list.writeStatus("Programas", "CadastrosAuxiliares", 0, "2");
    list.writeStatus("Programas", "CadastrosAuxiliares", 0, "1");
    // Programas, written twice with no records, ends with status "3" and a blank count and file,
    // though "1" was the last code passed.
    ASSERT_EQ(list.rows().size(), 2);
    EXPECT_EQ(list.rows()[0].registros, "4");
    EXPECT_EQ(list.rows()[0].arquivo, "CadastrosAuxiliares.xml");
    EXPECT_EQ(list.rows()[0].status, "0");
    EXPECT_EQ(list.rows()[1].status, "3");
    EXPECT_TRUE(list.rows()[1].registros.isEmpty());
    EXPECT_TRUE(list.rows()[1].arquivo.isEmpty());
}

TEST(ExportRun, HeaderOnlyFilesByteForByte)
{
    ExportFixture f;
    ExportRun run(*f.dm, f.dialogs);
    // With no writer producing data the run still leaves the three header-only month files plus
    // MANIFEST.json under folder 3, and says nothing is to be exported.
    EXPECT_EQ(run.run(f.options(3)), RunOutcome::NothingToExport);
    EXPECT_EQ(f.dialogs.texts().last(), "Nenhum Arquivo para Ser Exportado!");
    EXPECT_EQ(filesUnder(f.out), QStringList({"3/CadastrosAuxiliares.xml", "3/EmpenhoseRP.xml",
                                              "3/LancamentosContabeis.xml", "3/MANIFEST.json"}));
    for (const QString &name : MonthFileNames) {
        SCOPED_TRACE(name.toStdString());
        // The reference bytes are read from the test data folder; an empty read fails the case so
        // a missing reference cannot pass as equal.
        const QByteArray expected = readAll(QString(SAGRES_TEST_DATA_DIR) + "/export/header-only-" + name);
        ASSERT_FALSE(expected.isEmpty());
        const QByteArray actual = f.output(3, name);
        EXPECT_EQ(actual.toStdString(), expected.toStdString());
        QString error;
        EXPECT_TRUE(parsesAsXml(actual, &error)) << error.toStdString();
    }
    // The choices are kept for the next time the window opens.
    IniFile ini(f.host.baseFolder + "ARQ2014/TCERRPARAM.ini");
    // The folder is stored with its final separator, the CPF in its mask and the unit code, under
    // ARQ plus the exercise year.
    EXPECT_EQ(ini.value("PCERR", "XML_CAMINHO"), f.out + "/");
    EXPECT_EQ(ini.value("PCERR", "XML_CONTADOR"), "111.444.777-35");
    EXPECT_EQ(ini.value("PCERR", "XML_UNIDADE"), "101");
}

TEST(ExportRun, InputChecksEndTheRunWithTheirMessage)
{
    struct Case {
        const char *name;
        std::function<void(ExportOptions &)> change;
        const char *message;
    };
    // A null message stands for the type check, whose text goes on after "\r", so only its start
    // is compared.
    const QList<Case> cases = {
        {"no month", [](ExportOptions &o) { o.month = 0; }, "Escolha o Mês de Referência !"},
        {"no entity", [](ExportOptions &o) { o.entityCode = " "; }, "Entidade Contábil, Não Pode Ficar Vázio!"},
        {"folder without final separator", [](ExportOptions &o) { o.outputFolder.chop(1); },
         "Caminho Onde Serão Salvos o Arquivos Não Existe ou Está Inacessível!"},
        {"folder missing", [](ExportOptions &o) { o.outputFolder += "nao-existe/"; },
         "Caminho Onde Serão Salvos o Arquivos Não Existe ou Está Inacessível!"},
        {"entity without type", [](ExportOptions &o) { o.entityCode = "3"; }, nullptr},
        {"entity not registered", [](ExportOptions &o) { o.entityCode = "9"; },
         "A Entidade Contábil 9 não existe no cadastro de entidades (TABEMPRESA)!\rConfira o código no cadastro de "
         "entidades do sistema ZELT: módulo contas, menu \"Cadastro Auxiliares\" - \"14-Entidades Contábeis\"."},
        {"entity code with letters", [](ExportOptions &o) { o.entityCode = "2 OR 1=1"; },
         "'2 OR 1=1' não é um valor inteiro válido"},
    };
    ExportFixture f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by every case, so earlier dialogs are cleared to make the
        // single-call count hold per case.
        f.dialogs.calls.clear();
        ExportOptions o = f.options();
        c.change(o);
        ExportRun run(*f.dm, f.dialogs);
        EXPECT_EQ(run.run(o), RunOutcome::EndedByCheck);
        ASSERT_EQ(f.dialogs.calls.size(), 1);
        if (c.message)
            EXPECT_EQ(f.dialogs.calls[0].text, c.message);
        else
            EXPECT_TRUE(f.dialogs.calls[0].text.startsWith("Tipo da Entidade Não Definido!\r")) << f.dialogs.calls[0].text.toStdString();
        // A check that ends the run leaves no file, yet the log file in the program folder is
        // already written.
        EXPECT_TRUE(filesUnder(f.out).isEmpty());
        // The log was reset all the same.
        EXPECT_TRUE(QFile::exists(f.host.programFolder + "/LOG_ERROS.XML"));
    }
}

TEST(ExportRun, EntityConditionPerTypeAndConsolidation)
{
    ExportFixture f;
    // Entity 4 is a second type 1 entity on another unit, so consolidation must pick entities by
    // unit and not by type.
    f.exec("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (4, 'CAMARA', 1, 999);");
    struct Case {
        const char *entity;
        bool consolidated;
        const char *unit;
        const char *condition; // nullptr: the run ends
    };
    const Case cases[] = {
        {"2", true, "101", " AND (TABEMPRESA.EMPRESA IN (2)) "},
        {"1", false, "101", " AND (TABEMPRESA.EMPRESA IN (0,1)) "},
        {"1", true, "101", " AND (TABEMPRESA.EMPRESA IN (1,2) OR TABEMPRESA.EMPRESA IS NULL) "},
        {"1", true, "555", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entity);
        ExportOptions o = f.options();
        o.entityCode = c.entity;
        o.consolidated = c.consolidated;
        o.unitCode = c.unit;
        ExportRun run(*f.dm, f.dialogs);
        QString seen;
        // The spy replaces every check, records the condition the run built before check 13 and
        // ends the run there. When the run stops earlier, as with unit 555, seen stays empty.
        run.setChecks({{13, "spy", [&](RunContext &r) {
                            seen = r.state().entityFilter;
                            return CheckOutcome::EndRun;
                        }}});
        EXPECT_EQ(run.run(o), RunOutcome::EndedByCheck);
        EXPECT_EQ(seen, c.condition ? QString(c.condition) : QString());
    }
}

TEST(ExportRun, StopBeforeAndDuringWritingLeavesNoFileUnderAFinalName)
{
    // Before writing: the stop is seen when the month folder is ready.
    {
        ExportFixture f;
        // processEvents is the first point where the observer is called; asking to stop there ends
        // the run with the "Cancelada!!" message.
        struct Stopper : ExportObserver {
            ExportRun *run = nullptr;
            void processEvents() override { run->requestStop(); }
        } stopper;
        ExportRun run(*f.dm, f.dialogs, &stopper);
        stopper.run = &run;
        EXPECT_EQ(run.run(f.options()), RunOutcome::Stopped);
        EXPECT_EQ(f.dialogs.texts().last(), "Operação Cancelada!!");
        EXPECT_TRUE(filesUnder(f.out).isEmpty());
    }
    // During writing: the auxiliary file is abandoned, nothing else is written.
    {
        ExportFixture f;
        ExportRun run(*f.dm, f.dialogs);
        // The writer asks to stop after its first row. The run ends with the user-cancel message,
        // and the half-written auxiliary file is not left in the folder.
        run.registerWriter("Orcamento", [&run](RunContext &r) {
            ElementWriter w(r, {"Orcamento", "CadastrosAuxiliares", "1. ORCAMENTO"});
            w.run("SELECT FICHA FROM DESDIS", [&](const QSqlRecord &row) {
                w.xml().startElement("Orcamento");
                w.xml().textElement("ficha", row.value(0).toString());
                w.xml().endElement();
                run.requestStop();
            });
            w.finish();
            return w.wroteAnything();
        });
        EXPECT_EQ(run.run(f.options()), RunOutcome::Stopped);
        EXPECT_EQ(f.dialogs.texts().last(), "Operação Cancelada pelo Usuário!");
        EXPECT_TRUE(filesUnder(f.out).isEmpty()) << filesUnder(f.out).join(",").toStdString();
    }
}

TEST(ExportRun, WriterProtocolStatusErrorsAndResult)
{
    ExportFixture f;
    // A second card makes the writer meet FICHA 2, which is logged as an error yet still written,
    // so the run ends WrittenWithErrors and not Failed.
    f.exec("INSERT INTO DESDIS (FICHA) VALUES (2);");
    ExportRun run(*f.dm, f.dialogs);
    run.registerWriter("Orcamento", [](RunContext &r) {
        ElementWriter w(r, {"Orcamento", "CadastrosAuxiliares", "1. ORCAMENTO"});
        w.run("SELECT FICHA FROM DESDIS ORDER BY FICHA", [&](const QSqlRecord &row) {
            if (row.value(0).toInt() == 2)
                w.error(1, "ORCAMENTO", "2", "FICHA INVÁLIDA", "CORRIJA A FICHA 2");
            w.xml().startElement("Orcamento");
            w.xml().textElement("ficha", row.value(0).toString());
            w.xml().textElement("gen:vazio", "");
            w.xml().endElement();
        });
        w.finish();
        return w.wroteAnything();
    });
    registerEmptyCommitments(run);
    // Month 1 also exercises the January step checked at the end of the test.
    EXPECT_EQ(run.run(f.options(1)), RunOutcome::WrittenWithErrors);
    EXPECT_EQ(f.dialogs.texts().last(), "Arquivos Gerados Com Erro, Clique em Visualizar Erros para Conferir!");
    ASSERT_EQ(run.status().rows().size(), 2);
    EXPECT_EQ(run.status().rows()[0].status, "0");
    EXPECT_EQ(run.status().rows()[0].registros, "2");
    // The second status row belongs to the empty commitments writer and carries status "3".
    EXPECT_EQ(run.status().rows()[1].status, "3");

    const QByteArray xml = f.output(1);
    // An empty text element is written as a self-closing tag, and each level indents by two
    // spaces.
    EXPECT_NE(xml.indexOf("  <Orcamento>\n    <ficha>1</ficha>\n    <gen:vazio/>\n  </Orcamento>\n"), -1) << xml.toStdString();
    ErrorLog saved;
    QString error;
    ASSERT_TRUE(saved.load(f.host.programFolder + "/LOG_ERROS.XML", &error)) << error.toStdString();
    ASSERT_EQ(saved.rows().size(), 1);
    EXPECT_EQ(saved.rows()[0].solucao, "CORRIJA A FICHA 2");

    // January marks every expense card and bank account as introduced on 1 January.
    auto q = f.dm->runQuery("SELECT COUNT(*) FROM DESDIS WHERE DT_INSERIR = '01.01.2014'");
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toInt(), 2);
}

TEST(ExportRun, CpfKeptAsTheMaskShowsIt)
{
    // Digits fill the mask from the left; blanks become underscores; typed underscores stay;
    // digits past the eleventh are dropped. For example, "1114" becomes "111.4__.___-__".
    const QList<std::pair<QString, QString>> cases = {
        {"", "___.___.___-__"},
        {"..-", "___.___.___-__"},
        {"111.444.777-35", "111.444.777-35"},
        {"11144477735", "111.444.777-35"},
        {"111.4__.___-__", "111.4__.___-__"},
        {"111.   .777-  ", "111.___.777-__"},
        {"1114", "111.4__.___-__"},
        {"111444777350099", "111.444.777-35"},
    };
    for (const auto &[typed, shown] : cases)
        EXPECT_EQ(cpfAsMaskShows(typed), shown) << typed.toStdString();

    ExportFixture f;
    ExportOptions o = f.options();
    o.cpfContador = "..-";
    o.cpfGestor = "52998224725";
    ExportRun run(*f.dm, f.dialogs);
    // The outcome is not checked: only that the INI keeps each CPF as the mask shows it, the
    // manager's eleven digits formatted.
    run.run(o);
    IniFile ini(f.host.baseFolder + "ARQ2014/TCERRPARAM.ini");
    EXPECT_EQ(ini.value("PCERR", "XML_CONTADOR"), "___.___.___-__");
    EXPECT_EQ(ini.value("PCERR", "XML_GESTOR"), "529.982.247-25");
}

// Once the client row is read the year is MEXER, even when it is empty: the
// INI's Ano must not stand in for it.
TEST(ExportRun, ExerciseYearIsMexerEvenWhenEmpty)
{
    struct Case {
        const char *mexer;
        const char *message;
    };
    const Case cases[] = {
        {"NULL", "O Exercício () não é Válido!"},
        {"''", "O Exercício () não é Válido!"},
        {"'14'", "O Exercício (14) não é Válido!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mexer);
        // The client row takes MEXER as written in the case, so NULL, an empty text and a
        // two-digit year each reach the run.
        ExportHost h({QStringLiteral("INSERT INTO CADCLI (MEXER, CLNT1) VALUES (%1, 'PREFEITURA');\n"
                                     "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (2, 'F', 2, 101);")
                          .arg(c.mexer)});
        ASSERT_TRUE(h.opened);
        // exercicio gives MEXER without its quotes and NULL as empty, and the run's message quotes
        // that same value.
        EXPECT_EQ(h.dm->exercicio(), QString(c.mexer).remove('\'').replace("NULL", ""));
        ExportRun run(*h.dm, h.dialogs);
        EXPECT_EQ(run.run(h.options(3, "2", "F")), RunOutcome::EndedByCheck);
        ASSERT_FALSE(h.dialogs.calls.isEmpty());
        EXPECT_EQ(h.dialogs.calls.last().text, c.message);
        EXPECT_TRUE(filesUnder(h.out).isEmpty());
    }
}

TEST(ExportRun, AFailedInputCheckNamesItsField)
{
    struct Case {
        const char *name;
        std::function<void(ExportOptions &)> change;
        InputField field;
    };
    const QList<Case> cases = {
        {"no month", [](ExportOptions &o) { o.month = 0; }, InputField::Month},
        {"no entity", [](ExportOptions &o) { o.entityCode = " "; }, InputField::Entity},
        {"folder missing", [](ExportOptions &o) { o.outputFolder += "nao-existe/"; }, InputField::Folder},
        {"no CPF of the accountant", [](ExportOptions &o) { o.cpfContador.clear(); }, InputField::CpfContador},
        {"no CPF of the manager", [](ExportOptions &o) { o.cpfGestor.clear(); }, InputField::CpfGestor},
        {"entity not registered", [](ExportOptions &o) { o.entityCode = "9"; }, InputField::None},
    };
    // Only checks 3 and 4 are kept, so every other way of ending comes from the input checks that
    // each case triggers.
    QList<ConsistencyCheck> cpfChecks;
    for (const ConsistencyCheck &c : consistencyChecks())
        if (c.number == 3 || c.number == 4)
            cpfChecks << c;
    ASSERT_EQ(cpfChecks.size(), 2);
    ExportFixture f;
    // One ExportRun serves all cases, so fieldAtFault must be set afresh on every run; the final
    // run with no checks proves it falls back to None.
    ExportRun run(*f.dm, f.dialogs);
    run.setChecks(cpfChecks);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExportOptions o = f.options();
        c.change(o);
        EXPECT_EQ(run.run(o), RunOutcome::EndedByCheck);
        EXPECT_EQ(run.fieldAtFault(), c.field);
    }
    // The next run starts with no field at fault.
    run.setChecks({});
    run.run(f.options());
    EXPECT_EQ(run.fieldAtFault(), InputField::None);
}

TEST(ExportRun, AWriterNameOutsideTheFilesIsRefused)
{
    ExportFixture f;
    ExportRun run(*f.dm, f.dialogs);
    // Names are matched exactly against the file elements: "Orcamentos" throws invalid_argument
    // while "Orcamento" and "RetencaoRestos" are taken.
    EXPECT_THROW(run.registerWriter("Orcamentos", [](RunContext &) { return false; }), std::invalid_argument);
    EXPECT_NO_THROW(run.registerWriter("Orcamento", [](RunContext &) { return false; }));
    EXPECT_NO_THROW(run.registerWriter("RetencaoRestos", [](RunContext &) { return false; }));
}

TEST(RunStopPath, OnlyItsHolderLetsGoAndAStopReachesTheHolder)
{
    RunStopPath path;
    std::atomic<bool> first{false};
    std::atomic<bool> second{false};
    // Two distinct objects whose addresses stand for two runs; their equal values do not matter.
    const int runA = 0;
    const int runB = 0;
    path.hold(&runA, nullptr, &first);
    // Another run ending (or going away) leaves the first one's stop in place.
    path.release(&runB);
    EXPECT_TRUE(path.isHeldBy(&runA));
    // The stop reaches the holder's flag only; the second flag was never handed to the path and
    // stays false.
    path.stop();
    EXPECT_TRUE(first.load());
    EXPECT_FALSE(second.load());
    path.release(&runA);
    EXPECT_FALSE(path.isHeldBy(&runA));
    first = false;
    // After the holder lets go, a stop sets no flag at all.
    path.stop();
    EXPECT_FALSE(first.load());
}
