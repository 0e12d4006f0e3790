/*
 * Writes three elements of the CadastrosAuxiliares file: programmes, actions and decrees. Each one
 * uses an ElementWriter that runs one query and turns each row into an element. Programas and Acao
 * narrow their query with monthWindow and store that clause in the run state's dateFilter before
 * running, so each month after January sends only the rows inserted in it. Decretos always bounds
 * its query by the month's dates. A missing name or law is logged with its correction hint, but
 * the row's element is still written. Each writer returns whether it wrote anything.
 */
#include "export/registers/ProgrammeWriters.h"

#include "export/ElementWriter.h"
#include "export/RunContext.h"
#include "export/SagresXml.h"
#include "court/ValueForms.h"

namespace {

// File name shared by all three writers, passed to each ElementWriter together with its element
// name and its log title.
const QString File = QStringLiteral("CadastrosAuxiliares");

// A register name on one line, cut after cleaning so the limit counts what is sent.
// Line breaks go before the text rule would part words with them.
QString oneLine(const QString &text, int limit)
{
    return sagresText(removeLineBreaks(cleanText(text)), limit);
}

// Gives the empty text in January, so the query keeps every row. In other months it gives a WHERE
// clause bounding the column by the run's first and last day texts, which are spliced into the SQL
// as they stand.
QString monthWindow(const RunState &s, const QString &column)
{
    if (s.month == 1)
        return QString();
    return QStringLiteral(" WHERE (") + column + QStringLiteral(" >= ") + s.dates.firstDayText + QStringLiteral(" AND ")
           + column + QStringLiteral("<= ") + s.dates.lastDayText + QStringLiteral(")");
}

// Writes the element with two children, gen:numero and gen:ano, the form that both the decree
// number and the law number take.
void numberAndYear(SagresXmlWriter &xml, const QString &element, const QString &numero, const QString &ano)
{
    xml.startElement(element);
    xml.textElement(QStringLiteral("gen:numero"), numero);
    xml.textElement(QStringLiteral("gen:ano"), ano);
    xml.endElement();
}

} // namespace

bool Programas(RunContext &run)
{
    ElementWriter w(run, {QStringLiteral("Programas"), File, QStringLiteral("3. PROGRAMAS")});
    RunState &s = run.state();
    // Stored in the shared run state, where Acao later overwrites it with a clause on its own
    // column.
    s.dateFilter = monthWindow(s, QStringLiteral("A.DT_INSERIR"));
    w.run(QStringLiteral("SELECT DISTINCT A.PROGRAMA, A.NOME, B.OBJETIVOS\n"
                         "FROM TABPROGRAMA A\n"
                         "LEFT JOIN PPATABPROGRAMAS B ON B.PROGRAMA = A.PROGRAMA ")
              + s.dateFilter,
          [&](const QSqlRecord &row) {
              const QString programa = row.value("PROGRAMA").toString();
              const QString nome = row.value("NOME").toString();
              const QString objetivos = row.value("OBJETIVOS").toString();
              // The error is only logged: the programme is still written below, with its empty
              // name cleaned and cut.
              if (nome.isEmpty())
                  w.error(3, QStringLiteral("PROGRAMAS"), programa, QStringLiteral("DENOMINACAO DO PROGRAMA INVALIDO"),
                          QStringLiteral("INFORME NO MODULO PPA/LDO MENU CADASTRO, TABELA DE PROGRAMAS"));
              SagresXmlWriter &xml = w.xml();
              xml.startElement(QStringLiteral("Programa"));
              xml.textElement(QStringLiteral("codigoPrograma"), codeForm(programa, 4));
              xml.textElement(QStringLiteral("denominacaoPrograma"), oneLine(nome, 69));
              // A missing objective is sent as NADA INFORMADO. That text passes through the same
              // cleaning and 149-character cut as a real one.
              xml.textElement(QStringLiteral("descricaoObjePrograma"),
                              oneLine(objetivos.isEmpty() ? QStringLiteral("NADA INFORMADO") : objetivos, 149));
              xml.endElement();
          });
    w.finish();
    return w.wroteAnything();
}

