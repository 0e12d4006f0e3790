#include "validate/Validator.h"

#include "validate/Layout.h"

#include "court/ValueForms.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <tuple>
#include <vector>

namespace validate {

QString Finding::textLine() const
{
    return file + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") + path + QStringLiteral(": ") + rule
           + QStringLiteral(": ") + value;
}

void SentBefore::merge(const SentBefore &o)
{
    creditorsKnown = creditorsKnown || o.creditorsKnown;
    commitments.unite(o.commitments);
    creditors.unite(o.creditors);
    units.unite(o.units);
    programmes.unite(o.programmes);
    actions.unite(o.actions);
}

namespace R {
const QString Unexpected = QStringLiteral("ELEMENTO INESPERADO");
const QString OutOfOrder = QStringLiteral("ELEMENTO FORA DE ORDEM");
const QString Missing = QStringLiteral("ELEMENTO OBRIGATÓRIO AUSENTE");
const QString Repeated = QStringLiteral("ELEMENTO REPETIDO");
const QString Namespace = QStringLiteral("NAMESPACE INCORRETO");
const QString Prefix = QStringLiteral("PREFIXO INCORRETO");
const QString StrayText = QStringLiteral("TEXTO FORA DE ELEMENTO SIMPLES");
const QString Attribute = QStringLiteral("ATRIBUTO NÃO PREVISTO");
const QString Malformed = QStringLiteral("XML MAL FORMADO");
const QString Declaration = QStringLiteral("DECLARAÇÃO XML INCORRETA");
const QString Root = QStringLiteral("RAIZ INCORRETA");
const QString Declarations = QStringLiteral("DECLARAÇÕES DE NAMESPACE DA RAIZ INCORRETAS");
const QString Empty = QStringLiteral("VALOR VAZIO");
const QString Width = QStringLiteral("LARGURA INCORRETA");
const QString DigitsOnly = QStringLiteral("SÓ DÍGITOS SÃO ACEITOS");
const QString Integer = QStringLiteral("INTEIRO INVÁLIDO");
const QString Decimal = QStringLiteral("NÚMERO INVÁLIDO");
const QString Money = QStringLiteral("VALOR MONETÁRIO INVÁLIDO");
const QString Date = QStringLiteral("DATA INVÁLIDA");
const QString NoDate = QStringLiteral("DATA NÃO INFORMADA");
const QString DateMonth = QStringLiteral("DATA FORA DO MÊS DE REFERÊNCIA");
const QString Year = QStringLiteral("ANO INVÁLIDO");
const QString ExerciseYear = QStringLiteral("ANO DIFERENTE DO EXERCÍCIO");
const QString Cpf = QStringLiteral("CPF INVÁLIDO");
const QString CpfCnpj = QStringLiteral("CPF/CNPJ INVÁLIDO");
const QString Enum = QStringLiteral("VALOR FORA DA LISTA");
const QString Constant = QStringLiteral("VALOR FIXO DIFERENTE");
const QString TooLong = QStringLiteral("TEXTO LONGO DEMAIS");
const QString TooShort = QStringLiteral("TEXTO CURTO DEMAIS");
const QString Unclean = QStringLiteral("CARACTERE NÃO ACEITO NO TEXTO");
const QString Account = QStringLiteral("CONTA CONTÁBIL INVÁLIDA");
const QString HeaderMonth = QStringLiteral("MÊS DIFERENTE DO PEDIDO");
const QString HeaderYear = QStringLiteral("ANO DIFERENTE DO PEDIDO");
const QString HeaderDiffers = QStringLiteral("CABEÇALHO DIFERENTE ENTRE OS ARQUIVOS DO MÊS");
const QString CreditorKind = QStringLiteral("CPF/CNPJ NÃO CONFERE COM O TIPO DO CREDOR");
const QString ZeroCreditor = QStringLiteral("CREDOR SEM CPF/CNPJ FORA DA FOLHA DE PESSOAL");
const QString CommitmentYear = QStringLiteral("ANO DO EMPENHO DIFERENTE DO ANO DA DATA DE EMISSÃO");
const QString SubElement = QStringLiteral("SUBELEMENTO DE OUTRO ELEMENTO DE DESPESA");
const QString Unbalanced = QStringLiteral("LANÇAMENTO COM DÉBITOS DIFERENTES DOS CRÉDITOS");
const QString CommitmentUnknown = QStringLiteral("EMPENHO NÃO ENVIADO NESTE MÊS NEM ANTES");
const QString CreditorUnknown = QStringLiteral("CREDOR NÃO CADASTRADO NESTE MÊS NEM ANTES");
const QString UnitUnknown = QStringLiteral("UNIDADE ORÇAMENTÁRIA NÃO CADASTRADA NESTE MÊS NEM ANTES");
const QString ProgrammeUnknown = QStringLiteral("PROGRAMA NÃO CADASTRADO NESTE MÊS NEM ANTES");
const QString ActionUnknown = QStringLiteral("AÇÃO NÃO CADASTRADA NESTE MÊS NEM ANTES");
const QString WithholdingOrphan = QStringLiteral("RETENÇÃO DE EMPENHO QUE NÃO ESTÁ NO ARQUIVO");
const QString Duplicate = QStringLiteral("NÚMERO REPETIDO");
} // namespace R

namespace {

const QString Zeros14 = QStringLiteral("00000000000000");

bool allDigits(const QString &v)
{
    if (v.isEmpty())
        return false;
    for (QChar c : v)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QDate isoDate(const QString &v)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!re.match(v).hasMatch())
        return {};
    return QDate::fromString(v, Qt::ISODate);
}

qint64 cents(const QString &money)
{
    // 13 digits, a dot, 2 digits: checked before.
    QString d = money;
    d.remove(QLatin1Char('.'));
    return d.toLongLong();
}

// The key as the host holds it: numbers without the zeros the file pads them with.
QString hostKey(const HostSource &s, const QString &fileValue)
{
    QString v = fileValue;
    if (s.numericKey && allDigits(v)) {
        while (v.size() > 1 && v.startsWith(QLatin1Char('0')))
            v.remove(0, 1);
    }
    return s.keyColumn + QStringLiteral(" = ") + v;
}

struct Located {
    QString value;
    Finding where;
};

// Everything the three files of one month declare and name.
struct Month {
    int month = 0;
    QString year;
    QString headerFile;
    QStringList header; // the seven values of the first header read

