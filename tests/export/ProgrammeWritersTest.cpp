/*
 * Tests the programme, action and decree writers against a seeded host database, one month at a
 * time. Each case builds an AuxRegistersFixture from SQL seed text, runs the named writers for a
 * month, and compares the XML body, the logged error lines and each writer's status row with
 * expected text built by the helpers below. The seeds carry the edge cases: accents, a CR/LF
 * inside a name, NULL and empty names, over-long texts and dates on the first and last day of a
 * month.
 */
#include "AuxRegistersFixture.h"

#include "export/registers/ProgrammeWriters.h"

namespace {

const NamedWriters ProgrammeWriters = {{"Programas", Programas}, {"Acao", Acao}};
const NamedWriters DecreeWriter = {{"Decretos", Decretos}};

const QString LongName = QString("Gestão 123").repeated(10);      // 100 characters
const QString LongObjective = QString("Ação 12345").repeated(20); // 200 characters
// What is sent of them: 69 and 149 characters of the cleaned text.
const QString SentName = QString("GESTAO 123").repeated(6) + "GESTAO 12";
const QString SentObjective = QString("ACAO 12345").repeated(14) + "ACAO 1234";

QString programmeSeed()
{
    // The DT_INSERIR dates place programme 0002 and 0003 and actions 2001, 2002 and 3001 in March,
    // programme 0004 in April and action 5001 in February; the rest are dated before the year, so
    // they appear only in the January run.
    return "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, DT_INSERIR) VALUES ('1', 'Gestão - Administrativa', "
           "'2013-12-01');\n"
           "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, DT_INSERIR) VALUES ('0002', 'Saúde' || ASCII_CHAR(13) || "
           "ASCII_CHAR(10) || 'para todos', '2014-03-01');\n"
           "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, DT_INSERIR) VALUES ('0003', NULL, '2014-03-31');\n"
           "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, DT_INSERIR) VALUES ('0004', '"
           + LongName
           + "', '2014-04-01');\n"
             "INSERT INTO PPATABPROGRAMAS (PROGRAMA, OBJETIVOS) VALUES ('1', 'Manter a máquina');\n"
             "INSERT INTO PPATABPROGRAMAS (PROGRAMA, OBJETIVOS) VALUES ('0004', '"
           + LongObjective
           + "');\n"
             "INSERT INTO TABPROJATIV (PROJATIV, NOME, TIPO, DT_INSERIR) VALUES ('1001', 'Construção', '1', "
             "'2013-12-01');\n"
             "INSERT INTO TABPROJATIV (PROJATIV, NOME, TIPO, DT_INSERIR) VALUES ('2001', 'Manutenção', '2', "
             "'2014-03-15');\n"
             "INSERT INTO TABPROJATIV (PROJATIV, NOME, TIPO, DT_INSERIR) VALUES ('3001', 'Encargos', '3', "
             "'2014-03-31');\n"
             "INSERT INTO TABPROJATIV (PROJATIV, NOME, TIPO, DT_INSERIR) VALUES ('4001', 'Reserva', '4', "
             "'2013-12-01');\n"
             "INSERT INTO TABPROJATIV (PROJATIV, NOME, TIPO, DT_INSERIR) VALUES ('5001', 'Outra', '5', '2014-02-28');\n"
             "INSERT INTO TABPROJATIV (PROJATIV, NOME, TIPO, DT_INSERIR) VALUES ('2002', '', '2', '2014-03-02');\n"
             "INSERT INTO DESORC (FICHA, PROJATIV) VALUES (1, '2001');\n"
             "INSERT INTO DESORC (FICHA, PROJATIV) VALUES (2, '2001');\n"
             "INSERT INTO DESORC (FICHA, PROJATIV) VALUES (3, '1001');\n";
}

// Builds the expected Programa element; the test expects the code padded to four digits ('1' →
// "0001") and the texts without accents and in upper case.
QString programme(const QString &codigo, const QString &nome, const QString &objetivo)
{
    return xmlElement("Programa",
                      {{"codigoPrograma", codigo}, {"denominacaoPrograma", nome}, {"descricaoObjePrograma", objetivo}});
}

// Builds the expected Acao element; the cases expect the host's TIPO '1' and '2' as they are, '3'
// and '4' as "0", and '5' as an empty tipoAcao.
QString action(const QString &codigo, const QString &nome, const QString &tipo)
{
    return xmlElement("Acao", {{"codigoAcao", codigo}, {"denominacaoAcao", nome}, {"tipoAcao", tipo}});
}

// Builds the expected Decreto element; the year is fixed at 2014 and tipoPublicacao at 1 for every
// decree in these cases.
QString decree(const QString &numero, const QString &lei, const QString &data, const QString &publicacao)
{
    return xmlElement("Decreto", {{"numeroDecreto", {{"gen:numero", numero}, {"gen:ano", "2014"}}},
                                  {"numeroLeiQueAutorizou", {{"gen:numero", lei}, {"gen:ano", "2014"}}},
                                  {"dataDecreto", data},
                                  {"dataPublDecreto", publicacao},
                                  {"tipoPublicacao", "1"}});
}

// The pipe-joined log line expected for programme 0003, whose NOME is NULL and is sent as an empty
// denomination.
const QString ProgrammeError = "3|PROGRAMAS|0003|DENOMINACAO DO PROGRAMA INVALIDO|INFORME NO MODULO PPA/LDO MENU "
                               "CADASTRO, TABELA DE PROGRAMAS";
// The log line expected for action 2002, whose NOME is an empty string.
const QString ActionError = "4|ACAO|2002|DENOMINACAO DA ACAO INVALIDA|INFORME NO MODULO CONTAS MENU CADASTRO "
                            "AUXILIARES, TABELA DA DESPESA";

} // namespace

