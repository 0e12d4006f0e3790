/*
 * Generates the demo year's commitments and the payables carried into it. For each budget event it
 * writes DESPES, settlement, payment order, payment share and withholding rows, plus a journal
 * entry through newEntry. execution draws 300 × scale commitments spread over the twelve months,
 * takes their value from the cards' free balances and follows each one through reinforcement,
 * partial cancellation, liquidation in parcels and payment with withholdings. carriedOver
 * registers 30 × scale payables of earlier years, inscribes them on 2 January and leaves them
 * open, cancels them or liquidates and pays them. Both share m_pkemp, m_nempg, m_ordpg, m_rateioId
 * and m_orderSeq, so keys keep growing across the two, and the planted oddities are tied to fixed
 * loop indexes.
 */
#include "demo/DemoBuilder.h"

namespace Demo {

// An iteration skipped for lack of free balance keeps its index. The index-keyed oddities below
// (3, 5, 7, 9, 11, 13 mod 50, 17 mod 40) therefore appear only when their iteration reaches the
// step that plants them; 5 and 9 also need a paid parcel.
void Builder::execution()
{
    // This column order fixes the order of values in both des.add calls below, the commitment row
    // and the reinforcement row, 26 values each.
    auto &des = writer(QStringLiteral("DESPES"),
                       {QStringLiteral("PKEMP"), QStringLiteral("PKEMPA"), QStringLiteral("REFORCO"),
                        QStringLiteral("NEMPG"), QStringLiteral("FICHA"), QStringLiteral("CODIF"),
                        QStringLiteral("CATEGORIA"), QStringLiteral("GRUPO"), QStringLiteral("MODALIDADE"),
                        QStringLiteral("ELEMENTO"), QStringLiteral("DESDOBRO"), QStringLiteral("CATEC"),
                        QStringLiteral("CATEC_ANT"), QStringLiteral("CFPRO_ANT"), QStringLiteral("CODLO_ANT"),
                        QStringLiteral("FRG"), QStringLiteral("LICIT"), QStringLiteral("PROCLIC"),
                        QStringLiteral("TPEM"), QStringLiteral("DATAE"), QStringLiteral("VADEM"),
                        QStringLiteral("ANO_RESTO"), QStringLiteral("PRODU"), QStringLiteral("VINGRUPO"),
                        QStringLiteral("VINCODIGO"), QStringLiteral("CODOBRA")});
    auto &sub = writer(QStringLiteral("DESSUB"), settlementColumns);
    auto &ord = writer(QStringLiteral("ORDPAG"), paymentOrderColumns);
    auto &sor = writer(QStringLiteral("SUBORD"), orderSettlementColumns);
    auto &rat = writer(QStringLiteral("RATEIO_PAGAMENTO"), paymentShareColumns);
    auto &rec = writer(QStringLiteral("RECEIT"), {QStringLiteral("PKEMP"), QStringLiteral("NUMSUB"),
                                                  QStringLiteral("FICHA"), QStringLiteral("VAREC"),
                                                  QStringLiteral("DTLAN")});

    // Every modality text and commitment kind the court distinguishes.
    const QStringList licits = {QStringLiteral("PREGÃO PRESENCIAL"),    QStringLiteral("DISPENSA DE LICITAÇÃO"),
                                QStringLiteral("TOMADA DE PREÇOS"),     QStringLiteral("CONVITE"),
                                QStringLiteral("CONCORRÊNCIA PÚBLICA"), QStringLiteral("INEXIGIBILIDADE"),
                                QStringLiteral("CONCURSO"),             QStringLiteral("LEILÃO")};
    // OR is listed twice, so it fills two of the six entries the commitment kind is picked from.
    const QStringList kinds = {QStringLiteral("OR"), QStringLiteral("OR"), QStringLiteral("AD"),
                               QStringLiteral("ES"), QStringLiteral("RD"), QStringLiteral("GL")};

    // Suppliers that are neither entities nor planted oddities buy most things.
    QList<int> ordinary;
    // Codes 1 to 4 and suppliers without taxpayer digits are left out. The supplier without a
    // taxpayer number enters commitments only at index 7, and the type 3 creditor, which is added
    // after this list is built, only at its planted indexes.
    for (const Supplier &s : m_suppliers)
        if (s.codif > 4 && !s.digits.isEmpty())
            ordinary << s.codif;
    // A creditor the court registers under type 3: sent without number.
    const int otherCreditor = otherTypeCreditor();
    // Linear search by code. An unknown code falls back to the first supplier, so m_suppliers must
    // not be empty.
    auto supplierOf = [&](int codif) -> const Supplier & {
        for (const Supplier &s : m_suppliers)
            if (s.codif == codif)
                return s;
        return m_suppliers.front();
    };

    // With scale 1 there are 300 commitments. month = 1 + i*12/300 gives month 1 for i 0 to 24 and
    // month 12 for i 275 to 299. It never exceeds 12 because i < commitments.
    const int commitments = 300 * m_scale;
    for (int i = 0; i < commitments; ++i) {
        const int month = 1 + (i * 12) / commitments;
        // A reference into m_cards, so the decrement below changes the card itself and later draws
        // of it see a smaller free balance.
        Card &c = m_cards[m_rng.range(0, int(m_cards.size()) - 1)];
        // CATEC has the form c.g.mm.ee.dd. For 3.3.90.30.07, mid(0,1)=3, mid(2,1)=3, mid(4,2)=90,
        // mid(7,2)=30 and mid(10,2)=07, which become CATEGORIA, GRUPO, MODALIDADE, ELEMENTO and
        // DESDOBRO.
        const QString element = c.catec.mid(7, 2);
        // Personnel means group 3.1, or 3.3.90 with element 14 or 48. It selects the larger amount
        // range, supplier 1, exemption from bidding, no process number and the payroll text.
        const bool personnel = c.catec.startsWith(QLatin1String("3.1"))
            || (c.catec.startsWith(QLatin1String("3.3.90.")) && (element == QLatin1String("14")
                                                                  || element == QLatin1String("48")));
        qint64 value = personnel ? m_rng.range64(2000000, 9000000) : m_rng.range64(15000, 3500000);
        // When the drawn amount exceeds the free balance, a quarter of the balance is taken
        // instead: free 80,000 gives 20,000. A balance below 4 gives 0, and the iteration is
        // skipped before any PKEMP or NEMPG is used.
        if (value > c.free)
            value = c.free / 4;
        if (value <= 0)
            continue;
        c.free -= value;
        const int pkemp = ++m_pkemp;
        const QString nempg = QString::number(++m_nempg);
        const QDate datae = m_rng.dayIn(Y, month);
        int codif;
        if (personnel)
            codif = 1; // the payroll is committed to the municipality itself
        else if (i == 7)
            codif = m_noTaxpayerSupplier;
        else
            codif = m_rng.pick(ordinary);
        // Each non-personnel index that is 13 mod 50 (13, 63, 113 and so on) goes to the type 3
        // creditor instead of the drawn supplier.
        if (!personnel && i % 50 == 13)
            codif = otherCreditor;
        const Supplier &sup = supplierOf(codif);
        // The application code follows the resource source and matches the five codes of the court
        // table. Sources 15, 16 and 19 give 110, 2 gives 120, 29 gives 130, 50 gives 140 and any
        // other gives 100. Index 11 gets 777, which that table lacks.
        QString vingrupo = c.fonte == 19 || c.fonte == 15 || c.fonte == 16 ? QStringLiteral("110")
            : c.fonte == 2                                                  ? QStringLiteral("120")
            : c.fonte == 29                                                 ? QStringLiteral("130")
            : c.fonte == 50                                                 ? QStringLiteral("140")
                                                                            : QStringLiteral("100");
        if (i == 11)
            vingrupo = QStringLiteral("777");
        const QString licit = personnel ? QStringLiteral("DISPENSA DE LICITAÇÃO") : m_rng.pick(licits);
        // Process numbers as the host keeps them: "123/14", "0045/2013", "77" and none.
        QString proclic;
        if (!personnel) {
            const int n = m_rng.range(1, 120);
            // i mod 4 picks the form. With n = 37, case 0 gives 37/ plus the last two digits of Y,
            // case 1 gives 0037/ plus Y−1, case 2 gives 37, and case 3 leaves the number empty, as
            // for personnel.
            switch (i % 4) {
            case 0:
                proclic = QString::number(n) + u'/' + QString::number(Y).right(2);
                break;
            case 1:
                proclic = pad(n, 4) + u'/' + QString::number(Y - 1);
                break;
            case 2:
                proclic = QString::number(n);
                break;
            }
        }
        // At index 3 this text is sent as an empty PRODU, but the journal entry still quotes it,
        // cut to 120 characters.
        const QString produ = personnel
            ? QStringLiteral("FOLHA DE PAGAMENTO DO MÊS ") + pad(month, 2) + u'/' + QString::number(Y)
            : QStringLiteral("VALOR QUE SE EMPENHA PARA ATENDER DESPESA COM ") + c.catec
                + QStringLiteral(" CONFORME PROCESSO ") + proclic;
        des.add({pkemp, QVariant(), QStringLiteral("N"), nempg, c.ficha, codif, c.catec.mid(0, 1),
                 c.catec.mid(2, 1), c.catec.mid(4, 2), element, c.catec.mid(10, 2), c.catec, QVariant(), QVariant(),
                 c.codlo, c.fonte, licit, proclic, m_rng.pick(kinds), datae, Demo::money(value), QVariant(),
                 i == 3 ? QString() : produ, vingrupo, QStringLiteral("0001"),
                 c.catec.startsWith(QLatin1String("4.4.90.51")) ? QVariant(m_rng.range(1, 2)) : QVariant()});

        // Only the committed line carries the document number, year and date. The available-credit
        // line keeps the bare card detail.
        QHash<QString, QVariant> doc = cardDetail(c);
        doc.insert(QStringLiteral("NDOC"), nempg);
        doc.insert(QStringLiteral("ANO_DOC"), QString::number(Y));
        doc.insert(QStringLiteral("DATA_XML"), datae);
        // Kind 10 debits available credit (622110000) and credits committed-to-liquidate
        // (622130100) for the full value.
        newEntry(datae, 10, c.entity, QStringLiteral("EMPENHO Nº ") + nempg + QStringLiteral(" - ") + produ.left(120),
                 {{QStringLiteral("622110000"), value, 0, cardDetail(c)}, {QStringLiteral("622130100"), 0, value, doc}});

        // Now and then a reinforcement, sent under the reinforced commitment's number.
        if (!personnel && i % 40 == 17 && c.free >= value / 4 && value / 4 > 0) {
            // A reinforcement is made at indexes 17 mod 40 when the commitment is not personnel
            // and a quarter of its value still fits the card. A value of 400,000, for example,
            // adds 100,000 under a new PKEMP and NEMPG.
            const qint64 more = value / 4;
            c.free -= more;
            // Three days later, unless that leaves the commitment's month, in which case the
            // commitment date itself is used.
            const QDate when = datae.addDays(3).month() == month ? datae.addDays(3) : datae;
            // PKEMPA points back to the reinforced PKEMP, REFORCO is S, the kind is OR and CODOBRA
            // is left null.
            des.add({++m_pkemp, pkemp, QStringLiteral("S"), QString::number(++m_nempg), c.ficha, codif,
                     c.catec.mid(0, 1), c.catec.mid(2, 1), c.catec.mid(4, 2), element, c.catec.mid(10, 2), c.catec,
                     QVariant(), QVariant(), c.codlo, c.fonte, licit, proclic, QStringLiteral("OR"), when,
                     Demo::money(more), QVariant(), QStringLiteral("REFORÇO DO EMPENHO Nº ") + nempg + QStringLiteral(" - ") + produ,
                     vingrupo, QStringLiteral("0001"), QVariant()});
            // NDOC stays the reinforced commitment's number; only DATA_XML moves to the
            // reinforcement date.
            QHash<QString, QVariant> rdoc = doc;
            rdoc.insert(QStringLiteral("DATA_XML"), when);
            newEntry(when, 10, c.entity, QStringLiteral("REFORÇO DO EMPENHO Nº ") + nempg,
                     {{QStringLiteral("622110000"), more, 0, cardDetail(c)},
                      {QStringLiteral("622130100"), 0, more, rdoc}});
        }

        // One commitment in twenty is partly cancelled.
        qint64 remaining = value;
        // The cut is a fifth of the value: 500,000 loses 100,000, leaving 400,000 to liquidate.
        // The kind 11 entry reverses the commitment lines with the reversal flag set.
        if (m_rng.chance(5)) {
            const qint64 cut = value / 5;
            remaining -= cut;
            const QDate d = datae.addDays(5).month() == month ? datae.addDays(5) : datae;
            newEntry(d, 11, c.entity, QStringLiteral("ANULAÇÃO PARCIAL DO EMPENHO Nº ") + nempg,
                     {{QStringLiteral("622130150"), cut, 0, doc}, {QStringLiteral("622110000"), 0, cut, cardDetail(c)}},
                     true);
        }

        // Liquidations and payments in up to three parcels.
        const int parcels = remaining > 1000000 ? m_rng.range(1, 3) : 1;
        qint64 left = remaining;
        for (int p = 1; p <= parcels; ++p) {
            // The last parcel takes what integer division left over: 2,500,000 in three parcels
            // gives 833,333, 833,333 and 833,334. Amounts of 1,000,000 or less are never split.
            const qint64 part = p == parcels ? left : remaining / parcels;
            left -= part;
            // Parcel p is liquidated 0 to 25 days after (p−1)·30 days from the commitment date.
            // Once that date falls past Y, the remaining parcels are dropped too and stay open.
            QDate liq = datae.addDays(m_rng.range(0, 25) + (p - 1) * 30);
            if (liq.year() > Y)
                break;
            // The skipped parcel's share was already taken from left, so it stays unliquidated
            // while the later parcels go ahead.
            if (m_rng.chance(8))
                continue; // left to be paid: a payable at the end of the year
            QDate pag = liq.addDays(m_rng.range(0, 12));
            // A payment date that spills into the next year leaves the parcel liquidated but
            // unpaid. DESSUB then gets no DTPAG or VAPAG, and no order, share or payment entry is
            // written for it.
            const bool paid = pag.year() == Y;
            QHash<QString, QVariant> ld = doc;
            ld.insert(QStringLiteral("DATA_XML"), liq);
            ld.insert(QStringLiteral("NUMLIQ"), QString::number(p));
            QHash<QString, QVariant> cred{{QStringLiteral("FORN_IDENT"), sup.digits},
                                          {QStringLiteral("FORN_TIPO"), sup.tipo},
                                          {QStringLiteral("ISF"), QStringLiteral("F")}};
            QHash<QString, QVariant> vpd = doc;
            vpd.insert(QStringLiteral("ISF"), QStringLiteral("P"));
            // Kind 12 moves committed-to-liquidate to liquidated-to-pay. It also matches the
            // expense (331110100, ISF P) with the supplier payable (213110100), which carries the
            // creditor's number, AUDESP type and ISF F.
            newEntry(liq, 12, c.entity, QStringLiteral("LIQUIDAÇÃO DO EMPENHO Nº ") + nempg,
                     {{QStringLiteral("622130100"), part, 0, doc},
                      {QStringLiteral("622130300"), 0, part, ld},
                      {QStringLiteral("331110100"), part, 0, vpd},
                      {QStringLiteral("213110100"), 0, part, cred}});
            if (!paid) {
                sub.add({pkemp, p, liq, Demo::money(part), QVariant(), QVariant()});
                continue;
            }
            sub.add({pkemp, p, liq, Demo::money(part), pag, Demo::money(part)});
            // ORDPG counts across all entities, while ORDPGSEQ counts per entity from 1, because
            // QHash's operator[] starts a new entity at 0.
            const int ordpg = ++m_ordpg;
            const int seqOrd = ++m_orderSeq[c.entity];
            const BankAccount &bank = bankOf(c.entity);
            const QString cheque = pad(m_rng.range(1, 999999), 6);
            // Withholdings on services: ISS and income tax kept by the municipality,
            // at least once a month.
            qint64 withheld = 0;
            bool unsequenced = false;
            // Service withholdings apply only to the town hall's non-personnel parcels above
            // 500,000. A payment month with no withholding yet forces one, so each month with such
            // a payment gets at least one. A part of 1,000,000 keeps 50,000 of ISS and 15,000 of
            // income tax, 65,000 in all.
            if (!personnel && c.entity == 1 && part > 500000
                && (m_rng.chance(40) || !m_withheldMonths.contains(pag.month()))) {
                const qint64 iss = part * 5 / 100;
                const qint64 irrf = part * 15 / 1000;
                rec.add({pkemp, p, m_withholdIss, Demo::money(iss), pag});
                rec.add({pkemp, p, m_withholdIrrf, Demo::money(irrf), pag});
                withheld = iss + irrf;
                m_withheldMonths.insert(pag.month());
                // One order of March was registered without its sequence number.
                unsequenced = pag.month() == 3 && !m_unsequencedOrder;
                m_unsequencedOrder = m_unsequencedOrder || unsequenced;
            } else if (personnel && c.entity == 1) {
                // Town hall payroll parcels keep 11% for INSS: a part of 3,000,000 keeps 330,000.
                const qint64 inss = part * 11 / 100;
                rec.add({pkemp, p, m_withholdInss, Demo::money(inss), pag});
                withheld = inss;
            }
            // The order and its single share cover the whole parcel. The withheld part shows up
            // only in RECEIT and in the journal lines.
            ord.add({ordpg, unsequenced ? QVariant() : QVariant(seqOrd), c.entity, QStringLiteral("S"), pag});
            sor.add({ordpg, pkemp, p});
            rat.add({++m_rateioId, ordpg, c.entity, pkemp, nempg, p, QStringLiteral("1"), bank.conta, cheque, pag,
                     Demo::money(part)});
            // pd copies the bank detail without its ISF, so the bank's attribute does not land on
            // the paid-credit line.
            QHash<QString, QVariant> pd = doc;
            pd.insert(QStringLiteral("DATA_XML"), pag);
            pd.insert(QStringLiteral("ORDPGSEQ"), unsequenced ? QVariant() : QVariant(seqOrd));
            pd.insert(QStringLiteral("VINGRUPO"), vingrupo);
            pd.insert(QStringLiteral("VINCODIGO"), QStringLiteral("0001"));
            const QHash<QString, QVariant> bd = bankDetail(bank);
            for (auto it = bd.begin(); it != bd.end(); ++it)
                if (it.key() != QLatin1String("ISF"))
                    pd.insert(it.key(), it.value());
            QHash<QString, QVariant> bankLine = bd;
            bankLine.insert(QStringLiteral("FONGRUPO"), c.fonte);
            // Index 5 blanks the bank line's account type, and index 9 blanks the creditor's
            // number on the payment line. Both happen only if that iteration pays a parcel.
            if (i == 5)
                bankLine.insert(QStringLiteral("CONTA_TIPO"), QString());
            QHash<QString, QVariant> credPay = cred;
            if (i == 9)
                credPay.insert(QStringLiteral("FORN_IDENT"), QString());
            // The lines balance. Debits total 3·part; credits are part + (part − withheld) + part,
            // plus the consignation line when something is withheld. A part of 1,000,000 with
            // 65,000 kept sends 935,000 from the bank.
            QList<Line> lines = {{QStringLiteral("622130300"), part, 0, ld},
                                 {QStringLiteral("622130400"), 0, part, pd},
                                 {QStringLiteral("213110100"), part, 0, credPay},
                                 {QStringLiteral("111110200"), 0, part - withheld, bankLine},
                                 {QStringLiteral("821120100"), part, 0, {{QStringLiteral("FONGRUPO"), c.fonte}}},
                                 {QStringLiteral("821110100"), 0, part, {{QStringLiteral("FONGRUPO"), c.fonte}}}};
            if (withheld > 0) {
                QHash<QString, QVariant> wd = ld;
                // The consignation is owed to the entity itself, under its CNPJ with creditor type
                // 2.
                wd.insert(QStringLiteral("FORN_IDENT"), entity(c.entity).cnpj);
                wd.insert(QStringLiteral("FORN_TIPO"), QStringLiteral("2"));
                lines << Line{QStringLiteral("218810100"), 0, withheld, wd};
            }
            // The entry text quotes seqOrd even when ORDPGSEQ was left null.
            newEntry(pag, 13, c.entity, QStringLiteral("PAGAMENTO DO EMPENHO Nº ") + nempg + QStringLiteral(" OP ")
                         + QString::number(seqOrd),
                     lines);
            if (!withheld)
                continue;
            // Recognises the withheld amount as revenue on the payment day, using the liquidation
            // detail for the consignation line.
            withheldRevenue(pag, c.entity, nempg, withheld, ld);
        }
    }
}

// Kind 14 debits the consignation (218810100) and credits tax revenue (421110100), and moves
// 621100000 to 621200000. The whole amount goes under revenue code 1113.05.01 and source 1,
// whichever taxes made it up.
void Builder::withheldRevenue(const QDate &date, int entityCode, const QString &nempg, qint64 amount,
                              const QHash<QString, QVariant> &detail)
{
    // The withheld amounts are recognised as revenue on the same day.
    QHash<QString, QVariant> rd{{QStringLiteral("CODRE"), QStringLiteral("1113.05.01")},
                                {QStringLiteral("FONGRUPO"), 1}};
    QHash<QString, QVariant> wd = detail;
    // The caller's detail is kept, with the entity's CNPJ and type 2 as the creditor, as on the
    // consignation line being cleared.
    wd.insert(QStringLiteral("FORN_IDENT"), entity(entityCode).cnpj);
    wd.insert(QStringLiteral("FORN_TIPO"), QStringLiteral("2"));
    newEntry(date, 14, entityCode, QStringLiteral("RECEITA RETIDA NO PAGAMENTO DO EMPENHO Nº ") + nempg,
             {{QStringLiteral("218810100"), amount, 0, wd},
              {QStringLiteral("421110100"), 0, amount, rd},
              {QStringLiteral("621100000"), amount, 0, rd},
              {QStringLiteral("621200000"), 0, amount, rd}});
}

// Appends one DESFOR row with the next code (the highest existing code plus one, or 1 when there
// are none). It also adds the creditor to m_suppliers, so lookups made afterwards find it. Each
// call adds another copy.
int Builder::otherTypeCreditor()
{
    auto &w = writer(QStringLiteral("DESFOR"),
                     {QStringLiteral("CODIF"), QStringLiteral("INSMF"), QStringLiteral("NOME"), QStringLiteral("ENDER"),
                      QStringLiteral("NUMERO"), QStringLiteral("BAIRRO"), QStringLiteral("CEP"), QStringLiteral("TELEF"),
                      QStringLiteral("CEPCI"), QStringLiteral("UF"), QStringLiteral("CODTIP"),
                      QStringLiteral("AUDESP_NUMERO"), QStringLiteral("AUDESP_TIPO")});
    int codif = 0;
    for (const Supplier &s : m_suppliers)
        codif = std::max(codif, s.codif);
    // A fixed valid CNPJ: the supplier file checks it like any other.
    const QString digits = QStringLiteral("11444777000161");
    // With a code above 4 and non-empty digits, this supplier passes the ordinary filter of any
    // list built after this call.
    const Supplier s{codif + 1, Demo::formatCnpj(digits), digits, QStringLiteral("3")};
    w.add({s.codif, s.insmf, QStringLiteral("COOPERATIVA DOS PRODUTORES DO TEPEQUÉM"), QStringLiteral("VICINAL 4"),
           QStringLiteral("12"), QStringLiteral("ZONA RURAL"), QStringLiteral("69380-000"), QStringLiteral("(95) 3592-1100"),
           QStringLiteral("SERRA DO TEPEQUÉM"), QStringLiteral("RR"), QStringLiteral("02"), digits, s.tipo});
    m_suppliers << s;
    return s.codif;
}

// Each payable of an earlier year is registered in DESPES against its entity's RP card, inscribed
// on 2 January of Y, and then left open, cancelled, or liquidated and paid during Y. Indexes 0 to
// 6 are fixed cases; the rest are drawn at random. The merged entity's payable is written last.
void Builder::carriedOver()
{
    // This list has fewer columns than execution's DESPES. The add calls here and in
    // mergedEntityPayable follow this order, ending with REFORCO.
    auto &des = writer(QStringLiteral("DESPES"),
                       {QStringLiteral("PKEMP"), QStringLiteral("NEMPG"), QStringLiteral("FICHA"),
                        QStringLiteral("CODIF"), QStringLiteral("CATEGORIA"), QStringLiteral("GRUPO"),
                        QStringLiteral("MODALIDADE"), QStringLiteral("ELEMENTO"), QStringLiteral("DESDOBRO"),
                        QStringLiteral("CATEC"), QStringLiteral("CATEC_ANT"), QStringLiteral("CFPRO_ANT"),
                        QStringLiteral("CODLO_ANT"), QStringLiteral("FRG"), QStringLiteral("LICIT"),
                        QStringLiteral("PROCLIC"), QStringLiteral("TPEM"), QStringLiteral("DATAE"),
                        QStringLiteral("VADEM"), QStringLiteral("ANO_RESTO"), QStringLiteral("PRODU"),
                        QStringLiteral("VINGRUPO"), QStringLiteral("VINCODIGO"), QStringLiteral("REFORCO")});
    auto &sub = writer(QStringLiteral("DESSUB"), settlementColumns);
    auto &ord = writer(QStringLiteral("ORDPAG"), paymentOrderColumns);
    auto &sor = writer(QStringLiteral("SUBORD"), orderSettlementColumns);
    auto &rat = writer(QStringLiteral("RATEIO_PAGAMENTO"), paymentShareColumns);
    auto &rec = writer(QStringLiteral("RECEIT"), {QStringLiteral("PKEMP"), QStringLiteral("NUMSUB"),
                                                  QStringLiteral("FICHA"), QStringLiteral("VAREC"),
                                                  QStringLiteral("DTLAN")});

    QList<int> ordinary;
    for (const Supplier &s : m_suppliers)
        if (s.codif > 4 && !s.digits.isEmpty())
            ordinary << s.codif;
    // The town hall's first ordinary card lends its classification to the planted payables.
    const Card *townHall = &m_cards.front();
    for (const Card &c : m_cards)
        if (c.entity == 1 && c.catec.startsWith(QLatin1String("3.3.90.30"))) {
            townHall = &c;
            break;
        }

    // Planted payables: the kinds and the cases the court file must get right.
    struct Planted {
        bool processed;
        int year;
        const char *catec; // null: the card's own
        const char *codlo; // null: the card's own
        int paidIn;        // month of the payment, 0 for none
        int withhold;      // revenue card of the withholding: 0 none, 1 ISS, 2 income tax, 3 INSS
        bool desconto;     // the withholding has its DESCONTO share
        bool settled;      // wholly liquidated before the exercise
    };
    const QHash<int, Planted> planted = {
        {1, {true, Y - 1, nullptr, nullptr, 1, 1, true, false}},          // kind 1, withheld in January
        {2, {false, Y - 1, "3.1.90.11.02", nullptr, 3, 2, false, false}}, // kind 3, withheld in March
        {3, {false, Y - 1, "3.1.90.91.01", nullptr, 0, 0, false, false}}, // kind 2: judicial sentence
        {4, {false, Y - 1, nullptr, "990100", 0, 0, false, false}},       // unit that is no unit
        {5, {false, Y - 1, nullptr, nullptr, 0, 0, false, true}},         // nothing left open
        {6, {false, Y - 2, "3.1.90.11.02", nullptr, 3, 3, true, false}},  // kind 2: personnel before 2013
    };
    const QStringList licits = {QStringLiteral("PREGÃO PRESENCIAL"), QStringLiteral("DISPENSA DE LICITAÇÃO"),
                                QStringLiteral("INEXIGIBILIDADE"), QStringLiteral("TOMADA DE PREÇOS")};

    const int count = 30 * m_scale;
    for (int i = 0; i < count; ++i) {
        // Index 0 is not in the table but is handled separately below: year 2009, unit 029900,
        // inscribed and never paid.
        const Planted *plant = planted.contains(i) ? &planted.find(i).value() : nullptr;
        // The first one dates from 2009 and belongs to a unit extinguished since.
        const int year = plant ? plant->year : i == 0 ? 2009 : (i % 4 == 3 ? Y - 2 : Y - 1);
        // A card and a processed flag are drawn for every index, planted or not, so the random
        // sequence advances the same way in both cases.
        const Card &drawn = m_cards.at(m_rng.range(0, int(m_cards.size()) - 1));
        const Card &model = plant ? *townHall : drawn;
        const bool drawnProcessed = m_rng.chance(50);
        const bool processed = plant ? plant->processed : drawnProcessed;
        // FICHA is the entity's processed or open RP card. An entity with neither registered gets
        // 0 from QHash::value.
        const int ficha = processed ? m_rpProcessedCard.value(model.entity) : m_rpOpenCard.value(model.entity);
        const int pkemp = ++m_pkemp;
        // NEMPG joins the year's last two digits with i+1: year 2013 and i = 4 give 13005, and
        // 2009 with i = 0 gives 9001.
        const QString nempg = QString::number(year % 100 * 1000 + i + 1);
        const QDate datae = m_rng.dayIn(year, m_rng.range(6, 12));
        const qint64 value = m_rng.range64(50000, 2500000);
        const QString codlo = i == 0                  ? QStringLiteral("029900")
                              : plant && plant->codlo ? QString::fromLatin1(plant->codlo)
                                                      : model.codlo;
        const QString catec = plant && plant->catec ? QString::fromLatin1(plant->catec) : model.catec;
        const QString cfpro = model.funcao + u'.' + model.subfuncao + u'.' + model.programa + u'.' + model.projativ;
        const int codif = m_rng.pick(ordinary);
        // CATEC_ANT repeats CATEC, CFPRO_ANT is the model card's function path and CODLO_ANT holds
        // the unit. TPEM is EX for every third index.
        des.add({pkemp, nempg, ficha, codif, catec.mid(0, 1), catec.mid(2, 1), catec.mid(4, 2), catec.mid(7, 2),
                 catec.mid(10, 2), catec, catec, cfpro, codlo, model.fonte, licits.at(i % licits.size()),
                 QString::number(m_rng.range(1, 90)) + u'/' + QString::number(year).right(2),
                 i % 3 == 0 ? QStringLiteral("EX") : QStringLiteral("OR"), datae, Demo::money(value),
                 QString::number(year),
                 QStringLiteral("RESTOS A PAGAR DO EXERCÍCIO DE ") + QString::number(year)
                     + QStringLiteral(" - AQUISIÇÃO CONFORME PROCESSO ADMINISTRATIVO"),
                 QStringLiteral("100"), QStringLiteral("0001"), QStringLiteral("N")});
        QHash<QString, QVariant> doc{{QStringLiteral("CODLO"), codlo}, {QStringLiteral("UO"), codlo},
                                     {QStringLiteral("NDOC"), nempg}, {QStringLiteral("ANO_DOC"), QString::number(year)},
                                     {QStringLiteral("DATA_XML"), datae}, {QStringLiteral("DTREF"), datae}};
        // Processed payables were liquidated in their own year.
        if (processed)
            sub.add({pkemp, 1, datae.addDays(10), Demo::money(value), QVariant(), QVariant()});
        // Case 5 is unprocessed, so this is its only DESSUB row: the full value, liquidated twenty
        // days after the commitment. No inscription or payment follows.
        if (plant && plant->settled) {
            // Liquidated in full before the exercise: no longer a payable.
            sub.add({pkemp, 1, datae.addDays(20), Demo::money(value), QVariant(), QVariant()});
            continue;
        }
        // The kind 3 inscription on 2 January debits 531100000 and credits 632100000 for processed
        // payables or 631100000 for unprocessed ones.
        newEntry(QDate(Y, 1, 2), 3, model.entity, QStringLiteral("INSCRIÇÃO EM RESTOS A PAGAR DO EMPENHO ") + nempg,
                 {{QStringLiteral("531100000"), value, 0, doc},
                  {processed ? QStringLiteral("632100000") : QStringLiteral("631100000"), 0, value, doc}});
        if (i == 0)
            continue;
        // drawnMonth is drawn even for planted cases, which use paidIn instead; a paidIn of 0
        // leaves the payable open.
        const int drawnMonth = m_rng.range(1, 11);
        const int month = plant ? plant->paidIn : drawnMonth;
        if (plant && month == 0)
            continue; // still open at the end of the exercise
        const QDate when = m_rng.dayIn(Y, month);
        QHash<QString, QVariant> d2 = doc;
        d2.insert(QStringLiteral("DATA_XML"), when);
        // Only unplanted unprocessed payables can be cancelled, by kind 15, from 631100000 to
        // 631900000. The draw itself happens for every payable that reaches this line.
        const bool cancelled = !processed && m_rng.chance(25);
        if (cancelled && !plant) {
            newEntry(when, 15, model.entity, QStringLiteral("CANCELAMENTO DE RESTOS A PAGAR DO EMPENHO ") + nempg,
                     {{QStringLiteral("631100000"), value, 0, doc}, {QStringLiteral("631900000"), 0, value, d2}});
            continue;
        }
        if (m_rng.chance(30) && !plant)
            continue; // still open at the end of 2014
        // Unprocessed payables are liquidated and paid the same day on parcel 1 (kind 16,
        // 631100000 to 631300000). Processed ones, already liquidated on parcel 1, get parcel 2
        // with payment columns only.
        if (!processed) {
            d2.insert(QStringLiteral("NUMLIQ"), QStringLiteral("1"));
            sub.add({pkemp, 1, when, Demo::money(value), when, Demo::money(value)});
            newEntry(when, 16, model.entity, QStringLiteral("LIQUIDAÇÃO DE RESTOS A PAGAR DO EMPENHO ") + nempg,
                     {{QStringLiteral("631100000"), value, 0, doc}, {QStringLiteral("631300000"), 0, value, d2}});
        } else {
            sub.add({pkemp, 2, QVariant(), QVariant(), when, Demo::money(value)});
        }
        const int numsub = processed ? 2 : 1;
        const int ordpg = ++m_ordpg;
        // Unlike execution, every order here gets its sequence number.
        const int seqOrd = ++m_orderSeq[model.entity];
        ord.add({ordpg, seqOrd, model.entity, QStringLiteral("S"), when});
        sor.add({ordpg, pkemp, numsub});
        const BankAccount &bank = bankOf(model.entity);
        // Taxes withheld on the payment; the DESCONTO share of the order, when
        // the host recorded one, carries them apart from the cheque.
        const qint64 withheld = plant && plant->withhold ? value * 5 / 100 : 0;
        if (withheld) {
            const int card = plant->withhold == 1 ? m_withholdIss
                             : plant->withhold == 2 ? m_withholdIrrf
                                                    : m_withholdInss;
            rec.add({pkemp, numsub, card, Demo::money(withheld), when});
        }
        // With DESCONTO the order has two shares: the cheque for value − withheld and a DESCONTO
        // share for the rest. Without it, as in case 2, a single share carries the full value.
        const qint64 cheque = plant && plant->desconto ? value - withheld : value;
        rat.add({++m_rateioId, ordpg, model.entity, pkemp, nempg, numsub, QStringLiteral("1"), bank.conta,
                 pad(m_rng.range(1, 999999), 6), when, Demo::money(cheque)});
        if (cheque != value)
            rat.add({++m_rateioId, ordpg, model.entity, pkemp, nempg, numsub, QStringLiteral("2"), bank.conta,
                     QStringLiteral("DESCONTO"), when, Demo::money(value - cheque)});
        QHash<QString, QVariant> pd = d2;
        pd.insert(QStringLiteral("ORDPGSEQ"), seqOrd);
        const QHash<QString, QVariant> bd = bankDetail(bank);
        for (auto it = bd.begin(); it != bd.end(); ++it)
            if (it.key() != QLatin1String("ISF"))
                pd.insert(it.key(), it.value());
        QHash<QString, QVariant> bankLine = bd;
        bankLine.insert(QStringLiteral("FONGRUPO"), model.fonte);
        // The last supplier with the code wins. When none matches, FORN_IDENT and FORN_TIPO are
        // left empty.
        const Supplier *sup = nullptr;
        for (const Supplier &s : m_suppliers)
            if (s.codif == codif)
                sup = &s;
        QHash<QString, QVariant> cred{{QStringLiteral("CODLO"), codlo}, {QStringLiteral("UO"), codlo},
                                      {QStringLiteral("NDOC"), nempg}, {QStringLiteral("DATA_XML"), when},
                                      {QStringLiteral("FORN_IDENT"), sup ? sup->digits : QString()},
                                      {QStringLiteral("FORN_TIPO"), sup ? sup->tipo : QString()}};
        // Debits total 2·value, against credits of value + (value − withheld) + withheld once the
        // consignation line is added.
        QList<Line> lines = {{processed ? QStringLiteral("632100000") : QStringLiteral("631300000"), value, 0, doc},
                             {QStringLiteral("632200000"), 0, value, pd},
                             {QStringLiteral("218810100"), value, 0, cred},
                             {QStringLiteral("111110200"), 0, value - withheld, bankLine}};
        if (withheld) {
            QHash<QString, QVariant> wd = cred;
            wd.insert(QStringLiteral("FORN_IDENT"), entity(model.entity).cnpj);
            wd.insert(QStringLiteral("FORN_TIPO"), QStringLiteral("2"));
            lines << Line{QStringLiteral("218810100"), 0, withheld, wd};
        }
        newEntry(when, 17, model.entity, QStringLiteral("PAGAMENTO DE RESTOS A PAGAR DO EMPENHO ") + nempg, lines);
        if (withheld)
            withheldRevenue(when, model.entity, nempg, withheld, d2);
    }
    // Goes through this function's DESPES writer, so its values follow the 24-column order above.
    mergedEntityPayable(des);
}

// Writes entity 6 as merged (INCORPORADO S), gives it a DESDIS card of its own under unit 029700,
// and adds one Y−1 payable of 150,000 on that card. No inscription entry, settlement or payment is
// written for it.
void Builder::mergedEntityPayable(TableWriter &des)
{
    // An authority merged into the town hall in 2013: its payables are the
    // town hall's now and are never sent under it. Its unit went with it, so
    // no unit code is shared with a living entity.
    const int code = 6;
    writer(QStringLiteral("TABEMPRESA"),
           {QStringLiteral("EMPRESA"), QStringLiteral("NOME"), QStringLiteral("TIPO"), QStringLiteral("CODAUDESP"),
            QStringLiteral("INCORPORADO")})
        .add({code, QStringLiteral("AUTARQUIA MUNICIPAL DE TRÂNSITO (EXTINTA)"), 3, 101, QStringLiteral("S")});
    // FICHA is the town hall's open RP card times 100 plus 6: card 42, for example, gives 4206.
    const int ficha = m_rpOpenCard.value(1) * 100 + code;
    writer(QStringLiteral("DESDIS"), {QStringLiteral("FICHA"), QStringLiteral("EMPRESA"), QStringLiteral("CODLO"),
                                      QStringLiteral("EXTRA"), QStringLiteral("BALCO"), QStringLiteral("RPROC"),
                                      QStringLiteral("FONGRUPO"), QStringLiteral("BALCO_TCE")})
        .add({ficha, code, QStringLiteral("029700"), QStringLiteral("S"), QStringLiteral("321120000"),
              QStringLiteral("N"), 1, QStringLiteral("631100000")});
    const Card &model = m_cards.front();
    // The classification comes from the first card, and the creditor is whichever supplier is
    // currently last in m_suppliers.
    des.add({++m_pkemp, QStringLiteral("13999"), ficha, m_suppliers.back().codif, model.catec.mid(0, 1),
             model.catec.mid(2, 1), model.catec.mid(4, 2), model.catec.mid(7, 2), model.catec.mid(10, 2), model.catec,
             model.catec, QStringLiteral("04.122.0001.2001"), QStringLiteral("029700"), 1,
             QStringLiteral("PREGÃO PRESENCIAL"), QStringLiteral("3/13"), QStringLiteral("OR"), QDate(Y - 1, 11, 20),
             Demo::money(150000), QString::number(Y - 1),
             QStringLiteral("RESTOS A PAGAR DA AUTARQUIA INCORPORADA - SERVIÇOS DE SINALIZAÇÃO VIÁRIA"),
             QStringLiteral("100"), QStringLiteral("0001"), QStringLiteral("N")});
}

} // namespace Demo
