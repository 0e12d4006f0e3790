#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "data/Connections.h"
#include "export/RunUnit.h"

namespace {

// A host with one ordinary entity (2, unit 101) and two expense cards whose
// send dates the runs below change.
struct UnitFixture : ExportHost {
    UnitFixture()
        : ExportHost({ClientRow
                      + "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (2, 'FUNDO', 2, 101);\n"
                        "INSERT INTO DESDIS (FICHA, DT_INSERIR) VALUES (1, '2014-02-10');\n"
                        "INSERT INTO DESDIS (FICHA, DT_INSERIR) VALUES (2, '2014-02-10');\n"})
    {
    }

    ExportOptions options(int month = 3, const QString &cpfGestor = QStringLiteral("529.982.247-25")) const
    {
        ExportOptions o = ExportHost::options(month, QStringLiteral("2"), QStringLiteral("FUNDO MUNICIPAL"));
        o.cpfGestor = cpfGestor;
        return o;
    }

    QStringList sendDates() const { return tableRows(*dm, "SELECT FICHA, DT_INSERIR FROM DESDIS ORDER BY FICHA"); }
    QStringList rows(const QString &sql) const { return tableRows(*dm, sql); }
};

// A writer that changes the host as the send records do, and writes one element.
bool recordingWriter(RunContext &r)
{
    ElementWriter w(r, {"Orcamento", "CadastrosAuxiliares", "1. ORCAMENTO"});
    r.execute("UPDATE DESDIS SET DT_INSERIR = '2014-03-31'");
    w.run("SELECT FICHA FROM DESDIS ORDER BY FICHA", [&](const QSqlRecord &row) {
        w.xml().startElement("Orcamento");
        w.xml().textElement("ficha", row.value(0).toString());
        w.xml().endElement();
    });
    w.finish();
    return w.wroteAnything();
}

// The entries file's frame alone, as a month with entries writes it.
bool entriesFrame(RunContext &r)
{
    QString error;
    EXPECT_TRUE(r.xml().begin(r.fileFolder(), SagresFileFrame::lancamentosContabeis(), r.header(), &error));
    EXPECT_TRUE(r.xml().commit(&error)) << error.toStdString();
    return true;
}

QString headerCpf(const QByteArray &file)
{
    return QRegularExpression("<(?:aux:)?cpfGestor>(\\d*)<").match(QString::fromUtf8(file)).captured(1);
}

} // namespace

// What an interrupted run left in the month folder is settled by the next run
// of the same month and entity: the set the database holds committed is put in
// place, any other set of that entity is dropped, other entities' are left alone.
TEST(RunUnit, SettlesTheSetsAnInterruptedRunLeft)
{
    TestDir dir;
    const QString month = dir.file("3") + "/";
    QDir().mkpath(month);
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(month + "CadastrosAuxiliares.xml", "old aux");
    write(month + "LancamentosContabeis.xml", "old entries");
    write(month + "EmpenhoseRP.xml", "old commitments");
    // Committed, interrupted while renaming: its entries file already moved.
    write(month + ".sagres-2-AAA/CadastrosAuxiliares.xml", "new aux");
    write(month + ".sagres-2-AAA/EmpenhoseRP.xml", "new commitments");
    write(month + ".sagres-2-AAA/.completo", "execucao=AAA\npublicar=CadastrosAuxiliares.xml\npublicar="
                                            "LancamentosContabeis.xml\npublicar=EmpenhoseRP.xml\n");
    // Complete but never committed, and one cut before its marker.
    write(month + ".sagres-2-BBB/CadastrosAuxiliares.xml", "lost aux");
    write(month + ".sagres-2-BBB/.completo", "execucao=BBB\npublicar=CadastrosAuxiliares.xml\n");
    write(month + ".sagres-2-CCC/CadastrosAuxiliares.xml", "cut");
    // Another entity's run, settled by that entity's next run only.
    write(month + ".sagres-5-DDD/.completo", "execucao=DDD\npublicar=CadastrosAuxiliares.xml\n");

    RunUnit::settleStagedSets(month, "2", "AAA");
    EXPECT_EQ(readAll(month + "CadastrosAuxiliares.xml"), "new aux");
    EXPECT_EQ(readAll(month + "LancamentosContabeis.xml"), "old entries");
    EXPECT_EQ(readAll(month + "EmpenhoseRP.xml"), "new commitments");
    EXPECT_EQ(QDir(month).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({".sagres-5-DDD", "anterior"}));
    // What the placed files replaced is kept as the previous set.
    EXPECT_EQ(filesUnder(month + "anterior"), QStringList({"CadastrosAuxiliares.xml", "EmpenhoseRP.xml"}));
    EXPECT_EQ(readAll(month + "anterior/CadastrosAuxiliares.xml"), "old aux");
    EXPECT_EQ(readAll(month + "anterior/EmpenhoseRP.xml"), "old commitments");

    // A marker that names a file outside the folder moves nothing there.
    write(month + ".sagres-2-EEE/x.xml", "x");
    write(month + ".sagres-2-EEE/.completo", "execucao=EEE\npublicar=../x.xml\nremover=../../etc\n");
    RunUnit::settleStagedSets(month, "2", "EEE");
    EXPECT_FALSE(QFile::exists(dir.file("x.xml")));
    EXPECT_FALSE(QFile::exists(month + ".sagres-2-EEE"));
}

