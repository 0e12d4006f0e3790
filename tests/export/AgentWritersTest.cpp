/*
 * Exercises the writers for the AgentePolitico, Ordenador and Gestor registers against a small
 * host database. AgentFixture seeds two entities that share CODAUDESP 101, along with units and
 * spending cards, and offers helpers that insert rows into TCEPI_AGENTEPOLITICO and into a term
 * table. exportMonth runs the three writers for one month and entity and returns the file, the
 * status rows and the logged errors. Each test inserts its rows, exports one or more months, and
 * compares CPFs, XML fragments, statuses and error lines with expected lists joined into text.
 */
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "export/registers/AgentWriters.h"

namespace {

// Entity 1 consolidates managing unit 101 with entity 2. Units: 0101 an
// ordinary card of entity 2, 0102 a commitment on an extra-budget card of
// entity 2, 0104 the unit of entity 2 itself, 0108 only an extra-budget card of
// entity 2, 0109 an ordinary card of entity 1.
struct AgentFixture : ExportHost {
    // Both entities carry CODAUDESP 101, and entity 2 names 0104 as its own unit through
    // CODLO_TCE. The DESPES row ties unit 0102 to extra-budget card 11 only through CODLO_ANT.
    AgentFixture()
        : ExportHost({ClientRow +
                      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'PREFEITURA', 1, 101);\n"
                      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) VALUES (2, 'FUNDO', 2, "
                      "101, '0104');\n"
                      "INSERT INTO TABUNIDADE (CODLO, NOME) VALUES ('0101', 'SECRETARIA');\n"
                      "INSERT INTO TABUNIDADE (CODLO, NOME) VALUES ('0102', 'ANTIGA');\n"
                      "INSERT INTO TABUNIDADE (CODLO, NOME) VALUES ('0104', 'FUNDO');\n"
                      "INSERT INTO TABUNIDADE (CODLO, NOME) VALUES ('0108', 'EXTRA');\n"
                      "INSERT INTO TABUNIDADE (CODLO, NOME) VALUES ('0109', 'GABINETE');\n"
                      "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (10, 2, '0101', 'N');\n"
                      "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (11, 2, '0108', 'S');\n"
                      "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (12, 1, '0109', 'N');\n"
                      "INSERT INTO DESPES (PKEMP, FICHA, CODLO_ANT, DATAE, VADEM) VALUES (1, 11, '0102', "
                      "'10.02.2014', 50);\n"})
    {
    }

    // One agent; cpf as stored, data NULL or a date literal.
    void agent(int codigo, const QString &cpf, const QString &data, const QString &tipo = "'1'",
               const QString &rg = "'123456'", const QString &orgao = "'SSP'", const QString &email = "'A@B.BR'")
    {
        // Every argument is pasted into the SQL unquoted, so callers pass quoted literals or NULL.
        // The first arg() fills both %1 slots with codigo, giving NOME "AGENTE 1" and so on. The
        // second fills %2 to %7 in order: cpf, rg, orgao, email, tipo, data. For example, agent(6,
        // "'44455566619'", "'10.01.2014'", "NULL") stores a NULL TIPO.
        const QString sql = QString("INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, RG, ORGAO, NOME, MUNICIPIO, UF, "
                                    "EMAIL, TIPO, DATA) VALUES (%1, %2, %3, %4, 'AGENTE %1', 'BOA VISTA', 'RR', %5, "
                                    "%6, %7);")
                                .arg(codigo)
                                .arg(cpf, rg, orgao, email, tipo, data);
        exec(sql);
    }

    // The format quotes the unit itself, but dtini and dtfim go in raw, so they must be date
    // literals or NULL. The same helper fills either TCEPI_ORDENADOR or TCEPI_GESTOR.
    void term(const char *table, int codigo, int agente, const QString &unidade, const QString &dtini,
              const QString &dtfim)
    {
        exec(QString("INSERT INTO %1 (CODIGO, CODIGO_AG, UNIDADE, DTINI, DTFIM) VALUES (%2, %3, '%4', %5, %6);")
                 .arg(table)
                 .arg(codigo)
                 .arg(agente)
                 .arg(unidade, dtini, dtfim));
    }
};

