/*
 * Tests the writers of carried-over payables (RestosApagar) and of their withholdings (RetencaoRP)
 * on a CommitmentsFixture seeded with SQL. payableCards sets up the entities and budget cards.
 * Payable turns one payable and its liquidations into DESPES and DESSUB rows, and payable() lets a
 * test change a default Payable before its SQL is taken. Results are read through elementsOf,
 * childOf and payableNumbered. The writers' output is compared with a reference statement built by
 * originalSelection, with a per-row lookup plan, and with a run through a database server.
 */
#include <QSet>

#include <gtest/gtest.h>

#include "CommitmentsFixture.h"
#include "court/ValueForms.h"

namespace {

// Entities 1 (the town hall, consolidated with 2 and 3 under managing unit
// 101), 2 merged into another, 3 a fund. Cards of carried-over payables: 20
// processed and 21 unprocessed of entity 1, 22 unprocessed of entity 2, 24
// processed of entity 3; card 23 is an ordinary budget card.
QString payableCards()
{
    // Entities 2 and 3 share TIPO 3 and CODAUDESP 101; only INCORPORADO separates the merged
    // entity 2 from the fund 3. So payables on card 22 are never sent, while those on card 24 are.
    return QStringLiteral("UPDATE TABEMPRESA SET TIPO = 1 WHERE EMPRESA = 1;\n")
           + insertRow("TABEMPRESA", {{"EMPRESA", 2}, {"NOME", "AUTARQUIA EXTINTA"}, {"TIPO", 3}, {"CODAUDESP", 101},
                                      {"INCORPORADO", "S"}})
           + insertRow("TABEMPRESA", {{"EMPRESA", 3}, {"NOME", "FUNDO"}, {"TIPO", 3}, {"CODAUDESP", 101},
                                      {"INCORPORADO", "N"}})
           + insertRow("DESDIS", {{"FICHA", 20}, {"EMPRESA", 1}, {"CODLO", "020100"}, {"EXTRA", "S"},
                                  {"BALCO", "321110000"}, {"RPROC", "S"}})
           + insertRow("DESDIS", {{"FICHA", 21}, {"EMPRESA", 1}, {"CODLO", "020100"}, {"EXTRA", "S"},
                                  {"BALCO", "321120000"}, {"RPROC", "N"}})
           + insertRow("DESDIS", {{"FICHA", 22}, {"EMPRESA", 2}, {"CODLO", "020100"}, {"EXTRA", "S"},
                                  {"BALCO", "321120000"}, {"RPROC", "N"}})
           + insertRow("DESDIS", {{"FICHA", 23}, {"EMPRESA", 1}, {"CODLO", "020100"}, {"EXTRA", "N"},
                                  {"BALCO", "522110000"}, {"RPROC", "N"}})
           + insertRow("DESDIS", {{"FICHA", 24}, {"EMPRESA", 3}, {"CODLO", "020100"}, {"EXTRA", "S"},
                                  {"BALCO", "321110000"}, {"RPROC", "S"}});
}

// A payable of 2013 on card 21 (unprocessed) to creditor 10.
struct Payable {
    // The defaults describe one open payable; each test changes only the fields it needs.
    int pkemp = 1;
    QString nempg = QStringLiteral("77");
    int ficha = 21;
    int codif = 10;
    // QVariant fields can be set to a null QVariant to store NULL, as the class-less and
    // function-less cases do.
    QVariant catecAnt = QStringLiteral("3.3.90.30.01");
    QVariant cfproAnt = QStringLiteral("04.122.0001.2001");
    QString codloAnt = QStringLiteral("020100");
    int frg = 1;
    QVariant licit = QStringLiteral("PREGÃO PRESENCIAL");
    QVariant proclic = QStringLiteral("12/13");
    QVariant tpem = QStringLiteral("OR");
    // Dates use the day.month.year form, as every other inserted row here does.
    QString datae = QStringLiteral("05.11.2013");
    double vadem = 1000;
    QVariant produ = QStringLiteral("RESTOS A PAGAR DE AQUISICAO DE MATERIAL DE CONSUMO DO EXERCICIO ANTERIOR");
    // The application code; "100" is the one the court tables accept in these tests.
    QString vingrupo = QStringLiteral("100");
    // Liquidated before the exercise and within it.
    double liquidatedBefore = 0;
    double liquidatedNow = 0;