    QSet<QString> commitments, carriedOver, creditors, units, programmes, actions;
    QHash<QString, Finding> commitmentRefs, creditorRefs, unitRefs, programmeRefs, actionRefs;
    QList<Located> withholdings, rpWithholdings;
};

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
    void recordLeaf(const Frame &f, const QString &v);
    void endRecord(Record &r);
    void endItem(Record &item);
    void endHeader(const Frame &f);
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
    QStringList m_header;
    QSet<QString> m_entryNumbers, m_reconciliationNumbers, m_creditorNumbers;
};

QString FileScan::path() const
{
    QString p;
    for (const Frame &f : m_stack)
        p += QLatin1Char('/') + f.segment;
    return p;
}

void FileScan::report(qint64 line, const QString &p, const QString &rule, const QString &value)
{
    Finding f;
    f.file = m_layout.fileName;
    f.line = line;
    f.path = p;
    f.rule = rule;
    f.value = value;
    if (m_inItem)
        m_item.findings.append(f);
    else if (m_stack.size() >= 2 && m_record.def)
        m_record.findings.append(f);
    else
        m_out->append(f);
}

void FileScan::checkFrame(QXmlStreamReader &xml)
{
    // The root: its name, namespace and declarations in their order.
    const QString expected = m_layout.rootName;
    if (xml.name() != expected || xml.namespaceUri() != m_layout.rootNs || !xml.prefix().isEmpty())
        report(xml.lineNumber(), QLatin1Char('/') + xml.qualifiedName().toString(), R::Root,
               QStringLiteral("{%1}%2").arg(xml.namespaceUri().toString(), xml.qualifiedName().toString()));
    QStringList found, wanted;
    for (const QXmlStreamNamespaceDeclaration &d : xml.namespaceDeclarations())
        found << (d.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + d.prefix().toString())
                     + QLatin1Char('=') + d.namespaceUri().toString();
    for (const auto &d : m_layout.declarations)
        wanted << (d.first.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + d.first) + QLatin1Char('=')
                      + d.second;
    if (found != wanted)
        report(xml.lineNumber(), QLatin1Char('/') + expected, R::Declarations, found.join(QLatin1Char(' ')));
}

