#include "ExportTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

ExportHost::ExportHost(const QStringList &scripts)
{
    for (const QString &script : scripts)
        if (!script.isEmpty())
            exec(script);
    dm = std::make_unique<Tdm>(host.env, dialogs);
    opened = dm->create();
    EXPECT_TRUE(opened);
    out = dir.file(QStringLiteral("saida"));
    QDir().mkpath(out);
}

void ExportHost::exec(const QString &script) const
{
    TestDatabase::exec(host.hostDb, script);
}

ExportOptions ExportHost::options(int month, const QString &entityCode, const QString &entityName) const
{
    ExportOptions o;
    o.month = month;
    o.outputFolder = out + "/";
    o.entityCode = entityCode;
    o.entityName = entityName;
    o.unitCode = QStringLiteral("101");
    o.cpfContador = QStringLiteral("111.444.777-35");
    o.cpfGestor = QStringLiteral("529.982.247-25");
    return o;
}

QString ExportHost::outputPath(int month, const QString &name) const
{
    return out + "/" + QString::number(month) + "/" + name;
}

QByteArray ExportHost::output(int month, const QString &name) const
{
    return readAll(outputPath(month, name));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QString bodyAfterHeader(const QByteArray &file, const QString &root)
{
    const QString text = QString::fromUtf8(file);
    const QString head = QStringLiteral("</PrestacaoContas>\n");
    const qsizetype from = text.indexOf(head);
    const qsizetype to = text.lastIndexOf(QStringLiteral("</") + root + QLatin1Char('>'));
    if (from < 0 || to < from)
        return QString();
    return text.mid(from + head.size(), to - from - head.size());
}

bool parsesAsXml(const QByteArray &document, QString *error)
{
    QXmlStreamReader xml(document);
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError() && error)
        *error = xml.errorString();
    return !xml.hasError();
}

QStringList errorLines(const QList<ErrorRow> &rows)
{
    QStringList lines;
    for (const ErrorRow &r : rows)
        lines << QString::number(r.seq) + "|" + r.tipo + "|" + r.id + "|" + r.erro + "|" + r.solucao;
    return lines;
}

void registerEmptyCommitments(ExportRun &run)
{
    run.registerWriter(QStringLiteral("Empenhos"), [](ExportRun &r) {
        ElementWriter w(r, {"Empenhos", "EmpenhoseRP", "12. EMPENHOS"});
        w.run("SELECT FICHA FROM DESDIS WHERE FICHA < 0", [](const QSqlRecord &) {});
        w.finish();
    });
}

#include "config/PathResolver.h"
#include "data/DataPacket.h"
#include "export/CourtTables.h"

const QString PassingChecksRows = QStringLiteral(
    "INSERT INTO VERSAO (NROSCRIPT) VALUES (7315);\n"
    "INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME, TIPO) VALUES (1, '529.982.247-25', 'ANA DA SILVA', '1');\n"
    "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (1, 1, '020100', '2014-01-02');\n"
    "INSERT INTO TCEPI_ORDENADOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (1, 1, '020100', '2014-01-02');\n"
    "INSERT INTO CONPLA_TCE (BALCO, NOME, ESPECIFIC) VALUES ('111110200', 'BANCOS', '(2)');\n"
    "INSERT INTO CONDIA_TCE (SEQ_SAGRES, DATAE, BALCO, DEBIT, CREDI, IE, UG) "
    "VALUES (9000, '2014-12-31', '111110200', 0, 0, 40, 1);\n");

DataPacket textPacket(const QStringList &fields, const QList<QList<QVariant>> &rows)
{
    DataPacket p;
    for (const QString &n : fields) {
        DataPacketField f;
        f.name = n;
        f.type = QStringLiteral("string");
        f.width = 256;
        p.fields << f;
    }
    p.rows = rows;
    return p;
}

bool writeCourtTables(const HostEnvironment &env, QString *error)
{
    const PathResult td = RETORNA_CAMINHO(env, QStringLiteral("TD"));
    if (!td.ok()) {
        if (error)
            *error = td.error;
        return false;
    }
    QDir().mkpath(td.path);
    for (int t = 0; t < CourtTables::TableCount; ++t) {
        const DataPacket p =
            t == CourtTables::Sub
                ? textPacket({"ELEMENTO", "SUB", "DESCRICAO"}, {{"30", "001", "MATERIAL DE CONSUMO"}})
                : textPacket({"CODIGO", "DESCRICAO"}, {{"001", "RECURSOS ORDINÁRIOS"}});
        if (!p.save(QDir(td.path).filePath(CourtTables::fileName(CourtTables::Table(t))), error))
            return false;
    }
    return true;
}
