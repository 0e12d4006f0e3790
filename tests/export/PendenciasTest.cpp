#include <QRegularExpression>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "export/ElementWriter.h"
#include "export/ErrorLog.h"
#include "export/Pendencias.h"
#include "export/RunUnit.h"

namespace {

// A host whose expense cards are the records a writer finds fault with: a
// card whose CODLO is 'X' is logged with its name, as a commitment of its number.
struct PendenciasHost : ExportHost {
    PendenciasHost()
        : ExportHost({ClientRow
                      + "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (2, 'FUNDO', 2, 101);\n"
                        "INSERT INTO DESDIS (FICHA, CODLO, BALCO) VALUES (1, 'A', 'UM');\n"
                        "INSERT INTO DESDIS (FICHA, CODLO, BALCO) VALUES (2, 'X', 'DOIS');\n"
                        "INSERT INTO DESDIS (FICHA, CODLO, BALCO) VALUES (3, 'X', 'TRES');\n"})
    {
    }

    ExportOptions options() const { return ExportHost::options(3, QStringLiteral("2"), QStringLiteral("FUNDO")); }

    // A run whose writer logs each faulty card; fail ends it after the writer.
    RunOutcome run(QList<PendenciaEntry> *entries, bool fail = false)
    {
        ExportRun run(*dm, dialogs);
        run.setChecks({});
        run.registerWriter("Orcamento", [](RunContext &r) {
            ElementWriter w(r, {"Orcamento", "CadastrosAuxiliares", "1. ORCAMENTO"});
            w.run("SELECT FICHA, CODLO, BALCO FROM DESDIS ORDER BY FICHA", [&](const QSqlRecord &row) {
                if (row.value(1).toString() == "X")
                    w.error(15, "EMPENHOS", row.value(0).toString(), "FICHA COM DEFEITO " + row.value(2).toString(),
                            "CORRIJA A FICHA");
                w.xml().textElement("ficha", row.value(0).toString());
            });
            w.finish();
            return w.wroteAnything();
        });
        if (fail)
            run.registerWriter("Empenhos", [](RunContext &) -> bool { throw RunFailure{"disco com defeito"}; });
        const RunOutcome outcome = run.run(options());
        *entries = run.pendencias();
        return outcome;
    }

    // Each entry as "code record state" with "+j" when justified, sorted.
    static QStringList shown(const QList<PendenciaEntry> &entries)
    {
        QStringList out;
        for (const PendenciaEntry &e : entries)
            out << e.pendencia.code + " " + e.pendencia.record.text() + " " + pendenciaStateText(e.state)
                       + (e.justified ? "+j" : "");
        out.sort();
        return out;
    }

    QString storedRows() const
    {
        return QString::number(tableRows(*dm, "SELECT EXECUCAO FROM SAGRES_PENDENCIA").size());
    }
};

const Pendencia *findingOn(const QList<PendenciaEntry> &entries, const QString &ficha)
{
    for (const PendenciaEntry &e : entries)
        if (e.pendencia.record.values == QStringList{"'" + ficha + "'"})
            return &e.pendencia;
    return nullptr;
}

} // namespace