void FileScan::start(QXmlStreamReader &xml)
{
    const qint64 line = xml.lineNumber();
    if (m_stack.empty()) {
        checkFrame(xml);
        Frame f;
        f.def = &m_layout.root;
        f.segment = m_layout.rootName;
        f.line = line;
        m_stack.push_back(f);
        return;
    }
    Frame &parent = m_stack.back();
    const QString name = xml.name().toString();
    const Node *def = parent.def;
    const auto skip = [&](const QString &rule) {
        report(line, path() + QLatin1Char('/') + xml.qualifiedName().toString(), rule, xml.qualifiedName().toString());
        xml.skipCurrentElement();
    };
    if (parent.skipped) {
        xml.skipCurrentElement();
        return;
    }
    if (def->isLeaf()) {
        skip(R::Unexpected);
        return;
    }
    int index = -1;
    for (int i = 0; i < int(def->children.size()); ++i)
        if (def->children[i].name == name) {
            if (index < 0 || i >= parent.next)
                index = i;
            if (i >= parent.next)
                break;
        }
    if (index < 0) {
        skip(R::Unexpected);
        return;
    }
    if (def->choice) {
        if (++parent.chosen > 1) {
            skip(R::Repeated);
            return;
        }
    } else if (index == parent.last) {
        if (!def->children[index].repeats) {
            skip(R::Repeated);
            return;
        }
    } else if (index < parent.next) {
        skip(R::OutOfOrder);
        return;
    } else {
        for (int k = parent.next; k < index; ++k)
            if (!def->children[k].optional && !(k == parent.last))
                report(line, path() + QLatin1Char('/') + def->children[k].name, R::Missing, def->children[k].name);
        parent.next = index + 1;
        parent.last = index;
    }
    const Node &child = def->children[index];
    Frame f;
    f.def = &child;
    f.line = line;
    f.segment = xml.qualifiedName().toString();
    if (child.repeats)
        f.segment += QStringLiteral("[%1]").arg(++parent.counts[&child]);
    m_stack.push_back(f);

    // The layout carries every value as element text.
    for (const QXmlStreamAttribute &a : xml.attributes())
        report(line, path(), R::Attribute, a.qualifiedName().toString() + QLatin1Char('=') + a.value().toString());
    const QString wantedPrefix = child.ns == m_layout.rootNs ? QString() : child.ns;
    if (xml.namespaceUri() != child.ns)
        report(line, path(), R::Namespace, xml.namespaceUri().toString());
    else if (xml.prefix() != wantedPrefix)
        report(line, path(), R::Prefix, xml.prefix().toString());

    if (m_stack.size() == 2) {
        m_record = Record();
        m_record.def = &child;
        m_record.path = path();
        m_record.line = line;
    } else if (child.name == QLatin1String("LancamentoContabilItem")) {
        m_item = Record();
        m_item.def = &child;
        m_item.path = path();
        m_item.line = line;
        m_inItem = true;
    } else if (m_inItem && m_stack.size() >= 2 && m_stack[m_stack.size() - 2].def->choice) {
        m_item.kind = child.name;
    }
}

