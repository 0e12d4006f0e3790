#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "MonthFixture.h"
#include "court/CourtTables.h"

namespace {

struct CliRun {
    int code = -1;
    QString out, err;
};

CliRun validateCli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(SAGRES_VALIDATE_PATH), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The clean month sent as March, with neither January nor February beside it.
QString marchAlone(const QString &folder)
{
    const QString from = copyMonth(folder, 1);
    const QString march = folder + "/3";
    EXPECT_TRUE(QDir().rename(from, march));
    for (const QString &name : {Cad, Lan, Emp}) {
        QByteArray b = read(march + "/" + name);
        b.replace("mesReferencia>01<", "mesReferencia>03<").replace(">2014-01-", ">2014-03-");
        write(march + "/" + name, b);
    }
    return march;
}

} // namespace

// A month whose references all resolve within it is checked in full; one
// that names what only an earlier month could declare is checked in part:
// said on stderr, exit 2, never 0.
TEST(ValidateCli, AMonthCheckedInPartIsNotClean)
{
    TestDir dir;
    const QString march = marchAlone(dir.path());
    const CliRun whole = validateCli({march});
    EXPECT_EQ(whole.code, 0) << whole.out.toStdString() << whole.err.toStdString();
    EXPECT_TRUE(whole.err.isEmpty()) << whole.err.toStdString();

    // A payment of a commitment of some earlier month.
    replaceIn(march + "/" + Lan, "<numeroEmpenho>0000012</numeroEmpenho>\n          <numeroDocuPagamento>",
              "<numeroEmpenho>0000020</numeroEmpenho>\n          <numeroDocuPagamento>");
    const CliRun part = validateCli({march});
    EXPECT_EQ(part.code, 2) << part.err.toStdString();
    EXPECT_TRUE(part.out.isEmpty()) << part.out.toStdString();
    EXPECT_EQ(part.err.trimmed(), QStringLiteral("Não conferido: EMPENHO NÃO ENVIADO NESTE MÊS NEM ANTES "
                                                 "(V-EMPENHO-NAO-ENVIADO): 1 referência sem resposta no mês; faltam "
                                                 "os arquivos (e o MANIFEST.json não basta) dos meses 1, 2."));

    // A finding besides: exit 1, and what was not checked is still said.
    replaceIn(march + "/" + Emp, "<valorRetencao>0000000000015.00", "<valorRetencao>15.00");
    const CliRun both = validateCli({march});
    EXPECT_EQ(both.code, 1);
    EXPECT_TRUE(both.err.startsWith("Não conferido: ")) << both.err.toStdString();
    EXPECT_TRUE(validateCli({"--help"}).out.contains("2 nenhum problema encontrado, mas regras"));
}

// --tables: the court's tables; a missing folder is a wrong argument, a
// damaged table a file that cannot be read, an absent one is said.
TEST(ValidateCli, CourtTablesFolder)
{
    TestDir dir;
    const QString month = copyMonth(dir.path());
    const QString tables = dir.file("TABDEF");
    QDir().mkpath(tables);
    QString error;
    ASSERT_TRUE(saveCodeTable(QDir(tables).filePath(CourtTables::fileName(CourtTables::Fonte)),
                              {"CODIGO", "DESCRICAO"}, {{"002", "OUTRA FONTE"}}, &error))
        << error.toStdString();
    const CliRun r = validateCli({month, "--tables", tables});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.count(": FONTE DE RECURSO FORA DA TABELA DO TRIBUNAL: 001\n"), 5) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("VUVUD_SUBELEMDESP_2014.XML, VUVUD_CODIGO_APLICACAO_2014.XML")) << r.err.toStdString();

    EXPECT_EQ(validateCli({month, "--tables", dir.file("none")}).code, 6);
    write(QDir(tables).filePath(CourtTables::fileName(CourtTables::Sub)), "<DATAPACKET");
    const CliRun damaged = validateCli({month, "--tables", tables});
    EXPECT_EQ(damaged.code, 5);
    EXPECT_TRUE(damaged.err.contains("VUVUD_SUBELEMDESP_2014.XML")) << damaged.err.toStdString();
}

// --pendencias: the findings as a spreadsheet set up for Brazil opens them,
// read back by Python's csv module as Excel's dialect with ";".
TEST(ValidateCli, PendenciasOpenInASpreadsheet)
{
    TestDir dir;
    const QString month = copyMonth(dir.path());
    replaceIn(month + "/" + Emp, "<valorRetencao>0000000000015.00", "<valorRetencao>15.00");
    replaceIn(month + "/" + Cad, "GESTAO ADMINISTRATIVA", "GESTAO; \"ADM\"\tGERAL");
    const QString csv = dir.file("pendencias.csv");
    const CliRun r = validateCli({month, "--pendencias", csv});
    ASSERT_EQ(r.code, 1) << r.err.toStdString();
    // The scripts' output stays as it was.
    EXPECT_EQ(r.out.count('\n'), 2) << r.out.toStdString();

    const QByteArray bytes = read(csv);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 3);

    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, dialect='excel', delimiter=';'))))\n"),
                  csv});
    ASSERT_TRUE(python.waitForFinished(30000)) << "python3 is needed to read the CSV as a spreadsheet would";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), 3);
    QList<QStringList> table;
    for (const QJsonValue &row : rows) {
        QStringList fields;
        for (const QJsonValue &v : row.toArray())
            fields << v.toString();
        table << fields;
    }
    EXPECT_EQ(table[0], QStringList({"código", "gravidade", "arquivo", "linha", "caminho", "valor", "tabela", "chave",
                                     "mensagem", "correção"}));
    const QStringList text = table[1], money = table[2];
    EXPECT_EQ(text.mid(0, 3), QStringList({"V-CARACTERE-NAO-ACEITO", "erro", "CadastrosAuxiliares.xml"}));
    EXPECT_EQ(text[4], "/CadastrosAuxiliares/Programa[1]/denominacaoPrograma");
    EXPECT_EQ(text[5], "GESTAO; \"ADM\"\tGERAL");
    EXPECT_EQ(text[8], QStringLiteral("CARACTERE NÃO ACEITO NO TEXTO"));
    EXPECT_FALSE(text[9].isEmpty());
    const QByteArray emp = read(month + "/" + Emp);
    EXPECT_EQ(money, QStringList({"V-VALOR-MONETARIO-INVALIDO", "erro", "EmpenhoseRP.xml",
                                  QString::number(lineOf(emp, emp.indexOf("<valorRetencao>15.00"))),
                                  "/EmpenhoseRP/Retencao[1]/valorRetencao", "15,00", "DESPES", "NEMPG = 0000012",
                                  "VALOR MONETÁRIO INVÁLIDO", money.value(9)}));

    // A file that cannot be written is an error, and none is left behind.
    const CliRun cannot = validateCli({month, "--pendencias", dir.file("none/pendencias.csv")});
    EXPECT_EQ(cannot.code, 5);
    EXPECT_TRUE(cannot.err.contains("pendencias.csv")) << cannot.err.toStdString();
}
