/*
 * Writes the court journal (CONDIA_TCE) together with the year's revenue, transfer, closing and
 * sample events. newEntry() splits an event's lines into a budget-control part and the rest.
 * journalEntry() gives each part the next sequence number and writes one row per line, with the
 * per-line column values that cardDetail() and bankDetail() build. The journal writer is made on
 * first use in each transaction. numberJournal() later renumbers every entry by date, because
 * events are written in the order they are generated.
 */
#include "demo/DemoBuilder.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Demo {

// Example: in a revenue collection, the 621100000 and 621200000 lines become one entry and the
// four other lines the next entry, and the first number is returned. An event whose lines are all
// of one kind stays a single entry in its original line order.
int Builder::newEntry(const QDate &date, int ie, int entityCode, const QString &text, const QList<Line> &lines,
                      bool reversal)
{
    // The court journal numbers the budget-control lines (classes 5 and 6)
    // of an event apart from its other lines: each part balances on its own,
    // and the unit of a budget line would otherwise give the entry a second
    // header.
    QList<Line> budget, other;
    for (const Line &l : lines)
        (l.balco.startsWith(u'5') || l.balco.startsWith(u'6') ? budget : other) << l;
    if (!budget.isEmpty() && !other.isEmpty()) {
        const int first = journalEntry(date, ie, entityCode, text, budget, reversal);
        journalEntry(date, ie, entityCode, text, other, reversal);
        return first;
    }
    return journalEntry(date, ie, entityCode, text, lines, reversal);
}

int Builder::journalEntry(const QDate &date, int ie, int entityCode, const QString &text, const QList<Line> &lines,
                          bool reversal)
{
    // Created here because begin() and finish() reset m_journal. Later entries in the same
    // transaction reuse this writer.
    if (!m_journal)
        m_journal = &writer(QStringLiteral("CONDIA_TCE"), journalColumns);
    // All lines of this entry share this number. m_seq keeps counting across transactions, so
    // numbers stay unique until numberJournal() replaces them.
    const int seq = ++m_seq;
    const Entity &e = entity(entityCode);
    for (const Line &l : lines) {
        QVariantList v;
        v.reserve(journalColumns.size());
        // Values follow journalColumns so they line up with the writer's columns. A line's detail
        // can override DATAE, ESTORNO, IE, CODLO and UO. UG and DISCRI always come from the entity
        // and the text. Any other column takes the detail value, or a null QVariant when the
        // detail lacks it.
        for (const QString &c : journalColumns) {
            if (c == QLatin1String("SEQ_SAGRES"))
                v << seq;
            else if (c == QLatin1String("DATAE"))
                v << l.detail.value(QStringLiteral("DATAE"), date);
            else if (c == QLatin1String("BALCO"))
                v << l.balco;
            else if (c == QLatin1String("CREDI"))
                v << Demo::money(l.credit);
            else if (c == QLatin1String("DEBIT"))
                v << Demo::money(l.debit);
            else if (c == QLatin1String("ESTORNO"))
                v << l.detail.value(QStringLiteral("ESTORNO"), reversal ? QStringLiteral("S") : QStringLiteral("N"));
            else if (c == QLatin1String("IE"))
                v << l.detail.value(QStringLiteral("IE"), ie);
            else if (c == QLatin1String("UG"))
                v << e.code;
            else if (c == QLatin1String("DISCRI"))
                v << text;
            else if (c == QLatin1String("CODLO") || c == QLatin1String("UO"))
                v << l.detail.value(c, e.unit);
            else
                v << l.detail.value(c);
        }
        m_journal->add(v);
    }
    return seq;
}

QHash<QString, QVariant> Builder::cardDetail(const Card &c, const QString &catec) const
{
    QHash<QString, QVariant> d;
    d.insert(QStringLiteral("CODLO"), c.codlo);
    d.insert(QStringLiteral("UO"), c.codlo);
    // An empty catec keeps the card's own class. CODLO and UO both carry the card's unit.
    d.insert(QStringLiteral("CDCATEC"), catec.isEmpty() ? c.catec : catec);
    d.insert(QStringLiteral("CDFUNCAO"), c.funcao);
    d.insert(QStringLiteral("CDSUBFUNCAO"), c.subfuncao);
    d.insert(QStringLiteral("CDPROGRAMA"), c.programa);
    d.insert(QStringLiteral("CDPROJATIV"), c.projativ);
    d.insert(QStringLiteral("FONGRUPO"), c.fonte);
    return d;
}