    // VINCODIGO is always "0001". A liquidation row is added only for a non-zero amount: NUMSUB 1
    // is dated 10.12.2013, before the 2014 exercise, and NUMSUB 2 is dated 10.02.2014, within it.
    QString sql() const
    {
        QString s = insertRow("DESPES", {{"PKEMP", pkemp}, {"NEMPG", nempg}, {"FICHA", ficha}, {"CODIF", codif},
                                         {"CATEC_ANT", catecAnt}, {"CFPRO_ANT", cfproAnt}, {"CODLO_ANT", codloAnt},
                                         {"FRG", frg}, {"LICIT", licit}, {"PROCLIC", proclic}, {"TPEM", tpem},
                                         {"DATAE", datae}, {"VADEM", vadem}, {"PRODU", produ},
                                         {"VINGRUPO", vingrupo}, {"VINCODIGO", "0001"}});
        if (liquidatedBefore != 0)
            s += insertRow("DESSUB", {{"PKEMP", pkemp}, {"NUMSUB", 1}, {"DTLIQ", "10.12.2013"},
                                      {"VALIQ", liquidatedBefore}});
        if (liquidatedNow != 0)
            s += insertRow("DESSUB", {{"PKEMP", pkemp}, {"NUMSUB", 2}, {"DTLIQ", "10.02.2014"},
                                      {"VALIQ", liquidatedNow}});
        return s;
    }
};

// A payable numbered nempg, as change makes it.
template <typename Change>
QString payable(int pkemp, const QString &nempg, Change change)
{
    Payable p;
    p.pkemp = pkemp;
    p.nempg = nempg;
    change(p);
    return p.sql();
}

// Returns the first RestosApagar element whose numeroRp equals number, or an empty string when
// none matches.
QString payableNumbered(const QString &body, const QString &number)
{
    for (const QString &e : elementsOf(body, QStringLiteral("RestosApagar")))
        if (childOf(e, QStringLiteral("numeroRp")) == number)
            return e;
    return QString();
}

// Card 20 is processed, so the payable is sent at its full 1000 although 400 was liquidated before
// the exercise, with tipoRestPagar 1.
TEST(CarriedOverWriters, PayableElementHasEveryChildInOrder)
{
    Payable p;
    p.ficha = 20;
    p.catecAnt = QStringLiteral("3.3.90.30.01");
    p.licit = QStringLiteral("DISPENSA DE LICITAÇÃO");
    p.proclic = QStringLiteral("31/12");
    p.tpem = QStringLiteral("EX");
    p.datae = QStringLiteral("05.11.2012");
    p.liquidatedBefore = 400; // processed: sent whole
    CommitmentsFixture f(payableCards() + p.sql());
    // The three lists are the subelements, sources and application codes the checks accept,
    // judging by which payables fail in ChecksOfEachPayable.
    f.courtTables({{"30", "001"}}, {"001"}, {"100"});
    const auto r = f.runAll(1);
    ASSERT_EQ(r.outcome, RunOutcome::WrittenOk) << f.dialogs.texts().join('\n').toStdString();
    // Worked values: CFPRO_ANT '04.122.0001.2001' splits into function 4 (no leading zero),
    // subfunction 122, program 0001 and action 2001. CATEC_ANT '3.3.90.30.01' gives 3, 3, 90, 30
    // and subelement 30001, the element followed by the subelement padded to three digits. Number
    // '77' becomes 0000077, and date 05.11.2012 becomes 2012-11-05. A dispensa gives modality 6
    // with licitation number 000000 despite PROCLIC '31/12'.
    EXPECT_EQ(r.body.toStdString(),
              "  <RestosApagar>\n"
              "    <codigoUnidOrcamentaria>020100</codigoUnidOrcamentaria>\n"
              "    <codigoFuncao>4</codigoFuncao>\n"
              "    <codigoSubFuncao>122</codigoSubFuncao>\n"
              "    <codigoPrograma>0001</codigoPrograma>\n"
              "    <codigoAcao>2001</codigoAcao>\n"
              "    <codigoCateEconomica>3</codigoCateEconomica>\n"
              "    <codigoNatuDespesa>3</codigoNatuDespesa>\n"
              "    <codigoModaAplicacao>90</codigoModaAplicacao>\n"
              "    <codigoElemDespesa>30</codigoElemDespesa>\n"
              "    <codigoSubeDespesa>30001</codigoSubeDespesa>\n"
              "    <tipoFontRecurso>001</tipoFontRecurso>\n"
              "    <anoEmisEmpenho>2012</anoEmisEmpenho>\n"
              "    <numeroRp>0000077</numeroRp>\n"
              "    <dataEmisRp>2012-11-05</dataEmisRp>\n"
              "    <tipoModaLicitacao>6</tipoModaLicitacao>\n"
              "    <naProcLicitatorio>\n"
              "      <gen:numero>000000</gen:numero>\n"
              "      <gen:ano>2012</gen:ano>\n"
              "    </naProcLicitatorio>\n"
              "    <historicoRp>RESTOS A PAGAR DE AQUISICAO DE MATERIAL DE CONSUMO DO EXERCICIO ANTERIOR</historicoRp>\n"
              "    <cpfOrdeDespesa>52998224725</cpfOrdeDespesa>\n"
              "    <cpfCnpjCredor>11222333000181</cpfCnpjCredor>\n"
              "    <codigoAplicacao>100</codigoAplicacao>\n"
              "    <tipoEmpenho>1</tipoEmpenho>\n"
              "    <valorEmpenho>0000000001000.00</valorEmpenho>\n"
              "    <tipoRestPagar>1</tipoRestPagar>\n"
              "  </RestosApagar>\n");
    EXPECT_TRUE(r.errors.isEmpty()) << errorLines(r.errors).join('\n').toStdString();
    EXPECT_EQ(r.statusOf(QStringLiteral("RestosApagar")).status, QStringLiteral("1"));
}

// The selection of the host's original statement, which leaves holes: it
// is the reference for every payable it does select.
QString originalSelection(const QString &entity)
{
    // Three branches joined by UNION give the kind as tipoRP: '3' for unprocessed cards (RPROC
    // 'N') of 2013 onward whose class passes the class filter, '1' for processed cards at the full
    // VADEM, and '2' for the remaining unprocessed ones. The entity text is appended to each
    // branch's WHERE.
    const QString cols = QStringLiteral(
        "SUBSTRING(A.CODLO_ANT FROM 2 FOR 5) AS CODLO, SUBSTRING(A.CFPRO_ANT FROM 1 FOR 2) AS FUNCAO, "
        "SUBSTRING(A.CFPRO_ANT FROM 4 FOR 3) AS SUBFUNCAO, SUBSTRING(A.CFPRO_ANT FROM 8 FOR 4) AS PROGRAMA, "
        "SUBSTRING(A.CFPRO_ANT FROM 13 FOR 4) AS PROJATIV, SUBSTRING(A.CATEC_ANT FROM 1 FOR 1) AS CATEGORIA, "
        "SUBSTRING(A.CATEC_ANT FROM 3 FOR 1) AS GRUPO, SUBSTRING(A.CATEC_ANT FROM 5 FOR 2) AS MODALIDADE, "
        "SUBSTRING(A.CATEC_ANT FROM 8 FOR 2) AS ELEMENTO, SUBSTRING(A.CATEC_ANT FROM 11 FOR 2) AS DESDOBRO, "
        "T.COD_TCE AS DESDOBRO_TCE, A.LICIT, A.proclic as NUMLIC, A.NEMPG, A.TPEM, A.DATAE, C.INSMF, "
        "C.AUDESP_NUMERO, C.AUDESP_TIPO, C.CODIF, A.VINGRUPO, A.FRG AS \"FONGRUPO\", A.PRODU, ");
    // Only cards whose BALCO starts with 3211 are read, which is why card 23 (522110000) never
    // appears.
    const QString from = QStringLiteral(
        "FROM DESPES A INNER JOIN DESDIS B ON B.FICHA = A.FICHA INNER JOIN DESFOR C ON C.CODIF = A.CODIF "
        "INNER JOIN TABEMPRESA D ON D.EMPRESA = B.EMPRESA LEFT JOIN TABCATEC T ON T.CATEC = A.CATEC_ANT "
        "WHERE B.BALCO LIKE '3211%' ");
    // The open amount is VADEM less the VIEWLIQ amounts dated before the exercise year read from
    // CADCLI.MEXER, so amounts within the exercise are not deducted. The unprocessed branches keep
    // only rows where it is non-zero.
    const QString open = QStringLiteral(
        "CAST(A.VADEM AS NUMERIC(14,2)) - COALESCE((SELECT CAST(SUM(Z.VADEM) AS NUMERIC(14,2)) FROM VIEWLIQ Z "
        "WHERE Z.PKEMP = A.PKEMP AND EXTRACT(YEAR FROM Z.DATAE) < (SELECT CADCLI.MEXER FROM CADCLI)),0)");
    const QString classes = QStringLiteral(
        "SUBSTRING(A.CATEC_ANT FROM 5 FOR 2)<>71 AND (SUBSTRING(A.CATEC_ANT FROM 3 FOR 1)=1) AND "
        "((SUBSTRING(A.CATEC_ANT FROM 8 FOR 2)='01' AND SUBSTRING(A.CATEC_ANT FROM 8 FOR 2)='06')OR "
        "(SUBSTRING(A.CATEC_ANT FROM 8 FOR 2)='03' AND SUBSTRING(A.CATEC_ANT FROM 8 FOR 2)='03')OR "
        "(SUBSTRING(A.CATEC_ANT FROM 8 FOR 2)='11' AND SUBSTRING(A.CATEC_ANT FROM 8 FOR 2)='43')OR "
        "(SUBSTRING(A.CATEC_ANT FROM 8 FOR 2)='05' AND SUBSTRING(A.CATEC_ANT FROM 8 FOR 2)='61')OR "
        "SUBSTRING(A.CATEC_ANT FROM 8 FOR 2)='11' AND SUBSTRING(A.CATEC_ANT FROM 11 FOR 2) IN "
        "('02','42','44','45','46'))");
    return QStringLiteral("SELECT DISTINCT A.CODLO_ANT, B.EMPRESA, A.CODLO_ANT AS UNIDADE, ") + cols
           + QStringLiteral("'3' as tipoRP, ") + open + QStringLiteral(" AS VADEM ") + from
           + QStringLiteral("AND B.RPROC = 'N' AND COALESCE(D.INCORPORADO, 'N') <> 'S' AND EXTRACT(YEAR FROM "
                            "A.DATAE) >= 2013 AND EXTRACT(YEAR FROM A.DATAE) < (SELECT CADCLI.MEXER FROM CADCLI) "
                            "AND (")
           + classes + QStringLiteral(" OR (SUBSTRING(A.CATEC_ANT FROM 8 FOR 2)in ('21','22','71'))) AND ") + open
           + QStringLiteral(" <> 0 ") + entity
           + QStringLiteral(" UNION SELECT DISTINCT A.CODLO_ANT, B.EMPRESA, A.CODLO_ANT AS UNIDADE, ") + cols
           + QStringLiteral("'1' as tipoRP, A.VADEM ") + from
           + QStringLiteral("AND B.RPROC = 'S' AND EXTRACT(YEAR FROM A.DATAE) < (SELECT CADCLI.MEXER FROM CADCLI) "
                            "AND COALESCE(D.INCORPORADO, 'N') <> 'S' ")
           + entity + QStringLiteral(" UNION SELECT DISTINCT A.CODLO_ANT, B.EMPRESA, A.CODLO_ANT AS UNIDADE, ")
           + cols + QStringLiteral("'2' as tipoRP, ") + open + QStringLiteral(" AS VADEM ") + from
           + QStringLiteral("AND B.RPROC = 'N' AND EXTRACT(YEAR FROM A.DATAE) < (SELECT CADCLI.MEXER FROM CADCLI) "
                            "AND ((NOT (")
           + classes
           + QStringLiteral(" OR (SUBSTRING(A.CATEC_ANT FROM 8 FOR 2) in ('21','22','71','91')))) or (EXTRACT(YEAR "
                            "FROM A.DATAE) < 2013)) AND ")
           + open + QStringLiteral(" <> 0 AND COALESCE(D.INCORPORADO, 'N') <> 'S' ") + entity;
}

TEST(CarriedOverWriters, EveryOpenPayableIsSentOnceUnderItsKind)
{
    // Every deciding class, processed or not, of 2012 and of 2013.
    struct Class {
        QVariant catec;
        bool personnel; // kind 3 when unprocessed and of 2013 onwards
    };
    const QList<Class> classes = {
        {"3.1.90.03.01", true},  {"3.1.90.11.02", true},  {"3.1.90.11.46", true},  {"3.3.90.21.00", true},
        {"3.2.90.22.00", true},  {"4.6.90.71.00", true},  {"3.1.90.11.01", false}, {"3.1.90.01.01", false},
        {"3.1.90.05.01", false}, {"3.1.71.03.01", false}, {"3.3.90.03.01", false}, {"3.1.90.91.01", false},
        {"3.3.90.91.00", false}, {QVariant(), false},     {"3.3.90.30.01", false},
    };
    QString seed = payableCards();
    struct Expected {
        QString kind, amount;
        bool original; // selected by the original statement too
    };
    QHash<QString, Expected> expected; // numeroRp -> kind and amount
    int pkemp = 0;
    // Each of the 15 classes yields four payables (2012 and 2013, processed on card 20 and
    // unprocessed on card 21), 60 in all. Each has 300 liquidated before the exercise and 100
    // within it.
    for (int c = 0; c < classes.size(); ++c)
        for (const int year : {2012, 2013})
            for (const bool processed : {true, false}) {
                Payable p;
                p.pkemp = ++pkemp;
                // The number is the class index from 1 in two digits, the year's last two digits,
                // then 1 for processed or 2 otherwise. For example, class 12 of 2013, unprocessed,
                // gives '12132', padded to 0012132.
                p.nempg = QStringLiteral("%1%2%3").arg(c + 1, 2, 10, QLatin1Char('0')).arg(year % 100).arg(processed ? 1 : 2);
                p.ficha = processed ? 20 : 21;
                p.catecAnt = classes.at(c).catec;
                p.datae = QStringLiteral("15.06.%1").arg(year);
                p.liquidatedBefore = 300;
                p.liquidatedNow = 100;
                seed += p.sql();
                // Processed payables are kind 1 at the full 1000. Unprocessed ones are open at
                // 1000 - 300 = 700, since the 100 liquidated in the exercise is not deducted, and
                // are kind 3 only when personnel and of 2013 onward.
                const QString kind = processed                                      ? QStringLiteral("1")
                                     : (year >= 2013 && classes.at(c).personnel) ? QStringLiteral("3")
                                                                                   : QStringLiteral("2");
                // mid(7, 2) is the element: '3.1.90.91.01' gives '91'. A hole is an unprocessed
                // non-personnel payable of 2013 whose element is 91 or whose class is null; these
                // are the rows the reference statement does not select.
                const bool hole = !processed && year >= 2013 && !classes.at(c).personnel
                                  && (classes.at(c).catec.isNull() || classes.at(c).catec.toString().mid(7, 2) == "91");
                expected.insert(p.nempg.rightJustified(7, '0'),
                                {kind, processed ? QStringLiteral("0000000001000.00") : QStringLiteral("0000000000700.00"),
                                 !hole});
            }
    // Never sent: wholly liquidated before the exercise, merged entity, an
    // ordinary card, a commitment of the exercise itself.
    seed += payable(++pkemp, "9001", [](Payable &p) { p.liquidatedBefore = 1000; });
    seed += payable(++pkemp, "9002", [](Payable &p) { p.ficha = 22; });
    seed += payable(++pkemp, "9003", [](Payable &p) { p.ficha = 23; });
    seed += payable(++pkemp, "9004", [](Payable &p) { p.datae = QStringLiteral("02.01.2014"); });
    // Sent: a processed payable of the consolidated fund.
    seed += payable(++pkemp, "9005", [](Payable &p) { p.ficha = 24; });
    // Card 24 belongs to the fund, which is not merged, so its processed payable is sent at the
    // full 1000 as kind 1.
    expected.insert(QStringLiteral("0009005"), {QStringLiteral("1"), QStringLiteral("0000000001000.00"), true});

    CommitmentsFixture f(seed);
    const auto r = f.runAll(1);
    // Only a failed run stops the test; logged errors are allowed here.
    ASSERT_NE(r.outcome, RunOutcome::Failed) << f.dialogs.texts().join('\n').toStdString();
    QHash<QString, int> seen;
    for (const QString &e : elementsOf(r.body, QStringLiteral("RestosApagar"))) {
        const QString number = childOf(e, "numeroRp");
        ++seen[number];
        // A number outside expected means a payable that must not be sent was written. The seen
        // counts then catch duplicates and omissions.
        ASSERT_TRUE(expected.contains(number)) << "not open, but sent: " << number.toStdString();
        EXPECT_EQ(childOf(e, "tipoRestPagar"), expected.value(number).kind) << number.toStdString();
        EXPECT_EQ(childOf(e, "valorEmpenho"), expected.value(number).amount) << number.toStdString();
    }
    // Every expected payable, holes included, must be written exactly once.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(seen.value(it.key()), 1) << it.key().toStdString();

    // What the original statement selects is sent the same; what it misses is
    // exactly the unprocessed payables of 2013 of element 91 or without class.
    const QString entity = QStringLiteral(" AND (B.EMPRESA IN (1,2,3) OR B.EMPRESA IS NULL) ");
    auto q = f.dm->runQuery(originalSelection(entity));
    ASSERT_TRUE(q->lastError().isEmpty()) << q->lastError().toStdString();
    QSet<QString> original;
    while (q->next()) {
        // NEMPG is padded as numeroRp is, and VADEM is formatted by moneyText, so both compare
        // directly with the writer's strings.
        const QString number = codeForm(q->value(QStringLiteral("NEMPG")).toString(), 7);
        original.insert(number);
        ASSERT_TRUE(expected.contains(number)) << number.toStdString();
        EXPECT_EQ(q->value(QStringLiteral("TIPORP")).toString(), expected.value(number).kind) << number.toStdString();
        EXPECT_EQ(moneyText(q->value(QStringLiteral("VADEM"))), expected.value(number).amount);
    }
    QStringList missed;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        EXPECT_EQ(original.contains(it.key()), it.value().original) << it.key().toStdString();
        if (!original.contains(it.key()))
            missed << it.key();
    }
    missed.sort();
    // The three missed numbers are classes 12, 13 and 14 ('3.1.90.91.01', '3.3.90.91.00' and
    // null), of 2013 and unprocessed.
    EXPECT_EQ(missed, (QStringList{"0012132", "0013132", "0014132"}));
}