bool Acao(RunContext &run)
{
    ElementWriter w(run, {QStringLiteral("Acao"), File, QStringLiteral("4. AÇÃO")});
    RunState &s = run.state();
    s.dateFilter = monthWindow(s, QStringLiteral("TABPROJATIV.DT_INSERIR"));
    // The LEFT JOIN can repeat an action once per matching DESORC row, and DISTINCT folds those
    // copies back into one. Types 1 and 2 are sent as they are, while types 3 and 4 are both sent
    // as 0.
    w.run(QStringLiteral("SELECT DISTINCT TABPROJATIV.PROJATIV, TABPROJATIV.NOME,\n"
                         "  CASE\n"
                         "    WHEN TABPROJATIV.TIPO = '1' THEN '1'\n"
                         "    WHEN TABPROJATIV.TIPO = '2' THEN '2'\n"
                         "    WHEN TABPROJATIV.TIPO IN ('3', '4') THEN '0'\n"
                         "  END AS TIPO\n"
                         "FROM TABPROJATIV\n"
                         "LEFT JOIN DESORC ON DESORC.PROJATIV = TABPROJATIV.PROJATIV ")
              + s.dateFilter,
          [&](const QSqlRecord &row) {
              const QString projativ = row.value("PROJATIV").toString();
              const QString nome = row.value("NOME").toString();
              if (nome.isEmpty())
                  w.error(4, QStringLiteral("ACAO"), projativ, QStringLiteral("DENOMINACAO DA ACAO INVALIDA"),
                          QStringLiteral("INFORME NO MODULO CONTAS MENU CADASTRO AUXILIARES, TABELA DA DESPESA"));
              SagresXmlWriter &xml = w.xml();
              xml.startElement(QStringLiteral("Acao"));
              xml.textElement(QStringLiteral("codigoAcao"), codeForm(projativ, 4));
              xml.textElement(QStringLiteral("denominacaoAcao"), oneLine(nome, 69));
              xml.textElement(QStringLiteral("tipoAcao"), row.value("TIPO").toString());
              xml.endElement();
          });
    w.finish();
    return w.wroteAnything();
}

bool Decretos(RunContext &run)
{
    ElementWriter w(run, {QStringLiteral("Decreto"), File, QStringLiteral("6. DECRETOS ")});
    const RunState &s = run.state();
    const QString ano = s.exercicio;
    // A decree without its own law falls back to the first law found in PARAMORC. Unlike
    // monthWindow, these date bounds also apply in January.
    w.run(QStringLiteral("SELECT DECRETO, COALESCE(LEI, (SELECT FIRST 1 PARAMORC.LEI FROM PARAMORC)) AS \"LEI\", "
                         "DTLAN, DATAPUB\n"
                         "FROM CADDECRETO\n"
                         "WHERE (DTLAN >= ")
              + s.dates.firstDayText + QStringLiteral(" AND DTLAN <= ") + s.dates.lastDayText + QStringLiteral(")"),
          [&](const QSqlRecord &row) {
              const QString decreto = row.value("DECRETO").toString();
              const QString lei = row.value("LEI").toString();
              if (lei.isEmpty())
                  w.error(6, QStringLiteral("DECRETOS"), decreto, QStringLiteral("NUMERO DA LEI INVALIDO"),
                          QStringLiteral(
                              "INFORME NO MODULO CONTAS MENU DESPESA, 5-MONUTENCAO DE DOTACAO, 1-SUPLEMENTACAO"));
              SagresXmlWriter &xml = w.xml();
              xml.startElement(QStringLiteral("Decreto"));
              // Both numbers carry the run's exercise year, not a year read from the row.
              numberAndYear(xml, QStringLiteral("numeroDecreto"), codeForm(decreto, 6), ano);
              numberAndYear(xml, QStringLiteral("numeroLeiQueAutorizou"), codeForm(lei, 6), ano);
              xml.textElement(QStringLiteral("dataDecreto"), dateForm(row.value("DTLAN")));
              xml.textElement(QStringLiteral("dataPublDecreto"), dateForm(row.value("DATAPUB")));
              // Every decree is sent with publication type 1.
              xml.textElement(QStringLiteral("tipoPublicacao"), integerText(1));
              xml.endElement();
          });
    w.finish();
    return w.wroteAnything();
}