QHash<QString, QVariant> Builder::bankDetail(const BankAccount &b) const
{
    QHash<QString, QVariant> d;
    // Example: agency 2617-1 gives AGENCIA 2617 and DVAGENCIA 1, and 0712 (no dash) gives 0712 and
    // 0. Account 10567-X gives CONTA_XML 10567 and DVCONTA_XML X. An account without a dash leaves
    // its check digit empty.
    const QString ag = b.agencia.section(u'-', 0, 0);
    const QString dvAg = b.agencia.contains(u'-') ? b.agencia.section(u'-', 1).left(1) : QStringLiteral("0");
    d.insert(QStringLiteral("BANCO"), b.banco);
    d.insert(QStringLiteral("AGENCIA"), ag);
    d.insert(QStringLiteral("DVAGENCIA"), dvAg);
    d.insert(QStringLiteral("CONTA"), b.conta);
    d.insert(QStringLiteral("CONTA_XML"), b.contac.section(u'-', 0, 0));
    d.insert(QStringLiteral("DVCONTA_XML"), b.contac.section(u'-', 1).left(1));
    d.insert(QStringLiteral("CONTA_TIPO"), b.classpi);
    d.insert(QStringLiteral("ISF"), QStringLiteral("F"));
    return d;
}

void Builder::revenueAndTransfers()
{
    auto &pend = writer(QStringLiteral("CONCILIA_PENDENCIA"),
                        {QStringLiteral("ID"), QStringLiteral("CONTA"), QStringLiteral("GRUPO"), QStringLiteral("NOME"),
                         QStringLiteral("DTLAN"), QStringLiteral("CHEQN"), QStringLiteral("CREDI"),
                         QStringLiteral("DEBIT"), QStringLiteral("DTBAIXA")});
    // Pending item IDs run on across months: month m gets 2m-1 and 2m.
    int pendId = 0;
    for (int month = 1; month <= 12; ++month) {
        // Monthly collection of every revenue card into one of the entity's accounts.
        for (const RevenueCard &r : m_revenues) {
            // Example: a forecast of 1200000 gives 100000 plus an offset that range64 draws
            // between -12000 and 12000.
            const qint64 value = r.forecast / 12 + m_rng.range64(-(r.forecast / 100), r.forecast / 100);
            const QDate d = m_rng.dayIn(Y, month, 10);
            const BankAccount &bank = bankOf(r.entity);
            QHash<QString, QVariant> rd{{QStringLiteral("CODRE"), r.codre}, {QStringLiteral("FONGRUPO"), r.fonte}};
            QHash<QString, QVariant> bankLine = bankDetail(bank);
            bankLine.insert(QStringLiteral("FONGRUPO"), r.fonte);
            QHash<QString, QVariant> isf = rd;
            isf.insert(QStringLiteral("ISF"), QStringLiteral("P"));
            // The value is debited three times and credited three times. The bank line has ISF F
            // from bankDetail(), and the revenue line is switched to P.
            newEntry(d, 6, r.entity, QStringLiteral("ARRECADAÇÃO DA RECEITA ") + r.codre + QStringLiteral(" NO MÊS"),
                     {{QStringLiteral("111110200"), value, 0, bankLine},
                      {QStringLiteral("421110100"), 0, value, isf},
                      {QStringLiteral("621100000"), value, 0, rd},
                      {QStringLiteral("621200000"), 0, value, rd},
                      {QStringLiteral("721110100"), value, 0, {{QStringLiteral("FONGRUPO"), r.fonte}}},
                      {QStringLiteral("821110100"), 0, value, {{QStringLiteral("FONGRUPO"), r.fonte}}}});
        }
        // Monthly transfer of the council's share (duodécimo).
        {
            const qint64 value = 18500000;
            const QDate d = m_rng.dayIn(Y, month, 18);
            const BankAccount &from = bankOf(1);
            const BankAccount &to = bankOf(2);
            // Only in June is the receiving body left empty.
            QHash<QString, QVariant> rec{{QStringLiteral("ORGAORECEBEDOR"),
                                          month == 6 ? QString() : QStringLiteral("010100")}};
            QHash<QString, QVariant> con{{QStringLiteral("ORGAOCONCESSOR"), QStringLiteral("020100")}};
            // Entity 1 pays from one of its accounts and entity 2 receives into its own, on the
            // same day and with IE 7.
            newEntry(d, 7, 1, QStringLiteral("REPASSE DO DUODÉCIMO À CÂMARA MUNICIPAL"),
                     {{QStringLiteral("351120100"), value, 0, rec}, {QStringLiteral("111110200"), 0, value, bankDetail(from)}});
            newEntry(d, 7, 2, QStringLiteral("RECEBIMENTO DO DUODÉCIMO DA PREFEITURA"),
                     {{QStringLiteral("111110200"), value, 0, bankDetail(to)}, {QStringLiteral("451120100"), 0, value, con}});
        }
        // Depreciation and a cash-box movement of the municipality.
        {
            // Gives the month's last day, e.g. 1 February plus a month less a day is 28 February.
            const QDate d = QDate(Y, month, 1).addMonths(1).addDays(-1);
            const qint64 dep = 1250000 + m_rng.range64(0, 50000);
            newEntry(d, 8, 1, QStringLiteral("DEPRECIAÇÃO MENSAL DOS BENS MÓVEIS"),
                     {{QStringLiteral("333110100"), dep, 0, {}},
                      {QStringLiteral("123810100"), 0, dep, {}},
                      {QStringLiteral("399900000"), 0, 0, {}}});
            // front() is the first account banks() defines, entity 1's cash box. Its bank fields
            // are blanked and CONTA_TIPO is set to 1.
            const BankAccount &cash = m_banks.front();
            QHash<QString, QVariant> cd = bankDetail(cash);
            for (const char *k : {"BANCO", "AGENCIA", "DVAGENCIA", "CONTA_XML", "DVCONTA_XML"})
                cd.insert(QString::fromLatin1(k), QString());
            cd.insert(QStringLiteral("CONTA_TIPO"), QStringLiteral("1"));
            const qint64 v = m_rng.range64(10000, 90000);
            newEntry(m_rng.dayIn(Y, month), 9, 1, QStringLiteral("SUPRIMENTO DE CAIXA PARA PEQUENAS DESPESAS"),
                     {{QStringLiteral("111110100"), v, 0, cd}, {QStringLiteral("121110100"), 0, v, {}}});
            // Bank items still open at the end of the month: cheques not cleared
            // and bank fees not yet booked, settled early the next month.
            const BankAccount &bank = bankOf(1);
            const QDate last = QDate(Y, month, 1).addMonths(1).addDays(-1);
            // The cheque is dated two days before month end and cleared four days after it, e.g.
            // 29 January and 4 February. December items keep a null DTBAIXA and stay open at year
            // end.
            pend.add({++pendId, bank.conta, 1, QStringLiteral("CHEQUE NÃO COMPENSADO"), last.addDays(-2),
                      pad(m_rng.range(1, 999999), 6), Demo::money(m_rng.range64(10000, 500000)), Demo::money(0),
                      month == 12 ? QVariant() : QVariant(last.addDays(4))});
            // The fee is dated the day before month end and settled six days after it, e.g. 30
            // January and 6 February.
            pend.add({++pendId, bank.conta, 3, QStringLiteral("TARIFA BANCÁRIA NÃO CONTABILIZADA"), last.addDays(-1),
                      QVariant(), Demo::money(0), Demo::money(m_rng.range64(1000, 9000)),
                      month == 12 ? QVariant() : QVariant(last.addDays(6))});
        }
    }
}