// A class with letters in its group and modality is still written, with the group copied as 'X',
// and the run ends WrittenOk. Card 21 keeps it kind 2.
TEST(CarriedOverWriters, MalformedClassificationDoesNotStopTheRun)
{
    Payable p;
    p.catecAnt = QStringLiteral("3.X.9A.30.01");
    CommitmentsFixture f(payableCards() + p.sql());
    const auto r = f.runAll(1);
    ASSERT_EQ(r.outcome, RunOutcome::WrittenOk) << f.dialogs.texts().join('\n').toStdString();
    const QString e = payableNumbered(r.body, QStringLiteral("0000077"));
    EXPECT_EQ(childOf(e, "tipoRestPagar"), QStringLiteral("2"));
    EXPECT_EQ(childOf(e, "codigoNatuDespesa"), QStringLiteral("X"));
}

// Nine payables each break one thing. All nine are still written (registros 9), and the status is
// "0".
TEST(CarriedOverWriters, ChecksOfEachPayable)
{
    QString seed = payableCards();
    int pk = 0;
    // add gives the payables pkemp 1 to 9 in call order, matching the numbers passed as nempg.
    auto add = [&](const QString &nempg, auto change) { seed += payable(++pk, nempg, change); };
    // Payable 1 combines an unknown unit 990100, creditor 11 and a function with letters. It logs
    // the function error and the unit error under '1/1', but no creditor error.
    add("1", [](Payable &p) { p.codloAnt = QStringLiteral("990100"); p.codif = 11; p.cfproAnt = QStringLiteral("AB.CDE.0001.2001"); });
    add("2", [](Payable &p) { p.codif = 11; });
    add("3", [](Payable &p) { p.codloAnt = QStringLiteral("020800"); });
    add("4", [](Payable &p) { p.cfproAnt = QVariant(); });
    add("5", [](Payable &p) { p.cfproAnt = QStringLiteral("4X.122.0001.2001"); });
    add("6", [](Payable &p) { p.catecAnt = QStringLiteral("3.3.90.36.77"); });
    add("7", [](Payable &p) { p.frg = 998; });
    add("8", [](Payable &p) { p.vingrupo = QStringLiteral("777"); });
    add("9", [](Payable &p) { p.codif = 11; p.catecAnt = QStringLiteral("3.1.90.11.01"); });
    CommitmentsFixture f(seed);
    // Element 11 with subelement 001 is accepted as well, so payable 9's class 3.1.90.11.01 passes
    // the subelement check.
    f.courtTables({{"30", "001"}, {"11", "001"}}, {"001"}, {"100"});
    const auto r = f.runAll(1);
    const QString fix = QStringLiteral("INFORME NO MODULO CONTAS MENU \"DESPESA\", 1-EMPENHOS");
    const QString functionFix = QStringLiteral("INFORME NO MODULO CONTAS MENU DESPESA > 7 > 9 (CLIQUE EM MANUTENCAO TIPO)");
    // Expected lines run by sequence, then by identifier as text ('1', '1/1', '11', '4'). The
    // creditor line appears once, under creditor code 11, from payable 2: payable 1's unknown unit
    // drops the creditor, and payable 9 is a salary payable. Payable 3's unit 020800 has no
    // ordainer, which is logged under sequence 18 as 20800.
    EXPECT_EQ(errorLines(r.errors),
              (QStringList{
                  "17|RESTOS INSCRITOS|1|EMPENHO - FUNCAO, SUB, PROG,PROJATIV IVALIDO|" + functionFix,
                  "17|RESTOS INSCRITOS|1/1|EMPENHO/ENTIDADE - UNIDADE ORÇAMENTÁRIA INVÁLIDA|INFORME NO MODULO CONTAS "
                  "MENU DESPESA > \"EMPENHOS\", ALTERE E CORRIJA A UNIDADE ORÇAMENTÁRIA",
                  "17|RESTOS INSCRITOS|11|CPF/CNPJ CREDOR INVALIDO|INFORME NO MODULO CONTAS MENU CADASTROS AUXILIARES, "
                  "3-FORNECEDORES",
                  "17|RESTOS INSCRITOS|4|EMPENHO - FUNCAO, SUB, PROG,PROJATIV IVALIDO|" + functionFix,
                  "17|RESTOS INSCRITOS|5|EMPENHO - FUNCAO, SUB, PROG,PROJATIV IVALIDO|" + functionFix,
                  "17|RESTOS INSCRITOS|6|SUBELEMENTO INFORMADO NO EMPENHO - [3.3.90.36 (077) ] NÃO É VÁLIDO|" + fix,
                  "17|RESTOS INSCRITOS|7|FONTE DE RECURSO INFORMADA NO EMPENHO - [998] NÃO É VÁLIDO|" + fix,
                  "17|RESTOS INSCRITOS|8|CÓDIGO DE APLICAÇÃO INFORMADO NO EMPENHO - [777] NÃO É VÁLIDO|" + fix,
                  "18|RESTOS INSCRITOS|20800|UNIDADE ORÇ. SEM ORDENADOR DE DESPESA|INFORME NESSE MÓDULO NO MENU "
                  "\"CADASTROS AUXILIARES\"> \"CADASTRO DE ORDENADORES DE DESPESA",
              }));
    // The unit of 99: no creditor, whatever the creditor; functions sent as 0.
    const QString unknown = payableNumbered(r.body, QStringLiteral("0000001"));
    EXPECT_EQ(childOf(unknown, "cpfCnpjCredor"), QStringLiteral("<empty/>"));
    EXPECT_EQ(childOf(unknown, "codigoFuncao"), QStringLiteral("0"));
    EXPECT_EQ(childOf(unknown, "codigoSubFuncao"), QStringLiteral("0"));
    EXPECT_EQ(childOf(payableNumbered(r.body, QStringLiteral("0000002")), "cpfCnpjCredor"),
              QStringLiteral("00000000000000"));
    // With no ordainer for the unit, the CPF is written as eleven zeros.
    EXPECT_EQ(childOf(payableNumbered(r.body, QStringLiteral("0000003")), "cpfOrdeDespesa"),
              QStringLiteral("00000000000"));
    // A null CFPRO_ANT writes function 0 and program 0000 instead of leaving them out.
    const QString noFunction = payableNumbered(r.body, QStringLiteral("0000004"));
    EXPECT_EQ(childOf(noFunction, "codigoFuncao"), QStringLiteral("0"));
    EXPECT_EQ(childOf(noFunction, "codigoPrograma"), QStringLiteral("0000"));
    EXPECT_EQ(childOf(payableNumbered(r.body, QStringLiteral("0000005")), "codigoFuncao"), QStringLiteral("0"));
    // The rejected subelement 36.77 is still written, as 36077.
    EXPECT_EQ(childOf(payableNumbered(r.body, QStringLiteral("0000006")), "codigoSubeDespesa"), QStringLiteral("36077"));
    // A salary payable has no creditor check.
    EXPECT_EQ(childOf(payableNumbered(r.body, QStringLiteral("0000009")), "cpfCnpjCredor"),
              QStringLiteral("00000000000000"));
    EXPECT_EQ(r.statusOf(QStringLiteral("RestosApagar")).status, QStringLiteral("0"));
    EXPECT_EQ(r.statusOf(QStringLiteral("RestosApagar")).registros, QStringLiteral("9"));
}