// The host changes of a run and its three files stand or fall together: a
// failure in the last file leaves the send dates and the previous set as they
// were; a run that ends well commits both, and a file it does not write
// leaves the folder with the set it replaced.
TEST(ExportRun, HostChangesAndFilesStandOrFallTogether)
{
    UnitFixture f;
    ASSERT_TRUE(f.opened);
    const QStringList before = f.sendDates();

    // The previous set, written by a run that changed nothing.
    {
        ExportRun run(*f.dm, f.dialogs);
        run.setAccountingEntriesWriter(entriesFrame);
        ASSERT_EQ(run.run(f.options(3, "111.444.777-35")), RunOutcome::WrittenOk) << f.dialogs.texts().join("|").toStdString();
    }
    const QStringList names = ExportRun::fileNames();
    QList<QByteArray> previous;
    for (const QString &name : names)
        previous << f.output(3, name);
    ASSERT_FALSE(previous.contains(QByteArray()));

    // The commitments file fails after the send dates were changed.
    {
        ExportRun run(*f.dm, f.dialogs);
        run.registerWriter("Orcamento", recordingWriter);
        run.registerWriter("Empenhos", [](RunContext &) -> bool { throw RunFailure{"disco com defeito"}; });
        EXPECT_EQ(run.run(f.options()), RunOutcome::Failed);
        EXPECT_EQ(f.dialogs.texts().last(), "disco com defeito");
    }
    EXPECT_EQ(f.sendDates(), before);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(f.output(3, names[i]), previous[i]) << names[i].toStdString();
    EXPECT_EQ(filesUnder(f.out).size(), 4) << filesUnder(f.out).join(",").toStdString();

    // Stopped in the middle: the same.
    {
        ExportRun run(*f.dm, f.dialogs);
        run.registerWriter("Orcamento", recordingWriter);
        run.registerWriter("Empenhos", [&run](RunContext &r) -> bool {
            run.requestStop();
            r.processEvents();
            throw RunStopped{};
        });
        EXPECT_EQ(run.run(f.options()), RunOutcome::Stopped);
    }
    EXPECT_EQ(f.sendDates(), before);
    EXPECT_EQ(f.output(3, names[0]), previous[0]);

    // A run that ends well; the month has no entries this time.
    {
        ExportRun run(*f.dm, f.dialogs);
        run.registerWriter("Orcamento", recordingWriter);
        run.setAccountingEntriesWriter([](RunContext &) { return false; });
        EXPECT_EQ(run.run(f.options()), RunOutcome::WrittenOk) << f.dialogs.texts().join("|").toStdString();
        const StatusRow removed = statusOf(run.status().rows(), "ARQUIVO ANTERIOR REMOVIDO");
        EXPECT_EQ(removed.arquivo, "LancamentosContabeis.xml");
        EXPECT_EQ(removed.status, "3");
    }
    EXPECT_EQ(f.sendDates(), QStringList({"1|2014-03-31", "2|2014-03-31"}));
    // The set it replaced, with its manifest, moved whole to anterior/.
    EXPECT_EQ(filesUnder(f.out),
              QStringList({"3/CadastrosAuxiliares.xml", "3/EmpenhoseRP.xml", "3/MANIFEST.json",
                           "3/anterior/CadastrosAuxiliares.xml", "3/anterior/EmpenhoseRP.xml",
                           "3/anterior/LancamentosContabeis.xml", "3/anterior/MANIFEST.json"}));
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(readAll(f.out + "/3/anterior/" + names[i]), previous[i]) << names[i].toStdString();
    EXPECT_TRUE(f.output(3).contains("<ficha>2</ficha>"));
    EXPECT_EQ(headerCpf(f.output(3)), "52998224725");
    EXPECT_EQ(headerCpf(f.output(3, names[2])), "52998224725");
    EXPECT_EQ(headerCpf(previous[0]), "11144477735");
    // Nothing of the run is left beside the files.
    EXPECT_EQ(QDir(f.out + "/3").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"CadastrosAuxiliares.xml", "EmpenhoseRP.xml", "MANIFEST.json", "anterior"}));
}