QString FileScan::leafRule(const Node &n, const QString &v) const
{
    switch (n.form) {
    case Form::None:
        return {};
    case Form::Text:
        if (n.values.contains(v))
            return {};
        if (v.isEmpty() && n.minLength > 0)
            return R::Empty;
        if (n.width > 0 && v.size() > n.width)
            return R::TooLong;
        if (v.size() < n.minLength)
            return R::TooShort;
        // The writers' own rule, so that the two never part ways.
        if (!isSagresText(v))
            return R::Unclean;
        return {};
    case Form::FreeText:
        if (v.trimmed().isEmpty() && n.minLength > 0)
            return R::Empty;
        if (n.width > 0 && v.size() > n.width)
            return R::TooLong;
        return {};
    case Form::Digits:
        if (v.isEmpty())
            return R::Empty;
        if (!allDigits(v))
            return R::DigitsOnly;
        if (v.size() != n.width)
            return R::Width;
        return {};
    case Form::DigitsUpTo:
        if (v.isEmpty())
            return R::Empty;
        if (!allDigits(v))
            return R::DigitsOnly;
        if (v.size() > n.width)
            return R::Width;
        return {};
    case Form::Integer: {
        static const QRegularExpression re(QStringLiteral("^(0|[1-9]\\d{0,8})$"));
        return re.match(v).hasMatch() ? QString() : R::Integer;
    }
    case Form::Decimal: {
        static const QRegularExpression re(QStringLiteral("^(0|[1-9]\\d*)(,\\d+)?$"));
        return re.match(v).hasMatch() ? QString() : R::Decimal;
    }
    case Form::Money: {
        static const QRegularExpression re(QStringLiteral("^\\d{13}\\.\\d{2}$"));
        return re.match(v).hasMatch() ? QString() : R::Money;
    }
    case Form::Date:
    case Form::DateInMonth: {
        if (v == QLatin1String("1899-12-30"))
            return R::NoDate;
        const QDate d = isoDate(v);
        if (!d.isValid())
            return R::Date;
        if (n.form == Form::DateInMonth && m_month.month > 0 && !m_month.year.isEmpty()
            && (d.month() != m_month.month || QString::number(d.year()) != m_month.year))
            return R::DateMonth;
        return {};
    }
    case Form::Year:
    case Form::ExerciseYear: {
        static const QRegularExpression re(QStringLiteral("^(19|20)\\d{2}$"));
        if (!re.match(v).hasMatch())
            return R::Year;
        if (n.form == Form::ExerciseYear && !m_month.year.isEmpty() && v != m_month.year)
            return R::ExerciseYear;
        return {};
    }
    case Form::Cpf:
        return cpfValid(v) ? QString() : R::Cpf;
    case Form::CpfCnpj:
        return cpfValid(v) || cnpjValid(v) ? QString() : R::CpfCnpj;
    case Form::Creditor:
        return v == Zeros14 || cpfValid(v) || cnpjValid(v) ? QString() : R::CpfCnpj;
    case Form::Enum:
        return n.values.contains(v) ? QString() : R::Enum;
    case Form::Constant:
        return v == n.values.value(0) ? QString() : R::Constant;
    case Form::BankAccount: {
        if (v.isEmpty())
            return R::Empty;
        if (!allDigits(v.chopped(1)) || !(v.back().isDigit() || v.back() == QLatin1Char('X')))
            return R::DigitsOnly;
        return v.size() != n.width ? R::Width : QString();
    }
    case Form::Account:
        if (!allDigits(v))
            return R::Account;
        return v.size() > n.width ? R::Account : QString();
    }
    return {};
}

void FileScan::recordLeaf(const Frame &f, const QString &v)
{
    Record &r = m_inItem ? m_item : m_record;
    if (!r.def)
        return;
    // The key leaves out the record, the choice and the current-account
    // element; the path kept is the qualified one below the record.
    size_t at = 1;
    if (m_inItem)
        for (size_t i = 0; i < m_stack.size(); ++i)
            if (m_stack[i].def == r.def)
                at = i;
    QString key, below;
    for (size_t i = at + 1; i < m_stack.size(); ++i) {
        const Frame &s = m_stack[i];
        below += QLatin1Char('/') + s.segment;
        if (s.def->choice || (m_inItem && s.def->name == r.kind))
            continue;
        if (!key.isEmpty())
            key += QLatin1Char('/');
        key += s.def->name;
    }
    r.values.insert(key, {v, f.line, below});
}

void FileScan::checkLeaf(const Frame &f)
{
    const QString &v = f.text;
    const QString rule = leafRule(*f.def, v);
    if (!rule.isEmpty())
        report(f.line, path(), rule, v);
    if (m_stack.size() > 2)
        recordLeaf(f, v);
}

Finding FileScan::at(const Record &r, const QString &key, const QString &rule) const
{
    Finding f;
    f.file = m_layout.fileName;
    const auto it = r.values.constFind(key);
    f.line = it == r.values.constEnd() ? r.line : std::get<1>(*it);
    f.path = it == r.values.constEnd() ? r.path : r.path + std::get<2>(*it);
    f.rule = rule;
    f.value = it == r.values.constEnd() ? QString() : std::get<0>(*it);
    return f;
}

void FileScan::refer(QHash<QString, Finding> &refs, const Record &r, const QString &key, const QString &rule)
{
    const QString v = std::get<0>(r.values.value(key));
    if (v.isEmpty() || refs.contains(v))
        return;
    Finding f = at(r, key, rule);
    // The host record is that of the record naming it.
    if (const HostSource *s = hostSourceOf(m_record.def ? m_record.def->name : QString())) {
        f.hostTable = s->table;
        const QString keyValue = std::get<0>(m_record.values.value(s->keyChild));
        if (!s->keyColumn.isEmpty() && !keyValue.isEmpty())
            f.hostKey = hostKey(*s, keyValue);
        f.fix = s->fix;
    }
    refs.insert(v, f);
}

