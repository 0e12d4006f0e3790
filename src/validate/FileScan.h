#pragma once

// The scan of one written file, shared by the validator's parts: the
// structure (FileScan.cpp), the rules of single values (FileScanValues.cpp)
// and of records (FileScanRecords.cpp). For the validator's sources only.

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <functional>
#include <tuple>
#include <vector>

#include "validate/Layout.h"
#include "validate/Validator.h"

class CourtTables;
class QIODevice;

namespace validate {

// The rules' names, as the findings show them.
namespace R {
inline const QString Unexpected = QStringLiteral("ELEMENTO INESPERADO");
inline const QString OutOfOrder = QStringLiteral("ELEMENTO FORA DE ORDEM");
inline const QString Missing = QStringLiteral("ELEMENTO OBRIGATÓRIO AUSENTE");
inline const QString Repeated = QStringLiteral("ELEMENTO REPETIDO");
inline const QString Namespace = QStringLiteral("NAMESPACE INCORRETO");
inline const QString Prefix = QStringLiteral("PREFIXO INCORRETO");
inline const QString StrayText = QStringLiteral("TEXTO FORA DE ELEMENTO SIMPLES");
inline const QString Attribute = QStringLiteral("ATRIBUTO NÃO PREVISTO");
inline const QString Malformed = QStringLiteral("XML MAL FORMADO");
inline const QString Declaration = QStringLiteral("DECLARAÇÃO XML INCORRETA");
inline const QString Root = QStringLiteral("RAIZ INCORRETA");
inline const QString Declarations = QStringLiteral("DECLARAÇÕES DE NAMESPACE DA RAIZ INCORRETAS");
inline const QString Empty = QStringLiteral("VALOR VAZIO");
inline const QString Width = QStringLiteral("LARGURA INCORRETA");
inline const QString DigitsOnly = QStringLiteral("SÓ DÍGITOS SÃO ACEITOS");
inline const QString Integer = QStringLiteral("INTEIRO INVÁLIDO");
inline const QString Decimal = QStringLiteral("NÚMERO INVÁLIDO");
inline const QString Money = QStringLiteral("VALOR MONETÁRIO INVÁLIDO");
inline const QString Date = QStringLiteral("DATA INVÁLIDA");
inline const QString NoDate = QStringLiteral("DATA NÃO INFORMADA");
inline const QString DateMonth = QStringLiteral("DATA FORA DO MÊS DE REFERÊNCIA");
inline const QString Year = QStringLiteral("ANO INVÁLIDO");
inline const QString ExerciseYear = QStringLiteral("ANO DIFERENTE DO EXERCÍCIO");
inline const QString Cpf = QStringLiteral("CPF INVÁLIDO");
inline const QString CpfCnpj = QStringLiteral("CPF/CNPJ INVÁLIDO");
inline const QString Enum = QStringLiteral("VALOR FORA DA LISTA");
inline const QString Constant = QStringLiteral("VALOR FIXO DIFERENTE");
inline const QString TooLong = QStringLiteral("TEXTO LONGO DEMAIS");
inline const QString TooShort = QStringLiteral("TEXTO CURTO DEMAIS");
inline const QString Unclean = QStringLiteral("CARACTERE NÃO ACEITO NO TEXTO");
inline const QString Account = QStringLiteral("CONTA CONTÁBIL INVÁLIDA");
inline const QString HeaderMonth = QStringLiteral("MÊS DIFERENTE DO PEDIDO");
inline const QString HeaderYear = QStringLiteral("ANO DIFERENTE DO PEDIDO");
inline const QString HeaderDiffers = QStringLiteral("CABEÇALHO DIFERENTE ENTRE OS ARQUIVOS DO MÊS");
inline const QString CreditorKind = QStringLiteral("CPF/CNPJ NÃO CONFERE COM O TIPO DO CREDOR");
inline const QString ZeroCreditor = QStringLiteral("CREDOR SEM CPF/CNPJ (00000000000000) NÃO CADASTRADO NESTE MÊS NEM ANTES");
inline const QString CommitmentYear = QStringLiteral("ANO DO EMPENHO DIFERENTE DO ANO DA DATA DE EMISSÃO");
inline const QString SubElement = QStringLiteral("SUBELEMENTO DE OUTRO ELEMENTO DE DESPESA");
inline const QString Unbalanced = QStringLiteral("LANÇAMENTO COM DÉBITOS DIFERENTES DOS CRÉDITOS");
inline const QString CommitmentUnknown = QStringLiteral("EMPENHO NÃO ENVIADO NESTE MÊS NEM ANTES");
inline const QString CreditorUnknown = QStringLiteral("CREDOR NÃO CADASTRADO NESTE MÊS NEM ANTES");
inline const QString UnitUnknown = QStringLiteral("UNIDADE ORÇAMENTÁRIA NÃO CADASTRADA NESTE MÊS NEM ANTES");
inline const QString ProgrammeUnknown = QStringLiteral("PROGRAMA NÃO CADASTRADO NESTE MÊS NEM ANTES");
inline const QString ActionUnknown = QStringLiteral("AÇÃO NÃO CADASTRADA NESTE MÊS NEM ANTES");
inline const QString WithholdingOrphan = QStringLiteral("RETENÇÃO DE EMPENHO QUE NÃO ESTÁ NO ARQUIVO");
inline const QString Duplicate = QStringLiteral("NÚMERO REPETIDO");
inline const QString EmptyFile = QStringLiteral("ARQUIVO VAZIO");
inline const QString ByteOrderMark = QStringLiteral("ARQUIVO COMEÇA COM MARCA DE ORDEM DE BYTES (BOM)");
inline const QString DuplicateCommitment = QStringLiteral("EMPENHO ESCRITO DUAS VEZES");
inline const QString DuplicateWithholding = QStringLiteral("RETENÇÃO ESCRITA DUAS VEZES");
inline const QString SourceNotInTable = QStringLiteral("FONTE DE RECURSO FORA DA TABELA DO TRIBUNAL");
inline const QString ApplicationNotInTable = QStringLiteral("CÓDIGO DE APLICAÇÃO FORA DA TABELA DO TRIBUNAL");
inline const QString SubElementNotInTable = QStringLiteral("SUBELEMENTO FORA DA TABELA DO TRIBUNAL");
inline const QString ManifestDiffers = QStringLiteral("ARQUIVO DIFERENTE DO REGISTRADO NO MANIFEST.JSON");
inline const QString ManifestUnreadable = QStringLiteral("MANIFEST.JSON ILEGÍVEL");
} // namespace R

namespace detail {

inline const QString Zeros14 = QStringLiteral("00000000000000");

bool allDigits(const QString &v);
QDate isoDate(const QString &v);
qint64 cents(const QString &money);
// The key as the host holds it: numbers without the zeros the file pads them with.
QString hostKey(const HostSource &s, const QString &fileValue);

struct Located {
    QString value;
    Finding where;
};


// Everything the three files of one month declare and name.
struct Month {
    int month = 0;     // of the header the files agree on
    QString year;
    const CourtTables *tables = nullptr; // codes are checked against those loaded