// One run per month and entity at a time: a second run of the same month and
// entity, from another connection, is refused at once with its message while
// the first one runs; another month goes ahead.
TEST(ExportRun, ASecondRunOfTheSameMonthAndEntityIsRefusedAtOnce)
{
    UnitFixture f;
    ASSERT_TRUE(f.opened);
    ScriptedDialogs otherDialogs;
    HostDatabase other(f.host.env, otherDialogs);
    ASSERT_TRUE(other.create());

    RunOutcome second = RunOutcome::WrittenOk, otherMonth = RunOutcome::Failed;
    qint64 refusedInMs = -1;
    ExportRun run(*f.dm, f.dialogs);
    run.registerWriter("Orcamento", [&](RunContext &r) {
        recordingWriter(r);
        ExportRun again(other, otherDialogs);
        again.registerWriter("Orcamento", recordingWriter);
        QElapsedTimer clock;
        clock.start();
        second = again.run(f.options());
        refusedInMs = clock.elapsed();
        ExportRun april(other, otherDialogs);
        otherMonth = april.run(f.options(4));
        return true;
    });
    EXPECT_EQ(run.run(f.options()), RunOutcome::WrittenOk) << f.dialogs.texts().join("|").toStdString();
    EXPECT_EQ(second, RunOutcome::Failed);
    EXPECT_LT(refusedInMs, 5000);
    ASSERT_FALSE(otherDialogs.calls.isEmpty());
    EXPECT_TRUE(otherDialogs.texts().contains(
        "Outra exportação do mês 03/2014 da Entidade Contábil 2 está em andamento, nesta ou em outra estação de "
        "trabalho.\rAguarde o término dela e gere os arquivos novamente."))
        << otherDialogs.texts().join("|").toStdString();
    EXPECT_EQ(otherMonth, RunOutcome::NothingToExport) << otherDialogs.texts().join("|").toStdString();

    // Once the first run ended, the month is free again.
    ExportRun after(other, otherDialogs);
    EXPECT_EQ(after.run(f.options()), RunOutcome::NothingToExport) << otherDialogs.texts().join("|").toStdString();
}