void FileScan::flush(Record &r)
{
    const HostSource *s = hostSourceOf(m_record.def ? m_record.def->name : QString());
    for (Finding &f : r.findings) {
        if (s) {
            f.hostTable = s->table;
            const QString keyValue = std::get<0>(m_record.values.value(s->keyChild));
            if (!s->keyColumn.isEmpty() && !keyValue.isEmpty())
                f.hostKey = hostKey(*s, keyValue);
            f.fix = s->fix;
        }
        m_out->append(f);
    }
    r.findings.clear();
}

void FileScan::endItem(Record &item)
{
    const QString nature = std::get<0>(item.values.value(QStringLiteral("tipoNatuLancamento")));
    static const QRegularExpression money(QStringLiteral("^\\d{13}\\.\\d{2}$"));
    const QString value = std::get<0>(item.values.value(QStringLiteral("valorLancado")));
    if (money.match(value).hasMatch()) {
        if (nature == QLatin1String("1"))
            m_record.debits += cents(value);
        else if (nature == QLatin1String("2"))
            m_record.credits += cents(value);
    }
    const QString &k = item.kind;
    if (k == QLatin1String("EmissaoEmpenho") || k == QLatin1String("AnulacaoEmpenho")
        || k == QLatin1String("LiquidacaoEmpenho") || k == QLatin1String("PagamentoEmpenho"))
        refer(m_month.commitmentRefs, item, QStringLiteral("numeroEmpenho"), R::CommitmentUnknown);
    if (k == QLatin1String("CredorFornecedor") || k == QLatin1String("CreditosAPagar")) {
        // An invalid number has its finding already; fourteen zeros are the
        // payroll pseudo-creditor, registered like any other.
        const QString n = std::get<0>(item.values.value(QStringLiteral("cpfCnpjCredor")));
        if (cpfValid(n) || cnpjValid(n) || n == Zeros14)
            refer(m_month.creditorRefs, item, QStringLiteral("cpfCnpjCredor"), R::CreditorUnknown);
    }
    if (k == QLatin1String("DotacaoOrcamentaria") || k == QLatin1String("AltDotacaoOrcamentaria")) {
        refer(m_month.unitRefs, item, QStringLiteral("codigoUnidOrcamentaria"), R::UnitUnknown);
        refer(m_month.programmeRefs, item, QStringLiteral("codigoPrograma"), R::ProgrammeUnknown);
        refer(m_month.actionRefs, item, QStringLiteral("codigoAcao"), R::ActionUnknown);
    }
    flush(item);
}