// The licitation text decides the modality and whether the licitation number is kept, and TPEM
// decides tipoEmpenho. Dispensa and unknown texts give number 000000, and 'XX' gives an empty
// tipoEmpenho. PROCLIC stays at the default '12/13', which gives number 000012 and year 2013.
TEST(CarriedOverWriters, ModalityAndKindOfPayables)
{
    struct Case {
        const char *licit;
        QVariant tpem;
        const char *modalidade, *numero, *ano, *tipo;
    };
    const QList<Case> cases = {
        {"DISPENSA DE LICITACAO", "EX", "6", "000000", "2013", "1"},
        {"INEXIGIBILIDADE", "OR", "8", "000012", "2013", "1"},
        {"PREGAO", "AD", "0", "000012", "2013", "1"},
        {"CONVITE", "ES", "3", "000012", "2013", "2"},
        {"LEILAO", "GL", "5", "000012", "2013", "3"},
        {"OUTRA", "XX", "9", "000000", "2013", ""},
    };
    QString seed = payableCards();
    for (int i = 0; i < cases.size(); ++i) {
        Payable p;
        p.pkemp = i + 1;
        p.nempg = QString::number(i + 1);
        p.licit = QString::fromLatin1(cases.at(i).licit);
        p.tpem = cases.at(i).tpem;
        seed += p.sql();
    }
    CommitmentsFixture f(seed);
    const auto r = f.runAll(1);
    for (int i = 0; i < cases.size(); ++i) {
        const QString e = payableNumbered(r.body, QString::number(i + 1).rightJustified(7, '0'));
        const Case &c = cases.at(i);
        EXPECT_EQ(childOf(e, "tipoModaLicitacao"), QLatin1String(c.modalidade)) << c.licit;
        EXPECT_EQ(childOf(e, "gen:numero"), QLatin1String(c.numero)) << c.licit;
        EXPECT_EQ(childOf(e, "gen:ano"), QLatin1String(c.ano)) << c.licit;
        const QString tipo = QLatin1String(c.tipo);
        // An unknown TPEM is written as an empty element, which childOf reports as "<empty/>".
        EXPECT_EQ(childOf(e, "tipoEmpenho"), tipo.isEmpty() ? QStringLiteral("<empty/>") : tipo) << c.licit;
    }
}