// Three runs of one month: a fault fixed between runs is "resolvida", a new
// one "nova", one still there "continua"; a justified one leaves the count
// and comes back when its record changes; a failed run stores nothing and
// the next run compares with the last one that stood.
TEST(Pendencias, StatesAcrossRunsOfAMonth)
{
    PendenciasHost f;
    ASSERT_TRUE(f.opened);
    QList<PendenciaEntry> first;
    ASSERT_EQ(f.run(&first), RunOutcome::WrittenWithErrors) << f.dialogs.texts().join("|").toStdString();
    EXPECT_EQ(PendenciasHost::shown(first),
              QStringList({"E15 DESPES NEMPG = '2' nova", "E15 DESPES NEMPG = '3' nova"}));
    EXPECT_EQ(openCount(first), 2);

    QString error;
    const Pendencia *three = findingOn(first, "3");
    ASSERT_NE(three, nullptr);
    ASSERT_TRUE(PendenciaStore::justify(f.dm->connection(), RunUnit::entityKey("2"), *three,
                                        "A FICHA 3 ESTÁ CERTA ASSIM", "maria", true, &error))
        << error.toStdString();
    f.exec("UPDATE DESDIS SET CODLO = 'A' WHERE FICHA = 2;\n"
           "INSERT INTO DESDIS (FICHA, CODLO, BALCO) VALUES (4, 'X', 'QUATRO');\n");

    QList<PendenciaEntry> second;
    ASSERT_EQ(f.run(&second), RunOutcome::WrittenWithErrors);
    EXPECT_EQ(PendenciasHost::shown(second),
              QStringList({"E15 DESPES NEMPG = '2' resolvida", "E15 DESPES NEMPG = '3' continua+j",
                           "E15 DESPES NEMPG = '4' nova"}));
    EXPECT_EQ(openCount(second), 1);
    const Pendencia *justified = findingOn(second, "3");
    ASSERT_NE(justified, nullptr);

    // A failed run leaves the stored findings as they were.
    const QString stored = f.storedRows();
    f.exec("UPDATE DESDIS SET BALCO = 'TRES ALTERADA' WHERE FICHA = 3;\n");
    QList<PendenciaEntry> failed;
    EXPECT_EQ(f.run(&failed, true), RunOutcome::Failed);
    EXPECT_EQ(f.storedRows(), stored);

    // The justified record changed: it counts again.
    QList<PendenciaEntry> third;
    ASSERT_EQ(f.run(&third), RunOutcome::WrittenWithErrors);
    EXPECT_EQ(PendenciasHost::shown(third),
              QStringList({"E15 DESPES NEMPG = '3' continua", "E15 DESPES NEMPG = '4' continua"}));
    EXPECT_EQ(openCount(third), 2);

    // Nothing is deleted: the month's history holds the three runs that stood.
    QList<PendenciaStore::RunFindings> history;
    ASSERT_TRUE(PendenciaStore::history(f.dm->connection(), 3, RunUnit::entityKey("2"), &history, &error))
        << error.toStdString();
    ASSERT_EQ(history.size(), 3);
    EXPECT_EQ(PendenciasHost::shown(history[1].entries), PendenciasHost::shown(second));
    EXPECT_EQ(history[1].entries.size(), 3);
}

// The log's rows keyed as the host keys the record the row is about.
TEST(Pendencias, LogRowsNameTheirHostRecord)
{
    struct Case {
        int seq;
        const char *tipo, *id, *erro, *code, *record;
    };
    const Case cases[] = {
        {15, "EMPENHOS", "14", "NÚMERO DO PROCESSO LICITATÓRIO INVÁLIDO", "E15", "DESPES NEMPG = '14'"},
        {15, "EMPENHOS", "120", "CPF/CNPJ DO CREDOR INVALIDO", "E15", "DESFOR CODIF = 120"},
        {17, "RESTOS INSCRITOS", "7/2", "EMPENHO/ENTIDADE - UNIDADE ORÇAMENTÁRIA INVÁLIDA", "E17", "DESPES NEMPG = '7'"},
        {18, "RESTOS INSCRITOS", "0201", "UNIDADE ORÇ. SEM ORDENADOR DE DESPESA", "E18", "TABUNIDADE CODLO = '0201'"},
        {5, "CADASTRO DE CONTA BANCARIA", "1234", "NUMERO DO BANCO INVALIDO", "E05", "DESCON CONTA = '1234'"},
        {24, "LANÇAMENTO CONTÁBIL", "88", "LINHA DE CLASSE 3 FORA DO ARQUIVO", "E24", "CONDIA_TCE SEQ_SAGRES = 88"},
        {7, "CONCILIAÇÃO BANCARIA", "03.2014", "FALHA AO GRAVAR A CONCILIAÇÃO BANCARIA DE 03.2014", "E07", ""},
        {1, "ORÇAMENTO", "", "CADASTRO NÃO ENCONTRADO", "E01", ""},
        {4, "IDENTIFICADOR DE RECEITA", "1325.01.00", "RELACIONAMENTO DA TABELA VÁZIO OU INCONSISTENTE, Nº SAGRES = 12",
         "E04", "RECTAB CODRE = '1325.01.00'"},
    };
    QList<ErrorRow> rows;
    for (const Case &c : cases)
        rows << ErrorRow{c.seq, "E", c.tipo, c.id, c.erro, "S"};
    rows << ErrorRow{30, "E", "ARQUIVO", "X", "LIDO DE VOLTA", "S"};
    const QList<Pendencia> found = pendenciasOfLog(rows, 30);
    ASSERT_EQ(found.size(), std::size(cases));
    for (qsizetype i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(cases[i].erro);
        EXPECT_EQ(found[i].code, cases[i].code);
        EXPECT_EQ(found[i].record.text(), cases[i].record);
    }
    // Without a record two rows of one rule stay apart by their kind and ID.
    EXPECT_NE(found[6].identity(), found[7].identity());
}