void FileScan::endRecord(Record &r)
{
    const QString name = r.def->name;
    const auto value = [&](const char *key) { return std::get<0>(r.values.value(QString::fromLatin1(key))); };
    const auto fail = [&](const char *key, const QString &rule, const QString &shown = QString()) {
        Finding f = at(r, QString::fromLatin1(key), rule);
        if (!shown.isEmpty())
            f.value = shown;
        r.findings.append(f);
    };
    const auto unique = [&](QSet<QString> &seen, const char *key) {
        const QString v = value(key);
        if (v.isEmpty())
            return;
        if (seen.contains(v))
            fail(key, R::Duplicate);
        else
            seen.insert(v);
    };

    if (name == QLatin1String("Empenho") || name == QLatin1String("RestosApagar")) {
        const bool rp = name == QLatin1String("RestosApagar");
        const char *number = rp ? "numeroRp" : "numeroEmpenho";
        const char *date = rp ? "dataEmisRp" : "dataEmisEmpenho";
        const QString d = value(date);
        if (d.size() == 10 && !value("anoEmisEmpenho").isEmpty() && d.left(4) != value("anoEmisEmpenho"))
            fail("anoEmisEmpenho", R::CommitmentYear);
        const QString elem = value("codigoElemDespesa");
        if (!elem.isEmpty() && !value("codigoSubeDespesa").startsWith(elem))
            fail("codigoSubeDespesa", R::SubElement);
        if (value("cpfCnpjCredor") == Zeros14) {
            static const QStringList personnel{"01", "03", "04", "05", "10", "11", "16", "92"};
            static const QStringList allowances{"18", "46", "48"};
            const QString cat = value("codigoCateEconomica"), grp = value("codigoNatuDespesa");
            const bool payroll = cat == QLatin1String("3")
                                 && ((grp == QLatin1String("1") && personnel.contains(elem))
                                     || (grp == QLatin1String("3") && allowances.contains(elem)));
            if (!payroll)
                fail("cpfCnpjCredor", R::ZeroCreditor);
        } else if (cpfValid(value("cpfCnpjCredor")) || cnpjValid(value("cpfCnpjCredor"))) {
            refer(m_month.creditorRefs, r, QStringLiteral("cpfCnpjCredor"), R::CreditorUnknown);
        }
        refer(m_month.unitRefs, r, QStringLiteral("codigoUnidOrcamentaria"), R::UnitUnknown);
        refer(m_month.programmeRefs, r, QStringLiteral("codigoPrograma"), R::ProgrammeUnknown);
        refer(m_month.actionRefs, r, QStringLiteral("codigoAcao"), R::ActionUnknown);
        (rp ? m_month.carriedOver : m_month.commitments).insert(value(number));
    } else if (name == QLatin1String("Retencao")) {
        m_month.withholdings.append({value("numeroEmpenho"), at(r, QStringLiteral("numeroEmpenho"), R::WithholdingOrphan)});
    } else if (name == QLatin1String("RetencaoRP")) {
        m_month.rpWithholdings.append({value("numeroEmpenho"), at(r, QStringLiteral("numeroEmpenho"), R::WithholdingOrphan)});
    } else if (name == QLatin1String("Fornecedor")) {
        const QString n = value("cpfCnpjCredor");
        const QString kind = value("tipoCredor");
        // The payroll pseudo-creditor is registered as fourteen zeros.
        const bool payroll = n == Zeros14 && value("nomeDenoOuRazaJuridica") == QLatin1String("FOLHA DE PAGAMENTO");
        if (!payroll
            && ((kind == QLatin1String("1") && !cpfValid(n)) || (kind == QLatin1String("2") && !cnpjValid(n))
                || (kind == QLatin1String("3") && n.size() != 14)))
            fail("cpfCnpjCredor", R::CreditorKind, n + QStringLiteral(" (tipoCredor ") + kind + QLatin1Char(')'));
        unique(m_creditorNumbers, "cpfCnpjCredor");
        m_month.creditors.insert(n);
    } else if (name == QLatin1String("UnidadeOrcamentaria")) {
        m_month.units.insert(value("codigoUnidOrcamentaria"));
    } else if (name == QLatin1String("Programa")) {
        m_month.programmes.insert(value("codigoPrograma"));
    } else if (name == QLatin1String("Acao")) {
        m_month.actions.insert(value("codigoAcao"));
    } else if (name == QLatin1String("Ordenador")) {
        refer(m_month.unitRefs, r, QStringLiteral("codigoUnidOrcamentaria"), R::UnitUnknown);
    } else if (name == QLatin1String("ConciliacaoBancaria")) {
        unique(m_reconciliationNumbers, "numeroSequencial");
    } else if (name == QLatin1String("LancamentoContabil")) {
        unique(m_entryNumbers, "numeroRegiOuLancamento");
        if (r.debits != r.credits)
            fail("numeroRegiOuLancamento", R::Unbalanced,
                 QStringLiteral("D %1,%2 C %3,%4")
                     .arg(r.debits / 100)
                     .arg(r.debits % 100, 2, 10, QLatin1Char('0'))
                     .arg(r.credits / 100)
                     .arg(r.credits % 100, 2, 10, QLatin1Char('0')));
    }
    flush(r);
}

void FileScan::endHeader(const Frame &f)
{
    const QString ns = m_layout.rootNs == QLatin1String("aux") ? QString() : QStringLiteral("aux:");
    const QString headerPath = QLatin1Char('/') + m_layout.rootName + QStringLiteral("/PrestacaoContas");
    const QString year = m_header.value(4), month = m_header.value(5);
    if (m_month.header.isEmpty()) {
        m_month.header = m_header;
        m_month.headerFile = m_layout.fileName;
        if (m_month.year.isEmpty())
            m_month.year = year;
        else if (year != m_month.year)
            report(f.line, headerPath + QStringLiteral("/") + ns + QStringLiteral("anoReferencia"), R::HeaderYear, year);
        if (m_month.month == 0)
            m_month.month = month.toInt();
        else if (month.toInt() != m_month.month)
            report(f.line, headerPath + QStringLiteral("/") + ns + QStringLiteral("mesReferencia"), R::HeaderMonth, month);
    } else if (m_header != m_month.header) {
        report(f.line, headerPath, R::HeaderDiffers, m_header.join(QLatin1Char(' ')));
    }
}

