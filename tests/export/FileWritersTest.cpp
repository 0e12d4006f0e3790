/*
 * Checks the export's file writers (SAGRES XML, error log, trace, parameters file and PDF report)
 * against two kinds of trouble: text that XML cannot carry, and a disk that refuses writes.
 * hostile() wraps a base word in such text, and carried() gives what a writer must keep of it, so
 * every round trip compares against carried(base). The second test seeds each target file and runs
 * one writer while a FileSizeLimit of 4096 bytes is in scope. It then checks the message, the
 * seeded contents and the folder listing.
 */
#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "config/IniFile.h"
#include "base/CheckedFile.h"
#include "export/ErrorLog.h"
#include "base/Report.h"
#include "export/SagresXml.h"
#include "export/reports/ReportRenderer.h"

namespace {

// Control characters, markup, the undefined WIN1252 bytes as Firebird hands
// them over (NUL) and as Windows decodes them (C1), a lone surrogate.
QString hostile(const QString &base)
{
    // The dropped characters sit before, between and after the kept ones. A writer that stops at
    // the first bad character, instead of skipping it, loses the " fim" tail and fails the
    // comparison with carried().
    return base + QStringLiteral("\x0B<b>&\"'") + QChar(0) + QChar(0x81) + QChar(0x9D) + QChar(0xD800)
           + QStringLiteral("\x01\x1F fim");
}

// What survives: the markup, escaped by the writer, and the letters.
QString carried(const QString &base)
{
    // Same sequence as hostile() with each dropped character removed; the space before fim is
    // kept, so carried("FUNDO") is FUNDO<b>&"' fim.
    return base + QStringLiteral("<b>&\"' fim");
}

// Header passed to begin(). Only the unit name is hostile, so the test can see whether header text
// is filtered like body text.
PrestacaoContas header()
{
    PrestacaoContas h;
    h.codigoUnidGestora = "101";
    h.nomeUnidGestora = hostile("FUNDO");
    h.cpfContador = "11144477735";
    h.cpfGestor = "52998224725";
    h.anoReferencia = "2014";
    h.mesReferencia = "03";
    return h;
}

// blocks sets the size: three for the content test, forty in the disk test so the PDF passes the
// 4096-byte limit. Title, client name, band values and line values are hostile; the name, labels
// and IDs are plain.
Report hostileReport(int blocks)
{
    Report r;
    r.name = "RelatorioErros";
    r.title = hostile("RELATORIO");
    r.clientName = hostile("PREFEITURA");
    for (int i = 0; i < blocks; ++i) {
        ReportBlock b;
        b.bandLeftLabel = "TIPO: ";
        b.bandLeftValue = hostile("FORNECEDORES");
        b.bandRightLabel = "ID: ";
        b.bandRightValue = QString::number(i);
        b.lines = {{"ERRO:", hostile("CPF")}, {"SOLUÇÃO: ", hostile("CORRIJA")}};
        r.blocks << b;
    }
    return r;
}

} // namespace

// Host text that XML cannot carry reaches every kind of file the run writes
// and stops none of them; what can be carried arrives intact.
TEST(FileWriters, HostileTextStopsNoFile)
{
    TestDir dir;
    QString error;

    SagresXmlWriter xml;
    ASSERT_TRUE(xml.begin(dir.path(), SagresFileFrame::cadastrosAuxiliares(), header(), &error));
    xml.startElement("Programas");
    xml.attribute("obs", hostile("ATRIBUTO"));
    xml.textElement("nomePrograma", hostile("PROGRAMA"));
    // A value made only of a dropped character. The check below expects it as a self-closing
    // element with four spaces of indentation.
    xml.textElement("gen:vazio", QString(QChar(0x0B)));
    xml.endElement();
    ASSERT_TRUE(xml.commit(&error)) << error.toStdString();
    const QByteArray file = readAll(dir.file("CadastrosAuxiliares.xml"));
    ASSERT_TRUE(parsesAsXml(file, &error)) << error.toStdString();
    EXPECT_EQ(xmlTexts(file, "nomeUnidGestora"), QStringList{carried("FUNDO")});
    EXPECT_EQ(xmlTexts(file, "nomePrograma"), QStringList{carried("PROGRAMA")});
    // A value that held nothing but what XML cannot carry is an empty element.
    EXPECT_NE(file.indexOf("    <gen:vazio/>\n"), -1) << file.toStdString();
    // The attribute escapes the double quote as &quot; but leaves the apostrophe bare, which is
    // legal inside a double-quoted attribute.
    EXPECT_NE(file.indexOf("obs=\"ATRIBUTO&lt;b&gt;&amp;&quot;' fim\""), -1) << file.toStdString();

    ErrorLog log;
    log.logError(7, hostile("CONCILIAÇÃO"), hostile("0001"), hostile("ERRO"), hostile("SOLUÇÃO"));
    ASSERT_TRUE(log.save(dir.path(), &error)) << error.toStdString();
    ErrorLog back;
    ASSERT_TRUE(back.load(dir.file(ErrorLog::fileName()), &error)) << error.toStdString();
    ASSERT_EQ(back.rows().size(), 1);
    EXPECT_EQ(back.rows()[0].tipo, carried("CONCILIAÇÃO"));
    EXPECT_EQ(back.rows()[0].id, carried("0001"));
    EXPECT_EQ(back.rows()[0].solucao, carried("SOLUÇÃO"));

    TraceLog trace;
    trace.setEnabled(true);
    // Only the observation and the last argument are hostile; the row is read back as a DataPacket
    // and its obs column compared.
    trace.logReconciliation("1", "D", 10.5, hostile("OBS"), "(0)", hostile("1.1.1"));
    ASSERT_TRUE(trace.save(dir.file("LancamentoContabil.xml"), &error)) << error.toStdString();
    DataPacket packet;
    ASSERT_TRUE(packet.load(dir.file("LancamentoContabil.xml"), &error)) << error.toStdString();
    EXPECT_EQ(packet.value(0, "obs").toString(), carried("OBS"));

    const Report report = hostileReport(3);
    EXPECT_FALSE(ReportRenderer::toHtml(report).contains(QChar(0x0B)));
    ASSERT_TRUE(ReportRenderer::writePdf(report, dir.file("r.pdf"), &error)) << error.toStdString();
    EXPECT_TRUE(readAll(dir.file("r.pdf")).startsWith("%PDF-"));
}

