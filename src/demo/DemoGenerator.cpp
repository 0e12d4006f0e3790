#include "demo/DemoGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <memory>

#include "config/IniFile.h"
#include "data/Connections.h"
#include "data/DataPacket.h"
#include "data/DbSettings.h"
#include "data/FirebirdAdmin.h"
#include "demo/DemoSupport.h"

/*
Planted data problems. Each one is meant to be reported by the export, never
to stop a run that the user lets continue (no duplicated units, no payment
without apportionment, no journal line without SAGRES number).

| What                                                   | Where                                     | Who reports it                          |
|--------------------------------------------------------|-------------------------------------------|-----------------------------------------|
| payable of a unit that no longer exists (029900)       | DESPES CODLO_ANT, 2009 commitment         | payables-unit report before the export  |
| economic class without court code (3.3.90.30.77)       | TABCATEC COD_TCE empty, used by DESPES    | economic-category question; sub-element |
| sub-element absent from the court table (30 / 077)     | DESPES ELEMENTO 30 DESDOBRO 77            | commitments: SUBELEMENTO ... NÃO É VÁLIDO|
| sub-element absent but element has 999 (39 / 088)      | DESPES ELEMENTO 39 DESDOBRO 88            | nobody: sent as 39999                   |
| resource source 998 absent from the court table        | DESDIS card, its commitments and journal  | commitments (FONTE), financial avail.   |
| application code 777 absent from the court table       | DESPES VINGRUPO                           | commitments (CÓDIGO DE APLICAÇÃO)       |
| unit without manager nor ordainer (020800)             | TABUNIDADE, no TCEPI_GESTOR/ORDENADOR     | units (GESTOR NÃO ENCONTRADO), commitments (SEM ORDENADOR) |
| unit without name (020900)                              | TABUNIDADE NOME empty                     | units (DENOMINACAO ... INVALIDO)        |
| programme 0099 and action 9099 without name            | TABPROGRAMA / TABPROJATIV NOME empty      | programmes, actions                     |
| action of type 5                                       | TABPROJATIV 2098                          | nobody: empty action type               |
| PPA amendment without publication date                 | PPA_CADASTRO AL/ALT DTPUBL null           | budget (DATA ... ALTERAÇÃO DO PPA)      |
| supplier with invalid CPF check digits                 | DESFOR INSMF                              | suppliers (CPF/CNPJ DO FORNECEDOR INVALIDO) |
| supplier with invalid CNPJ check digits                | DESFOR INSMF                              | suppliers                               |
| supplier without taxpayer number                       | DESFOR INSMF null, non-personnel commitment | commitments (CPF/CNPJ DO CREDOR INVALIDO), suppliers |
| two suppliers with the same CNPJ                       | DESFOR INSMF                              | suppliers (FORNECEDOR EM DUPLICIDADE)   |
| supplier with a short name ("JOSE")                    | DESFOR NOME                               | suppliers (NO MINIMO 10 CARACTERES)     |
| supplier with empty city and state                     | DESFOR CEPCI '' / UF ''                   | suppliers (CIDADE / UF)                 |
| entity whose CNPJ is not a supplier (previdência)      | TABEMPRESA 5                              | suppliers (FORNECEDOR NÃO CADASTRADO)   |
| bank accounts without SAGRES agency/account fields     | DESCON AGENCIA_XML/CONTA_XML null         | filled by the bank-field completion     |
| bank account with bank 000                             | DESCON BANCO                              | bank accounts (NUMERO DO BANCO INVALIDO)|
| bank account with a short title                        | DESCON RECUR "FPM"                        | bank accounts (TITULO DA CONTA INVALIDO)|
| cash box classified 2                                  | DESCON CLASSPI of 111110100               | bank accounts (CLASSIF. PI INVÁLIDA)    |
| journal bank line without account type                 | CONDIA_TCE CONTA_TIPO empty, kind (2)     | bank domicile items                     |
| journal creditor line without taxpayer number          | CONDIA_TCE FORN_IDENT empty, kind (3)     | creditor items                          |
| revenue card without court code (1325.01.00)           | RECDIS COD_TCE empty, kinds (4) (5) (6)   | revenue items (RELACIONAMENTO ...)      |
| appropriation line with class element 00               | CONDIA_TCE CDCATEC 3.3.90.00.00, kind (7) | appropriation items                     |
| transfer without receiving unit (June)                 | CONDIA_TCE ORGAORECEBEDOR empty, kind (18)| receiving-unit items                    |
| account with empty current-account kind                | CONPLA_TCE 399900000 ESPECIFIC null       | nobody: dispatched as (0), no item      |
*/