void Builder::closing()
{
    // Closing entries of the year (class 3): the realised revenue closes the forecast.
    const QDate d(Y, 12, 31);
    // Both lines start with 5 or 6, so each closing stays one entry. A forecast of 1200000 debits
    // 621200000 and credits 521100000 with 600000.
    for (const RevenueCard &r : m_revenues) {
        QHash<QString, QVariant> rd{{QStringLiteral("CODRE"), r.codre}, {QStringLiteral("FONGRUPO"), r.fonte}};
        newEntry(d, 40, r.entity, QStringLiteral("ENCERRAMENTO DA PREVISÃO DA RECEITA ") + r.codre,
                 {{QStringLiteral("621200000"), r.forecast / 2, 0, rd}, {QStringLiteral("521100000"), 0, r.forecast / 2, rd}});
    }
    // The samples share this transaction, so they are committed and later renumbered together with
    // the closing entries.
    journalSamples();
}

void Builder::journalSamples()
{
    const QString generic = QStringLiteral("121110100");
    const QString asset = QStringLiteral("123110100");
    // Each sample is a two-line entry of entity 1 with IE 9 and the same value on both sides. It
    // goes straight to journalEntry(), so newEntry()'s split never applies.
    const auto simple = [&](const QDate &date, const QString &text, const QString &debit, const QString &credit,
                            qint64 v, const QHash<QString, QVariant> &debitDetail = {},
                            const QHash<QString, QVariant> &creditDetail = {}) {
        journalEntry(date, 9, 1, text, {{debit, v, 0, debitDetail}, {credit, 0, v, creditDetail}});
    };
    const BankAccount &cash = m_banks.front();
    QHash<QString, QVariant> cd = bankDetail(cash);
    for (const char *k : {"BANCO", "AGENCIA", "DVAGENCIA", "CONTA_XML", "DVCONTA_XML"})
        cd.insert(QString::fromLatin1(k), QString());
    cd.insert(QStringLiteral("CONTA_TIPO"), QStringLiteral("1"));

    // Cash accounts of one entity are one account: this entry cancels out.
    simple(QDate(Y, 3, 14), QStringLiteral("TRANSFERÊNCIA DO CAIXA PARA A TESOURARIA"), QStringLiteral("11111010002"),
           QStringLiteral("111110100"), 35000, cd, cd);
    // So does an entry that debits and credits the same account.
    simple(QDate(Y, 3, 17), QStringLiteral("LANÇAMENTO EM DUPLICIDADE ANULADO"), generic, generic, 12000);
    // Histories of 39 and 40 characters and an empty one.
    simple(QDate(Y, 4, 8), QStringLiteral("REGISTRO DE HISTORICO COM TRINTA E NOVE"), generic, asset, 1000);
    simple(QDate(Y, 4, 9), QStringLiteral("REGISTRO DE HISTORICO COM QUARENTA LETRA"), generic, asset, 1000);
    simple(QDate(Y, 4, 10), QString(), generic, asset, 1000);
    // An account without current-account kind, with value: generic items.
    simple(QDate(Y, 4, 22), QStringLiteral("OUTRAS VARIAÇÕES PATRIMONIAIS DIMINUTIVAS"), QStringLiteral("399900000"),
           generic, 4500);
    // Classes 2 and 3 in one entry, outside December.
    simple(QDate(Y, 5, 30), QStringLiteral("AJUSTE DE EXERCÍCIOS ANTERIORES"), generic, asset, 88000, {},
           {{QStringLiteral("IE"), 40}});
    // A bank line without agency.
    QHash<QString, QVariant> bank = bankDetail(bankOf(1));
    bank.insert(QStringLiteral("AGENCIA"), QString());
    simple(QDate(Y, 6, 12), QStringLiteral("RENDIMENTO DE APLICAÇÃO FINANCEIRA"), QStringLiteral("111110200"), generic,
           23456, bank);
    // Lines that differ in the reversal flag: two headers of one number.
    simple(QDate(Y, 8, 19), QStringLiteral("ESTORNO PARCIAL DE RECLASSIFICAÇÃO"), generic, asset, 5600, {},
           {{QStringLiteral("ESTORNO"), QStringLiteral("S")}});
    // The council gives back what is left of its share: the town hall receives a transfer.
    QHash<QString, QVariant> giver{{QStringLiteral("ORGAOCONCESSOR"), QStringLiteral("010100")}};
    // Dated 29 December but written before the 6 November sample below; numberJournal() puts them
    // in date order.
    simple(QDate(Y, 12, 29), QStringLiteral("DEVOLUÇÃO DO SALDO DO DUODÉCIMO PELA CÂMARA MUNICIPAL"),
           QStringLiteral("111110200"), QStringLiteral("451120100"), 1520000, bankDetail(bankOf(1)), giver);
    // An account whose kind no writer knows.
    simple(QDate(Y, 11, 6), QStringLiteral("VARIAÇÃO EM CONTA DE TIPO A DEFINIR"), QStringLiteral("399900009"), generic,
           7700);
}