// A write held by another transaction's lock ends the run once the wait
// limit has passed, naming the table, with nothing changed and no file. A
// write the watch cannot read (a statement run by the block) is ended by the
// engine's own lock timeout a second later.
TEST(ExportRun, ALockHeldElsewhereEndsTheRunWithinTheLimit)
{
    struct Case {
        const char *name;
        QString write;
        QString message;
    };
    const QList<Case> cases = {
        {"a write", "UPDATE DESDIS SET DT_INSERIR = '2014-03-31'",
         "A exportação esperou mais de 1 segundos por registros da tabela DESDIS que outra transação mantém bloqueados"},
        {"a block of its own",
         "EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'UPDATE DESDIS SET DT_INSERIR = ''2014-03-31'''; END",
         "A exportação esperou mais de 1 segundos por registros que outra transação mantém bloqueados"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UnitFixture f;
        ASSERT_TRUE(f.opened);
        qputenv("SAGRES_LOCK_TIMEOUT", "1");
        Connections::Scoped holder("lock-holder", f.host.hostDb, DbSettings::fromEnvironment());
        ASSERT_TRUE(holder.isOpen());
        QSqlDatabase lockDb = holder.db();
        ASSERT_TRUE(lockDb.transaction());
        QSqlQuery lock(lockDb);
        ASSERT_TRUE(lock.exec("UPDATE DESDIS SET DT_INSERIR = '2014-12-01' WHERE FICHA = 2"));

        ExportRun run(*f.dm, f.dialogs);
        run.registerWriter("Orcamento", [&](RunContext &r) {
            r.execute(c.write);
            return false;
        });
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(run.run(f.options()), RunOutcome::Failed);
        EXPECT_LT(clock.elapsed(), 7000);
        qunsetenv("SAGRES_LOCK_TIMEOUT");
        const QString text = f.dialogs.texts().last();
        EXPECT_TRUE(text.startsWith(c.message)) << text.toStdString();
        EXPECT_TRUE(filesUnder(f.out).isEmpty()) << filesUnder(f.out).join(",").toStdString();
        ASSERT_TRUE(lockDb.rollback());
        EXPECT_EQ(f.sendDates(), QStringList({"1|2014-02-10", "2|2014-02-10"}));
    }
}

// The run's transaction carries the engine's own lock timeout, a second past
// the limit in whole seconds, so that no statement of the run (a block, a
// procedure) waits much past it whatever the watch knows of it; a limit that
// is not a positive number ends the run before anything is opened, naming the
// variable.
TEST(ExportRun, TheRunsTransactionCarriesTheEnginesLockTimeout)
{
    UnitFixture f;
    ASSERT_TRUE(f.opened);
    struct Case {
        const char *value;
        QString lockTimeout; // MON$LOCK_TIMEOUT of the run's transaction; empty: the run is refused
    };
    const QList<Case> cases = {{"1.5", "3"}, {"30", "31"}, {"", "31"}, {"0", ""}, {"-3", ""}, {"abc", ""},
                               {"nan", ""}, {"100000", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        qputenv("SAGRES_LOCK_TIMEOUT", c.value);
        QString seen;
        ExportRun run(*f.dm, f.dialogs);
        run.registerWriter("Orcamento", [&](RunContext &r) {
            seen = firstValue(r.dm().connection(), "SELECT MON$LOCK_TIMEOUT FROM MON$TRANSACTIONS "
                                                "WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION");
            return false;
        });
        const RunOutcome outcome = run.run(f.options());
        qunsetenv("SAGRES_LOCK_TIMEOUT");
        if (c.lockTimeout.isEmpty()) {
            EXPECT_EQ(outcome, RunOutcome::Failed);
            EXPECT_TRUE(f.dialogs.texts().last().startsWith("SAGRES_LOCK_TIMEOUT deve ser um número de segundos"))
                << f.dialogs.texts().last().toStdString();
        } else {
            EXPECT_EQ(outcome, RunOutcome::NothingToExport) << f.dialogs.texts().join("|").toStdString();
            EXPECT_EQ(seen, c.lockTimeout);
        }
    }
}

// A run that fails, and a first run of a month that fails, leave no record
// of the month in the module's table: only a run that placed its files does.
TEST(ExportRun, AFailedRunLeavesNoRecordOfItself)
{
    UnitFixture f;
    ASSERT_TRUE(f.opened);
    const auto records = [&] { return f.rows("SELECT MES, EMPRESA, EXECUCAO FROM SAGRES_EXPORTACAO ORDER BY MES"); };
    for (const int month : {4, 4, 5}) {
        ExportRun run(*f.dm, f.dialogs);
        run.registerWriter("Empenhos", [](RunContext &) -> bool { throw RunFailure{"disco com defeito"}; });
        EXPECT_EQ(run.run(f.options(month)), RunOutcome::Failed);
    }
    EXPECT_EQ(records(), QStringList());
    ExportRun ok(*f.dm, f.dialogs);
    ASSERT_EQ(ok.run(f.options(4)), RunOutcome::NothingToExport) << f.dialogs.texts().join("|").toStdString();
    const QStringList placed = records();
    ASSERT_EQ(placed.size(), 1);
    EXPECT_TRUE(placed.first().startsWith("4|2|")) << placed.first().toStdString();
    // A later failed run of that month keeps the record of the run that placed its files.
    ExportRun failed(*f.dm, f.dialogs);
    failed.registerWriter("Empenhos", [](RunContext &) -> bool { throw RunFailure{"disco com defeito"}; });
    EXPECT_EQ(failed.run(f.options(4)), RunOutcome::Failed);
    EXPECT_EQ(records(), placed);
}

// What can fail before the first change is tried before it: a PCASP database
// that cannot be opened ends the run before any check or writer, leaving the
// host and the previous set as they were.
TEST(ExportRun, ADamagedPcaspDatabaseEndsTheRunBeforeAnyChange)
{
    UnitFixture f;
    ASSERT_TRUE(f.opened);
    {
        QFile pcasp(f.host.pcaspDb);
        ASSERT_TRUE(pcasp.open(QIODevice::WriteOnly | QIODevice::Truncate));
        pcasp.write(QByteArray(64 * 1024, 'x'));
    }
    bool writerRan = false;
    ExportRun run(*f.dm, f.dialogs);
    run.registerWriter("Orcamento", [&](RunContext &r) {
        writerRan = true;
        return recordingWriter(r);
    });
    run.setAccountingEntriesWriter(entriesFrame);
    EXPECT_EQ(run.run(f.options()), RunOutcome::Failed);
    EXPECT_FALSE(writerRan);
    EXPECT_TRUE(filesUnder(f.out).isEmpty()) << filesUnder(f.out).join(",").toStdString();
    EXPECT_FALSE(QFile::exists(f.out + "/3"));
    EXPECT_EQ(f.sendDates(), QStringList({"1|2014-02-10", "2|2014-02-10"}));
}

// A host database file cut short is named as damaged, with what to do, and is
// never taken for another run holding the month or a reservation that failed.
TEST(ExportRun, ACutHostDatabaseIsNamedAsDamaged)
{
    for (const double kept : {0.5, 0.8}) {
        SCOPED_TRACE(kept);
        TestDir dir;
        TestHost host(dir);
        TestDatabase::exec(host.hostDb, ClientRow + "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES "
                                                    "(2, 'FUNDO', 2, 101);\n");
        {
            QFile db(host.hostDb);
            ASSERT_TRUE(db.resize(qint64(db.size() * kept)));
        }
        ScriptedDialogs dialogs;
        HostDatabase dm(host.env, dialogs);
        if (dm.create()) {
            ExportRun run(dm, dialogs);
            ExportOptions o;
            o.month = 3;
            o.outputFolder = dir.file("saida") + "/";
            QDir().mkpath(o.outputFolder);
            o.entityCode = "2";
            o.unitCode = "101";
            o.cpfContador = TestCpfContador;
            o.cpfGestor = TestCpfGestor;
            EXPECT_NE(run.run(o), RunOutcome::WrittenOk);
        }
        const QString texts = dialogs.texts().join("\n");
        EXPECT_TRUE(texts.contains("danificad")) << texts.toStdString();
        EXPECT_FALSE(texts.contains("reservar a exportação")) << texts.toStdString();
        EXPECT_FALSE(texts.contains("Outra exportação")) << texts.toStdString();
    }
}