TEST(Programas, JanuarySendsTheWholeRegisterLaterMonthsTheMonthsRegistrations)
{
    AuxRegistersFixture f(programmeSeed());
    const QString p1 = programme("0001", "GESTAO  ADMINISTRATIVA", "MANTER A MAQUINA");
    const QString p2 = programme("0002", "SAUDE PARA TODOS", "NADA INFORMADO");
    const QString p3 = programme("0003", "", "NADA INFORMADO");
    const QString p4 = programme("0004", SentName, SentObjective);
    const QString a1 = action("1001", "CONSTRUCAO", "1");
    const QString a2 = action("2001", "MANUTENCAO", "2");
    const QString a2b = action("2002", "", "2");
    const QString a3 = action("3001", "ENCARGOS", "0");
    const QString a4 = action("4001", "RESERVA", "0");
    const QString a5 = action("5001", "OUTRA", "");
    struct Case {
        int month;
        QString body;
        QStringList errors;
        const char *programStatus;
        const char *actionStatus;
    };
    // Status "0" goes with logged errors, "1" with a clean write and "3" with nothing sent.
    // January sends the whole register; the "  " in p1 is the hyphen of 'Gestão - Administrativa'
    // dropped with its spaces kept, and p2's CR/LF becomes one space.
    const QList<Case> cases = {
        {1, p2 + p3 + p4 + p1 + a1 + a2 + a2b + a3 + a4 + a5, {ProgrammeError, ActionError}, "0", "0"},
        {2, a5, {}, "3", "1"},
        {3, p2 + p3 + a2 + a2b + a3, {ProgrammeError, ActionError}, "0", "0"},
        {4, p4, {}, "1", "3"},
        {5, "", {}, "3", "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.month);
        const auto r = f.run(c.month, ProgrammeWriters);
        EXPECT_EQ(r.body.toStdString(), c.body.toStdString());
        EXPECT_EQ(errorLines(r.errors).join("\n").toStdString(), c.errors.join("\n").toStdString());
        EXPECT_EQ(r.statusOf("Programas").status, c.programStatus);
        EXPECT_EQ(r.statusOf("Acao").status, c.actionStatus);
    }
}

// Month 3 sends programmes 0002 and 0003 and actions 2001, 2002 and 3001, hence 2 and 3 records,
// and logs both errors, hence WrittenWithErrors.
TEST(Programas, TheFileParsesWithTheElementsInTheirOrder)
{
    AuxRegistersFixture f(programmeSeed());
    const auto r = f.run(3, ProgrammeWriters);
    EXPECT_EQ(r.statusOf("Programas").registros, "2");
    EXPECT_EQ(r.statusOf("Acao").registros, "3");
    EXPECT_EQ(r.outcome, RunOutcome::WrittenWithErrors);
    QString error;
    EXPECT_TRUE(parsesAsXml(r.file, &error)) << error.toStdString();
}

TEST(Decretos, DecreesDatedInTheMonthWithTheirLaw)
{
    // The law is taken from LEI, '15/2014' becoming "152014"; a NULL LEI falls back to
    // PARAMORC.LEI; a NULL DATAPUB is sent as "1899-12-30"; decree numbers are padded to six
    // digits.
    const char *seed =
        "INSERT INTO PARAMORC (PERCE, LEI) VALUES (10, '123');\n"
        "INSERT INTO CADDECRETO (DECRETO, LEI, DTLAN, DATAPUB) VALUES ('10', '15/2014', '2014-03-31', '2014-04-02');\n"
        "INSERT INTO CADDECRETO (DECRETO, LEI, DTLAN, DATAPUB) VALUES ('11', '16', '2014-04-01', '2014-04-01');\n"
        "INSERT INTO CADDECRETO (DECRETO, LEI, DTLAN, DATAPUB) VALUES ('12', NULL, '2014-03-01', NULL);\n"
        "INSERT INTO CADDECRETO (DECRETO, LEI, DTLAN, DATAPUB) VALUES ('9', '14', '2014-01-20', '2014-01-21');\n";
    const QString lawError = "6|DECRETOS|12|NUMERO DA LEI INVALIDO|INFORME NO MODULO CONTAS MENU DESPESA, "
                             "5-MONUTENCAO DE DOTACAO, 1-SUPLEMENTACAO";
    struct Case {
        const char *name;
        int month;
        const char *change;
        QString body;
        QStringList errors;
        const char *status;
    };
    // In March decree 11, dated April 1, is left out while decree 10 on March 31 is sent; with
    // PARAMORC emptied decree 12 gets law "000000", lawError and status "0".
    const QList<Case> cases = {
        {"january: the month window only", 1, "", decree("000009", "000014", "2014-01-20", "2014-01-21"), {}, "1"},
        {"last day in, first day of next month out",
         3,
         "",
         decree("000010", "152014", "2014-03-31", "2014-04-02")
             + decree("000012", "000123", "2014-03-01", "1899-12-30"),
         {},
         "1"},
        {"no law anywhere",
         3,
         "DELETE FROM PARAMORC;",
         decree("000010", "152014", "2014-03-31", "2014-04-02")
             + decree("000012", "000000", "2014-03-01", "1899-12-30"),
         {lawError},
         "0"},
        {"nothing in the month", 2, "", "", {}, "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case keeps the DELETE of one case from reaching the next.
        AuxRegistersFixture f(seed);
        // An empty change string has a zero first character, so no statement is run.
        if (*c.change)
            f.exec(c.change);
        const auto r = f.run(c.month, DecreeWriter);
        EXPECT_EQ(r.body.toStdString(), c.body.toStdString());
        EXPECT_EQ(errorLines(r.errors).join("\n").toStdString(), c.errors.join("\n").toStdString());
        EXPECT_EQ(r.statusOf("Decreto").status, c.status);
    }
}