// Payables are written in January only. In March the register has status "3" and an empty
// registros value.
TEST(CarriedOverWriters, OtherMonthsSendNoPayables)
{
    Payable p;
    CommitmentsFixture f(payableCards() + p.sql());
    const auto r = f.runAll(3);
    EXPECT_TRUE(elementsOf(r.body, QStringLiteral("RestosApagar")).isEmpty());
    EXPECT_EQ(r.statusOf(QStringLiteral("RestosApagar")).status, QStringLiteral("3"));
    EXPECT_EQ(r.statusOf(QStringLiteral("RestosApagar")).registros, QString());
}

// Payable 1 (card 21) has withholdings in March: an ISS stored first, then an
// income tax, and two DESCONTO distributions of March (IDs 78 then 77 in the
// order stored). Payable 2 (card 20, unit 020800) was withheld income tax in
// February and ISS in March, with a March distribution that is not DESCONTO.
// Commitment 3 of the exercise (card 1) and payable 4 of the consolidated
// fund (card 24) are withheld in March too; the former is not sent.
QString withholdingsOnPayables()
{
    QString s = payableCards() + payable(1, "77", [](Payable &) {})
                + payable(2, "88", [](Payable &p) { p.ficha = 20; p.codloAnt = QStringLiteral("020800"); })
                + payable(3, "99", [](Payable &p) { p.ficha = 1; p.datae = QStringLiteral("10.03.2014"); })
                + payable(4, "44", [](Payable &p) { p.ficha = 24; })
                + insertRow("RECDIS", {{"FICHA", 101}, {"EMPRESA", 1}, {"CODRE", "1113.05.01"}})
                + insertRow("RECDIS", {{"FICHA", 102}, {"EMPRESA", 1}, {"CODRE", "1112.04.31"}})
                + insertRow("RECDIS", {{"FICHA", 103}, {"EMPRESA", 1}, {"CODRE", "2188.01.01"}});
    // Each row names the payable first and carries a revenue card (101, 102 or 103), an amount and
    // a date. Only March rows count in a March run, so payable 1's April 1.0 and payable 2's
    // February 7.0 are left out.
    s += withheldRevenues({{1, 1, 101, 50.0, "05.03.2014"},
                           {1, 1, 102, 15.0, "06.03.2014"},
                           {2, 1, 102, 7.0, "10.02.2014"},
                           {2, 1, 101, 20.0, "12.03.2014"},
                           {3, 1, 101, 5.0, "12.03.2014"},
                           {4, 1, 103, 9.99, "31.03.2014"},
                           {1, 1, 101, 1.0, "01.04.2014"}});
    // Distributions: ID, payable, CHEQN and date. Distribution 79 is of February, and 80 is not
    // DESCONTO.
    const QList<QList<QVariant>> shares = {
        {78, 1, "DESCONTO", "05.03.2014"}, {77, 1, "DESCONTO", "06.03.2014"}, {79, 1, "DESCONTO", "05.02.2014"},
        {80, 2, "001234", "12.03.2014"},   {81, 4, "DESCONTO", "31.03.2014"},
    };
    for (const auto &sh : shares)
        s += insertRow("RATEIO_PAGAMENTO", {{"ID", sh.at(0)}, {"PKEMP", sh.at(1)}, {"CHEQN", sh.at(2)},
                                            {"DTLAN", sh.at(3)}, {"VALOR", 1}});
    // A second ordainer of the town hall's unit, registered later under a lower key.
    s += insertRow("TCEPI_AGENTEPOLITICO", {{"CODIGO", 2}, {"CPF", "111.444.777-35"}, {"NOME", "BETO"}})
         + insertRow("TCEPI_ORDENADOR", {{"CODIGO", -1}, {"CODIGO_AG", 2}, {"UNIDADE", "020100"}});
    return s;
}

