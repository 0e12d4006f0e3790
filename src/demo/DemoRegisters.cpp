/*
 * Fills the host's registers and keeps in memory the lists later steps read: m_entities for
 * entity(), m_units, m_suppliers, and m_banks for bankOf() and bank lines. client(),
 * entitiesAndUnits() and registers() run in the first transaction group, and suppliers() and
 * banks() in a later one. suppliers() reads m_entities, and each unit names its owning entity by
 * the code that entity() resolves. Besides plausible rows, the registers carry planted problems
 * for the export's checks: a unit without a name, suppliers with bad or missing documents, one
 * supplier entered twice and accounts added during the year.
 */
#include "demo/DemoBuilder.h"

namespace Demo {

void Builder::client()
{
    auto &cli = writer(QStringLiteral("CADCLI"),
                       {QStringLiteral("MEXER"), QStringLiteral("CLNT1"), QStringLiteral("ENDERE"),
                        QStringLiteral("CGC"), QStringLiteral("EST"), QStringLiteral("CID"),
                        QStringLiteral("FORMATO_EMP"), QStringLiteral("BLOQBANCO")});
    // A single client row whose MEXER holds the year as text.
    cli.add({QString::number(Y), QStringLiteral("PREFEITURA MUNICIPAL DE SERRA DO TEPEQUÉM"),
             QStringLiteral("PRAÇA DOS PIONEIROS, 100 - CENTRO"), Demo::formatCnpj(QStringLiteral("04056789000153")),
             QStringLiteral("RR"), QStringLiteral("SERRA DO TEPEQUÉM"), QStringLiteral("P"), QStringLiteral("N")});
    writer(QStringLiteral("VERSAO"), {QStringLiteral("NROSCRIPT")}).add({7315});
}

void Builder::entitiesAndUnits()
{
    m_entities = {
        {1, QStringLiteral("PREFEITURA MUNICIPAL DE SERRA DO TEPEQUÉM"), 1, 101, QStringLiteral("020100"),
         QStringLiteral("04056789000153")},
        {2, QStringLiteral("CÂMARA MUNICIPAL DE SERRA DO TEPEQUÉM"), 2, 102, QStringLiteral("010100"), QString()},
        {3, QStringLiteral("FUNDO MUNICIPAL DE SAÚDE"), 3, 101, QStringLiteral("020600"), QString()},
        {4, QStringLiteral("FUNDO MUNICIPAL DE ASSISTÊNCIA SOCIAL"), 3, 101, QStringLiteral("020700"), QString()},
        {5, QStringLiteral("INSTITUTO DE PREVIDÊNCIA DOS SERVIDORES"), 4, 103, QStringLiteral("030100"),
         QString()},
    };
    // Starts at index 1, so only the first entity keeps its fixed CNPJ. The four others get digits
    // from cnpjDigits(m_rng).
    for (int i = 1; i < m_entities.size(); ++i)
        m_entities[i].cnpj = Demo::cnpjDigits(m_rng);

    auto &emp = writer(QStringLiteral("TABEMPRESA"),
                       {QStringLiteral("EMPRESA"), QStringLiteral("NOME"), QStringLiteral("TIPO"),
                        QStringLiteral("CODAUDESP"), QStringLiteral("CODLO_TCE"), QStringLiteral("CGC"),
                        QStringLiteral("ENDERECO"), QStringLiteral("BAIRRO"), QStringLiteral("CEP"),
                        QStringLiteral("FONE"), QStringLiteral("INCORPORADO")});
    // Address numbers run from 101 for entity 1 to 105 for entity 5.
    for (const Entity &e : m_entities)
        emp.add({e.code, e.name, e.tipo, e.sagres, e.unit, Demo::formatCnpj(e.cnpj),
                 QStringLiteral("PRAÇA DOS PIONEIROS, ") + QString::number(100 + e.code), QStringLiteral("CENTRO"),
                 QStringLiteral("69380-000"), QStringLiteral("(95) 3592-10") + pad(e.code, 2), QStringLiteral("N")});

    // Eleven units. 020900 has no name, and each unit's last field is its owning entity's code.
    m_units = {
        {QStringLiteral("010100"), QStringLiteral("CÂMARA MUNICIPAL"), 2},
        {QStringLiteral("020100"), QStringLiteral("GABINETE DO PREFEITO"), 1},
        {QStringLiteral("020200"), QStringLiteral("SECRETARIA MUNICIPAL DE ADMINISTRAÇÃO"), 1},
        {QStringLiteral("020300"), QStringLiteral("SECRETARIA MUNICIPAL DE FINANÇAS"), 1},
        {QStringLiteral("020400"), QStringLiteral("SECRETARIA MUNICIPAL DE EDUCAÇÃO"), 1},
        {QStringLiteral("020500"), QStringLiteral("SECRETARIA MUNICIPAL DE OBRAS E URBANISMO"), 1},
        {QStringLiteral("020600"), QStringLiteral("FUNDO MUNICIPAL DE SAÚDE"), 3},
        {QStringLiteral("020700"), QStringLiteral("FUNDO MUNICIPAL DE ASSISTÊNCIA SOCIAL"), 4},
        {QStringLiteral("020800"), QStringLiteral("SECRETARIA MUNICIPAL DE AGRICULTURA"), 1},
        {QStringLiteral("020900"), QString(), 1},
        {QStringLiteral("030100"), QStringLiteral("INSTITUTO DE PREVIDÊNCIA DOS SERVIDORES"), 5},
    };
    auto &uni = writer(QStringLiteral("TABUNIDADE"), {QStringLiteral("CODLO"), QStringLiteral("NOME"),
                                                      QStringLiteral("CODAUDESP"), QStringLiteral("DT_INSERIR")});
    // CODAUDESP is the owning entity's sagres value as text, looked up through entity(). An
    // unknown code would resolve to the first entity.
    for (const Unit &u : m_units) {
        // Agriculture was created in March: later months send it as a new unit.
        const QDate ins = u.codlo == QLatin1String("020800") ? QDate(Y, 3, 12) : QDate(Y, 1, 2);
        uni.add({u.codlo, u.name, QString::number(entity(u.entity).sagres), ins});
    }
}

void Builder::registers()
{
    auto &ag = writer(QStringLiteral("TCEPI_AGENTEPOLITICO"),
                      {QStringLiteral("CODIGO"), QStringLiteral("CPF"), QStringLiteral("RG"), QStringLiteral("ORGAO"),
                       QStringLiteral("NOME"), QStringLiteral("MUNICIPIO"), QStringLiteral("UF"),
                       QStringLiteral("EMAIL"), QStringLiteral("TIPO"), QStringLiteral("DATA")});
    auto &ges = writer(QStringLiteral("TCEPI_GESTOR"), {QStringLiteral("CODIGO"), QStringLiteral("CODIGO_AG"),
                                                        QStringLiteral("UNIDADE"), QStringLiteral("DTINI"),
                                                        QStringLiteral("DTFIM")});
    auto &ord = writer(QStringLiteral("TCEPI_ORDENADOR"), {QStringLiteral("CODIGO"), QStringLiteral("CODIGO_AG"),
                                                           QStringLiteral("UNIDADE"), QStringLiteral("DTINI"),
                                                           QStringLiteral("DTFIM")});
    // TIPO: 1 mayor, 2 vice-mayor, 4 council president, 5 municipal secretary.
    struct Agent {
        int code;
        int tipo;
        // An empty list gives the agent no manager or ordering-officer rows, as for agent 2.
        QList<QString> units;
        QDate start;
        QDate end;
    };
    // Keep this list in ascending code order from 1 with no gaps. CODIGO_AG = a.code matches only
    // if the triggers hand out the same numbers in insertion order.
    const QList<Agent> agents = {
        {1, 1, {QStringLiteral("020100")}, QDate(Y, 1, 2), QDate()},
        {2, 2, {}, QDate(Y, 1, 2), QDate()},
        {3, 4, {QStringLiteral("010100")}, QDate(Y, 1, 2), QDate()},
        {4, 5, {QStringLiteral("020200"), QStringLiteral("020900")}, QDate(Y, 1, 2), QDate()},
        {5, 5, {QStringLiteral("020300")}, QDate(Y, 1, 2), QDate()},
        // The education secretary left in March; the next one took over the next day.
        {6, 5, {QStringLiteral("020400")}, QDate(Y, 1, 2), QDate(Y, 3, 14)},
        {7, 5, {QStringLiteral("020400")}, QDate(Y, 3, 15), QDate()},
        {8, 5, {QStringLiteral("020500")}, QDate(Y, 1, 2), QDate()},
        {9, 5, {QStringLiteral("020600")}, QDate(Y, 1, 2), QDate()},
        {10, 5, {QStringLiteral("020700")}, QDate(Y, 1, 2), QDate()},
        {11, 5, {QStringLiteral("030100")}, QDate(Y, 2, 3), QDate()},
    };
    // Names come from fixed tables by agent code, e.g. code 3 takes firstNames[15] and
    // lastNames[9].
    for (const Agent &a : agents) {
        const QString name = QString::fromLatin1(firstNames[(a.code * 5) % 16]) + u' '
            + QString::fromLatin1(lastNames[(a.code * 7) % 12]);
        // Rows go in with CODIGO 0, as the register windows send them: the
        // host's triggers number agents 1, 2, ... in this order (a.code), and
        // the generators end past the demo's rows, ready for the next window insert.
        ag.add({0, Demo::formatCpf(Demo::cpfDigits(m_rng)), m_rng.digits(7), QStringLiteral("SSP/RR"), name,
                QStringLiteral("SERRA DO TEPEQUÉM"), QStringLiteral("RR"),
                name.section(u' ', 0, 0).toLower() + QStringLiteral("@tepequem.rr.gov.br"), QString::number(a.tipo),
                a.start});
        // Each of an agent's units gives a manager row and an ordering-officer row with the same
        // period, and an open period leaves DTFIM null. Agent 4 holds two units, so the eleven
        // agents give eleven rows in each table.
        for (const QString &u : a.units) {
            ges.add({0, a.code, u, a.start, a.end.isValid() ? QVariant(a.end) : QVariant()});
            ord.add({0, a.code, u, a.start, a.end.isValid() ? QVariant(a.end) : QVariant()});
        }
    }
}

void Builder::suppliers()
{
    auto &w = writer(QStringLiteral("DESFOR"),
                     {QStringLiteral("CODIF"), QStringLiteral("INSMF"), QStringLiteral("NOME"),
                      QStringLiteral("ENDER"), QStringLiteral("NUMERO"), QStringLiteral("BAIRRO"),
                      QStringLiteral("CEP"), QStringLiteral("TELEF"), QStringLiteral("CEPCI"), QStringLiteral("UF"),
                      QStringLiteral("CODTIP"), QStringLiteral("AUDESP_NUMERO"), QStringLiteral("AUDESP_TIPO")});
    const QStringList streets = {QStringLiteral("RUA DAS FLORES"), QStringLiteral("AVENIDA BRASIL"),
                                 QStringLiteral("RUA DO GARIMPO"), QStringLiteral("AVENIDA CAPITÃO ENE GARCEZ"),
                                 QStringLiteral("RUA JAIME BRASIL")};
    const QStringList districts = {QStringLiteral("CENTRO"), QStringLiteral("SÃO FRANCISCO"),
                                   QStringLiteral("CAÇARI"), QStringLiteral("BURITIS")};
    const QStringList cities = {QStringLiteral("SERRA DO TEPEQUÉM"), QStringLiteral("BOA VISTA"),
                                QStringLiteral("MANAUS")};
    int codif = 0;
    // add() numbers suppliers 1, 2, ... in call order and returns the number. Eleven digits give
    // AUDESP_TIPO 1 and any other non-empty digits give 2. No digits leave both INSMF and
    // AUDESP_TIPO null.
    auto add = [&](const QString &insmf, const QString &digits, const QString &name, const QString &city,
                   const QString &uf, const QString &codtip) {
        Supplier s{++codif, insmf, digits,
                   digits.size() == 11 ? QStringLiteral("1") : (digits.isEmpty() ? QString() : QStringLiteral("2"))};
        w.add({s.codif, insmf.isEmpty() ? QVariant() : QVariant(insmf), name, m_rng.pick(streets),
               QString::number(m_rng.range(1, 2500)), m_rng.pick(districts),
               QStringLiteral("69") + m_rng.digits(3) + QStringLiteral("-000"),
               QStringLiteral("(95) 9") + m_rng.digits(3) + u'-' + m_rng.digits(4), city, uf, codtip, digits,
               s.tipo.isEmpty() ? QVariant() : QVariant(s.tipo)});
        m_suppliers << s;
        return s.codif;
    };
    // The entities buy from each other (transfers, contributions): all but the
    // social-security institute are registered as suppliers.
    for (const Entity &e : m_entities)
        if (e.code != 5)
            add(Demo::formatCnpj(e.cnpj), e.cnpj, e.name, cities.at(0), QStringLiteral("RR"), QStringLiteral("03"));
    // The entities take codes 1 to 4, so ordinary suppliers start at 5. At scale 2 there are 80 of
    // them, with codes 5 to 84.
    const int normal = 40 * m_scale;
    for (int i = 0; i < normal; ++i) {
        // m_rng.chance(40) decides between a CPF holder with a personal name and a CNPJ holder
        // with a company name.
        if (m_rng.chance(40)) {
            const QString d = Demo::cpfDigits(m_rng);
            add(Demo::formatCpf(d), d,
                QString::fromLatin1(firstNames[m_rng.range(0, 15)]) + u' '
                    + QString::fromLatin1(lastNames[m_rng.range(0, 11)]) + u' '
                    + QString::fromLatin1(lastNames[m_rng.range(0, 11)]),
                m_rng.pick(cities), QStringLiteral("RR"), QStringLiteral("01"));
        } else {
            const QString d = Demo::cnpjDigits(m_rng);
            // Companies at i = 0, 7, 14, ... are registered in AM and the rest in RR.
            add(Demo::formatCnpj(d), d,
                QString::fromLatin1(companies[m_rng.range(0, 9)]) + u' '
                    + QString::fromLatin1(companyNames[m_rng.range(0, 9)]) + QStringLiteral(" LTDA"),
                m_rng.pick(cities), i % 7 == 0 ? QStringLiteral("AM") : QStringLiteral("RR"), QStringLiteral("02"));
        }
    }
    // Planted problems.
    const QString badCpf = Demo::cpfDigits(m_rng, false);
    add(Demo::formatCpf(badCpf), badCpf, QStringLiteral("RAIMUNDO NONATO CPF ERRADO"), cities.at(0),
        QStringLiteral("RR"), QStringLiteral("01"));
    const QString badCnpj = Demo::cnpjDigits(m_rng, false);
    add(Demo::formatCnpj(badCnpj), badCnpj, QStringLiteral("MERCADINHO CNPJ ERRADO LTDA"), cities.at(1),
        QStringLiteral("RR"), QStringLiteral("02"));
    // The planted suppliers follow the ordinary ones, so their codes shift with scale. At scale 1
    // this one gets code 47, and later steps use the stored number.
    m_noTaxpayerSupplier = add(QString(), QString(), QStringLiteral("OFICINA SEM DOCUMENTO"), cities.at(0),
                               QStringLiteral("RR"), QStringLiteral("02"));
    const QString twice = Demo::cnpjDigits(m_rng);
    // This row and the next share one set of CNPJ digits under slightly different names.
    add(Demo::formatCnpj(twice), twice, QStringLiteral("PANIFICADORA PÃO DOURADO LTDA"), cities.at(0),
        QStringLiteral("RR"), QStringLiteral("02"));
    add(Demo::formatCnpj(twice), twice, QStringLiteral("PANIFICADORA PAO DOURADO"), cities.at(0),
        QStringLiteral("RR"), QStringLiteral("02"));
    const QString shortName = Demo::cpfDigits(m_rng);
    add(Demo::formatCpf(shortName), shortName, QStringLiteral("JOSE"), cities.at(0), QStringLiteral("RR"),
        QStringLiteral("01"));
    const QString noCity = Demo::cnpjDigits(m_rng);
    // Empty rather than null: a null city would be completed from the client row.
    add(Demo::formatCnpj(noCity), noCity, QStringLiteral("TRANSPORTADORA SEM ENDEREÇO LTDA"), QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("02"));
}

void Builder::banks()
{
    auto &w = writer(QStringLiteral("DESCON"),
                     {QStringLiteral("CONTA"), QStringLiteral("CONTAC"), QStringLiteral("BANCO"),
                      QStringLiteral("AGENCIA"), QStringLiteral("RECUR"), QStringLiteral("BALCO"),
                      QStringLiteral("BALCO_TCE"), QStringLiteral("CLASSPI"), QStringLiteral("EMPRESA"),
                      QStringLiteral("AGENCIA_XML"), QStringLiteral("DVAGENCIA_XML"), QStringLiteral("CONTA_XML"),
                      QStringLiteral("DV_CONTA_XML"), QStringLiteral("DT_INSERIR")});
    struct Def {
        int entity;
        const char *banco, *agencia, *contac, *recur, *balco, *classpi;
        bool sagres;
    };
    // Entity 1 has the cash box and five bank accounts. Entities 2 to 5 have one bank account
    // each, which bankOf() then always picks.
    const Def defs[] = {
        {1, "000", "", "", "CAIXA PREFEITURA", "111110100", "2", true},
        {1, "001", "2617-1", "10234-5", "FPM BB", "111110200", "1", true},
        {1, "001", "2617-1", "10567-X", "FUNDEB BB", "111110200", "1", true},
        {1, "104", "0712", "00600123-7", "ICMS CEF", "111110200", "1", false},
        {1, "000", "2617-1", "20001-2", "ORDINARIA", "111110200", "1", true},
        {1, "001", "2617-1", "20999-1", "FPM", "111110200", "1", true},
        {2, "001", "2617-1", "30111-4", "DUODECIMO CAMARA", "111110200", "1", true},
        {3, "001", "2617-1", "40222-8", "FMS SUS BB", "111110200", "1", false},
        {4, "104", "0712", "00600555-1", "FMAS FNAS CEF", "111110200", "1", true},
        {5, "001", "2617-1", "50333-6", "RPPS PREVIDENCIA", "111110200", "3", true},
    };
    int n = 0;
    // Keep this order: the cash box must stay first because m_banks.front() is taken as it. CONTA
    // numbers the accounts 1 to 10, and the sixth is the one dated 3 March.
    for (const Def &d : defs) {
        BankAccount b{QString::number(++n), d.entity, QString::fromLatin1(d.banco), QString::fromLatin1(d.agencia),
                      QString::fromLatin1(d.contac), QString::fromLatin1(d.recur), QString::fromLatin1(d.balco),
                      QString::fromLatin1(d.classpi), d.sagres};
        m_banks << b;
        const QHash<QString, QVariant> x = bankDetail(b);
        // The XML agency and account fields are filled only for flagged accounts that are not the
        // cash box. ICMS CEF and FMS SUS BB are flagged false and get nulls.
        const bool cash = b.balcoTce == QLatin1String("111110100");
        w.add({b.conta, b.contac, b.banco, b.agencia, b.recur, QStringLiteral("111") + pad(n, 3), b.balcoTce,
               b.classpi, b.entity, b.sagresFields && !cash ? x.value(QStringLiteral("AGENCIA")) : QVariant(),
               b.sagresFields && !cash ? x.value(QStringLiteral("DVAGENCIA")) : QVariant(),
               b.sagresFields && !cash ? x.value(QStringLiteral("CONTA_XML")) : QVariant(),
               b.sagresFields && !cash ? x.value(QStringLiteral("DVCONTA_XML")) : QVariant(),
               n == 6 ? QDate(Y, 3, 3) : QDate(Y, 1, 2)});
    }
}

} // namespace Demo