    QSet<QString> commitments, carriedOver, creditors, units, programmes, actions;
    QHash<QString, Finding> commitmentRefs, creditorRefs, unitRefs, programmeRefs, actionRefs;
    QList<Located> withholdings, rpWithholdings;
    QSet<QString> unfinished; // files not read to their end: the month is not all known
};

// A file's header (PrestacaoContas): its children's names and values.
struct Header {
    QString file;
    QString path;
    qint64 line = 0;
    QStringList names, values;
};

// Reads only the header of a file; false when there is none to read.
bool readHeader(QIODevice *device, const FileLayout &layout, Header *header);

// QXmlStreamReader's message in Portuguese; the English kept only when unknown.
QString xmlErrorText(const QString &english);

// What a run recorded of its files in the MANIFEST.json it leaves beside them
// (written by runs/Manifest): only what the checks need.
struct RecordedFile {
    QString name;
    qint64 size = -1;
    QByteArray sha256; // lower-case hex
    QMap<QString, qint64> elements; // record kind -> count
};
// False with *error when the file is not a manifest.
bool readManifest(const QString &path, QList<RecordedFile> *files, QString *error);
const RecordedFile *recordedFile(const QList<RecordedFile> &files, const QString &name);
// Size and SHA-256 of a file; false with *error when it cannot be read.
bool fileDigest(const QString &path, qint64 *size, QByteArray *sha256, QString *error);


class FileScan {
public:
    FileScan(const FileLayout &layout, Month &month, QList<Finding> *out, const std::function<void()> &poll)
        : m_layout(layout), m_month(month), m_out(out), m_poll(poll)
    {
    }

    void run(QIODevice *device);

private:
    struct Frame {
        const Node *def = nullptr;
        QString segment; // path segment, with [n] for repeated records
        qint64 line = 0;
        int next = 0;      // index of the next child expected
        int last = -1;     // index of the last child matched
        int chosen = 0;    // children matched in a choice
        QHash<const Node *, int> counts;
        QString text;
        bool skipped = false;
        // Children passed over, told as missing when the element ends unless
        // they turn up out of order: (index, line).
        QList<std::pair<int, qint64>> passed;
    };

    // A record (a child of the root, or an entry item) whose values the
    // rules across its children and across files need.
    struct Record {
        const Node *def = nullptr;
        QString path;
        qint64 line = 0;
        QHash<QString, std::tuple<QString, qint64, QString>> values; // key -> text, line, path below the record
        QString kind;                                  // current-account element of an item
        QList<Finding> findings;
        qint64 debits = 0, credits = 0;
    };

    QString path() const;
    void report(qint64 line, const QString &path, const QString &rule, const QString &value);
    void checkFrame(QXmlStreamReader &xml);
    void start(QXmlStreamReader &xml);
    void end(QXmlStreamReader &xml);
    void checkLeaf(const Frame &f);
    QString leafRule(const Node &n, const QString &v) const;
    QString tableRule(const Node &n, const QString &v) const;
    void recordLeaf(const Frame &f, const QString &v);
    void endRecord(Record &r);
    void endItem(Record &item);
    void refer(QHash<QString, Finding> &refs, const Record &r, const QString &key, const QString &rule);
    Finding at(const Record &r, const QString &key, const QString &rule) const;
    void flush(Record &r);

    const FileLayout &m_layout;
    Month &m_month;
    QList<Finding> *m_out;
    const std::function<void()> &m_poll;
    std::vector<Frame> m_stack;
    Record m_record; // depth-1 record
    Record m_item;   // entry item inside a record
    bool m_inItem = false;
    QSet<QString> m_entryNumbers, m_reconciliationNumbers, m_creditorNumbers;
    QSet<QString> m_recordTexts; // commitments and withholdings as written, to find one written twice
};


} // namespace detail
} // namespace validate
