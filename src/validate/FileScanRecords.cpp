/*
 * Turns each closed record and entry item of a scanned file into findings that need more than one
 * of its values, and notes the codes it names in the month's reference tables. endItem runs as an
 * item closes and adds its valorLancado to the enclosing m_record's debits or credits, so every
 * item must end before endRecord compares the two sums for LancamentoContabil. Findings gather on
 * the record's own list, and flush stamps each one with the host table, key and correction text of
 * m_record before moving it to m_out. refer keeps one finding per referenced value in a month
 * table, so a code named by many records yields a single entry.
 */
#include "validate/FileScan.h"

#include <QDate>
#include <QIODevice>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "court/ValueForms.h"

namespace validate {
namespace detail {

namespace {

// A reference no month's register sent is fixed in that register, not in
// the record naming it.
QString unsentFixOf(const QString &rule)
{
    // The fourteen-zero creditor has its own correction, the January supplier register, and is
    // tested before the table lookup below.
    if (rule == R::ZeroCreditor)
        return zeroCreditorFix();
    // Maps each unknown-reference rule to the register element that had to send the value;
    // CommitmentUnknown maps to Empenho. Any other rule gets null, so the result is empty and
    // refer keeps the host's correction.
    const char *registerElement = rule == R::CreditorUnknown    ? "Fornecedor"
                                  : rule == R::UnitUnknown      ? "UnidadeOrcamentaria"
                                  : rule == R::ProgrammeUnknown ? "Programa"
                                  : rule == R::ActionUnknown    ? "Acao"
                                  : rule == R::CommitmentUnknown ? "Empenho"
                                                                 : nullptr;
    return registerElement ? unsentFix(QLatin1String(registerElement)) : QString();
}

// The element's own name at the end of a path: "codigoReceOrcamentaria".
QString leafName(const QString &path)
{
    // Keeps the last segment, drops a bracketed index, then a namespace prefix:
    // "x/lan:codigoReceOrcamentaria[1]" becomes "lan:codigoReceOrcamentaria[1]", then
    // "lan:codigoReceOrcamentaria", then "codigoReceOrcamentaria".
    return path.section(QLatin1Char('/'), -1).section(QLatin1Char('['), 0, 0).section(QLatin1Char(':'), -1);
}

} // namespace

// Each stored value is a tuple of text, line and path below the record, as recordLeaf writes it.
// When the key was recorded the finding points at that leaf; when it is absent it points at the
// record itself with an empty value, so a rule on a missing child still has a place to point.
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
    // A missing key reads as a default tuple, hence an empty value.
    const QString v = std::get<0>(r.values.value(key));
    // Empty values name nothing; a value already in refs keeps its first finding, so later records
    // naming the same code add nothing.
    if (v.isEmpty() || refs.contains(v))
        return;
    Finding f = at(r, key, rule);
    // The host record is that of the record naming it.
    if (const HostSource *s = hostSourceOf(m_record.def ? m_record.def->name : QString())) {
        f.hostTable = s->table;
        // Read from m_record, not r: for an item that is the enclosing LancamentoContabil, whose
        // key locates the correction.
        const QString keyValue = std::get<0>(m_record.values.value(s->keyChild));
        // A host key is set only when the source names a key column and the record carried its key
        // child; Orcamento and PrestacaoContas have no key column.
        if (!s->keyColumn.isEmpty() && !keyValue.isEmpty())
            f.hostKey = hostKey(*s, keyValue);
        f.fix = s->fix;
    }
    // A reference the register failed to send is corrected in that register, so its text replaces
    // the host's.
    if (const QString unsent = unsentFixOf(rule); !unsent.isEmpty())
        f.fix = unsent;
    refs.insert(v, f);
}

void FileScan::flush(Record &r)
{
    // Items are flushed while m_record is still their entry, so their findings get the entry's
    // host table and key.
    const HostSource *s = hostSourceOf(m_record.def ? m_record.def->name : QString());
    for (Finding &f : r.findings) {
        if (s) {
            f.hostTable = s->table;
            const QString keyValue = std::get<0>(m_record.values.value(s->keyChild));
            if (!s->keyColumn.isEmpty() && !keyValue.isEmpty())
                f.hostKey = hostKey(*s, keyValue);
            f.fix = s->fix;
            // An empty creditor is a payable's under a unit 99: corrected in the payable.
            const QString child = leafName(f.path);
            const bool unitFault = child == QLatin1String("cpfCnpjCredor") && f.value.isEmpty();
            // A field-specific text, found by host element and leaf name, overrides the host's
            // text, except for an empty creditor number, which keeps the host's general text.
            if (const QString field = fieldFix(s->element, child); !field.isEmpty() && !unitFault)
                f.fix = field;
        }
        m_out->append(f);
    }
    // Cleared so a second flush of the same record appends nothing twice.
    r.findings.clear();
}

void FileScan::endItem(Record &item)
{
    const QString nature = std::get<0>(item.values.value(QStringLiteral("tipoNatuLancamento")));
    // Only sums in the exact money form are added; a malformed one already failed its leaf rule,
    // and cents relies on this form. "0000000001234.56" adds 123456 cents; natures other than 1
    // and 2 add nothing.
    static const QRegularExpression money(QStringLiteral("^\\d{13}\\.\\d{2}$"));
    const QString value = std::get<0>(item.values.value(QStringLiteral("valorLancado")));
    if (money.match(value).hasMatch()) {
        if (nature == QLatin1String("1"))
            m_record.debits += cents(value);
        else if (nature == QLatin1String("2"))
            m_record.credits += cents(value);
    }
    // Each commitment movement names a commitment that the month's register must have sent.
    const QString &k = item.kind;
    if (k == QLatin1String("EmissaoEmpenho") || k == QLatin1String("AnulacaoEmpenho")
        || k == QLatin1String("LiquidacaoEmpenho") || k == QLatin1String("PagamentoEmpenho"))
        refer(m_month.commitmentRefs, item, QStringLiteral("numeroEmpenho"), R::CommitmentUnknown);
    if (k == QLatin1String("CredorFornecedor") || k == QLatin1String("CreditosAPagar")) {
        // An invalid number has its finding already; fourteen zeros name the
        // creditor without number, the payroll pseudo-creditor January registers.
        const QString n = std::get<0>(item.values.value(QStringLiteral("cpfCnpjCredor")));
        if (n == Zeros14)
            refer(m_month.creditorRefs, item, QStringLiteral("cpfCnpjCredor"), R::ZeroCreditor);
        else if (cpfValid(n) || cnpjValid(n))
            refer(m_month.creditorRefs, item, QStringLiteral("cpfCnpjCredor"), R::CreditorUnknown);
    }
    // Appropriation items name a unit, programme and action, each kept once per month in its own
    // table.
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
    // A missing key yields an empty string.
    const auto value = [&](const char *key) { return std::get<0>(r.values.value(QString::fromLatin1(key))); };
    // shown, when given, replaces the leaf value as the finding's displayed value.
    const auto fail = [&](const char *key, const QString &rule, const QString &shown = QString()) {
        Finding f = at(r, QString::fromLatin1(key), rule);
        if (!shown.isEmpty())
            f.value = shown;
        r.findings.append(f);
    };
    // The seen set is a member, so duplicates are caught across every record of the file; empty
    // values are never counted, and each repeat after the first fails.
    const auto unique = [&](QSet<QString> &seen, const char *key) {
        const QString v = value(key);
        if (v.isEmpty())
            return;
        if (seen.contains(v))
            fail(key, R::Duplicate);
        else
            seen.insert(v);
    };

    // A commitment or a withholding written twice over, every value the same.
    // A reinforcement repeats the number of the commitment it reinforces, not
    // its date, value and description: it is no copy.
    if (name == QLatin1String("Empenho") || name == QLatin1String("RestosApagar") || name == QLatin1String("Retencao")
        || name == QLatin1String("RetencaoRP")) {
        // Keys are sorted so two records with the same values build the same text whatever the
        // hash order; 0x1F separates pairs and the record name leads, so a Retencao never matches
        // an Empenho.
        QStringList keys = r.values.keys();
        keys.sort();
        QString text = name;
        for (const QString &k : std::as_const(keys))
            text += QLatin1Char('\x1f') + k + QLatin1Char('=') + std::get<0>(r.values.value(k));
        // The first copy stays clean; each later identical copy fails on its number field.
        if (m_recordTexts.contains(text)) {
            const bool withholding = name.startsWith(QLatin1String("Retencao"));
            const char *number = name == QLatin1String("RestosApagar") ? "numeroRp" : "numeroEmpenho";
            fail(number, withholding ? R::DuplicateWithholding : R::DuplicateCommitment);
        } else {
            m_recordTexts.insert(text);
        }
    }

    if (name == QLatin1String("Empenho") || name == QLatin1String("RestosApagar")) {
        const bool rp = name == QLatin1String("RestosApagar");
        const char *number = rp ? "numeroRp" : "numeroEmpenho";
        const char *date = rp ? "dataEmisRp" : "dataEmisEmpenho";
        const QString d = value(date);
        // Checked only for a full ten-character date and a present year: dataEmisEmpenho
        // "2023-05-10" with anoEmisEmpenho "2022" fails, with "2023" passes.
        if (d.size() == 10 && !value("anoEmisEmpenho").isEmpty() && d.left(4) != value("anoEmisEmpenho"))
            fail("anoEmisEmpenho", R::CommitmentYear);
        const QString elem = value("codigoElemDespesa");
        // The sub-element must begin with the element: element "39" accepts "39001" and rejects
        // "30001". An empty element skips the check.
        if (!elem.isEmpty() && !value("codigoSubeDespesa").startsWith(elem))
            fail("codigoSubeDespesa", R::SubElement);
        // Fourteen zeros are the creditor without number, written on purpose
        // for the payroll and allowances and for a creditor the court keeps
        // under no number: linked, like the entries' creditors, to the
        // creditor of fourteen zeros January registers.
        const QString creditor = value("cpfCnpjCredor");
        if (creditor == Zeros14)
            refer(m_month.creditorRefs, r, QStringLiteral("cpfCnpjCredor"), R::ZeroCreditor);
        else if (cpfValid(creditor) || cnpjValid(creditor))
            refer(m_month.creditorRefs, r, QStringLiteral("cpfCnpjCredor"), R::CreditorUnknown);
        // The same unit, programme and action references an appropriation item makes.
        refer(m_month.unitRefs, r, QStringLiteral("codigoUnidOrcamentaria"), R::UnitUnknown);
        refer(m_month.programmeRefs, r, QStringLiteral("codigoPrograma"), R::ProgrammeUnknown);
        refer(m_month.actionRefs, r, QStringLiteral("codigoAcao"), R::ActionUnknown);
        (rp ? m_month.carriedOver : m_month.commitments).insert(value(number));
    } else if (name == QLatin1String("Retencao")) {
        // Withholdings are kept with their commitment number and a finding made ready under
        // WithholdingOrphan, held in m_month rather than reported here.
        m_month.withholdings.append({value("numeroEmpenho"), at(r, QStringLiteral("numeroEmpenho"), R::WithholdingOrphan)});
    } else if (name == QLatin1String("RetencaoRP")) {
        m_month.rpWithholdings.append({value("numeroEmpenho"), at(r, QStringLiteral("numeroEmpenho"), R::WithholdingOrphan)});
    } else if (name == QLatin1String("Fornecedor")) {
        const QString n = value("cpfCnpjCredor");
        const QString kind = value("tipoCredor");
        // The payroll pseudo-creditor is registered as fourteen zeros.
        const bool payroll = n == Zeros14 && value("nomeDenoOuRazaJuridica") == QLatin1String("FOLHA DE PAGAMENTO");
        // tipoCredor 1 needs a valid CPF, 2 a valid CNPJ, 3 any fourteen characters; other kinds
        // and the payroll pseudo-creditor pass. The shown value is the number followed by the kind
        // in parentheses.
        if (!payroll
            && ((kind == QLatin1String("1") && !cpfValid(n)) || (kind == QLatin1String("2") && !cnpjValid(n))
                || (kind == QLatin1String("3") && n.size() != 14)))
            fail("cpfCnpjCredor", R::CreditorKind, n + QStringLiteral(" (tipoCredor ") + kind + QLatin1Char(')'));
        unique(m_creditorNumbers, "cpfCnpjCredor");
        // Every creditor number is registered, an invalid or repeated one included.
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
        // Shown in whole units and two-digit cents: debits 12345 and credits 12300 read "D 123,45
        // C 123,00".
        if (r.debits != r.credits)
            fail("numeroRegiOuLancamento", R::Unbalanced,
                 QStringLiteral("D %1,%2 C %3,%4")
                     .arg(r.debits / 100)
                     .arg(r.debits % 100, 2, 10, QLatin1Char('0'))
                     .arg(r.credits / 100)
                     .arg(r.credits % 100, 2, 10, QLatin1Char('0')));
    }
    // Flushed last, so findings added above go out with the record's leaf findings.
    flush(r);
}

} // namespace detail
} // namespace validate