// A run of the three writers for month and entity.
WriterRun exportMonth(AgentFixture &f, int month, const QString &entity = "2")
{
    // The writers run in this list order, which the last test checks in the root's children and in
    // the status rows.
    const WriterRun w = f.runWriters(f.options(month, entity, "ENTIDADE"),
                                     {{"AgentePolitico", AgentePolitico}, {"Ordenador", Ordenador}, {"Gestor", Gestor}});
    // A failed run fails the test but still returns its result, and the dialog texts explain the
    // failure.
    EXPECT_NE(w.outcome, RunOutcome::Failed) << f.dialogs.texts().join("\n").toStdString();
    EXPECT_FALSE(w.file.isEmpty());
    return w;
}

// The values of one child of every element of a kind.
QStringList values(const WriterRun &w, const QString &element, const QString &child)
{
    // xmlTexts takes the child before the element, the reverse of this helper's parameters.
    return xmlTexts(w.file, child, element);
}

// Lists compared as text so that a failure shows readable values.
std::string joined(const QStringList &list)
{
    return list.join("\n").toStdString();
}

// The remedy text that ends every line these writers log.
const QString Solucao = "INFORME NESSE MODULO CADASTRO AUXILIARES MENU AGENTES POLITICOS";

} // namespace

// Agents are selected by DATA. January takes every agent dated up to 31.01.2014, including agent 1
// from 2013. Later months take only agents dated within them, so 01.03 and 31.03 both fall in
// March. February sends none and gets status "3".
TEST(AgentePolitico, JanuaryCarriesEveryAgentSoFarLaterMonthsOnlyTheirOwn)
{
    AgentFixture f;
    f.agent(1, "'12345678909'", "'10.06.2013'");
    f.agent(2, "'98765432100'", "'31.01.2014'");
    f.agent(3, "'11122233396'", "'01.03.2014'");
    f.agent(4, "'22233344405'", "'31.03.2014'");
    f.agent(5, "'33344455508'", "'01.04.2014'");
    f.agent(6, "'44455566619'", "'10.01.2014'", "NULL"); // no type: never sent
    f.agent(7, "'55566677720'", "NULL");                 // no registration date: never selected

    struct Case {
        int month;
        QStringList cpfs;
        const char *status;
    };
    const Case cases[] = {
        {1, {"12345678909", "98765432100"}, "1"},
        {2, {}, "3"},
        {3, {"11122233396", "22233344405"}, "1"},
        {4, {"33344455508"}, "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.month);
        const WriterRun w = exportMonth(f, c.month);
        EXPECT_EQ(joined(values(w, "AgentePolitico", "cpfAgenPolitico")), joined(c.cpfs));
        // Status "1" when elements were written, "3" when none were.
        EXPECT_EQ(w.statusOf("AgentePolitico").status.toStdString(), c.status);
        // Agent 6's missing type is not logged, because the agent is never sent; a blank type, in
        // the checks test below, is logged.
        EXPECT_TRUE(w.errors.isEmpty()) << errorLines(w.errors).join("\n").toStdString();
    }
}

TEST(AgentePolitico, NameIdentityCardAndEmailForms)
{
    AgentFixture f;
    // Inserted directly so the CPF, identity card, issuer, name and e-mail carry punctuation,
    // accents, spaces and lower case.
    TestDatabase::exec(f.host.hostDb,
                       "INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, RG, ORGAO, NOME, MUNICIPIO, UF, EMAIL, TIPO, "
                       "DATA) VALUES (1, '529.982.247-25', '1.234-5 SP', 'ssp/rr', 'José d''Ávila - Filho', "
                       "'BOA VISTA', 'RR', 'jose-avila@prefeitura.rr.gov.br', '2', '15.03.2014');\n"
                       "INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, RG, ORGAO, NOME, MUNICIPIO, UF, EMAIL, TIPO, "
                       "DATA) VALUES (2, ' 12345678909 ', '12.345-6', 'SSP', 'Ana Conceição', 'BOA VISTA', 'RR', "
                       "'ana@x.br', '1', '16.03.2014');\n");
    const WriterRun w = exportMonth(f, 3);
    // The CPF keeps only its digits, and the spaces around agent 2's are dropped. The identity
    // card keeps digits and letters, padded on the left with zeros to eleven characters: "1.234-5
    // SP" becomes "000012345SP". The slash in the issuer becomes a space. In the name, accents are
    // dropped, the apostrophe becomes a space and the hyphen is removed, leaving two spaces. The
    // e-mail loses its hyphen. Everything is upper case.
    EXPECT_EQ(fragment(w.file, "AgentePolitico").toStdString(),
              "  <AgentePolitico>\n"
              "    <cpfAgenPolitico>52998224725</cpfAgenPolitico>\n"
              "    <numeroRgAgenPolitico>000012345SP</numeroRgAgenPolitico>\n"
              "    <orgaoExpedidor>SSP RR</orgaoExpedidor>\n"
              "    <nome>JOSE D AVILA  FILHO</nome>\n"
              "    <email>JOSEAVILA@PREFEITURA.RR.GOV.BR</email>\n"
              "    <tipoAgenPolitico>2</tipoAgenPolitico>\n"
              "  </AgentePolitico>\n"
              "  <AgentePolitico>\n"
              "    <cpfAgenPolitico>12345678909</cpfAgenPolitico>\n"
              "    <numeroRgAgenPolitico>00000123456</numeroRgAgenPolitico>\n"
              "    <orgaoExpedidor>SSP</orgaoExpedidor>\n"
              "    <nome>ANA CONCEICAO</nome>\n"
              "    <email>ANA@X.BR</email>\n"
              "    <tipoAgenPolitico>1</tipoAgenPolitico>\n"
              "  </AgentePolitico>\n");
    EXPECT_EQ(w.statusOf("AgentePolitico").status.toStdString(), "1");
    EXPECT_TRUE(w.errors.isEmpty()) << errorLines(w.errors).join("\n").toStdString();
}

// Each agent logs at most one error, yet every agent is still written.
TEST(AgentePolitico, ChecksLogByCpfAndTheAgentIsStillWritten)
{
    AgentFixture f;
    const QString march = "'10.03.2014'";
    f.agent(1, "'12345678909'", march, "'6'");
    f.agent(2, "'98765432100'", march, "' '");
    f.agent(3, "'11122233396'", march, "'1'", "'123456'", "'SSP'", "NULL");
    // Bad check digits and no identity card: the CPF check comes first.
    f.agent(4, "'123.456.789-00'", march, "'1'", "NULL");
    f.agent(5, "'22233344405'", march, "'1'", "''");
    f.agent(6, "'33344455508'", march, "'1'", "'123456'", "NULL");
    f.agent(7, "NULL", march);
    f.agent(8, "'44455566619'", march);
    // Fund manager without an e-mail: the type check comes first.
    f.agent(9, "'55566677720'", march, "'6'", "'123456'", "'SSP'", "''");

    const WriterRun w = exportMonth(f, 3);
    // Lines show the CPF as stored, punctuation included, and an empty field for a NULL CPF. The
    // expected lines are in text order of that field. Agent 8 is valid and logs nothing.
    const QStringList expected = {
        "11|AGENTE POLITICO||CPF AGENTE POLITICO INVALIDO|" + Solucao,
        "11|AGENTE POLITICO|11122233396|EMAIL NO CADASTRO INVALIDA|" + Solucao,
        "11|AGENTE POLITICO|123.456.789-00|CPF AGENTE POLITICO INVALIDO|" + Solucao,
        "11|AGENTE POLITICO|12345678909|TIPO INVÁLIDO OU NÃO INFORMADO|" + Solucao,
        "11|AGENTE POLITICO|22233344405|RG NO CADASTRO INVALIDA|" + Solucao,
        "11|AGENTE POLITICO|33344455508|ORGAO EXPEDITOR NO CADASTRO INVALIDA|" + Solucao,
        "11|AGENTE POLITICO|55566677720|TIPO INVÁLIDO OU NÃO INFORMADO|" + Solucao,
        "11|AGENTE POLITICO|98765432100|TIPO INVÁLIDO OU NÃO INFORMADO|" + Solucao,
    };
    EXPECT_EQ(joined(errorLines(w.errors)), joined(expected));
    // Any logged error turns the status to "0" even though elements were written.
    EXPECT_EQ(w.statusOf("AgentePolitico").status.toStdString(), "0");
    // In the file, agent 4's punctuated CPF is reduced to its digits and agent 7's NULL CPF
    // becomes eleven zeros.
    EXPECT_EQ(joined(values(w, "AgentePolitico", "cpfAgenPolitico")),
              joined({"12345678909", "98765432100", "11122233396", "12345678900", "22233344405", "33344455508",
                      "00000000000", "44455566619", "55566677720"}));
    // The first agent's invalid type 6 is still written as stored.
    EXPECT_EQ(values(w, "AgentePolitico", "tipoAgenPolitico").value(0).toStdString(), "6");
    // registros counts all nine written agents, the ones with errors included.
    EXPECT_EQ(w.statusOf("AgentePolitico").registros.toStdString(), "9");
}

// A new fixture is made for each case, so the January run leaves nothing behind for March.
TEST(AgentePolitico, EmptyMonthLogsOnlyInJanuary)
{
    struct Case {
        int month;
        QStringList errors;
    };
    const Case cases[] = {
        {1, {"11|AGENTE POLITICO||NENHUM AGENTE POLITICO CADASTRADO OU DATA NÃO INFORMADA!|" + Solucao}},
        {3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.month);
        AgentFixture f;
        f.agent(1, "'12345678909'", "'10.06.2014'"); // registered later in the year
        const WriterRun w = exportMonth(f, c.month);
        // An agent dated June selects nothing. Only January logs the empty register; March logs
        // nothing.
        EXPECT_EQ(joined(errorLines(w.errors)), joined(c.errors));
        // The Ordenador and Gestor statuses are "3" too, since no term rows exist.
        EXPECT_EQ(w.statusOf("AgentePolitico").status.toStdString(), "3");
        EXPECT_EQ(w.statusOf("Ordenador").status.toStdString(), "3");
        EXPECT_EQ(w.statusOf("Gestor").status.toStdString(), "3");
        EXPECT_EQ(fragment(w.file, "AgentePolitico").toStdString(), "");
    }
}

// Ordenador and Gestor send a term in the month it starts (type "1") and in
// the month it ends (type "2"), comparing the month only; one table serves
// both writers, which differ in their register and in their element.
TEST(TermWriters, TermsAreSentInTheMonthOfTheirStartAndOfTheirEnd)
{
    struct Writer {
        const char *table;
        const char *element;
        const char *cpfChild;
        bool unit; // the element names the unit
    };
    const Writer writers[] = {
        {"TCEPI_ORDENADOR", "Ordenador", "cpfAgenPolitico", true},
        {"TCEPI_GESTOR", "Gestor", "cpfGestor", false},
    };
    struct Sent {
        const char *cpf, *date, *tipo;
    };
    struct Case {
        int month;
        QList<Sent> sent;
    };
    // February sends term 1's start and May its end, with type "2". March sends term 3, started in
    // 2012, because only the month is compared, alongside term 2's start. Term 3's NULL end never
    // produces an end element. Agent 1's punctuated CPF is sent as digits.
    const Case cases[] = {
        {1, {}},
        {2, {{"12345678909", "2014-02-10", "1"}}},
        {3, {{"11122233396", "2012-03-15", "1"}, {"98765432100", "2014-03-03", "1"}}},
        {4, {}},
        {5, {{"12345678909", "2014-05-20", "2"}}},
    };
    for (const Writer &writer : writers) {
        SCOPED_TRACE(writer.element);
        AgentFixture f;
        f.agent(1, "'123.456.789-09'", "'10.01.2014'");
        f.agent(2, "'98765432100'", "'10.01.2014'");
        f.agent(3, "'11122233396'", "'10.01.2014'");
        f.term(writer.table, 1, 1, "0101", "'10.02.2014'", "'20.05.2014'");
        f.term(writer.table, 2, 2, "0101", "'03.03.2014'", "'25.03.2014'"); // one month: start only
        f.term(writer.table, 3, 3, "0101", "'15.03.2012'", "NULL");         // only the month is compared
        for (const Case &c : cases) {
            SCOPED_TRACE(c.month);
            QString expected;
            for (const Sent &s : c.sent) {
                QList<XmlChild> children = {{writer.cpfChild, s.cpf}};
                if (writer.unit)
                    children << XmlChild{"codigoUnidOrcamentaria", "000101"};
                children << XmlChild{"dataInicOuFimVigencia", s.date} << XmlChild{"tipoDataVigencia", s.tipo};
                expected += xmlElement(writer.element, children);
            }
            const WriterRun w = exportMonth(f, c.month);
            EXPECT_EQ(fragment(w.file, writer.element).toStdString(), expected.toStdString());
            // An empty month gives status "3" rather than "1".
            EXPECT_EQ(w.statusOf(writer.element).status.toStdString(), c.sent.isEmpty() ? "3" : "1");
        }
    }
}

// All six agents share one CPF and each has a term starting the same day in its own unit, so only
// the units tell the elements apart. Unlike Gestor, Ordenador writes one element per unit for the
// same person and date.
TEST(Ordenador, OnlyUnitsOfTheChosenEntities)
{
    AgentFixture f;
    const char *units[] = {"0101", "0102", "0104", "0108", "0109", "0199"};
    int n = 0;
    for (const char *unit : units) {
        ++n;
        f.agent(n, "'12345678909'", "'10.01.2014'");
        f.term("TCEPI_ORDENADOR", n, n, unit, "'05.03.2014'", "NULL");
    }
    struct Case {
        const char *entity;
        QStringList units;
    };
    const Case cases[] = {
        // 0108 has only an extra-budget card, 0109 belongs to entity 1, 0199 is no unit.
        {"2", {"000101", "000102", "000104"}},
        // Entity 1 consolidates managing unit 101, entity 2 included.
        {"1", {"000101", "000102", "000104", "000109"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entity);
        const WriterRun w = exportMonth(f, 3, c.entity);
        EXPECT_EQ(joined(values(w, "Ordenador", "codigoUnidOrcamentaria")), joined(c.units));
    }
}

// A manager's element names no unit: terms starting the same day in two
// units are one element, and units of other entities are not left out.
TEST(Gestor, OncePerPersonAndDateWhateverTheUnitsEntity)
{
    // Agent 2's February term is in unit 0109, yet it is sent for entity 2. Agent 1's two March
    // terms share a start date, so they give one element. Term 3 also ends in February, and only
    // its start is sent.
    AgentFixture f;
    f.agent(1, "'12345678909'", "'10.01.2014'");
    f.agent(2, "'98765432100'", "'10.01.2014'");
    f.term("TCEPI_GESTOR", 1, 1, "0101", "'05.03.2014'", "'20.06.2014'");
    f.term("TCEPI_GESTOR", 2, 1, "0109", "'05.03.2014'", "NULL");
    f.term("TCEPI_GESTOR", 3, 2, "0109", "'10.02.2014'", "'28.02.2014'"); // 0109 is entity 1's
    const auto gestor = [](const char *cpf, const char *date) {
        return xmlElement("Gestor",
                          {{"cpfGestor", cpf}, {"dataInicOuFimVigencia", date}, {"tipoDataVigencia", "1"}});
    };
    EXPECT_EQ(fragment(exportMonth(f, 2).file, "Gestor").toStdString(),
              gestor("98765432100", "2014-02-10").toStdString());
    EXPECT_EQ(fragment(exportMonth(f, 3).file, "Gestor").toStdString(),
              gestor("12345678909", "2014-03-05").toStdString());
}

// Ordenador's unit 0101 and Gestor's unit 0104 both belong to entity 2, the entity exportMonth
// uses by default, so each writer sends one element.
TEST(AgentWriters, JanuaryFileParsesWithTheElementsInTheWritersOrder)
{
    AgentFixture f;
    f.agent(1, "'12345678909'", "'02.01.2014'");
    f.term("TCEPI_ORDENADOR", 1, 1, "0101", "'02.01.2014'", "NULL");
    f.term("TCEPI_GESTOR", 1, 1, "0104", "'02.01.2014'", "NULL");
    const WriterRun w = exportMonth(f, 1);
    // The root's children, read by a real XML parser.
    QStringList elements;
    QXmlStreamReader r(w.file);
    // The first start element is the root. Each child after it is named and then skipped, so only
    // the root's direct children are collected.
    if (r.readNextStartElement())
        while (r.readNextStartElement()) {
            elements << r.name().toString();
            r.skipCurrentElement();
        }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    // PrestacaoContas precedes the three writers' elements.
    EXPECT_EQ(joined(elements), joined({"PrestacaoContas", "AgentePolitico", "Ordenador", "Gestor"}));
    QStringList status;
    // Each row is rendered as element=status/registros, in writer order.
    for (const StatusRow &r : w.status)
        status << r.element + "=" + r.status + "/" + r.registros;
    EXPECT_EQ(joined(status), joined({"AgentePolitico=1/1", "Ordenador=1/1", "Gestor=1/1"}));
}