// March writes three withholdings, for payables 44, 77 and 88; commitment 99 of the exercise is
// not among them.
TEST(CarriedOverWriters, WithholdingsOnPayablesOfTheMonth)
{
    CommitmentsFixture f(withholdingsOnPayables());
    const auto r = f.runAll(3);
    const QStringList found = elementsOf(r.body, QStringLiteral("RetencaoRP"));
    ASSERT_EQ(found.size(), 3) << r.body.toStdString();
    // Payable 44 of the fund: distribution 81 gives document 000081, and card 103's 9.99 is
    // written in full.
    EXPECT_EQ(found.at(0).toStdString(), "  <RetencaoRP>\n"
                                         "    <codigoUnidOrcamentaria>020100</codigoUnidOrcamentaria>\n"
                                         "    <anoEmisRp>2013</anoEmisRp>\n"
                                         "    <numeroEmpenho>0000044</numeroEmpenho>\n"
                                         "    <naDocumento>000081</naDocumento>\n"
                                         "    <tipoRetencao>5</tipoRetencao>\n"
                                         "    <valorRetencao>0000000000009.99</valorRetencao>\n"
                                         "  </RetencaoRP>\n");
    // Payable 77 sums March's 50.00 and 15.00 into 65.00. It takes document 000078, the DESCONTO
    // distribution stored first, although 77 has the lower ID.
    EXPECT_EQ(childOf(found.at(1), "numeroEmpenho"), QStringLiteral("0000077"));
    EXPECT_EQ(childOf(found.at(1), "naDocumento"), QStringLiteral("000078"));
    EXPECT_EQ(childOf(found.at(1), "tipoRetencao"), QStringLiteral("1"));
    EXPECT_EQ(childOf(found.at(1), "valorRetencao"), QStringLiteral("0000000000065.00"));
    // Payable 88 keeps only March's 20.00. Its March distribution is not DESCONTO, so the document
    // is 000000.
    EXPECT_EQ(childOf(found.at(2), "codigoUnidOrcamentaria"), QStringLiteral("020800"));
    EXPECT_EQ(childOf(found.at(2), "naDocumento"), QStringLiteral("000000"));
    EXPECT_EQ(childOf(found.at(2), "tipoRetencao"), QStringLiteral("2"));
    EXPECT_EQ(childOf(found.at(2), "valorRetencao"), QStringLiteral("0000000000020.00"));
    EXPECT_EQ(r.statusOf(QStringLiteral("RetencaoRP")).registros, QStringLiteral("3"));
}

