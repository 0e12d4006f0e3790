#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "data/Connections.h"
#include "config/LaunchContract.h"
#include "data/DataPacket.h"
#include "court/CourtTables.h"

namespace {

// A folder replaced, for one run of sagres-export, by a small filesystem of
// its own: a tmpfs seeded with the files of `seed` and then filled up so that
// only `freePages` pages of 4 KiB remain. Past them the kernel refuses every
// write with ENOSPC, exactly as a full disk does.
struct SmallFilesystem {
    QString folder;
    QString seed; // empty: starts empty
    int freePages = 0; // -1: mounted read-only, with the seed and room to spare
};

struct CliRun {
    int exitCode = -1;
    QString err;
    QString out;
    // What each filesystem held when the program ended (filler removed), by
    // the index of its SmallFilesystem.
    QStringList snapshots;
};

// How to get a private mount namespace here: as an unprivileged user through a
// user namespace, or directly as root. Empty when neither works.
QStringList unshareCommand()
{
    for (const QStringList &cmd : {QStringList{"--user", "--map-root-user", "--mount"}, QStringList{"--mount"}}) {
        QProcess p;
        p.start("unshare", cmd + QStringList{"sh", "-c", "mount -t tmpfs -o size=4k tmpfs /mnt || exit 1"});
        if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return cmd;
    }
    return {};
}

// The script run inside the namespace: mounts and fills each filesystem, runs
// the program, then copies what each filesystem holds out to its snapshot.
const char *const Script = R"(
set -u
n=0
while [ "$1" != "--" ]; do
  dir=$1; seed=$2; free=$3; snap=$4; shift 4
  mount -t tmpfs -o size=4m tmpfs "$dir" || exit 90
  if [ -n "$seed" ]; then cp -a "$seed"/. "$dir"/ || exit 91; fi
  if [ "$free" -lt 0 ]; then
    mount -o remount,ro "$dir" || exit 93
  else
    if [ "$free" -gt 0 ]; then dd if=/dev/zero of="$dir/.reserva" bs=4096 count="$free" 2>/dev/null || exit 92; fi
    dd if=/dev/zero of="$dir/.cheio" bs=4096 2>/dev/null
    rm -f "$dir/.reserva"
  fi
  dirs="${dirs:-} $dir|$snap"
done
shift
"$@"
code=$?
for pair in $dirs; do
  dir=${pair%%|*}; snap=${pair#*|}
  rm -f "$dir/.cheio"
  mkdir -p "$snap" && cp -a "$dir"/. "$snap"/
done
exit $code
)";

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const QStringList command = unshareCommand();
        if (command.isEmpty())
            GTEST_SKIP() << "no private mount namespace here (unshare --user or root needed)";
        m_unshare = command;
        host = std::make_unique<TestHost>(dir);
        // An almost empty host that gets past the consistency checks: the
        // writers log what is missing and write the three files anyway, so the
        // run ends with the error log and its report.
        TestDatabase::exec(
            host->hostDb,
            "INSERT INTO CADCLI (MEXER, CLNT1, EST) VALUES ('2014', 'PREFEITURA DE TESTE', 'RR');\n"
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) VALUES (2, 'FUNDO', 2, 101, '020100');\n"
            "INSERT INTO VERSAO (NROSCRIPT) VALUES (7315);\n"
            "INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME, TIPO) VALUES (1, '529.982.247-25', 'ANA', '1');\n"
            "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (1, 1, '020100', '2014-01-02');\n"
            "INSERT INTO TCEPI_ORDENADOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (1, 1, '020100', '2014-01-02');\n"
            "INSERT INTO CONPLA_TCE (BALCO, NOME, ESPECIFIC) VALUES ('111110200', 'BANCOS', '(2)');\n"
            "INSERT INTO CONDIA_TCE (SEQ_SAGRES, DATAE, BALCO, DEBIT, CREDI, IE, UG) "
            "VALUES (9000, '2014-12-31', '111110200', 0, 0, 40, 1);\n");
        writeCourtTables();
        out = dir.file("out");
        QDir().mkpath(out);
    }

    QStringList args(int month = 3) const
    {
        return QStringList{"--ini-dir", host->programFolder, "--entity", "2", "--month", QString::number(month), "--out",
                           out}
               + cpfArguments();
    }

    CliRun run(const QList<SmallFilesystem> &filesystems, const QStringList &programArgs,
            const QMap<QString, QString> &env = {})
    {
        QStringList argv = m_unshare;
        argv << "sh" << "-c" << Script << "sh";
        CliRun r;
        for (int i = 0; i < filesystems.size(); ++i) {
            const SmallFilesystem &fs = filesystems[i];
            QDir().mkpath(fs.folder);
            r.snapshots << dir.file(QStringLiteral("snapshot-%1").arg(i));
            argv << fs.folder << fs.seed << QString::number(fs.freePages) << r.snapshots.last();
        }
        argv << "--" << SAGRES_CLI_PATH << programArgs;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // The engine's shared lock folder belongs to the server's user, whom the
        // namespace does not know: this run keeps its locks to itself.
        const QString locks = dir.file("locks");
        QDir().mkpath(locks);
        e.insert("FIREBIRD_LOCK", locks);
        for (auto it = env.cbegin(); it != env.cend(); ++it)
            e.insert(it.key(), it.value());
        QProcess p;
        p.setProcessEnvironment(e);
        p.start("unshare", argv);
        EXPECT_TRUE(p.waitForFinished(180000));
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // One code in each court code table of the tables folder.
    void writeCourtTables()
    {
        const QString folder = host->baseFolder + "TABDEF/";
        for (int t = 0; t < CourtTables::TableCount; ++t) {
            DataPacket p;
            const QStringList names = t == CourtTables::Sub ? QStringList{"ELEMENTO", "SUB", "DESCRICAO"}
                                                            : QStringList{"CODIGO", "DESCRICAO"};
            for (const QString &n : names) {
                DataPacketField f;
                f.name = n;
                f.type = "string";
                f.width = 256;
                p.fields << f;
            }
            p.rows << (t == CourtTables::Sub ? QList<QVariant>{"30", "001", "MATERIAL DE CONSUMO"}
                                              : QList<QVariant>{"001", "RECURSOS ORDINARIOS"});
            QString error;
            ASSERT_TRUE(p.save(folder + CourtTables::fileName(CourtTables::Table(t)), &error)) << error.toStdString();
        }
    }

    // The seed of the program's folder: its files as they are now.
    QString programSeed()
    {
        const QString seed = dir.file("prog-seed");
        QDir().mkpath(seed);
        for (const QString &f : QDir(host->programFolder).entryList(QDir::Files))
            QFile::copy(host->programFolder + "/" + f, seed + "/" + f);
        return seed;
    }

    // The send dates of the expense cards and the bank accounts, as the host holds them now.
    QStringList sendDates() const
    {
        Connections::Scoped db("send-dates", host->hostDb, DbSettings::fromEnvironment());
        QStringList dates;
        QSqlQuery q(db.db());
        if (q.exec("SELECT 'DESDIS', DT_INSERIR FROM DESDIS UNION ALL SELECT 'DESCON', DT_INSERIR FROM DESCON"))
            while (q.next())
                dates << q.value(0).toString().trimmed() + " " + q.value(1).toDate().toString(Qt::ISODate);
        return dates;
    }

    // Exit code 5 with the file and the cause; a run that could not write its
    // files never reports them as written.
    static void expectFailureNaming(const CliRun &r, const QString &file, bool filesWereWritten = false)
    {
        EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(file)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("No space left on device")) << r.err.toStdString();
        EXPECT_EQ(r.err.contains("Arquivos Gerados Com"), filesWereWritten) << r.err.toStdString();
        EXPECT_EQ(r.out.contains("Arquivos em:"), filesWereWritten) << r.out.toStdString();
    }

    TestDir dir;
    std::unique_ptr<TestHost> host;
    QString out;
    QStringList m_unshare;
};

} // namespace