void FileScan::end(QXmlStreamReader &xml)
{
    Q_UNUSED(xml);
    if (m_stack.empty())
        return;
    // The frame stays on the stack while it is checked: a finding builds its
    // path from the stack only when there is one.
    Frame &top = m_stack.back();
    const Node *def = top.def;
    if (def->isLeaf()) {
        checkLeaf(top);
        if (m_stack.size() == 3 && m_stack[1].def->name == QLatin1String("PrestacaoContas"))
            m_header << top.text;
    } else if (def->choice) {
        if (top.chosen == 0)
            report(top.line, path(), R::Missing, QStringLiteral("conta corrente"));
    } else {
        for (int k = top.next; k < int(def->children.size()); ++k)
            if (!def->children[k].optional && k != top.last)
                report(top.line, path() + QLatin1Char('/') + def->children[k].name, R::Missing,
                       def->children[k].name);
    }
    const Frame f = std::move(top);
    m_stack.pop_back();
    if (def->name == QLatin1String("PrestacaoContas") && m_stack.size() == 1)
        endHeader(f);
    if (m_inItem && def == m_item.def) {
        m_inItem = false;
        endItem(m_item);
        m_item = Record();
    } else if (m_stack.size() == 1 && m_record.def == def) {
        endRecord(m_record);
        m_record = Record();
    }
}

void FileScan::run(QIODevice *device)
{
    QXmlStreamReader xml(device);
    bool declarationSeen = false;
    unsigned tokens = 0;
    while (!xml.atEnd()) {
        if (m_poll && ++tokens % 4096 == 0)
            m_poll();
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            declarationSeen = true;
            if (xml.documentVersion() != QLatin1String("1.0")
                || xml.documentEncoding().compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0)
                report(xml.lineNumber(), QStringLiteral("/"), R::Declaration,
                       QStringLiteral("version=%1 encoding=%2")
                           .arg(xml.documentVersion().toString(), xml.documentEncoding().toString()));
            break;
        case QXmlStreamReader::StartElement:
            if (!declarationSeen) {
                report(xml.lineNumber(), QStringLiteral("/"), R::Declaration, QString());
                declarationSeen = true;
            }
            start(xml);
            break;
        case QXmlStreamReader::EndElement:
            end(xml);
            break;
        case QXmlStreamReader::Characters:
            if (!m_stack.empty()) {
                Frame &f = m_stack.back();
                if (f.def->isLeaf())
                    f.text += xml.text();
                else if (!xml.isWhitespace())
                    report(xml.lineNumber(), path(), R::StrayText, xml.text().toString().trimmed().left(60));
            }
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        if (m_record.def)
            flush(m_record);
        m_inItem = false;
        Finding f;
        f.file = m_layout.fileName;
        f.line = xml.lineNumber();
        f.path = path().isEmpty() ? QStringLiteral("/") : path();
        f.rule = R::Malformed;
        f.value = xml.errorString();
        m_out->append(f);
    }
}

// Registers of earlier months: read only the keys the rules need.
void collectKeys(QIODevice *device, SentBefore *into)
{
    QXmlStreamReader xml(device);
    QString record;
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2)
                record = xml.name().toString();
            else if (depth == 3) {
                const QString child = xml.name().toString();
                QSet<QString> *set = nullptr;
                if ((record == QLatin1String("Empenho") && child == QLatin1String("numeroEmpenho"))
                    || (record == QLatin1String("RestosApagar") && child == QLatin1String("numeroRp")))
                    set = &into->commitments;
                else if (record == QLatin1String("Fornecedor") && child == QLatin1String("cpfCnpjCredor"))
                    set = &into->creditors;
                else if (record == QLatin1String("UnidadeOrcamentaria") && child == QLatin1String("codigoUnidOrcamentaria"))
                    set = &into->units;
                else if (record == QLatin1String("Programa") && child == QLatin1String("codigoPrograma"))
                    set = &into->programmes;
                else if (record == QLatin1String("Acao") && child == QLatin1String("codigoAcao"))
                    set = &into->actions;
                if (set) {
                    set->insert(xml.readElementText());
                    --depth;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
}

} // namespace

