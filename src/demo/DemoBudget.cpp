/*
 * Builder::budget fills the demo host tables for the budget of year Y: laws, programmes, actions,
 * expense classes, resource groups, works, expense and revenue cards and the court chart of
 * accounts, each written through writer(table, columns).add(row). The expense cards it makes are
 * kept in m_cards, the revenue cards in m_revenues, and the extra-budget and withholding card
 * numbers in members. Amounts are in cents and grow with m_scale. It ends by booking the opening
 * entries of 2 January and one supplementary decree a month, and each decree raises the free
 * balance of the cards it picks.
 */
#include "demo/DemoBuilder.h"

#include <QSet>
#include <iterator>

namespace Demo {

void Builder::budget()
{
    // One parameter row: PERCE 20.0 and law 412, the same law number the decrees below cite.
    writer(QStringLiteral("PARAMORC"), {QStringLiteral("PERCE"), QStringLiteral("LEI")})
        .add({20.0, QStringLiteral("412")});
    auto &ppa = writer(QStringLiteral("PPA_CADASTRO"), {QStringLiteral("TIPO_LANC"), QStringLiteral("MODULO"),
                                                        QStringLiteral("LEI"), QStringLiteral("DTPUBL")});
    // Two NV rows with publication dates in the previous year, and one AL row below.
    ppa.add({QStringLiteral("NV"), QStringLiteral("PPA"), QStringLiteral("388"), QDate(Y - 1, 12, 20)});
    ppa.add({QStringLiteral("NV"), QStringLiteral("LDO"), QStringLiteral("401"), QDate(Y - 1, 7, 15)});
    // The AL row's null DTPUBL is the only missing publication date.
    ppa.add({QStringLiteral("AL"), QStringLiteral("ALT"), QStringLiteral("425"), QVariant()});

    struct Prog {
        const char *code;
        const char *name;
        const char *goal;
    };
    // Programme codes also feed PROGRAMA of the expense cards below, where 0001 to 0009 are used
    // and 0099 is not.
    const Prog programs[] = {
        {"0001", "GESTÃO ADMINISTRATIVA", "MANTER OS SERVIÇOS ADMINISTRATIVOS DO MUNICÍPIO"},
        {"0002", "PROCESSO LEGISLATIVO", "ASSEGURAR O FUNCIONAMENTO DO PODER LEGISLATIVO"},
        {"0003", "GESTÃO FINANCEIRA E TRIBUTÁRIA", "MODERNIZAR A ARRECADAÇÃO MUNICIPAL"},
        {"0004", "EDUCAÇÃO DE QUALIDADE", "AMPLIAR O ACESSO E A QUALIDADE DO ENSINO FUNDAMENTAL"},
        {"0005", "INFRAESTRUTURA URBANA", "PAVIMENTAR E CONSERVAR AS VIAS URBANAS E VICINAIS"},
        {"0006", "SAÚDE PARA TODOS", "FORTALECER A ATENÇÃO BÁSICA À SAÚDE"},
        {"0007", "PROTEÇÃO SOCIAL", ""},
        {"0008", "PREVIDÊNCIA DO SERVIDOR", "GARANTIR O PAGAMENTO DOS BENEFÍCIOS PREVIDENCIÁRIOS"},
        {"0009", "APOIO AO PRODUTOR RURAL", "FOMENTAR A AGRICULTURA FAMILIAR"},
        {"0099", "", "PROGRAMA SEM DENOMINAÇÃO CADASTRADA"},
    };
    auto &prog = writer(QStringLiteral("TABPROGRAMA"),
                        {QStringLiteral("PROGRAMA"), QStringLiteral("NOME"), QStringLiteral("DT_INSERIR")});
    auto &ppaProg = writer(QStringLiteral("PPATABPROGRAMAS"), {QStringLiteral("PROGRAMA"), QStringLiteral("OBJETIVOS")});
    // Every programme gets a TABPROGRAMA and a PPATABPROGRAMAS row; only 0009 is inserted on 12
    // March, the rest on 2 January. The list keeps an empty goal (0007) and an empty name (0099)
    // as they are.
    for (const Prog &p : programs) {
        const QString code = QString::fromLatin1(p.code);
        prog.add({code, QString::fromUtf8(p.name), code == QLatin1String("0009") ? QDate(Y, 3, 12) : QDate(Y, 1, 2)});
        ppaProg.add({code, QString::fromUtf8(p.goal)});
    }

    struct Action {
        const char *code;
        const char *name;
        const char *tipo;
    };
    // Of these actions, 2098 and 9099 appear on no expense card below.
    const Action actions[] = {
        {"2001", "MANUTENÇÃO DO GABINETE DO PREFEITO", "2"}, {"2002", "MANUTENÇÃO DA CÂMARA MUNICIPAL", "2"},
        {"2003", "MANUTENÇÃO DA ADMINISTRAÇÃO GERAL", "2"},  {"2004", "MANUTENÇÃO DA SECRETARIA DE FINANÇAS", "2"},
        {"2005", "MANUTENÇÃO DO ENSINO FUNDAMENTAL", "2"},   {"2006", "TRANSPORTE ESCOLAR", "2"},
        {"2007", "MANUTENÇÃO DA ATENÇÃO BÁSICA", "2"},       {"2008", "PROTEÇÃO SOCIAL BÁSICA", "2"},
        {"2009", "PAGAMENTO DE APOSENTADORIAS E PENSÕES", "2"}, {"2010", "MANUTENÇÃO DA SECRETARIA DE OBRAS", "2"},
        {"2011", "ASSISTÊNCIA TÉCNICA AO PRODUTOR", "2"},    {"1001", "PAVIMENTAÇÃO DE VIAS URBANAS", "1"},
        {"1002", "CONSTRUÇÃO DE ESCOLA MUNICIPAL", "1"},     {"1003", "AQUISIÇÃO DE EQUIPAMENTOS PARA A SAÚDE", "1"},
        {"0001", "AMORTIZAÇÃO DA DÍVIDA", "4"},               {"2098", "AÇÃO DE TIPO NÃO CLASSIFICADO", "5"},
        {"9099", "", "2"},
    };
    auto &act = writer(QStringLiteral("TABPROJATIV"), {QStringLiteral("PROJATIV"), QStringLiteral("NOME"),
                                                       QStringLiteral("TIPO"), QStringLiteral("DT_INSERIR")});
    // Action codes carry TIPO 1, 2, 4 or 5; 9099 has an empty name, and only 2011 is dated 12
    // March.
    for (const Action &a : actions) {
        const QString code = QString::fromLatin1(a.code);
        act.add({code, QString::fromUtf8(a.name), QString::fromLatin1(a.tipo),
                 code == QLatin1String("2011") ? QDate(Y, 3, 12) : QDate(Y, 1, 2)});
    }

    // Expense classes of the host with their court codes (c.g.mm.ee.sss).
    struct Class {
        const char *catec;
        const char *name;
        const char *tce;
    };
    // Every class here is used by at least one expense card, including the two without a court
    // code.
    const Class classes[] = {
        {"3.1.90.11.01", "VENCIMENTOS E SALÁRIOS", "3.1.90.11.001"},
        {"3.1.90.13.02", "OBRIGAÇÕES PATRONAIS - INSS", "3.1.90.13.002"},
        {"3.3.90.14.01", "DIÁRIAS - CIVIL", "3.3.90.14.001"},
        {"3.3.90.30.01", "COMBUSTÍVEIS E LUBRIFICANTES", "3.3.90.30.001"},
        {"3.3.90.30.07", "GÊNEROS DE ALIMENTAÇÃO", "3.3.90.30.007"},
        {"3.3.90.30.16", "MATERIAL DE EXPEDIENTE", "3.3.90.30.016"},
        {"3.3.90.30.77", "MATERIAL SEM CLASSIFICAÇÃO DO TRIBUNAL", ""},
        {"3.3.90.36.06", "SERVIÇOS TÉCNICOS PROFISSIONAIS", "3.3.90.36.006"},
        {"3.3.90.39.05", "SERVIÇOS TÉCNICOS PROFISSIONAIS - PJ", "3.3.90.39.005"},
        {"3.3.90.39.16", "MANUTENÇÃO E CONSERVAÇÃO DE BENS IMÓVEIS", "3.3.90.39.016"},
        {"3.3.90.39.88", "OUTROS SERVIÇOS DE TERCEIROS", ""},
        {"3.3.90.48.01", "AUXÍLIO FINANCEIRO A ESTUDANTES", "3.3.90.48.001"},
        {"3.1.90.01.01", "APOSENTADORIAS", "3.1.90.01.001"},
        {"4.4.90.51.01", "OBRAS E INSTALAÇÕES", "4.4.90.51.001"},
        {"4.4.90.52.35", "EQUIPAMENTOS DE PROCESSAMENTO DE DADOS", "4.4.90.52.035"},
    };
    auto &cat = writer(QStringLiteral("TABCATEC"), {QStringLiteral("CATEC"), QStringLiteral("ELEMENTO"),
                                                    QStringLiteral("DESDOBRO"), QStringLiteral("NOME"),
                                                    QStringLiteral("COD_TCE")});
    // ELEMENTO and DESDOBRO are cut from fixed positions of CATEC, so every code must keep this
    // layout: for 3.3.90.30.16, mid(7, 2) is 30 and mid(10, 2) is 16. Two classes keep an empty
    // COD_TCE.
    for (const Class &c : classes) {
        const QString catec = QString::fromLatin1(c.catec);
        cat.add({catec, catec.mid(7, 2), catec.mid(10, 2), QString::fromUtf8(c.name), QString::fromLatin1(c.tce)});
    }

    auto &vg = writer(QStringLiteral("VINGRUPO"), {QStringLiteral("VINGRUPO"), QStringLiteral("NOME")});
    auto &vc = writer(QStringLiteral("VINCODIGO"), {QStringLiteral("VINGRUPO"), QStringLiteral("VINCODIGO"),
                                                    QStringLiteral("NOME"), QStringLiteral("VINCODIGO_TCE")});
    const QList<QPair<QString, QString>> groups = {
        {QStringLiteral("100"), QStringLiteral("RECURSOS ORDINÁRIOS")},
        {QStringLiteral("110"), QStringLiteral("MANUTENÇÃO E DESENVOLVIMENTO DO ENSINO")},
        {QStringLiteral("120"), QStringLiteral("AÇÕES E SERVIÇOS PÚBLICOS DE SAÚDE")},
        {QStringLiteral("130"), QStringLiteral("ASSISTÊNCIA SOCIAL")},
        {QStringLiteral("140"), QStringLiteral("REGIME PRÓPRIO DE PREVIDÊNCIA")},
        {QStringLiteral("777"), QStringLiteral("CÓDIGO ANTIGO SEM CORRESPONDÊNCIA")},
    };
    // Each group gets one VINGRUPO row and one VINCODIGO 0001 whose court code is the group plus
    // .0001, e.g. 100.0001.
    for (const auto &g : groups) {
        vg.add({g.first, g.second});
        vc.add({g.first, QStringLiteral("0001"), g.second, g.first + QStringLiteral(".0001")});
    }

    auto &obra = writer(QStringLiteral("CADOBRA"), {QStringLiteral("SEQUENCIAL"), QStringLiteral("NUMERO"),
                                                    QStringLiteral("ANO")});
    // Two works of year Y, with sequential numbers 1 and 2.
    obra.add({1, QStringLiteral("001"), QString::number(Y)});
    obra.add({2, QStringLiteral("002"), QString::number(Y)});

    // Expense cards: (unit, function, subfunction, programme, action, class, source, vinculo, share of 10000).
    struct Plan {
        const char *codlo, *funcao, *subfuncao, *programa, *projativ, *catec;
        int fonte;
        int weight;
    };
    // 33 cards; their weights add up to 705, so each card's share of the budget is its weight out
    // of 705.
    const Plan plans[] = {
        {"010100", "01", "031", "0002", "2002", "3.1.90.11.01", 1, 60},
        {"010100", "01", "031", "0002", "2002", "3.3.90.30.16", 1, 8},
        {"010100", "01", "031", "0002", "2002", "3.3.90.14.01", 1, 4},
        {"020100", "04", "122", "0001", "2001", "3.1.90.11.01", 1, 40},
        {"020100", "04", "122", "0001", "2001", "3.3.90.30.01", 1, 12},
        {"020100", "04", "122", "0001", "2001", "3.3.90.14.01", 1, 5},
        {"020200", "04", "122", "0001", "2003", "3.1.90.11.01", 1, 60},
        {"020200", "04", "122", "0001", "2003", "3.1.90.13.02", 1, 12},
        {"020200", "04", "122", "0001", "2003", "3.3.90.30.16", 1, 10},
        {"020200", "04", "122", "0001", "2003", "3.3.90.30.77", 1, 4},
        {"020200", "04", "122", "0001", "2003", "3.3.90.39.88", 1, 6},
        {"020200", "04", "122", "0001", "2003", "4.4.90.52.35", 1, 6},
        {"020300", "04", "123", "0003", "2004", "3.3.90.39.05", 1, 10},
        {"020300", "28", "843", "0001", "0001", "3.3.90.39.05", 1, 5},
        {"020400", "12", "361", "0004", "2005", "3.1.90.11.01", 19, 150},
        {"020400", "12", "361", "0004", "2005", "3.3.90.30.07", 15, 20},
        {"020400", "12", "361", "0004", "2006", "3.3.90.39.05", 16, 25},
        {"020400", "12", "361", "0004", "1002", "4.4.90.51.01", 16, 30},
        {"020400", "12", "361", "0004", "2005", "3.3.90.48.01", 16, 4},
        {"020500", "15", "451", "0005", "1001", "4.4.90.51.01", 1, 40},
        {"020500", "15", "451", "0005", "2010", "3.3.90.39.16", 1, 15},
        {"020500", "15", "451", "0005", "2010", "3.3.90.30.01", 998, 8},
        {"020600", "10", "301", "0006", "2007", "3.1.90.11.01", 2, 70},
        {"020600", "10", "301", "0006", "2007", "3.3.90.30.07", 2, 10},
        {"020600", "10", "301", "0006", "2007", "3.3.90.36.06", 2, 12},
        {"020600", "10", "301", "0006", "1003", "4.4.90.52.35", 2, 10},
        {"020700", "08", "244", "0007", "2008", "3.3.90.30.07", 29, 8},
        {"020700", "08", "244", "0007", "2008", "3.3.90.39.05", 29, 6},
        {"020800", "20", "606", "0009", "2011", "3.3.90.30.01", 1, 6},
        {"020800", "20", "606", "0009", "2011", "3.3.90.36.06", 1, 3},
        {"020900", "04", "122", "0001", "2003", "3.3.90.30.16", 1, 2},
        {"030100", "09", "272", "0008", "2009", "3.1.90.01.01", 50, 40},
        {"030100", "09", "272", "0008", "2009", "3.3.90.39.05", 50, 4},
    };
    const qint64 totalBudget = 4200000000LL * m_scale; // R$ 42 million in cents per unit of scale
    int totalWeight = 0;
    for (const Plan &p : plans)
        totalWeight += p.weight;

    // DESORC and DESDIS get one row per card with the same FICHA.
    auto &orc = writer(QStringLiteral("DESORC"),
                       {QStringLiteral("FICHA"), QStringLiteral("CODLO"), QStringLiteral("FUNCAO"),
                        QStringLiteral("SUBFUNCAO"), QStringLiteral("PROGRAMA"), QStringLiteral("PROJATIV"),
                        QStringLiteral("CATEC"), QStringLiteral("FONGRUPO"), QStringLiteral("DOTAC")});
    const QStringList disCols = {QStringLiteral("FICHA"),     QStringLiteral("EMPRESA"),  QStringLiteral("CODLO"),
                                 QStringLiteral("EXTRA"),     QStringLiteral("BALCO"),    QStringLiteral("RPROC"),
                                 QStringLiteral("FUNCAO"),    QStringLiteral("SUBFUNCAO"), QStringLiteral("PROGRAMA"),
                                 QStringLiteral("PROJATIV"),  QStringLiteral("CATEC"),    QStringLiteral("FONGRUPO"),
                                 QStringLiteral("DOTAC"),     QStringLiteral("COD_TCE"),  QStringLiteral("BALCO_TCE"),
                                 QStringLiteral("DT_INSERIR")};
    auto &dis = writer(QStringLiteral("DESDIS"), disCols);
    int ficha = 0;
    // Card numbers run from 1 to 33 in the order of plans.
    for (const Plan &p : plans) {
        Card c;
        c.ficha = ++ficha;
        c.codlo = QString::fromLatin1(p.codlo);
        // The card takes the entity of the unit with its CODLO; with several matches the last
        // wins, and with none the entity keeps Card's initial value.
        for (const Unit &u : m_units)
            if (u.codlo == c.codlo)
                c.entity = u.entity;
        c.funcao = QString::fromLatin1(p.funcao);
        c.subfuncao = QString::fromLatin1(p.subfuncao);
        c.programa = QString::fromLatin1(p.programa);
        c.projativ = QString::fromLatin1(p.projativ);
        c.catec = QString::fromLatin1(p.catec);
        c.fonte = p.fonte;
        // Integer steps, left to right: with m_scale 1, 4200000000 / 705 is 5957446; for weight 60
        // that gives 357446760, and / 100 * 100 cuts it to 357446700 cents, R$ 3574467.00. The
        // truncations make the cards add up to a little less than the total.
        c.dotac = totalBudget / totalWeight * p.weight / 100 * 100; // whole reais
        // free starts at the full appropriation, and within this method only the decrees below
        // raise it.
        c.free = c.dotac;
        m_cards << c;
        orc.add({c.ficha, c.codlo, c.funcao, c.subfuncao, c.programa, c.projativ, c.catec, c.fonte,
                 Demo::money(c.dotac)});
        // DESDIS repeats the card with EXTRA and RPROC N, account 522110000 as BALCO and
        // BALCO_TCE, and COD_TCE as CATEC without dots (3.1.90.11.01 becomes 31901101).
        dis.add({c.ficha, c.entity, c.codlo, QStringLiteral("N"), QStringLiteral("522110000"), QStringLiteral("N"),
                 c.funcao, c.subfuncao, c.programa, c.projativ, c.catec, c.fonte, Demo::money(c.dotac),
                 QString(c.catec).remove(u'.'), QStringLiteral("522110000"), QDate(Y, 1, 2)});
    }
    // Extra-budget cards of carried-over payables, one processed and one not per entity.
    for (const Entity &e : m_entities) {
        // Numbering goes on after the last budget card, so with 33 cards the first entity gets 34
        // (processed) and 35 (not processed); the maps keep each card by entity code. These cards
        // have no classification, source 1 and zero appropriation.
        m_rpProcessedCard.insert(e.code, ++ficha);
        // Each entity adds exactly two extra-budget cards, so with E entities the card numbers run
        // up to 33 + 2E.
        dis.add({ficha, e.code, e.unit, QStringLiteral("S"), QStringLiteral("321110000"), QStringLiteral("S"),
                 QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 1, Demo::money(0), QVariant(),
                 QStringLiteral("632100000"), QDate(Y, 1, 2)});
        m_rpOpenCard.insert(e.code, ++ficha);
        // The not-processed card differs in account 321120000, RPROC N and court account
        // 631100000.
        dis.add({ficha, e.code, e.unit, QStringLiteral("S"), QStringLiteral("321120000"), QStringLiteral("N"),
                 QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 1, Demo::money(0), QVariant(),
                 QStringLiteral("631100000"), QDate(Y, 1, 2)});
    }

    // Revenue cards.
    struct Rev {
        int entity;
        const char *codre;
        const char *name;
        const char *tce;
        int fonte;
        int weight;
    };
    // Weights add up to 106; entity 1 holds eight of the eleven cards.
    const Rev revs[] = {
        {1, "1112.02.00", "IMPOSTO PREDIAL E TERRITORIAL URBANO", "11120200", 1, 3},
        {1, "1112.04.31", "IRRF SOBRE RENDIMENTOS DO TRABALHO", "11120431", 1, 4},
        {1, "1113.05.01", "IMPOSTO SOBRE SERVIÇOS", "11130501", 1, 4},
        {1, "1721.01.02", "COTA-PARTE DO FPM", "17210102", 1, 45},
        {1, "1721.01.05", "COTA-PARTE DO ITR", "17210105", 1, 1},
        {1, "1722.01.01", "COTA-PARTE DO ICMS", "17220101", 1, 12},
        {1, "1724.01.00", "TRANSFERÊNCIAS DO FUNDEB", "17240100", 19, 20},
        {1, "1325.01.00", "REMUNERAÇÃO DE DEPÓSITOS BANCÁRIOS", "", 1, 1},
        {3, "1721.33.00", "TRANSFERÊNCIAS DO SUS", "17213300", 2, 10},
        {4, "1721.34.00", "TRANSFERÊNCIAS DO FNAS", "17213400", 29, 2},
        {5, "1210.29.01", "CONTRIBUIÇÃO DO SERVIDOR AO RPPS", "12102901", 50, 4},
    };
    auto &rectab = writer(QStringLiteral("RECTAB"), {QStringLiteral("CODRE"), QStringLiteral("NOMRE"),
                                                     QStringLiteral("CODRE_ORIGEM"), QStringLiteral("VALIDO")});
    auto &recdis = writer(QStringLiteral("RECDIS"),
                          {QStringLiteral("FICHA"), QStringLiteral("EMPRESA"), QStringLiteral("CODRE"),
                           QStringLiteral("EXTRA"), QStringLiteral("TOTOR"), QStringLiteral("COD_TCE"),
                           QStringLiteral("EXP_TCE"), QStringLiteral("BALCO_TCE")});
    auto &ded = writer(QStringLiteral("RECORC_DEDUCOES"),
                       {QStringLiteral("FICHA"), QStringLiteral("CODRE_REF"), QStringLiteral("CODRE"),
                        QStringLiteral("COD_TCE"), QStringLiteral("EXP_TCE")});
    // The forecast total is R$ 43.5 million per unit of scale, above the R$ 42 million of
    // expenses.
    const qint64 totalRevenue = 4350000000LL * m_scale;
    int revWeight = 0;
    for (const Rev &r : revs)
        revWeight += r.weight;
    // Revenue cards are numbered from 101, apart from the expense cards: IPTU is 101 and so on
    // through RPPS at 111.
    int rficha = 100;
    for (const Rev &r : revs) {
        // The forecast uses the same integer steps as the appropriations: 4350000000 / 106 is
        // 41037735, so FPM's weight 45 gives 1846698075, cut to 1846698000 cents.
        RevenueCard rc{++rficha, r.entity, QString::fromLatin1(r.codre), QString::fromLatin1(r.tce), r.fonte,
                       totalRevenue / revWeight * r.weight / 100 * 100};
        m_revenues << rc;
        rectab.add({rc.codre, QString::fromUtf8(r.name), QVariant(), QStringLiteral("S")});
        // EXP_TCE is N only for a card without a court code, here the bank-deposit revenue. The
        // deduction test below also matches SUS and FNAS, whose codes start with 1721; for
        // 1721.01.02 the reference is 951017210102 and the court code 917210102.
        recdis.add({rc.ficha, rc.entity, rc.codre, QStringLiteral("N"), Demo::money(rc.forecast), rc.codTce,
                    rc.codTce.isEmpty() ? QStringLiteral("N") : QStringLiteral("S"), QStringLiteral("621100000")});
        // Deductions for the education fund: referenced by "9510", on the card's
        // own revenue code. ICMS has no court code yet; ITR, SUS and FNAS have
        // codes the court's list lacks.
        if (rc.codre.startsWith(QLatin1String("1721")) || rc.codre.startsWith(QLatin1String("1722")))
            ded.add({rc.ficha, QStringLiteral("9510") + QString(rc.codre).remove(QLatin1Char('.')), rc.codre,
                     rc.codre == QLatin1String("1722.01.01") ? QVariant() : QVariant(QStringLiteral("9") + rc.codTce),
                     QStringLiteral("S")});
        // The ISS and IRRF card numbers (103 and 102) are kept as the withholding revenue cards.
        if (rc.codre == QLatin1String("1113.05.01"))
            m_withholdIss = rc.ficha;
        else if (rc.codre == QLatin1String("1112.04.31"))
            m_withholdIrrf = rc.ficha;
    }
    // Extra-budget revenue card of the social-security withholding.
    m_withholdInss = ++rficha;
    // The INSS card takes the next number, 112, on entity 1; it is extra-budget (EXTRA S), with
    // zero forecast and no court code.
    rectab.add({QStringLiteral("2188.01.01"), QStringLiteral("INSS RETIDO NA FONTE"), QVariant(), QStringLiteral("S")});
    recdis.add({m_withholdInss, 1, QStringLiteral("2188.01.01"), QStringLiteral("S"), Demo::money(0), QVariant(),
                QStringLiteral("N"), QStringLiteral("218810100")});

    // Court chart of accounts.
    auto &pla = writer(QStringLiteral("CONPLA_TCE"), {QStringLiteral("BALCO"), QStringLiteral("NOME"),
                                                      QStringLiteral("ESPECIFIC"),
                                                      QStringLiteral("IDENTIFICADOR_SUP_FINAN")});
    QSet<QString> used;
    for (const Account &a : chart) {
        // ESPECIFIC is the account kind plus CONTA CORRENTE, or NULL when the account has no kind;
        // used collects every code written.
        pla.add({QString::fromLatin1(a.balco), QString::fromLatin1(a.name),
                 a.kind ? QVariant(QString::fromLatin1(a.kind) + QStringLiteral(" CONTA CORRENTE")) : QVariant(),
                 QString::fromLatin1(a.isf)});
        used.insert(QString::fromLatin1(a.balco));
    }
    // A host's chart holds thousands of accounts the month never touches; the
    // server's plans (and a scan of the chart) should see as many. Each extra
    // account is a sub-account of a real one, with its kind and attribute.
    if (m_scale > 1) {
        // Only scaled runs pad the chart; with m_scale 1 the table holds just the real accounts.
        constexpr int HostChartSize = 3000;
        const int real = int(std::size(chart));
        // The loop stops once used, real accounts included, holds 3000 codes. Pass p = n / real +
        // 1 appends a two-digit p to the first nine characters of each real code: n = real + 3
        // gives chart[3] with suffix 02. Codes already in used are skipped, so nothing is written
        // twice; past pass 99 the suffix grows to three digits.
        for (int n = 0; int(used.size()) < HostChartSize; ++n) {
            const Account &a = chart[n % real];
            const QString base = QString::fromLatin1(a.balco).left(9);
            const QString balco = base + QStringLiteral("%1").arg(n / real + 1, 2, 10, QLatin1Char('0'));
            if (used.contains(balco))
                continue;
            used.insert(balco);
            pla.add({balco, QString::fromLatin1(a.name) + QStringLiteral(" - DESDOBRAMENTO %1").arg(n / real + 1),
                     a.kind ? QVariant(QString::fromLatin1(a.kind) + QStringLiteral(" CONTA CORRENTE")) : QVariant(),
                     QString::fromLatin1(a.isf)});
        }
    }

    // Opening of the budget, 2 January.
    const QDate open(Y, 1, 2);
    // Each revenue forecast is booked debit 521100000, credit 621100000, with CODRE and the source
    // as detail on both lines.
    for (const RevenueCard &r : m_revenues) {
        QHash<QString, QVariant> d{{QStringLiteral("CODRE"), r.codre}, {QStringLiteral("FONGRUPO"), r.fonte}};
        newEntry(open, 1, r.entity, QStringLiteral("PREVISÃO INICIAL DA RECEITA ORÇAMENTÁRIA ") + r.codre,
                 {{QStringLiteral("521100000"), r.forecast, 0, d}, {QStringLiteral("621100000"), 0, r.forecast, d}});
    }
    // Each card's appropriation is booked debit 522110000, credit 622110000, with the card's
    // detail; the date matches the DT_INSERIR of every DESDIS row.
    for (const Card &c : m_cards) {
        const QHash<QString, QVariant> d = cardDetail(c);
        newEntry(open, 2, c.entity, QStringLiteral("REGISTRO DA DOTAÇÃO INICIAL DA FICHA ") + QString::number(c.ficha),
                 {{QStringLiteral("522110000"), c.dotac, 0, d}, {QStringLiteral("622110000"), 0, c.dotac, d}});
    }

    // Supplementary credit decrees, one a month from February.
    auto &dec = writer(QStringLiteral("CADDECRETO"), {QStringLiteral("DECRETO"), QStringLiteral("LEI"),
                                                      QStringLiteral("DTLAN"), QStringLiteral("DATAPUB")});
    int decree = 0;
    // Months 2 to 12 give eleven decrees numbered 101 to 111, each published the day after its
    // date.
    for (int month = 2; month <= 12; ++month) {
        const QDate d = m_rng.dayIn(Y, month, 5);
        const QString number = QString::number(100 + (++decree));
        // The first decree has no law of its own: the budget law is sent instead.
        dec.add({number, decree == 1 ? QVariant() : QVariant(QStringLiteral("412")), d, d.addDays(1)});
        for (int k = 0; k < 2; ++k) {
            // Each decree makes two supplements on random budget cards, possibly the same card
            // twice; the value is drawn between 500000 and 5000000 cents.
            const int at = m_rng.range(0, int(m_cards.size()) - 1);
            Card &c = m_cards[at];
            const qint64 v = m_rng.range64(500000, 5000000);
            QHash<QString, QVariant> det = cardDetail(c);
            det.insert(QStringLiteral("NUMEROATO"), number);
            det.insert(QStringLiteral("DECRETO_TIPOALT"), QStringLiteral("1"));
            // The credit line gets the plain card detail, without the act number and change type
            // put on the debit line.
            QHash<QString, QVariant> avail = cardDetail(c);
            // Only the first supplement of decree 103 books its credit under a different class:
            // CATEC 3.3.90.30.16 becomes 3.3.90.00.00.
            if (decree == 3 && k == 0)
                avail.insert(QStringLiteral("CDCATEC"), c.catec.left(7) + QStringLiteral("00.00"));
            // Decree entries are dated on the decree's day, one day before its publication.
            newEntry(d, 5, c.entity, QStringLiteral("SUPLEMENTAÇÃO POR DECRETO Nº ") + number,
                     {{QStringLiteral("522120100"), v, 0, det}, {QStringLiteral("622110000"), 0, v, avail}});
            // The supplement raises the card's free balance, not its DOTAC.
            c.free += v;
        }
    }
}

} // namespace Demo