// The lookups read once per writer give what the host's statement per row
// gives, byte for byte, in a month with and without payables.
TEST(CarriedOverWriters, LookupsMatchTheStatementPerRow)
{
    for (const int month : {1, 3}) {
        // Index 0 holds the Set plan and index 1 the PerRow plan. statements[k][0] counts
        // RestosInscritos statements and statements[k][1] counts RetencaoRestos statements.
        QByteArray files[2];
        QStringList logs[2];
        quint64 statements[2][2] = {{0, 0}, {0, 0}};
        for (const LookupPlan plan : {LookupPlan::Set, LookupPlan::PerRow}) {
            const int k = plan == LookupPlan::Set ? 0 : 1;
            CommitmentsFixture f(withholdingsOnPayables());
            f.courtTables({{"30", "001"}}, {"001"}, {"100"});
            // Only the two carried-over writers are wrapped in countingStatements; Empenhos and
            // Retencao run unwrapped in both plans.
            const auto r = f.run(
                month, {{"Empenhos", Empenhos},
                        {"Retencao", Retencao},
                        {"RestosInscritos",
                         countingStatements([plan](RunContext &x) { return RestosInscritos(x, plan); }, &statements[k][0])},
                        {"RetencaoRestos",
                         countingStatements([plan](RunContext &x) { return RetencaoRestos(x, plan); }, &statements[k][1])}});
            files[k] = r.file;
            logs[k] = errorLines(r.errors);
        }
        EXPECT_FALSE(files[0].isEmpty());
        EXPECT_EQ(files[0].toStdString(), files[1].toStdString()) << month;
        EXPECT_EQ(logs[0], logs[1]) << month;
        if (month == 1) {
            // Three payables open in January: 1, 2 and 4 (3 is of the exercise).
            EXPECT_EQ(statements[0][0], 2u);
            EXPECT_EQ(statements[1][0], 1u + 3u);
            EXPECT_TRUE(files[0].contains("<cpfOrdeDespesa>52998224725</cpfOrdeDespesa>"));
            // Unit 020100 has two ordainers; the one under the lower key -1 is not the one
            // written.
            EXPECT_FALSE(files[0].contains("11144477735</cpfOrdeDespesa>"));
        } else {
            // March has no payables to write, so the set plan issues no RestosInscritos statement.
            // RetencaoRestos issues three with the set plan, and per row one plus two for each of
            // the three withholdings, 1 + 2 × 3 = 7.
            EXPECT_EQ(statements[0][0], 0u);
            EXPECT_EQ(statements[0][1], 3u);
            EXPECT_EQ(statements[1][1], 1u + 2u * 3u);
        }
    }
}