// The output folder on a full filesystem: nothing appears under a final name,
// and the files of a month stand or fall together. With no room at all the
// folder is found unwritable before anything changes; with room for the first
// file only, that one never stands alone in the folder.
TEST_F(FullDisk, SagresFilesAreCompleteOrAbsent)
{
    CliRun r = run({{out, QString(), 0}}, args());
    EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Não é possível gravar no diretório " + QDir::toNativeSeparators(out + "/3/")
                               + ": No space left on device"))
        << r.err.toStdString();
    EXPECT_TRUE(filesUnder(r.snapshots[0]).isEmpty()) << filesUnder(r.snapshots[0]).join(",").toStdString();

    // The host journals nothing in March: no entries file, the next one is the commitments file.
    r = run({{out, QString(), 1}}, args());
    expectFailureNaming(r, QDir::toNativeSeparators(out + "/3/EmpenhoseRP.xml"));
    EXPECT_TRUE(filesUnder(r.snapshots[0]).isEmpty()) << filesUnder(r.snapshots[0]).join(",").toStdString();
}

// A January run that cannot write its files, whichever file meets the full
// disk or a read-only folder, leaves every send date as the host had it; the
// run that has room rewrites them with its files.
TEST_F(FullDisk, AFailedJanuaryChangesNoSendDate)
{
    // Send dates a January run rewrites; the account's report question is answered to go on.
    TestDatabase::exec(host->hostDb, "INSERT INTO DESDIS (FICHA, DT_INSERIR) VALUES (1, '2014-05-05');\n"
                                     "INSERT INTO DESCON (CONTA, EMPRESA, DT_INSERIR) VALUES ('1', 2, '2014-05-05');\n");
    const QStringList january = args(1) + QStringList{"--on-question", "continue"};
    const QStringList before = sendDates();
    ASSERT_EQ(before, QStringList({"DESDIS 2014-05-05", "DESCON 2014-05-05"}));
    CliRun r = run({{out, QString(), -1}}, january);
    EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Não é possível criar o diretório")) << r.err.toStdString();
    EXPECT_EQ(sendDates(), before);

    int failed = 0;
    for (int pages = 1; pages < 40; ++pages) {
        SCOPED_TRACE(pages);
        r = run({{out, QString(), pages}}, january);
        if (r.exitCode == 5) {
            ++failed;
            EXPECT_TRUE(r.err.contains("No space left on device")) << r.err.toStdString();
            EXPECT_TRUE(filesUnder(r.snapshots[0]).isEmpty()) << filesUnder(r.snapshots[0]).join(",").toStdString();
            EXPECT_EQ(sendDates(), before);
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        // January journals nothing here: no entries file.
        EXPECT_EQ(filesUnder(r.snapshots[0]),
                  QStringList({"1/CadastrosAuxiliares.xml", "1/EmpenhoseRP.xml", "1/MANIFEST.json"}));
        EXPECT_EQ(sendDates(), QStringList({"DESDIS 2014-01-01", "DESCON 2014-01-01"}));
        break;
    }
    // The disk filled up at a file and at the record of the set before there was room.
    EXPECT_GE(failed, 2);
}

// The program's folder full from the start (the log cannot even be emptied),
// or with room for the empty log but not for the one the run fills.
TEST_F(FullDisk, ErrorLog)
{
    const QString seed = programSeed();
    CliRun r = run({{host->programFolder, seed, 0}}, args());
    expectFailureNaming(r, QDir::toNativeSeparators(host->programFolder + "/LOG_ERROS.XML"));
    EXPECT_TRUE(filesUnder(out).isEmpty());

    r = run({{host->programFolder, seed, 1}}, args());
    expectFailureNaming(r, QDir::toNativeSeparators(host->programFolder + "/LOG_ERROS.XML"));
    // The empty log of the start is still there, whole; no report was made of a log not saved.
    ErrorLog log;
    QString error;
    EXPECT_TRUE(log.load(r.snapshots[0] + "/LOG_ERROS.XML", &error)) << error.toStdString();
    EXPECT_TRUE(log.rows().isEmpty());
    EXPECT_EQ(QDir(r.snapshots[0]).entryList(QDir::Files), QStringList({"LOG_ERROS.XML", "ZELT.INI"}));
}

// The error report the command line writes as PDF beside the log, after the
// run placed its files: a full disk there is a warning, and the run keeps its code.
TEST_F(FullDisk, Report)
{
    CliRun r = run({{host->programFolder, programSeed(), 2}}, args());
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("[aviso] TCE-RR [SAGRES 2014]\nOs arquivos de 03/2014 foram gerados e colocados em"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(host->programFolder + "/03-RelatorioErros-01.pdf")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("No space left on device")) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Arquivos em:")) << r.out.toStdString();
    EXPECT_FALSE(filesUnder(out + "/3").isEmpty());
    EXPECT_EQ(QDir(r.snapshots[0]).entryList(QDir::Files), QStringList({"LOG_ERROS.XML", "ZELT.INI"}));
    ErrorLog log;
    QString error;
    EXPECT_TRUE(log.load(r.snapshots[0] + "/LOG_ERROS.XML", &error)) << error.toStdString();
    EXPECT_FALSE(log.rows().isEmpty());
}

// TCERRPARAM.ini lives in the year's data folder, beside the database; the
// database itself stays where it was, reached through a link.
TEST_F(FullDisk, ParametersFile)
{
    const QString dataFolder = host->baseFolder + "ARQ2014";
    const QString realDb = dir.file("db/ZELT2014.FDB");
    QDir().mkpath(dir.file("db"));
    ASSERT_TRUE(QFile::copy(host->hostDb, realDb));
    const QString seed = dir.file("data-seed");
    QDir().mkpath(seed);
    ASSERT_TRUE(QFile::link(realDb, seed + "/ZELT2014.FDB"));

    CliRun r = run({{dataFolder, seed, 0}}, args());
    expectFailureNaming(r, QDir::toNativeSeparators(dataFolder + "/TCERRPARAM.ini"));
    EXPECT_TRUE(filesUnder(out).isEmpty());
    EXPECT_FALSE(QFile::exists(r.snapshots[0] + "/TCERRPARAM.ini"));
}

// The trace of the diagnostic user, in the temporary folder.
TEST_F(FullDisk, Trace)
{
    const QString temp = dir.file("tmp");
    CliRun r = run({{temp, QString(), 0}}, args() + QStringList{"--user", LaunchContract::kDiagnosticUser},
                {{"TMPDIR", temp}});
    expectFailureNaming(r, QDir::toNativeSeparators(temp + "/RR/LancamentoContabil.xml"));
    EXPECT_TRUE(filesUnder(out).isEmpty());
}