bool Validator::collectSent(const QString &folder, SentBefore *into, QString *error)
{
    for (const QString &name : {QStringLiteral("CadastrosAuxiliares.xml"), QStringLiteral("EmpenhoseRP.xml")}) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
        collectKeys(&file, into);
    }
    return true;
}

SentBefore Validator::sentInEarlierFolders(const QString &folder, int month)
{
    SentBefore sent;
    sent.known = true;
    QDir parent(QFileInfo(QDir::cleanPath(folder)).dir());
    for (int m = 1; m < month; ++m) {
        QString ignored;
        if (!collectSent(parent.filePath(QString::number(m)), &sent, &ignored)) {
            sent.known = false;
            break;
        }
    }
    return sent;
}

Outcome Validator::validateFolder(const QString &folder, QList<Finding> *findings, QString *error,
                                  const SentBefore &given)
{
    Month month;
    month.month = m_options.month;
    month.year = m_options.year;
    const QDir dir(folder);
    QList<Finding> found;
    for (const FileLayout &layout : fileLayouts()) {
        QFile file(dir.filePath(layout.fileName));
        if (!file.exists()) {
            // A month without entries has no entries file; the other two
            // are always written.
            if (layout.fileName == QLatin1String("LancamentosContabeis.xml"))
                continue;
            if (error)
                *error = QStringLiteral("%1: arquivo não encontrado").arg(file.fileName());
            return Outcome::Unreadable;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
            return Outcome::Unreadable;
        }
        FileScan scan(layout, month, &found, m_options.poll);
        scan.run(&file);
        // A device that fails under the reader is no finding of the file.
        if (file.error() != QFileDevice::NoError) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
            return Outcome::Unreadable;
        }
    }
    m_month = month.month;
    m_year = month.year;

    // Rules across the files of the month and the months before.
    SentBefore before = given;
    if (month.month > 0) {
        const SentBefore folders = sentInEarlierFolders(folder, month.month);
        before.known = before.known || folders.known;
        before.merge(folders);
    }
    const auto unresolved = [&](const QHash<QString, Finding> &refs, const QSet<QString> &here,
                                const QSet<QString> &earlier, bool known) {
        QList<Finding> out;
        if (!known)
            return out;
        for (auto it = refs.constBegin(); it != refs.constEnd(); ++it)
            if (!here.contains(it.key()) && !earlier.contains(it.key()))
                out.append(it.value());
        return out;
    };
    QSet<QString> declaredCommitments = month.commitments;
    declaredCommitments.unite(month.carriedOver);
    QList<Finding> cross;
    cross << unresolved(month.commitmentRefs, declaredCommitments, before.commitments, before.known)
          << unresolved(month.creditorRefs, month.creditors, before.creditors, before.known || before.creditorsKnown)
          << unresolved(month.unitRefs, month.units, before.units, before.known)
          << unresolved(month.programmeRefs, month.programmes, before.programmes, before.known)
          << unresolved(month.actionRefs, month.actions, before.actions, before.known);
    // A tax withheld this month may be on a commitment sent in an earlier
    // month: like the other rules on earlier months, applied when they are known.
    const auto orphans = [&](const QList<Located> &withholdings, const QSet<QString> &here) {
        if (!before.known)
            return;
        for (const Located &w : withholdings)
            if (!w.value.isEmpty() && !here.contains(w.value) && !before.commitments.contains(w.value))
                cross << w.where;
    };
    orphans(month.withholdings, month.commitments);
    orphans(month.rpWithholdings, month.carriedOver);
    for (Finding &f : cross)
        if (f.hostTable.isEmpty())
            if (const HostSource *s = hostSourceOf(f.path.section(QLatin1Char('/'), 2, 2).section(QLatin1Char('['), 0, 0))) {
                f.hostTable = s->table;
                f.fix = s->fix;
            }
    found << cross;
    std::stable_sort(found.begin(), found.end(), [](const Finding &a, const Finding &b) {
        static const QStringList order{QStringLiteral("CadastrosAuxiliares.xml"),
                                       QStringLiteral("LancamentosContabeis.xml"), QStringLiteral("EmpenhoseRP.xml")};
        if (a.file != b.file)
            return order.indexOf(a.file) < order.indexOf(b.file);
        return a.line < b.line;
    });
    if (findings)
        *findings = found;
    return found.isEmpty() ? Outcome::Clean : Outcome::Findings;
}

} // namespace validate
