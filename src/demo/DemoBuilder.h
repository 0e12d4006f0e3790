#pragma once

// The demo municipality's builder, shared by the files that fill one area each
// (registers, budget, commitments, journal, PCASP database, court tables).

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

#include "demo/DemoGenerator.h"
#include "demo/DemoSupport.h"

class DataPacket;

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
| account without kind with a value (April)              | CONPLA_TCE 399900000, April entry         | nobody: written as generic items        |
| account of a kind no writer knows ("(22)")             | CONPLA_TCE 399900009, November entry      | entries (TIPO DE CONTA CORRENTE ...)    |
| entry whose lines differ in the reversal flag           | CONDIA_TCE ESTORNO, August entry          | entries (LANÇAMENTO GERADO 2 VEZES ...) |
| bank line without agency                                | CONDIA_TCE AGENCIA empty, June, kind (2)  | bank domicile items                     |
| account with empty current-account kind                | CONPLA_TCE 399900000 ESPECIFIC null       | nobody: dispatched as (0), no item      |
| commitment to a creditor of AUDESP type 3              | DESFOR COOPERATIVA, AUDESP_TIPO 3         | nobody: creditor sent as 14 zeros       |
| payment order without sequence number (March)          | ORDPAG ORDPGSEQ null                      | nobody: withholding sent as order 000001|
| payable recorded under unit 990100                     | DESPES CODLO_ANT, unprocessed of 2013     | payables (UNIDADE ORÇAMENTÁRIA INVÁLIDA)|
| unprocessed payable of 2013 for a judicial sentence    | DESPES CATEC_ANT 3.1.90.91.01             | nobody: sent as kind 2                  |
| payable wholly liquidated before the exercise          | DESSUB of 2013 for its whole amount       | nobody: not sent                        |
| payable of an entity merged into the town hall         | TABEMPRESA 6 INCORPORADO 'S'              | nobody: not sent                        |
*/

namespace Demo {


inline constexpr int Y = DemoGenerator::Year;
inline constexpr quint32 Seed = 20140101u;

inline QString pad(qint64 n, int width)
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

inline const QStringList journalColumns = {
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
inline const QStringList settlementColumns = {QStringLiteral("PKEMP"), QStringLiteral("NUMSUB"), QStringLiteral("DTLIQ"),
                                       QStringLiteral("VALIQ"), QStringLiteral("DTPAG"), QStringLiteral("VAPAG")};
inline const QStringList paymentOrderColumns = {QStringLiteral("ORDPG"), QStringLiteral("ORDPGSEQ"), QStringLiteral("EMPRESA"),
                                         QStringLiteral("COMP"), QStringLiteral("DTPAG")};
inline const QStringList orderSettlementColumns = {QStringLiteral("ORDPG"), QStringLiteral("PKEMP"), QStringLiteral("NUMSUB")};
inline const QStringList paymentShareColumns = {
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

inline const Account chart[] = {
    {"111110100", "(2)", "F", "CAIXA"},
    {"11111010002", "(2)", "F", "CAIXA DA TESOURARIA"},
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
    {"399900009", "(22)", "P", "OUTRAS VARIACOES DE TIPO A DEFINIR"},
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

inline const char *const firstNames[] = {"ANA", "JOSE", "MARIA", "JOAO", "FRANCISCA", "ANTONIO", "RAIMUNDA", "PEDRO",
                                  "LUCIA", "CARLOS", "SEBASTIANA", "PAULO", "TEREZA", "MANOEL", "RITA", "LUIZ"};
inline const char *const lastNames[] = {"DA SILVA", "DOS SANTOS", "PEREIRA", "DE SOUZA", "RODRIGUES", "ALVES",
                                 "DE OLIVEIRA", "FERREIRA", "DE LIMA", "GOMES", "RIBEIRO", "MACUXI"};
inline const char *const companies[] = {"COMERCIAL", "CONSTRUTORA", "DISTRIBUIDORA", "PAPELARIA", "AUTO POSTO",
                                 "FARMACIA", "MADEIREIRA", "TRANSPORTES", "INFORMATICA", "SERVICOS GERAIS"};
inline const char *const companyNames[] = {"NORTE", "RORAIMA", "MONTE RORAIMA", "TEPEQUEM", "BRANCO", "AMAZONIA",
                                    "CARACARANA", "SOL NASCENTE", "BOA VISTA", "SERRA AZUL"};

class Builder {
public:
    Builder(const QSqlDatabase &db, int scale) : m_db(db), m_scale(scale), m_rng(Seed) {}

    bool run(QString *error);
    bool recomputeIndexStatistics(QString *error);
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
    // One entry number for all the lines, whatever their classes; a line's
    // detail may set its own DATAE, IE or ESTORNO.
    int journalEntry(const QDate &date, int ie, int entity, const QString &text, const QList<Line> &lines,
                     bool reversal = false);
    void journalSamples();
    void numberJournal();

    int newEntry(const QDate &date, int ie, int entity, const QString &text, const QList<Line> &lines,
                 bool reversal = false);
    // Commitments: the revenue entry of withheld taxes, and the creditor of AUDESP type 3.
    void withheldRevenue(const QDate &date, int entity, const QString &nempg, qint64 amount,
                         const QHash<QString, QVariant> &detail);
    int otherTypeCreditor();
    void mergedEntityPayable(Demo::TableWriter &des);
    QHash<QString, QVariant> cardDetail(const Card &c, const QString &catec = QString()) const;
    QHash<QString, QVariant> bankDetail(const BankAccount &b) const;
    const BankAccount &bankOf(int entity);
    const Entity &entity(int code) const;

    QSqlDatabase m_db;
    int m_scale;
    Demo::Random m_rng;
    std::vector<std::unique_ptr<Demo::TableWriter>> m_writers;
    Demo::TableWriter *m_journal = nullptr;
    QString m_stepError; // a statement of the current group failed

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
    QSet<int> m_withheldMonths;     // months with a withholding on a commitment of the year
    bool m_unsequencedOrder = false; // the payment order without sequence number is planted
};

// The PCASP reference database and the court code tables.
bool fillPcasp(QSqlDatabase db, QMap<QString, int> *counts, QStringList *missing, QString *error);
bool writeCodeTables(const QString &dir, QStringList *files, QString *error);

} // namespace Demo