// Each kind of file, written while the kernel refuses the writes: the writer
// reports the file and the cause, and the file that was there is untouched.
TEST(FileWriters, EveryKindFailsCleanlyWhenTheDiskRefuses)
{
    // One writer under test: a label for SCOPED_TRACE, the file name it writes inside the folder,
    // and a call that returns false with a message in error on failure.
    struct Kind {
        const char *name;
        QString file;
        std::function<bool(const QString &folder, QString *error)> write;
    };
    const QList<Kind> kinds = {
        {"SAGRES file", "CadastrosAuxiliares.xml",
         [](const QString &folder, QString *error) {
             SagresXmlWriter xml;
             if (!xml.begin(folder, SagresFileFrame::cadastrosAuxiliares(), header(), error))
                 return false;
             // 2000 elements pass the 4096-byte limit well before commit. failed() must already be
             // true at this point, so the writer has to notice the refusal while it writes.
             for (int i = 0; i < 2000; ++i)
                 xml.textElement("nomePrograma", QStringLiteral("PROGRAMA %1").arg(i));
             EXPECT_TRUE(xml.failed());
             return xml.commit(error);
         }},
        {"error log", "LOG_ERROS.XML",
         [](const QString &folder, QString *error) {
             ErrorLog log;
             for (int i = 0; i < 300; ++i)
                 log.logError(10, "FORNECEDORES", QString::number(i), "CPF INVÁLIDO", "CORRIJA O CADASTRO");
             return log.save(folder, error);
         }},
        {"trace", "LancamentoContabil.xml",
         [](const QString &folder, QString *error) {
             TraceLog trace;
             trace.setEnabled(true);
             for (int i = 0; i < 500; ++i)
                 trace.logReconciliation(QString::number(i), "D", i, "LANCAMENTO", "(0)", "1.1.1.1.1");
             return trace.save(QDir(folder).filePath("LancamentoContabil.xml"), error);
         }},
        {"parameters file", "TCERRPARAM.ini",
         [](const QString &folder, QString *error) {
             IniFile ini(QDir(folder).filePath("TCERRPARAM.ini"));
             ini.setValue("PCERR", "XML_CAMINHO", QString(20000, 'c'));
             return ini.save(error);
         }},
        {"report", "RelatorioErros.pdf",
         [](const QString &folder, QString *error) {
             return ReportRenderer::writePdf(hostileReport(40), QDir(folder).filePath("RelatorioErros.pdf"), error);
         }},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        TestDir dir;
        const QString path = dir.file(k.file);
        QString error;
        // Seeds known contents that must be unchanged after the failed write, so writing straight
        // over the target would fail the test.
        ASSERT_TRUE(CheckedFile::writeFile(path, "anterior", &error));
        bool written = true;
        {
            // The limit is scoped to this block so the checks below, which read and list files,
            // run without it.
            FileSizeLimit limit(4096);
            written = k.write(dir.path(), &error);
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
        EXPECT_TRUE(error.contains("File too large")) << error.toStdString();
        EXPECT_EQ(readAll(path), "anterior");
        // Only the seeded file may remain; any temporary or hidden file left by the failed write
        // fails the test.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{k.file});
    }
}