void Builder::numberJournal()
{
    // The host numbers the court journal in date order; the generator wrote it
    // in the order it invented the facts.
    QSqlQuery q(m_db);
    // The first pass gives each entry one row number, ordered by its earliest DATAE and then its
    // old number. The numbers are written negative so a new number never meets an old one still in
    // the table, and the second pass flips them back. Example: entry 2 of 10 January and entry 1
    // of 31 December become -1 and -2, then 1 and 2. Rows with a null SEQ_SAGRES are left as they
    // are.
    for (const char *sql : {"MERGE INTO CONDIA_TCE C USING (SELECT SEQ_SAGRES, ROW_NUMBER() OVER (ORDER BY "
                            "MIN(DATAE), SEQ_SAGRES) AS N FROM CONDIA_TCE WHERE SEQ_SAGRES IS NOT NULL GROUP BY "
                            "SEQ_SAGRES) M ON C.SEQ_SAGRES = M.SEQ_SAGRES WHEN MATCHED THEN UPDATE SET "
                            "C.SEQ_SAGRES = -M.N",
                            "UPDATE CONDIA_TCE SET SEQ_SAGRES = -SEQ_SAGRES WHERE SEQ_SAGRES < 0"})
        if (!q.exec(QString::fromLatin1(sql))) {
            // finish() sees this message and rolls back the group.
            m_stepError = q.lastError().text();
            return;
        }
}

} // namespace Demo