namespace {

constexpr int Y = DemoGenerator::Year;
constexpr quint32 Seed = 20140101u;

QString pad(qint64 n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

struct Entity {
    int code;
    QString name;
    int tipo;
    int sagres;
    QString unit; // CODLO_TCE
    QString cnpj; // digits
};

struct Unit {
    QString codlo;
    QString name;
    int entity;
};

struct Card {
    int ficha;
    int entity;
    QString codlo;
    QString funcao, subfuncao, programa, projativ;
    QString catec; // c.g.mm.ee.dd
    int fonte;
    qint64 dotac;
    qint64 free; // still available for commitments
};

struct RevenueCard {
    int ficha;
    int entity;
    QString codre;
    QString codTce;
    int fonte;
    qint64 forecast;
};

struct BankAccount {
    QString conta;
    int entity;
    QString banco, agencia, contac, recur, balcoTce, classpi;
    bool sagresFields;
};

struct Supplier {
    int codif;
    QString insmf; // formatted, empty when none
    QString digits;
    QString tipo; // AUDESP_TIPO
};

// One journal line; the detail columns are set by name.
struct Line {
    QString balco;
    qint64 debit = 0;
    qint64 credit = 0;
    QHash<QString, QVariant> detail;
};

const QStringList journalColumns = {
    QStringLiteral("SEQ_SAGRES"), QStringLiteral("DATAE"), QStringLiteral("BALCO"), QStringLiteral("CREDI"),
    QStringLiteral("DEBIT"), QStringLiteral("ESTORNO"), QStringLiteral("IE"), QStringLiteral("CODLO"),
    QStringLiteral("UO"), QStringLiteral("UG"), QStringLiteral("DISCRI"), QStringLiteral("ISF"),
    QStringLiteral("FONGRUPO"), QStringLiteral("BANCO"), QStringLiteral("AGENCIA"), QStringLiteral("DVAGENCIA"),
    QStringLiteral("CONTA"), QStringLiteral("CONTA_XML"), QStringLiteral("DVCONTA_XML"),
    QStringLiteral("CONTA_TIPO"), QStringLiteral("FORN_TIPO"), QStringLiteral("FORN_IDENT"),
    QStringLiteral("CODRE"), QStringLiteral("NDOC"), QStringLiteral("ANO_DOC"), QStringLiteral("NUMLIQ"),
    QStringLiteral("DATA_XML"), QStringLiteral("DTREF"), QStringLiteral("ORDPGSEQ"), QStringLiteral("VINGRUPO"),
    QStringLiteral("VINCODIGO"), QStringLiteral("CDCATEC"), QStringLiteral("CDFUNCAO"),
    QStringLiteral("CDSUBFUNCAO"), QStringLiteral("CDPROGRAMA"), QStringLiteral("CDPROJATIV"),
    QStringLiteral("NUMEROATO"), QStringLiteral("DECRETO_TIPOALT"), QStringLiteral("ORGAORECEBEDOR"),
    QStringLiteral("ORGAOCONCESSOR")};

// Settlements, payment orders and their shares are written both for the
// year's commitments and for the ones carried over.
const QStringList settlementColumns = {QStringLiteral("PKEMP"), QStringLiteral("NUMSUB"), QStringLiteral("DTLIQ"),
                                       QStringLiteral("VALIQ"), QStringLiteral("DTPAG"), QStringLiteral("VAPAG")};
const QStringList paymentOrderColumns = {QStringLiteral("ORDPG"), QStringLiteral("ORDPGSEQ"), QStringLiteral("EMPRESA"),
                                         QStringLiteral("COMP"), QStringLiteral("DTPAG")};
const QStringList orderSettlementColumns = {QStringLiteral("ORDPG"), QStringLiteral("PKEMP"), QStringLiteral("NUMSUB")};
const QStringList paymentShareColumns = {
    QStringLiteral("ID"), QStringLiteral("ORDPG"), QStringLiteral("EMPRESA"), QStringLiteral("PKEMP"),
    QStringLiteral("NEMPG"), QStringLiteral("NUMSUB"), QStringLiteral("ITEM"), QStringLiteral("CONTA"),
    QStringLiteral("CHEQN"), QStringLiteral("DTLAN"), QStringLiteral("VALOR")};

// Court chart: account -> (current-account kind, surplus attribute, name).
struct Account {
    const char *balco;
    const char *kind; // null: no kind registered
    const char *isf;
    const char *name;
};

const Account chart[] = {
    {"111110100", "(2)", "F", "CAIXA"},
    {"111110200", "(2)", "F", "BANCOS CONTA MOVIMENTO"},
    {"121110100", "(0)", "P", "CREDITOS A LONGO PRAZO"},
    {"123110100", "(21)", "P", "BENS MOVEIS"},
    {"123810100", "(21)", "P", "DEPRECIACAO ACUMULADA"},
    {"213110100", "(3)", "F", "FORNECEDORES A PAGAR"},
    {"218810100", "(17)", "F", "CONSIGNACOES A RECOLHER"},
    {"331110100", "(20)", "P", "USO DE MATERIAL DE CONSUMO"},
    {"333110100", "(0)", "P", "DEPRECIACAO"},
    {"351120100", "(18)", "P", "TRANSFERENCIAS FINANCEIRAS CONCEDIDAS"},
    {"399900000", nullptr, "P", "OUTRAS VARIACOES SEM CONTA CORRENTE"},
    {"421110100", "(4)", "P", "IMPOSTOS"},
    {"451120100", "(19)", "P", "TRANSFERENCIAS FINANCEIRAS RECEBIDAS"},
    {"521100000", "(6)", "X", "PREVISAO INICIAL DA RECEITA"},
    {"522110000", "(7)", "X", "DOTACAO INICIAL"},
    {"522120100", "(8)", "X", "CREDITO ADICIONAL SUPLEMENTAR"},
    {"531100000", "(13)", "X", "RP NAO PROCESSADOS INSCRITOS"},
    {"621100000", "(5)", "X", "RECEITA A REALIZAR"},
    {"621200000", "(6)", "X", "RECEITA REALIZADA"},
    {"622110000", "(7)", "X", "CREDITO DISPONIVEL"},
    {"622130100", "(9)", "X", "CREDITO EMPENHADO A LIQUIDAR"},
    {"622130150", "(10)", "X", "EMPENHOS ANULADOS"},
    {"622130300", "(11)", "X", "CREDITO EMPENHADO LIQUIDADO A PAGAR"},
    {"622130400", "(12)", "X", "CREDITO EMPENHADO PAGO"},
    {"631100000", "(13)", "X", "RP NAO PROCESSADOS A LIQUIDAR"},
    {"631300000", "(16)", "X", "RP NAO PROCESSADOS LIQUIDADOS"},
    {"631900000", "(14)", "X", "RP NAO PROCESSADOS CANCELADOS"},
    {"632100000", "(0)", "X", "RP PROCESSADOS A PAGAR"},
    {"632200000", "(15)", "X", "RP PROCESSADOS PAGOS"},
    {"721110100", "(0)", "X", "CONTROLE DA DISPONIBILIDADE"},
    {"821110100", "(1)", "X", "DISPONIBILIDADE POR DESTINACAO"},
    {"821120100", "(1)", "X", "DISPONIBILIDADE COMPROMETIDA"},
};

const char *const firstNames[] = {"ANA", "JOSE", "MARIA", "JOAO", "FRANCISCA", "ANTONIO", "RAIMUNDA", "PEDRO",
                                  "LUCIA", "CARLOS", "SEBASTIANA", "PAULO", "TEREZA", "MANOEL", "RITA", "LUIZ"};
const char *const lastNames[] = {"DA SILVA", "DOS SANTOS", "PEREIRA", "DE SOUZA", "RODRIGUES", "ALVES",
                                 "DE OLIVEIRA", "FERREIRA", "DE LIMA", "GOMES", "RIBEIRO", "MACUXI"};
const char *const companies[] = {"COMERCIAL", "CONSTRUTORA", "DISTRIBUIDORA", "PAPELARIA", "AUTO POSTO",
                                 "FARMACIA", "MADEIREIRA", "TRANSPORTES", "INFORMATICA", "SERVICOS GERAIS"};
const char *const companyNames[] = {"NORTE", "RORAIMA", "MONTE RORAIMA", "TEPEQUEM", "BRANCO", "AMAZONIA",
                                    "CARACARANA", "SOL NASCENTE", "BOA VISTA", "SERRA AZUL"};

class Builder {
public:
    Builder(const QSqlDatabase &db, int scale) : m_db(db), m_scale(scale), m_rng(Seed) {}

    bool run(QString *error);
    QMap<QString, int> counts;
    QStringList missing;

private:
    // Opens a writer for the group being filled; errors are collected on finish.
    Demo::TableWriter &writer(const QString &table, const QStringList &columns);
    bool begin();
    bool finish(QString *error);

    void client();
    void entitiesAndUnits();
    void registers();
    void budget();
    void suppliers();
    void banks();
    void execution();
    void carriedOver();
    void revenueAndTransfers();
    void closing();

    int newEntry(const QDate &date, int ie, int entity, const QString &text, const QList<Line> &lines,
                 bool reversal = false);
    QHash<QString, QVariant> cardDetail(const Card &c, const QString &catec = QString()) const;
    QHash<QString, QVariant> bankDetail(const BankAccount &b) const;
    const BankAccount &bankOf(int entity);
    const Entity &entity(int code) const;

    QSqlDatabase m_db;
    int m_scale;
    Demo::Random m_rng;
    std::vector<std::unique_ptr<Demo::TableWriter>> m_writers;
    Demo::TableWriter *m_journal = nullptr;

    QList<Entity> m_entities;
    QList<Unit> m_units;
    QList<Card> m_cards;
    QList<RevenueCard> m_revenues;
    QList<BankAccount> m_banks;
    QList<Supplier> m_suppliers;
    QHash<int, int> m_rpProcessedCard, m_rpOpenCard; // entity -> card
    QHash<int, int> m_orderSeq;                      // entity -> last ORDPGSEQ
    int m_seq = 0;
    int m_pkemp = 0;
    int m_ordpg = 0;
    int m_rateioId = 0;
    int m_nempg = 0;
    int m_noTaxpayerSupplier = 0;
    int m_withholdIss = 0, m_withholdIrrf = 0, m_withholdInss = 0;
};

Demo::TableWriter &Builder::writer(const QString &table, const QStringList &columns)
{
    m_writers.push_back(std::make_unique<Demo::TableWriter>(m_db, table, columns));
    return *m_writers.back();
}

bool Builder::begin()
{
    m_writers.clear();
    m_journal = nullptr;
    return m_db.transaction();
}

bool Builder::finish(QString *error)
{
    for (const auto &w : m_writers) {
        counts[w->table()] += w->count();
        for (const QString &m : w->missing())
            if (!missing.contains(m))
                missing << m;
        if (!w->ok()) {
            m_db.rollback();
            *error = w->error();
            return false;
        }
    }
    if (!m_db.commit()) {
        *error = m_db.lastError().text();
        return false;
    }
    m_writers.clear();
    m_journal = nullptr;
    return true;
}

const Entity &Builder::entity(int code) const
{
    for (const Entity &e : m_entities)
        if (e.code == code)
            return e;
    return m_entities.front();
}

const BankAccount &Builder::bankOf(int entityCode)
{
    QList<int> idx;
    for (int i = 0; i < m_banks.size(); ++i)
        if (m_banks.at(i).entity == entityCode && m_banks.at(i).balcoTce != QLatin1String("111110100"))
            idx << i;
    return m_banks.at(m_rng.pick(idx));
}

int Builder::newEntry(const QDate &date, int ie, int entityCode, const QString &text, const QList<Line> &lines,
                      bool reversal)
{
    if (!m_journal)
        m_journal = &writer(QStringLiteral("CONDIA_TCE"), journalColumns);
    const int seq = ++m_seq;
    const Entity &e = entity(entityCode);
    for (const Line &l : lines) {
        QVariantList v;
        v.reserve(journalColumns.size());
        for (const QString &c : journalColumns) {
            if (c == QLatin1String("SEQ_SAGRES"))
                v << seq;
            else if (c == QLatin1String("DATAE"))
                v << date;
            else if (c == QLatin1String("BALCO"))
                v << l.balco;
            else if (c == QLatin1String("CREDI"))
                v << Demo::money(l.credit);
            else if (c == QLatin1String("DEBIT"))
                v << Demo::money(l.debit);
            else if (c == QLatin1String("ESTORNO"))
                v << QString(reversal ? QStringLiteral("S") : QStringLiteral("N"));
            else if (c == QLatin1String("IE"))
                v << ie;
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

void Builder::client()
{
    auto &cli = writer(QStringLiteral("CADCLI"),
                       {QStringLiteral("MEXER"), QStringLiteral("CLNT1"), QStringLiteral("ENDERE"),
                        QStringLiteral("CGC"), QStringLiteral("EST"), QStringLiteral("CID"),
                        QStringLiteral("FORMATO_EMP"), QStringLiteral("BLOQBANCO")});
    cli.add({QString::number(Y), QStringLiteral("PREFEITURA MUNICIPAL DE SERRA DO TEPEQUÉM"),
             QStringLiteral("PRAÇA DOS PIONEIROS, 100 - CENTRO"), Demo::formatCnpj(QStringLiteral("04056789000170")),
             QStringLiteral("RR"), QStringLiteral("SERRA DO TEPEQUÉM"), QStringLiteral("P"), QStringLiteral("N")});
    writer(QStringLiteral("VERSAO"), {QStringLiteral("NROSCRIPT")}).add({7315});
}

void Builder::entitiesAndUnits()
{
    m_entities = {
        {1, QStringLiteral("PREFEITURA MUNICIPAL DE SERRA DO TEPEQUÉM"), 1, 101, QStringLiteral("020100"),
         QStringLiteral("04056789000170")},
        {2, QStringLiteral("CÂMARA MUNICIPAL DE SERRA DO TEPEQUÉM"), 2, 102, QStringLiteral("010100"), QString()},
        {3, QStringLiteral("FUNDO MUNICIPAL DE SAÚDE"), 3, 101, QStringLiteral("020600"), QString()},
        {4, QStringLiteral("FUNDO MUNICIPAL DE ASSISTÊNCIA SOCIAL"), 3, 101, QStringLiteral("020700"), QString()},
        {5, QStringLiteral("INSTITUTO DE PREVIDÊNCIA DOS SERVIDORES"), 4, 103, QStringLiteral("030100"),
         QString()},
    };
    for (int i = 1; i < m_entities.size(); ++i)
        m_entities[i].cnpj = Demo::cnpjDigits(m_rng);

    auto &emp = writer(QStringLiteral("TABEMPRESA"),
                       {QStringLiteral("EMPRESA"), QStringLiteral("NOME"), QStringLiteral("TIPO"),
                        QStringLiteral("CODAUDESP"), QStringLiteral("CODLO_TCE"), QStringLiteral("CGC"),
                        QStringLiteral("ENDERECO"), QStringLiteral("BAIRRO"), QStringLiteral("CEP"),
                        QStringLiteral("FONE"), QStringLiteral("INCORPORADO")});
    for (const Entity &e : m_entities)
        emp.add({e.code, e.name, e.tipo, e.sagres, e.unit, Demo::formatCnpj(e.cnpj),
                 QStringLiteral("PRAÇA DOS PIONEIROS, ") + QString::number(100 + e.code), QStringLiteral("CENTRO"),
                 QStringLiteral("69380-000"), QStringLiteral("(95) 3592-10") + pad(e.code, 2), QStringLiteral("N")});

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
    // TIPO: 1 mayor, 2 vice-mayor, 3 council president, 4 secretary.
    struct Agent {
        int code;
        int tipo;
        QList<QString> units;
        QDate start;
        QDate end;
    };
    const QList<Agent> agents = {
        {1, 1, {QStringLiteral("020100")}, QDate(Y, 1, 2), QDate()},
        {2, 2, {}, QDate(Y, 1, 2), QDate()},
        {3, 3, {QStringLiteral("010100")}, QDate(Y, 1, 2), QDate()},
        {4, 4, {QStringLiteral("020200"), QStringLiteral("020900")}, QDate(Y, 1, 2), QDate()},
        {5, 4, {QStringLiteral("020300")}, QDate(Y, 1, 2), QDate()},
        // The education secretary left in March; the next one took over the next day.
        {6, 4, {QStringLiteral("020400")}, QDate(Y, 1, 2), QDate(Y, 3, 14)},
        {7, 4, {QStringLiteral("020400")}, QDate(Y, 3, 15), QDate()},
        {8, 4, {QStringLiteral("020500")}, QDate(Y, 1, 2), QDate()},
        {9, 4, {QStringLiteral("020600")}, QDate(Y, 1, 2), QDate()},
        {10, 4, {QStringLiteral("020700")}, QDate(Y, 1, 2), QDate()},
        {11, 4, {QStringLiteral("030100")}, QDate(Y, 2, 3), QDate()},
    };
    int gestor = 0;
    int ordenador = 0;
    for (const Agent &a : agents) {
        const QString name = QString::fromLatin1(firstNames[(a.code * 5) % 16]) + u' '
            + QString::fromLatin1(lastNames[(a.code * 7) % 12]);
        ag.add({a.code, Demo::formatCpf(Demo::cpfDigits(m_rng)), m_rng.digits(7), QStringLiteral("SSP/RR"), name,
                QStringLiteral("SERRA DO TEPEQUÉM"), QStringLiteral("RR"),
                name.section(u' ', 0, 0).toLower() + QStringLiteral("@tepequem.rr.gov.br"), QString::number(a.tipo),
                a.start});
        for (const QString &u : a.units) {
            ges.add({++gestor, a.code, u, a.start, a.end.isValid() ? QVariant(a.end) : QVariant()});
            ord.add({++ordenador, a.code, u, a.start, a.end.isValid() ? QVariant(a.end) : QVariant()});
        }
    }
}

void Builder::budget()
{
    writer(QStringLiteral("PARAMORC"), {QStringLiteral("PERCE"), QStringLiteral("LEI")})
        .add({20.0, QStringLiteral("412")});
    auto &ppa = writer(QStringLiteral("PPA_CADASTRO"), {QStringLiteral("TIPO_LANC"), QStringLiteral("MODULO"),
                                                        QStringLiteral("LEI"), QStringLiteral("DTPUBL")});
    ppa.add({QStringLiteral("NV"), QStringLiteral("PPA"), QStringLiteral("388"), QDate(Y - 1, 12, 20)});
    ppa.add({QStringLiteral("NV"), QStringLiteral("LDO"), QStringLiteral("401"), QDate(Y - 1, 7, 15)});
    ppa.add({QStringLiteral("AL"), QStringLiteral("ALT"), QStringLiteral("425"), QVariant()});

    struct Prog {
        const char *code;
        const char *name;
        const char *goal;
    };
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
    for (const auto &g : groups) {
        vg.add({g.first, g.second});
        vc.add({g.first, QStringLiteral("0001"), g.second, g.first + QStringLiteral(".0001")});
    }

    auto &obra = writer(QStringLiteral("CADOBRA"), {QStringLiteral("SEQUENCIAL"), QStringLiteral("NUMERO"),
                                                    QStringLiteral("ANO")});
    obra.add({1, QStringLiteral("001"), QString::number(Y)});
    obra.add({2, QStringLiteral("002"), QString::number(Y)});

    // Expense cards: (unit, function, subfunction, programme, action, class, source, vinculo, share of 10000).
    struct Plan {
        const char *codlo, *funcao, *subfuncao, *programa, *projativ, *catec;
        int fonte;
        int weight;
    };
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
    for (const Plan &p : plans) {
        Card c;
        c.ficha = ++ficha;
        c.codlo = QString::fromLatin1(p.codlo);
        for (const Unit &u : m_units)
            if (u.codlo == c.codlo)
                c.entity = u.entity;
        c.funcao = QString::fromLatin1(p.funcao);
        c.subfuncao = QString::fromLatin1(p.subfuncao);
        c.programa = QString::fromLatin1(p.programa);
        c.projativ = QString::fromLatin1(p.projativ);
        c.catec = QString::fromLatin1(p.catec);
        c.fonte = p.fonte;
        c.dotac = totalBudget / totalWeight * p.weight / 100 * 100; // whole reais
        c.free = c.dotac;
        m_cards << c;
        orc.add({c.ficha, c.codlo, c.funcao, c.subfuncao, c.programa, c.projativ, c.catec, c.fonte,
                 Demo::money(c.dotac)});
        dis.add({c.ficha, c.entity, c.codlo, QStringLiteral("N"), QStringLiteral("522110000"), QStringLiteral("N"),
                 c.funcao, c.subfuncao, c.programa, c.projativ, c.catec, c.fonte, Demo::money(c.dotac),
                 QString(c.catec).remove(u'.'), QStringLiteral("522110000"), QDate(Y, 1, 2)});
    }
    // Extra-budget cards of carried-over payables, one processed and one not per entity.
    for (const Entity &e : m_entities) {
        m_rpProcessedCard.insert(e.code, ++ficha);
        dis.add({ficha, e.code, e.unit, QStringLiteral("S"), QStringLiteral("321110000"), QStringLiteral("S"),
                 QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 1, Demo::money(0), QVariant(),
                 QStringLiteral("632100000"), QDate(Y, 1, 2)});
        m_rpOpenCard.insert(e.code, ++ficha);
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
    const qint64 totalRevenue = 4350000000LL * m_scale;
    int revWeight = 0;
    for (const Rev &r : revs)
        revWeight += r.weight;
    int rficha = 100;
    for (const Rev &r : revs) {
        RevenueCard rc{++rficha, r.entity, QString::fromLatin1(r.codre), QString::fromLatin1(r.tce), r.fonte,
                       totalRevenue / revWeight * r.weight / 100 * 100};
        m_revenues << rc;
        rectab.add({rc.codre, QString::fromUtf8(r.name), QVariant(), QStringLiteral("S")});
        recdis.add({rc.ficha, rc.entity, rc.codre, QStringLiteral("N"), Demo::money(rc.forecast), rc.codTce,
                    rc.codTce.isEmpty() ? QStringLiteral("N") : QStringLiteral("S"), QStringLiteral("621100000")});
        if (rc.codre.startsWith(QLatin1String("1721")) || rc.codre.startsWith(QLatin1String("1722")))
            ded.add({rc.ficha, QStringLiteral("9") + rc.codre, QStringLiteral("9") + rc.codre,
                     QStringLiteral("9") + rc.codTce, QStringLiteral("S")});
        if (rc.codre == QLatin1String("1113.05.01"))
            m_withholdIss = rc.ficha;
        else if (rc.codre == QLatin1String("1112.04.31"))
            m_withholdIrrf = rc.ficha;
    }
    // Extra-budget revenue card of the social-security withholding.
    m_withholdInss = ++rficha;
    rectab.add({QStringLiteral("2188.01.01"), QStringLiteral("INSS RETIDO NA FONTE"), QVariant(), QStringLiteral("S")});
    recdis.add({m_withholdInss, 1, QStringLiteral("2188.01.01"), QStringLiteral("S"), Demo::money(0), QVariant(),
                QStringLiteral("N"), QStringLiteral("218810100")});

    // Court chart of accounts.
    auto &pla = writer(QStringLiteral("CONPLA_TCE"), {QStringLiteral("BALCO"), QStringLiteral("NOME"),
                                                      QStringLiteral("ESPECIFIC"),
                                                      QStringLiteral("IDENTIFICADOR_SUP_FINAN")});
    for (const Account &a : chart)
        pla.add({QString::fromLatin1(a.balco), QString::fromLatin1(a.name),
                 a.kind ? QVariant(QString::fromLatin1(a.kind) + QStringLiteral(" CONTA CORRENTE")) : QVariant(),
                 QString::fromLatin1(a.isf)});

    // Opening of the budget, 2 January.
    const QDate open(Y, 1, 2);
    for (const RevenueCard &r : m_revenues) {
        QHash<QString, QVariant> d{{QStringLiteral("CODRE"), r.codre}, {QStringLiteral("FONGRUPO"), r.fonte}};
        newEntry(open, 1, r.entity, QStringLiteral("PREVISÃO INICIAL DA RECEITA ORÇAMENTÁRIA ") + r.codre,
                 {{QStringLiteral("521100000"), r.forecast, 0, d}, {QStringLiteral("621100000"), 0, r.forecast, d}});
    }
    for (const Card &c : m_cards) {
        const QHash<QString, QVariant> d = cardDetail(c);
        newEntry(open, 2, c.entity, QStringLiteral("REGISTRO DA DOTAÇÃO INICIAL DA FICHA ") + QString::number(c.ficha),
                 {{QStringLiteral("522110000"), c.dotac, 0, d}, {QStringLiteral("622110000"), 0, c.dotac, d}});
    }

    // Supplementary credit decrees, one a month from February.
    auto &dec = writer(QStringLiteral("CADDECRETO"), {QStringLiteral("DECRETO"), QStringLiteral("LEI"),
                                                      QStringLiteral("DTLAN"), QStringLiteral("DATAPUB")});
    int decree = 0;
    for (int month = 2; month <= 12; ++month) {
        const QDate d = m_rng.dayIn(Y, month, 5);
        const QString number = QString::number(100 + (++decree));
        // The first decree has no law of its own: the budget law is sent instead.
        dec.add({number, decree == 1 ? QVariant() : QVariant(QStringLiteral("412")), d, d.addDays(1)});
        for (int k = 0; k < 2; ++k) {
            const int at = m_rng.range(0, int(m_cards.size()) - 1);
            Card &c = m_cards[at];
            const qint64 v = m_rng.range64(500000, 5000000);
            QHash<QString, QVariant> det = cardDetail(c);
            det.insert(QStringLiteral("NUMEROATO"), number);
            det.insert(QStringLiteral("DECRETO_TIPOALT"), QStringLiteral("1"));
            QHash<QString, QVariant> avail = cardDetail(c);
            if (decree == 3 && k == 0)
                avail.insert(QStringLiteral("CDCATEC"), c.catec.left(7) + QStringLiteral("00.00"));
            newEntry(d, 5, c.entity, QStringLiteral("SUPLEMENTAÇÃO POR DECRETO Nº ") + number,
                     {{QStringLiteral("522120100"), v, 0, det}, {QStringLiteral("622110000"), 0, v, avail}});
            c.free += v;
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
    const int normal = 40 * m_scale;
    for (int i = 0; i < normal; ++i) {
        if (m_rng.chance(40)) {
            const QString d = Demo::cpfDigits(m_rng);
            add(Demo::formatCpf(d), d,
                QString::fromLatin1(firstNames[m_rng.range(0, 15)]) + u' '
                    + QString::fromLatin1(lastNames[m_rng.range(0, 11)]) + u' '
                    + QString::fromLatin1(lastNames[m_rng.range(0, 11)]),
                m_rng.pick(cities), QStringLiteral("RR"), QStringLiteral("01"));
        } else {
            const QString d = Demo::cnpjDigits(m_rng);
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
    m_noTaxpayerSupplier = add(QString(), QString(), QStringLiteral("OFICINA SEM DOCUMENTO"), cities.at(0),
                               QStringLiteral("RR"), QStringLiteral("02"));
    const QString twice = Demo::cnpjDigits(m_rng);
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
    for (const Def &d : defs) {
        BankAccount b{QString::number(++n), d.entity, QString::fromLatin1(d.banco), QString::fromLatin1(d.agencia),
                      QString::fromLatin1(d.contac), QString::fromLatin1(d.recur), QString::fromLatin1(d.balco),
                      QString::fromLatin1(d.classpi), d.sagres};
        m_banks << b;
        const QHash<QString, QVariant> x = bankDetail(b);
        const bool cash = b.balcoTce == QLatin1String("111110100");
        w.add({b.conta, b.contac, b.banco, b.agencia, b.recur, QStringLiteral("111") + pad(n, 3), b.balcoTce,
               b.classpi, b.entity, b.sagresFields && !cash ? x.value(QStringLiteral("AGENCIA")) : QVariant(),
               b.sagresFields && !cash ? x.value(QStringLiteral("DVAGENCIA")) : QVariant(),
               b.sagresFields && !cash ? x.value(QStringLiteral("CONTA_XML")) : QVariant(),
               b.sagresFields && !cash ? x.value(QStringLiteral("DVCONTA_XML")) : QVariant(),
               n == 6 ? QDate(Y, 3, 3) : QDate(Y, 1, 2)});
    }
}

void Builder::execution()
{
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

    const QStringList licits = {QStringLiteral("PREGÃO PRESENCIAL"), QStringLiteral("DISPENSA DE LICITAÇÃO"),
                                QStringLiteral("TOMADA DE PREÇOS"), QStringLiteral("CONVITE"),
                                QStringLiteral("CONCORRÊNCIA PÚBLICA"), QStringLiteral("INEXIGIBILIDADE")};
    const QStringList kinds = {QStringLiteral("OR"), QStringLiteral("OR"), QStringLiteral("ES"), QStringLiteral("GL")};

    // Suppliers that are neither entities nor planted oddities buy most things.
    QList<int> ordinary;
    for (const Supplier &s : m_suppliers)
        if (s.codif > 4 && !s.digits.isEmpty())
            ordinary << s.codif;
    auto supplierOf = [&](int codif) -> const Supplier & {
        for (const Supplier &s : m_suppliers)
            if (s.codif == codif)
                return s;
        return m_suppliers.front();
    };

    const int commitments = 300 * m_scale;
    for (int i = 0; i < commitments; ++i) {
        const int month = 1 + (i * 12) / commitments;
        Card &c = m_cards[m_rng.range(0, int(m_cards.size()) - 1)];
        const QString element = c.catec.mid(7, 2);
        const bool personnel = c.catec.startsWith(QLatin1String("3.1"))
            || (c.catec.startsWith(QLatin1String("3.3.90.")) && (element == QLatin1String("14")
                                                                  || element == QLatin1String("48")));
        qint64 value = personnel ? m_rng.range64(2000000, 9000000) : m_rng.range64(15000, 3500000);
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
        const Supplier &sup = supplierOf(codif);
        QString vingrupo = c.fonte == 19 || c.fonte == 15 || c.fonte == 16 ? QStringLiteral("110")
            : c.fonte == 2                                                  ? QStringLiteral("120")
            : c.fonte == 29                                                 ? QStringLiteral("130")
            : c.fonte == 50                                                 ? QStringLiteral("140")
                                                                            : QStringLiteral("100");
        if (i == 11)
            vingrupo = QStringLiteral("777");
        const QString licit = personnel ? QStringLiteral("DISPENSA DE LICITAÇÃO") : m_rng.pick(licits);
        const QString proclic = personnel ? QString()
                                          : QString::number(m_rng.range(1, 120)) + u'/' + QString::number(Y).right(2);
        const QString produ = personnel
            ? QStringLiteral("FOLHA DE PAGAMENTO DO MÊS ") + pad(month, 2) + u'/' + QString::number(Y)
            : QStringLiteral("VALOR QUE SE EMPENHA PARA ATENDER DESPESA COM ") + c.catec
                + QStringLiteral(" CONFORME PROCESSO ") + proclic;
        des.add({pkemp, QVariant(), QStringLiteral("N"), nempg, c.ficha, codif, c.catec.mid(0, 1),
                 c.catec.mid(2, 1), c.catec.mid(4, 2), element, c.catec.mid(10, 2), c.catec, QVariant(), QVariant(),
                 c.codlo, c.fonte, licit, proclic, m_rng.pick(kinds), datae, Demo::money(value), QVariant(),
                 i == 3 ? QString() : produ, vingrupo, QStringLiteral("0001"),
                 c.catec.startsWith(QLatin1String("4.4.90.51")) ? QVariant(m_rng.range(1, 2)) : QVariant()});

        QHash<QString, QVariant> doc = cardDetail(c);
        doc.insert(QStringLiteral("NDOC"), nempg);
        doc.insert(QStringLiteral("ANO_DOC"), QString::number(Y));
        doc.insert(QStringLiteral("DATA_XML"), datae);
        newEntry(datae, 10, c.entity, QStringLiteral("EMPENHO Nº ") + nempg + QStringLiteral(" - ") + produ.left(120),
                 {{QStringLiteral("622110000"), value, 0, cardDetail(c)}, {QStringLiteral("622130100"), 0, value, doc}});

        // One commitment in twenty is partly cancelled.
        qint64 remaining = value;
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
            const qint64 part = p == parcels ? left : remaining / parcels;
            left -= part;
            QDate liq = datae.addDays(m_rng.range(0, 25) + (p - 1) * 30);
            if (liq.year() > Y)
                break;
            if (m_rng.chance(8))
                continue; // left to be paid: a payable at the end of the year
            QDate pag = liq.addDays(m_rng.range(0, 12));
            const bool paid = pag.year() == Y;
            QHash<QString, QVariant> ld = doc;
            ld.insert(QStringLiteral("DATA_XML"), liq);
            ld.insert(QStringLiteral("NUMLIQ"), QString::number(p));
            QHash<QString, QVariant> cred{{QStringLiteral("FORN_IDENT"), sup.digits},
                                          {QStringLiteral("FORN_TIPO"), sup.tipo},
                                          {QStringLiteral("ISF"), QStringLiteral("F")}};
            QHash<QString, QVariant> vpd = doc;
            vpd.insert(QStringLiteral("ISF"), QStringLiteral("P"));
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
            const int ordpg = ++m_ordpg;
            const int seqOrd = ++m_orderSeq[c.entity];
            ord.add({ordpg, seqOrd, c.entity, QStringLiteral("S"), pag});
            sor.add({ordpg, pkemp, p});
            const BankAccount &bank = bankOf(c.entity);
            const QString cheque = pad(m_rng.range(1, 999999), 6);
            // Withholdings on services: ISS and income tax kept by the municipality.
            qint64 withheld = 0;
            if (!personnel && c.entity == 1 && part > 500000 && m_rng.chance(40)) {
                const qint64 iss = part * 5 / 100;
                const qint64 irrf = part * 15 / 1000;
                rec.add({pkemp, p, m_withholdIss, Demo::money(iss), pag});
                rec.add({pkemp, p, m_withholdIrrf, Demo::money(irrf), pag});
                withheld = iss + irrf;
            } else if (personnel && c.entity == 1) {
                const qint64 inss = part * 11 / 100;
                rec.add({pkemp, p, m_withholdInss, Demo::money(inss), pag});
                withheld = inss;
            }
            rat.add({++m_rateioId, ordpg, c.entity, pkemp, nempg, p, QStringLiteral("1"), bank.conta, cheque, pag,
                     Demo::money(part)});
            QHash<QString, QVariant> pd = doc;
            pd.insert(QStringLiteral("DATA_XML"), pag);
            pd.insert(QStringLiteral("ORDPGSEQ"), seqOrd);
            pd.insert(QStringLiteral("VINGRUPO"), vingrupo);
            pd.insert(QStringLiteral("VINCODIGO"), QStringLiteral("0001"));
            const QHash<QString, QVariant> bd = bankDetail(bank);
            for (auto it = bd.begin(); it != bd.end(); ++it)
                if (it.key() != QLatin1String("ISF"))
                    pd.insert(it.key(), it.value());
            QHash<QString, QVariant> bankLine = bd;
            bankLine.insert(QStringLiteral("FONGRUPO"), c.fonte);
            if (i == 5)
                bankLine.insert(QStringLiteral("CONTA_TIPO"), QString());
            QHash<QString, QVariant> credPay = cred;
            if (i == 9)
                credPay.insert(QStringLiteral("FORN_IDENT"), QString());
            QList<Line> lines = {{QStringLiteral("622130300"), part, 0, ld},
                                 {QStringLiteral("622130400"), 0, part, pd},
                                 {QStringLiteral("213110100"), part, 0, credPay},
                                 {QStringLiteral("111110200"), 0, part - withheld, bankLine},
                                 {QStringLiteral("821120100"), part, 0, {{QStringLiteral("FONGRUPO"), c.fonte}}},
                                 {QStringLiteral("821110100"), 0, part, {{QStringLiteral("FONGRUPO"), c.fonte}}}};
            if (withheld > 0) {
                QHash<QString, QVariant> wd = ld;
                wd.insert(QStringLiteral("FORN_IDENT"), entity(c.entity).cnpj);
                wd.insert(QStringLiteral("FORN_TIPO"), QStringLiteral("2"));
                lines << Line{QStringLiteral("218810100"), 0, withheld, wd};
            }
            newEntry(pag, 13, c.entity, QStringLiteral("PAGAMENTO DO EMPENHO Nº ") + nempg + QStringLiteral(" OP ")
                         + QString::number(seqOrd),
                     lines);
            if (!withheld)
                continue;
            // The withheld amounts are recognised as revenue on the same day.
            QHash<QString, QVariant> rd{{QStringLiteral("CODRE"), QStringLiteral("1113.05.01")},
                                        {QStringLiteral("FONGRUPO"), 1}};
            QHash<QString, QVariant> wd = ld;
            wd.insert(QStringLiteral("FORN_IDENT"), entity(c.entity).cnpj);
            wd.insert(QStringLiteral("FORN_TIPO"), QStringLiteral("2"));
            newEntry(pag, 14, c.entity, QStringLiteral("RECEITA RETIDA NO PAGAMENTO DO EMPENHO Nº ") + nempg,
                     {{QStringLiteral("218810100"), withheld, 0, wd},
                      {QStringLiteral("421110100"), 0, withheld, rd},
                      {QStringLiteral("621100000"), withheld, 0, rd},
                      {QStringLiteral("621200000"), 0, withheld, rd}});
        }
    }
}

void Builder::carriedOver()
{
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

    QList<int> ordinary;
    for (const Supplier &s : m_suppliers)
        if (s.codif > 4 && !s.digits.isEmpty())
            ordinary << s.codif;

    const int count = 30 * m_scale;
    for (int i = 0; i < count; ++i) {
        // The first one dates from 2009 and belongs to a unit extinguished since.
        const int year = i == 0 ? 2009 : (i % 4 == 3 ? Y - 2 : Y - 1);
        const Card &model = m_cards.at(m_rng.range(0, int(m_cards.size()) - 1));
        const bool processed = m_rng.chance(50);
        const int ficha = processed ? m_rpProcessedCard.value(model.entity) : m_rpOpenCard.value(model.entity);
        const int pkemp = ++m_pkemp;
        const QString nempg = QString::number(year % 100 * 1000 + i + 1);
        const QDate datae = m_rng.dayIn(year, m_rng.range(6, 12));
        const qint64 value = m_rng.range64(50000, 2500000);
        const QString codlo = i == 0 ? QStringLiteral("029900") : model.codlo;
        const QString cfpro = model.funcao + u'.' + model.subfuncao + u'.' + model.programa + u'.' + model.projativ;
        const int codif = m_rng.pick(ordinary);
        des.add({pkemp, nempg, ficha, codif, model.catec.mid(0, 1), model.catec.mid(2, 1), model.catec.mid(4, 2),
                 model.catec.mid(7, 2), model.catec.mid(10, 2), model.catec, model.catec, cfpro, codlo, model.fonte,
                 QStringLiteral("PREGÃO PRESENCIAL"), QString::number(m_rng.range(1, 90)) + u'/'
                     + QString::number(year).right(2),
                 QStringLiteral("OR"), datae, Demo::money(value), QString::number(year),
                 QStringLiteral("RESTOS A PAGAR DO EXERCÍCIO DE ") + QString::number(year)
                     + QStringLiteral(" - AQUISIÇÃO CONFORME PROCESSO ADMINISTRATIVO"),
                 QStringLiteral("100"), QStringLiteral("0001"), QStringLiteral("N")});
        QHash<QString, QVariant> doc{{QStringLiteral("CODLO"), codlo}, {QStringLiteral("UO"), codlo},
                                     {QStringLiteral("NDOC"), nempg}, {QStringLiteral("ANO_DOC"), QString::number(year)},
                                     {QStringLiteral("DATA_XML"), datae}, {QStringLiteral("DTREF"), datae}};
        // Processed payables were liquidated in their own year.
        if (processed)
            sub.add({pkemp, 1, datae.addDays(10), Demo::money(value), QVariant(), QVariant()});
        newEntry(QDate(Y, 1, 2), 3, model.entity, QStringLiteral("INSCRIÇÃO EM RESTOS A PAGAR DO EMPENHO ") + nempg,
                 {{QStringLiteral("531100000"), value, 0, doc},
                  {processed ? QStringLiteral("632100000") : QStringLiteral("631100000"), 0, value, doc}});
        if (i == 0)
            continue;
        const int month = m_rng.range(1, 11);
        const QDate when = m_rng.dayIn(Y, month);
        QHash<QString, QVariant> d2 = doc;
        d2.insert(QStringLiteral("DATA_XML"), when);
        if (!processed && m_rng.chance(25)) {
            newEntry(when, 15, model.entity, QStringLiteral("CANCELAMENTO DE RESTOS A PAGAR DO EMPENHO ") + nempg,
                     {{QStringLiteral("631100000"), value, 0, doc}, {QStringLiteral("631900000"), 0, value, d2}});
            continue;
        }
        if (m_rng.chance(30))
            continue; // still open at the end of 2014
        if (!processed) {
            d2.insert(QStringLiteral("NUMLIQ"), QStringLiteral("1"));
            sub.add({pkemp, 1, when, Demo::money(value), when, Demo::money(value)});
            newEntry(when, 16, model.entity, QStringLiteral("LIQUIDAÇÃO DE RESTOS A PAGAR DO EMPENHO ") + nempg,
                     {{QStringLiteral("631100000"), value, 0, doc}, {QStringLiteral("631300000"), 0, value, d2}});
        } else {
            sub.add({pkemp, 2, QVariant(), QVariant(), when, Demo::money(value)});
        }
        const int ordpg = ++m_ordpg;
        const int seqOrd = ++m_orderSeq[model.entity];
        ord.add({ordpg, seqOrd, model.entity, QStringLiteral("S"), when});
        sor.add({ordpg, pkemp, processed ? 2 : 1});
        const BankAccount &bank = bankOf(model.entity);
        rat.add({++m_rateioId, ordpg, model.entity, pkemp, nempg, processed ? 2 : 1, QStringLiteral("1"), bank.conta,
                 pad(m_rng.range(1, 999999), 6), when, Demo::money(value)});
        QHash<QString, QVariant> pd = d2;
        pd.insert(QStringLiteral("ORDPGSEQ"), seqOrd);
        const QHash<QString, QVariant> bd = bankDetail(bank);
        for (auto it = bd.begin(); it != bd.end(); ++it)
            if (it.key() != QLatin1String("ISF"))
                pd.insert(it.key(), it.value());
        QHash<QString, QVariant> bankLine = bd;
        bankLine.insert(QStringLiteral("FONGRUPO"), model.fonte);
        const Supplier *sup = nullptr;
        for (const Supplier &s : m_suppliers)
            if (s.codif == codif)
                sup = &s;
        QHash<QString, QVariant> cred{{QStringLiteral("CODLO"), codlo}, {QStringLiteral("UO"), codlo},
                                      {QStringLiteral("NDOC"), nempg}, {QStringLiteral("DATA_XML"), when},
                                      {QStringLiteral("FORN_IDENT"), sup ? sup->digits : QString()},
                                      {QStringLiteral("FORN_TIPO"), sup ? sup->tipo : QString()}};
        newEntry(when, 17, model.entity, QStringLiteral("PAGAMENTO DE RESTOS A PAGAR DO EMPENHO ") + nempg,
                 {{processed ? QStringLiteral("632100000") : QStringLiteral("631300000"), value, 0, doc},
                  {QStringLiteral("632200000"), 0, value, pd},
                  {QStringLiteral("218810100"), value, 0, cred},
                  {QStringLiteral("111110200"), 0, value, bankLine}});
    }
}

void Builder::revenueAndTransfers()
{
    auto &pend = writer(QStringLiteral("CONCILIA_PENDENCIA"),
                        {QStringLiteral("ID"), QStringLiteral("CONTA"), QStringLiteral("GRUPO"), QStringLiteral("NOME"),
                         QStringLiteral("DTLAN"), QStringLiteral("CHEQN"), QStringLiteral("CREDI"),
                         QStringLiteral("DEBIT"), QStringLiteral("DTBAIXA")});
    int pendId = 0;
    for (int month = 1; month <= 12; ++month) {
        // Monthly collection of every revenue card into one of the entity's accounts.
        for (const RevenueCard &r : m_revenues) {
            const qint64 value = r.forecast / 12 + m_rng.range64(-(r.forecast / 100), r.forecast / 100);
            const QDate d = m_rng.dayIn(Y, month, 10);
            const BankAccount &bank = bankOf(r.entity);
            QHash<QString, QVariant> rd{{QStringLiteral("CODRE"), r.codre}, {QStringLiteral("FONGRUPO"), r.fonte}};
            QHash<QString, QVariant> bankLine = bankDetail(bank);
            bankLine.insert(QStringLiteral("FONGRUPO"), r.fonte);
            QHash<QString, QVariant> isf = rd;
            isf.insert(QStringLiteral("ISF"), QStringLiteral("P"));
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
            QHash<QString, QVariant> rec{{QStringLiteral("ORGAORECEBEDOR"),
                                          month == 6 ? QString() : QStringLiteral("010100")}};
            QHash<QString, QVariant> con{{QStringLiteral("ORGAOCONCESSOR"), QStringLiteral("020100")}};
            newEntry(d, 7, 1, QStringLiteral("REPASSE DO DUODÉCIMO À CÂMARA MUNICIPAL"),
                     {{QStringLiteral("351120100"), value, 0, rec}, {QStringLiteral("111110200"), 0, value, bankDetail(from)}});
            newEntry(d, 7, 2, QStringLiteral("RECEBIMENTO DO DUODÉCIMO DA PREFEITURA"),
                     {{QStringLiteral("111110200"), value, 0, bankDetail(to)}, {QStringLiteral("451120100"), 0, value, con}});
        }
        // Depreciation and a cash-box movement of the municipality.
        {
            const QDate d = QDate(Y, month, 1).addMonths(1).addDays(-1);
            const qint64 dep = 1250000 + m_rng.range64(0, 50000);
            newEntry(d, 8, 1, QStringLiteral("DEPRECIAÇÃO MENSAL DOS BENS MÓVEIS"),
                     {{QStringLiteral("333110100"), dep, 0, {}},
                      {QStringLiteral("123810100"), 0, dep, {}},
                      {QStringLiteral("399900000"), 0, 0, {}}});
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
            pend.add({++pendId, bank.conta, 1, QStringLiteral("CHEQUE NÃO COMPENSADO"), last.addDays(-2),
                      pad(m_rng.range(1, 999999), 6), Demo::money(m_rng.range64(10000, 500000)), Demo::money(0),
                      month == 12 ? QVariant() : QVariant(last.addDays(4))});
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
    for (const RevenueCard &r : m_revenues) {
        QHash<QString, QVariant> rd{{QStringLiteral("CODRE"), r.codre}, {QStringLiteral("FONGRUPO"), r.fonte}};
        newEntry(d, 40, r.entity, QStringLiteral("ENCERRAMENTO DA PREVISÃO DA RECEITA ") + r.codre,
                 {{QStringLiteral("621200000"), r.forecast / 2, 0, rd}, {QStringLiteral("521100000"), 0, r.forecast / 2, rd}});
    }
}

bool Builder::run(QString *error)
{
    // Each group is one transaction; the journal lines go with the facts they record.
    const QList<std::function<void()>> steps = {
        [this] { client(); entitiesAndUnits(); registers(); },
        [this] { budget(); },
        [this] { suppliers(); banks(); },
        [this] { execution(); },
        [this] { carriedOver(); },
        [this] { revenueAndTransfers(); closing(); },
    };
    for (const auto &step : steps) {
        if (!begin()) {
            *error = m_db.lastError().text();
            return false;
        }
        step();
        if (!finish(error))
            return false;
    }
    return true;
}

} // namespace

QString DemoGenerator::dataFolder(const QString &folder)
{
    return QDir(folder).absolutePath() + QStringLiteral("/ARQ") + QString::number(Year) + u'/';
}

QString DemoGenerator::tablesFolder(const QString &folder)
{
    // The tables live next to the "ZELT_8" folder when the base sits under one.
    QString base = QDir(folder).absolutePath() + u'/';
    const int at = base.indexOf(QLatin1String("ZELT_8"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        base = base.left(at) + QStringLiteral("ZELT_8");
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + QStringLiteral("TABDEF/");
}

QString DemoGenerator::hostDatabasePath(const QString &folder)
{
    return dataFolder(folder) + QStringLiteral("ZELT") + QString::number(Year) + QStringLiteral(".FDB");
}

QString DemoGenerator::pcaspDatabasePath(const QString &folder)
{
    return tablesFolder(folder) + QStringLiteral("TCE_PCASP.FDB");
}

namespace {

bool fillPcasp(QSqlDatabase db, QMap<QString, int> *counts, QStringList *missing, QString *error)
{
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    Demo::TableWriter est(db, QStringLiteral("ESTADOS_PCASP"),
                          {QStringLiteral("UF"), QStringLiteral("UTILIZA_RECEITA_PADRAO"),
                           QStringLiteral("UTILIZA_DESPESA_PADRAO"), QStringLiteral("UTILIZA_PLANO_PADRAO"),
                           QStringLiteral("EXERC_INICIAL")});
    est.add({QStringLiteral("RR"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"),
             QStringLiteral("2014")});
    est.add({QStringLiteral("SP"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"),
             QStringLiteral("2013")});
    est.add({QStringLiteral("PI"), QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("N"),
             QStringLiteral("2014")});

    Demo::TableWriter cat(db, QStringLiteral("TABCATEC"),
                          {QStringLiteral("CATEC"), QStringLiteral("UF"), QStringLiteral("ANO"),
                           QStringLiteral("EMPENHO_DEBITO"), QStringLiteral("EMPENHO_CREDITO"),
                           QStringLiteral("CONTA_VARIACAO"), QStringLiteral("CONTA_COMPETEN")});
    // Expense classes as the engine keys them for RR: ten digits, sub-element "00" appended.
    const QList<QPair<const char *, const char *>> classes = {
        {"3319011", "311110100"}, {"3319013", "311210100"}, {"3339014", "332110100"}, {"3339030", "331110100"},
        {"3339036", "332310100"}, {"3339039", "332310200"}, {"3339048", "339910100"}, {"3319001", "321110100"},
        {"4449051", "123210100"}, {"4449052", "123110100"}};
    for (const auto &c : classes)
        for (const char *desdobro : {"01", "02", "05", "06", "07", "16", "35"}) {
            const QString catec = QString::fromLatin1(c.first) + QString::fromLatin1(desdobro) + QStringLiteral("00");
            cat.add({catec, QStringLiteral("RR"), QStringLiteral("2014"),
                     QStringLiteral("/*CONTA*/ LIKE '6221%'"), QStringLiteral("/*CONTA*/ LIKE '62213%'"),
                     QString::fromLatin1(c.second), QStringLiteral("213110100")});
        }

    Demo::TableWriter rec(db, QStringLiteral("TABRECEITA"),
                          {QStringLiteral("CODRE"), QStringLiteral("UF"), QStringLiteral("ANO"),
                           QStringLiteral("FILTRO_VARIACAO"), QStringLiteral("FILTRO_COMPETEN"),
                           QStringLiteral("CONTA_VARIACAO"), QStringLiteral("CONTA_COMPETEN")});
    for (const char *codre : {"11120200", "11120431", "11130501", "17210102", "17210105", "17220101", "17240100",
                              "13250100", "17213300", "17213400", "12102901"})
        rec.add({QString::fromLatin1(codre), QStringLiteral("RR"), QStringLiteral("2014"),
                 QStringLiteral("/*CONTA*/ LIKE '4%'"), QStringLiteral("/*CONTA*/ LIKE '1121%'"),
                 QStringLiteral("421110100"), QStringLiteral("112110100")});

    Demo::TableWriter grp(db, QStringLiteral("GRUPO"),
                          {QStringLiteral("GRUPO"), QStringLiteral("CONTA"), QStringLiteral("D_C"),
                           QStringLiteral("EVENTO"), QStringLiteral("ANO"), QStringLiteral("UF")});
    // Closing event of the payables: each debited account is followed by its counterpart.
    const QList<QPair<const char *, const char *>> pairs = {{"213110100", "213110101"}, {"218810100", "218810101"},
                                                             {"211110100", "211110101"}};
    int g = 0;
    for (const auto &p : pairs) {
        grp.add({++g, QString::fromLatin1(p.first), QStringLiteral("D"), QStringLiteral("8.13-22"),
                 QStringLiteral("2013"), QStringLiteral("RR")});
        grp.add({++g, QString::fromLatin1(p.second), QStringLiteral("C"), QStringLiteral("8.13-22"),
                 QStringLiteral("2013"), QStringLiteral("RR")});
    }
    for (const Demo::TableWriter *w : {&est, &cat, &rec, &grp}) {
        (*counts)[QStringLiteral("PCASP.") + w->table()] += w->count();
        *missing << w->missing();
        if (!w->ok()) {
            db.rollback();
            *error = w->error();
            return false;
        }
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

DataPacket codePacket(const QStringList &names, const QList<int> &widths, const QString &type)
{
    DataPacket p;
    for (int i = 0; i < names.size(); ++i) {
        DataPacketField f;
        f.name = names.at(i);
        f.type = type;
        f.width = widths.at(i);
        p.fields << f;
    }
    return p;
}

bool writeCodeTables(const QString &dir, QStringList *files, QString *error)
{
    const QString y = QString::number(Y);
    {
        DataPacket p = codePacket({QStringLiteral("ELEMENTO"), QStringLiteral("SUB"), QStringLiteral("DESCRICAO")},
                                  {256, 256, 256}, QStringLiteral("string"));
        struct Sub {
            const char *element;
            QList<int> subs;
            bool other;
        };
        // Element 30 has no "999": an unknown sub-element of it is an error.
        const QList<Sub> subs = {{"01", {1}, false},          {"11", {1, 2}, true},
                                 {"13", {1, 2}, true},        {"14", {1, 2}, true},
                                 {"30", {1, 7, 16, 22}, false}, {"36", {6, 15}, true},
                                 {"39", {5, 16, 17, 58}, true}, {"48", {1}, true},
                                 {"51", {1, 2}, true},        {"52", {35, 42}, true}};
        for (const Sub &s : subs) {
            QList<int> all = s.subs;
            if (s.other)
                all << 999;
            for (int n : all) {
                const QString code = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
                p.rows << QList<QVariant>{QString::fromLatin1(s.element), code,
                                          n == 999 ? QStringLiteral("OUTROS")
                                                   : QStringLiteral("SUBELEMENTO ") + code + QStringLiteral(" DO ELEMENTO ")
                                                  + QString::fromLatin1(s.element)};
            }
        }
        const QString path = dir + QStringLiteral("VUVUD_SUBELEMDESP_") + y + QStringLiteral(".XML");
        if (!p.save(path, error))
            return false;
        *files << path;
    }
    {
        DataPacket p = codePacket({QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")}, {25, 256},
                                  QStringLiteral("fixed"));
        const QList<QPair<const char *, const char *>> sources = {
            {"001", "RECURSOS ORDINÁRIOS"},        {"002", "RECURSOS DO SUS"},
            {"015", "SALÁRIO-EDUCAÇÃO"},           {"016", "OUTROS RECURSOS DO ENSINO"},
            {"019", "FUNDEB"},                     {"029", "RECURSOS DO FNAS"},
            {"050", "RECURSOS DO RPPS"},           {"100", "OUTRAS FONTES"}};
        for (const auto &s : sources)
            p.rows << QList<QVariant>{QString::fromLatin1(s.first), QString::fromUtf8(s.second)};
        const QString path = dir + QStringLiteral("VUVUD_FONTE_RECURSO_") + y + QStringLiteral(".XML");
        if (!p.save(path, error))
            return false;
        *files << path;
    }
    {
        DataPacket p = codePacket({QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")}, {25, 256},
                                  QStringLiteral("fixed"));
        const QList<QPair<const char *, const char *>> codes = {
            {"100", "GERAL"}, {"110", "MDE"}, {"120", "ASPS"}, {"130", "ASSISTÊNCIA SOCIAL"}, {"140", "RPPS"}};
        for (const auto &s : codes)
            p.rows << QList<QVariant>{QString::fromLatin1(s.first), QString::fromUtf8(s.second)};
        const QString path = dir + QStringLiteral("VUVUD_CODIGO_APLICACAO_") + y + QStringLiteral(".XML");
        if (!p.save(path, error))
            return false;
        *files << path;
    }
    {
        DataPacket p = codePacket({QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")}, {256, 256},
                                  QStringLiteral("string"));
        const QList<QPair<const char *, const char *>> codes = {
            {"11120200", "IMPOSTO PREDIAL E TERRITORIAL URBANO"}, {"11120431", "IRRF SOBRE RENDIMENTOS DO TRABALHO"},
            {"11130501", "IMPOSTO SOBRE SERVIÇOS DE QUALQUER NATUREZA"}, {"12102901", "CONTRIBUIÇÃO DO SERVIDOR"},
            {"13250100", "REMUNERAÇÃO DE DEPÓSITOS BANCÁRIOS"},      {"17210102", "COTA-PARTE DO FPM"},
            {"17210105", "COTA-PARTE DO ITR"},                       {"17213300", "TRANSFERÊNCIAS DO SUS"},
            {"17213400", "TRANSFERÊNCIAS DO FNAS"},                  {"17220101", "COTA-PARTE DO ICMS"},
            {"17240100", "TRANSFERÊNCIAS DO FUNDEB"},                {"917210102", "DEDUÇÃO DO FPM PARA O FUNDEB"},
            {"917220101", "DEDUÇÃO DO ICMS PARA O FUNDEB"}};
        for (const auto &s : codes)
            p.rows << QList<QVariant>{QString::fromLatin1(s.first), QString::fromUtf8(s.second)};
        const QString path = dir + QStringLiteral("VUVUD_RECEITAORC_") + y + QStringLiteral(".XML");
        if (!p.save(path, error))
            return false;
        *files << path;
    }
    return true;
}

} // namespace

bool DemoGenerator::generate(const QString &folder, int scale, QString *error)
{
    m_files.clear();
    m_rowCounts.clear();
    m_missing.clear();
    QString dummy;
    if (!error)
        error = &dummy;
    if (scale < 1) {
        *error = QStringLiteral("scale must be 1 or more");
        return false;
    }
    const QString base = QDir(folder).absolutePath() + u'/';
    const QString data = dataFolder(folder);
    const QString tables = tablesFolder(folder);
    for (const QString &dir : {base, data, tables})
        if (!QDir().mkpath(dir)) {
            *error = QStringLiteral("cannot create folder ") + dir;
            return false;
        }

    IniFile ini(base + QStringLiteral("ZELT.INI"));
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("Ano"), QString::number(Year));
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("Servidor"), QString());
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("Caminho_Base_Dados"), base);
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("SO_Servidor"), QStringLiteral("WINDOWS"));
    ini.setValue(QStringLiteral("TCEPI"), QStringLiteral("BLOCO_NOTAS"), QString());
    if (!ini.save()) {
        *error = QStringLiteral("cannot write ") + ini.path();
        return false;
    }
    m_files << ini.path();

    const DbSettings settings = DbSettings::fromEnvironment();
    const QString host = hostDatabasePath(folder);
    const QString pcasp = pcaspDatabasePath(folder);
    for (const QString &db : {host, pcasp})
        if (QFileInfo::exists(db) && !QFile::remove(db)) {
            *error = QStringLiteral("cannot replace ") + db;
            return false;
        }
    const QString hostDdl = FirebirdAdmin::bundledScript(QStringLiteral("host.sql"));
    const QString pcaspDdl = FirebirdAdmin::bundledScript(QStringLiteral("pcasp.sql"));
    if (hostDdl.trimmed().isEmpty() || pcaspDdl.trimmed().isEmpty()) {
        *error = QStringLiteral("the database scripts are not available in this build");
        return false;
    }
    FirebirdAdmin::Result made = FirebirdAdmin::createDatabase(host, {hostDdl}, settings);
    if (!made.ok) {
        *error = QStringLiteral("cannot create ") + host + QStringLiteral(": ") + made.output;
        return false;
    }
    made = FirebirdAdmin::createDatabase(pcasp, {pcaspDdl}, settings);
    if (!made.ok) {
        *error = QStringLiteral("cannot create ") + pcasp + QStringLiteral(": ") + made.output;
        return false;
    }

    {
        Connections::Scoped conn(QStringLiteral("demo-host"), host, settings);
        if (!conn.isOpen()) {
            *error = conn.error();
            return false;
        }
        Builder b(conn.db(), scale);
        if (!b.run(error))
            return false;
        for (auto it = b.counts.begin(); it != b.counts.end(); ++it)
            m_rowCounts[it.key()] += it.value();
        m_missing << b.missing;
    }
    m_files << host;
    {
        Connections::Scoped conn(QStringLiteral("demo-pcasp"), pcasp, settings);
        if (!conn.isOpen()) {
            *error = conn.error();
            return false;
        }
        if (!fillPcasp(conn.db(), &m_rowCounts, &m_missing, error))
            return false;
    }
    m_files << pcasp;
    if (!writeCodeTables(tables, &m_files, error))
        return false;
    m_missing.removeDuplicates();
    return true;
}