// The host database usually sits on a server: the same files come through it.
TEST(CarriedOverWriters, SameFilesThroughAServer)
{
    CommitmentsFixture f(withholdingsOnPayables());
    f.courtTables({{"30", "001"}}, {"001"}, {"100"});
    // Files written through the embedded engine serve as the reference for the server runs.
    const auto januaryEmbedded = f.runAll(1);
    const auto marchEmbedded = f.runAll(3);
    ASSERT_TRUE(januaryEmbedded.file.contains("<RestosApagar>"));
    ASSERT_TRUE(marchEmbedded.file.contains("<Empenho>"));
    QString output;
    // Starts a local server; output collects its messages for the failure report.
    ASSERT_TRUE(FirebirdServer::start(&output)) << output.toStdString();
    // The embedded engine holds the file for this process: let it go first.
    f.dm.reset();
    // These ini keys make HostDatabase reach the same base folder through the server, which the
    // "localhost:" prefix of the path confirms below.
    f.host.setIni("Servidor", "localhost");
    f.host.setIni("SO_Servidor", "LINUX");
    f.host.setIni("Diretorio_Servidor", f.host.baseFolder);
    f.dm = std::make_unique<HostDatabase>(f.host.env, f.dialogs);
    ASSERT_TRUE(f.dm->create()) << f.dialogs.texts().join("\n").toStdString();
    ASSERT_TRUE(f.dm->hostDatabasePath().startsWith("localhost:"));
    EXPECT_EQ(f.runAll(1).file.toStdString(), januaryEmbedded.file.toStdString());
    EXPECT_EQ(f.runAll(3).file.toStdString(), marchEmbedded.file.toStdString());
}

} // namespace
