/*
 * Writes the accounting-entries file. For each entry of the month it writes one LancamentoContabil
 * per header, holding one LancamentoContabilItem per grouped row of each current-account kind the
 * entry uses. writeLancamentosContabeis reads the PCASP engine's select and group fragments, the
 * amount column types and the entry source. writeEntries then picks one of three ItemSource
 * strategies and walks the entries in order, handing each kind's rows to ItemContext::write. Along
 * the way it logs unknown kinds, entries split into several headers and class 3 lines left out,
 * all through ItemContext::error. The status rows of both elements are opened and closed around
 * the work.
 */
#include "export/entries/LancamentosContabeis.h"

#include <QHash>

#include <memory>

#include "data/HostDatabase.h"
#include "export/ElementWriter.h"
#include "export/RunContext.h"
#include "export/SagresXml.h"
#include "court/ValueForms.h"
#include "export/entries/EntrySource.h"
#include "export/entries/EntryStatements.h"
#include "export/entries/ItemGrouping.h"
#include "export/entries/ItemWriter.h"
#include "pcasp/PcaspEngine.h"

namespace {

const QString Element = QStringLiteral("LancamentoContabil");
const QString ItemElement = QStringLiteral("LancamentoContabilItem");
const QString FileBase = QStringLiteral("LancamentosContabeis");
const QString Tipo = QStringLiteral("LANÇAMENTO CONTÁBIL");
const QString DiarioRazao = QStringLiteral("CORRIJA NO MODULO \"DIÁRIO RAZÃO\", Nº SAGRES = ");

// Checks of this file beyond those of the item writers.
constexpr int SeqUnknownKind = 22;
constexpr int SeqSplitEntry = 23;
constexpr int SeqOutOfClass = 24;

// The engine's column and grouping fragments of every writer's kind.
struct Fragments {
    // Indexed by kind code, 0 to 21, hence 22 slots. Kinds 0 and 21 share engine kind 21 and so
    // hold the same texts.
    QString select[22];
    QString group[22];
};

Fragments fragmentsOf(const PcaspEngine &pcasp, const QString &estado)
{
    Fragments f;
    for (const ItemKind &k : itemKinds()) {
        // "S" asks the engine for the select fragment and "G" for the group fragment of the kind's
        // engine kind.
        f.select[k.code] = pcasp.GetCampos(k.engineKind, QStringLiteral("S")).toString();
        f.group[k.code] = pcasp.GetCampos(k.engineKind, QStringLiteral("G")).toString();
        // Without them every item statement would be refused by the server
        // halfway through the file: say so before the file starts.
        if (f.select[k.code].trimmed().isEmpty() || f.group[k.code].trimmed().isEmpty())
            throw RunFailure{
                QStringLiteral("O plano de contas PCASP do estado \"") + pcasp.GetUFPlano()
                + QStringLiteral("\" não informa as colunas dos itens de conta corrente (tipo ")
                + QString::number(k.engineKind)
                + QStringLiteral(") do arquivo LancamentosContabeis.xml, que não pode ser gerado.\r\r"
                                 "Verifique na base TCE_PCASP.FDB a linha do estado \"")
                + estado + QStringLiteral("\" na tabela ESTADOS_PCASP (UTILIZA_PLANO_PADRAO).")};
    }
    return f;
}

// Where the items of an (entry, kind) pair come from.
class ItemSource {
public:
    virtual ~ItemSource() = default;
    // Called once per entry, kind and header, in entry order. An implementation may keep the
    // current entry's results between calls.
    virtual QList<ItemRow> rows(const ItemKind &kind, qint64 seq) = 0;
};

// One statement per pair, as the host's own module reads them.
class PerEntrySource : public ItemSource {
public:
    PerEntrySource(RunContext &run, const Fragments &f, const EntryStatements &sql) : m_run(run), m_f(f), m_sql(sql) {}

    QList<ItemRow> rows(const ItemKind &kind, qint64 seq) override
    {
        // Nothing is kept, so every header of a split entry runs the statement again.
        const std::unique_ptr<RowStream> s =
            m_run.stream(m_sql.perEntryItems(kind, m_f.select[kind.code], m_f.group[kind.code], seq));
        return allRows(*s);
    }

private:
    RunContext &m_run;
    const Fragments &m_f;
    const EntryStatements &m_sql;
};

// One statement for the whole month per set of kinds that share shape and
// fragments (at most one per kind), opened when one of its kinds first
// appears and merged in entry order. The rows of the entry at hand are kept
// for the entry's further headers.
class SetSource : public ItemSource {
public:
    SetSource(RunContext &run, const Fragments &f, const EntryStatements &sql, qint64 first, qint64 last)
        : m_run(run), m_sql(sql), m_first(first), m_last(last)
    {
        // Each kind joins the first group whose first kind has the same shape and the same select
        // and group fragments; otherwise it starts a new group. Kinds 0 and 21 always end in one
        // group.
        for (const ItemKind &k : itemKinds()) {
            int g = 0;
            while (g < m_groups.size()) {
                const ItemKind &other = *m_groups[g].kinds.first();
                if (other.shape == k.shape && f.select[other.code] == f.select[k.code]
                    && f.group[other.code] == f.group[k.code])
                    break;
                ++g;
            }
            if (g == m_groups.size())
                m_groups.append(Group{{}, f.select[k.code], f.group[k.code], nullptr});
            m_groups[g].kinds << &k;
            m_groupOf[k.code] = g;
        }
    }

    QList<ItemRow> rows(const ItemKind &kind, qint64 seq) override
    {
        // Only the current entry is cached, so a different seq drops it.
        if (seq != m_seq) {
            m_entry.clear();
            m_seq = seq;
        }
        const auto kept = m_entry.constFind(kind.code);
        if (kept != m_entry.constEnd())
            return kept.value();
        Group &g = m_groups[m_groupOf[kind.code]];
        if (!g.cursor)
            g.cursor = std::make_shared<EntryCursor>(
                m_run.stream(m_sql.setItems(g.kinds, g.select, g.group, m_first, m_last)));
        // Every kind of the group gets a list, empty if the entry has no rows for it. A later call
        // for a sibling kind of this entry is then answered from the cache instead of taking from
        // the cursor again.
        for (const ItemKind *k : g.kinds)
            m_entry.insert(k->code, {});
        for (const ItemRow &row : g.cursor->take(seq)) {
            // Rows whose ESPECIFIC code no kind knows are dropped here.
            const ItemKind *k = itemKindOf(codeText(row.value(QStringLiteral("ESPECIFIC"))));
            if (k)
                m_entry[k->code].append(row);
        }
        return m_entry.value(kind.code);
    }

private:
    struct Group {
        QList<const ItemKind *> kinds;
        QString select, group;
        std::shared_ptr<EntryCursor> cursor;
    };

    RunContext &m_run;
    const EntryStatements &m_sql;
    qint64 m_first, m_last;
    QList<Group> m_groups;
    int m_groupOf[22] = {};
    qint64 m_seq = -1;
    QHash<int, QList<ItemRow>> m_entry;
};

// Every kind's items from one read of the lines of the month's entries,
// grouped on the client; the lines of the entry at hand are kept for its
// further kinds and headers.
class OnePassSource : public ItemSource {
public:
    // m_grouping is declared before m_cursor, so it is already set when the cursor's statement
    // asks it for its expressions. Members are initialised in declaration order.
    OnePassSource(RunContext &run, std::unique_ptr<ItemGrouping> grouping, const EntryStatements &sql, qint64 first,
                  qint64 last)
        : m_grouping(std::move(grouping)),
          m_cursor(run.stream(sql.itemLines(m_grouping->expressions(), first, last)))
    {
    }

    QList<ItemRow> rows(const ItemKind &kind, qint64 seq) override
    {
        if (seq != m_seq) {
            // The entry's lines are taken once. Each kind is then grouped lazily and cached, so it
            // is grouped at most once per entry, however many headers ask for it.
            m_lines = m_cursor.take(seq);
            m_items.clear();
            m_seq = seq;
        }
        auto kept = m_items.constFind(kind.code);
        if (kept == m_items.constEnd())
            kept = m_items.insert(kind.code, m_grouping->items(kind, m_lines));
        return kept.value();
    }

private:
    std::unique_ptr<ItemGrouping> m_grouping;
    EntryCursor m_cursor;
    qint64 m_seq = -1;
    QList<ItemRow> m_lines;
    QHash<int, QList<ItemRow>> m_items;
};

// historicoRegiContabil: the description, cleaned, never shorter than 40.
QString history(const QVariant &discri)
{
    // Fifty characters long, so any text under 40 ends at 50 or more: "PAGAMENTO" (9 characters)
    // becomes 59.
    const QString complement = QStringLiteral(" COMPLEMENTO DE HISTORICO COMPLEMENTO DE HISTORICO");
    QString text;
    if (!discri.isNull())
        text = cleanText(removeLineBreaks(discri.toString().left(150)));
    // The fixed text keeps its accents: only texts of the host are cleaned.
    if (text.isNull())
        return QStringLiteral("HISTÓRICO NÃO INFORMADO") + complement;
    if (text.size() < 40)
        text += complement;
    // The text rule over the whole: a description the cleaning empties would
    // leave the complement's leading space first.
    return sagresText(text);
}

void writeHeader(SagresXmlWriter &xml, const EntryHeader &h, const QString &sequencia, const QString &historico)
{
    // Opens LancamentoContabil without closing it. writeEntries writes the items inside and then
    // closes the element itself.
    xml.startElement(Element);
    xml.textElement(QStringLiteral("numeroRegiOuLancamento"), codeForm(sequencia, 8));
    xml.textElement(QStringLiteral("dataRegiOuLancamento"), dateForm(h.datae));
    xml.textElement(QStringLiteral("tipoLancContabil"), h.tipoLanc);
    xml.textElement(QStringLiteral("tipoMoviContabil"), h.tipo);
    xml.textElement(QStringLiteral("historicoRegiContabil"), historico);
    xml.textElement(QStringLiteral("codigoUnidOrcamentaria"), codeForm(h.codlo.toString(), 6));
}

// A code no writer knows: its lines reach no item, so the user is told
// which account of the chart to correct.
void logUnknownKind(ItemContext &ctx, const QString &sequencia, const QString &code, const QList<ItemRow> &lines)
{
    QStringList accounts;
    for (const ItemRow &l : lines)
        if (codeText(l.value(QStringLiteral("ESPECIFIC"))) == code)
            accounts << l.text(QStringLiteral("BALCO"));
    // One error per line of the unknown code, each naming its BALCO. With no such line, a single
    // error with an empty account is logged.
    if (accounts.isEmpty())
        accounts << QString();
    for (const QString &balco : accounts)
        ctx.error(SeqUnknownKind, Tipo, balco,
                  QStringLiteral("TIPO DE CONTA CORRENTE \"") + code
                      + QStringLiteral("\" DESCONHECIDO, LINHAS FORA DO ARQUIVO, Nº SAGRES = ") + sequencia
                      + QStringLiteral(" CONTA = ") + balco,
                  QStringLiteral("CORRIJA O TIPO DE CONTA CORRENTE (ESPECIFIC) DA CONTA ") + balco
                      + QStringLiteral(" NO PLANO DE CONTAS DO TCE: INFORME UM CÓDIGO DE (0) A (21) E GERE "
                                       "NOVAMENTE O DIÁRIO"));
}

void logSplitEntry(ItemContext &ctx, const QString &sequencia, qsizetype headers)
{
    // Logged once per entry, with the number of headers the entry produced.
    ctx.error(SeqSplitEntry, Tipo, sequencia,
              QStringLiteral("LANÇAMENTO GERADO ") + QString::number(headers)
                  + QStringLiteral(" VEZES: SUAS LINHAS DIFEREM EM ESTORNO, DATA, CLASSE OU UNIDADE, Nº SAGRES = ")
                  + sequencia,
              DiarioRazao + sequencia
                  + QStringLiteral(": TODAS AS LINHAS DO LANÇAMENTO DEVEM TER O MESMO ESTORNO, DATA, CLASSE E UNIDADE"));
}

// Lines of class 3 in an entry sent outside December, of a kind no other line
// of the entry has: the entry leaves without them, and the user is told which.
void logOutOfClass(ItemContext &ctx, const QString &sequencia, const QStringList &codes, const QList<ItemRow> &lines)
{
    for (const ItemRow &l : lines) {
        const QString code = codeText(l.value(QStringLiteral("ESPECIFIC")));
        // Lines of a code the entry uses elsewhere are not reported.
        if (codes.contains(code))
            continue;
        const QString balco = l.text(QStringLiteral("BALCO"));
        ctx.error(SeqOutOfClass, Tipo, sequencia,
                  QStringLiteral("LINHA DE CLASSE 3 FORA DO ARQUIVO: SÓ DEZEMBRO ENVIA ESSA CLASSE, E O LANÇAMENTO "
                                 "SEGUE SEM ELA, Nº SAGRES = ")
                      + sequencia + QStringLiteral(" CONTA = ") + balco + QStringLiteral(" TIPO DE CONTA CORRENTE ")
                      + code,
                  DiarioRazao + sequencia
                      + QStringLiteral(": LANCE AS LINHAS DE CLASSE 3 (ENCERRAMENTO) EM UM LANÇAMENTO SÓ DELAS, OU "
                                       "CORRIJA A CLASSE DA LINHA"));
    }
}

bool writeEntries(RunContext &run, ItemContext &ctx, const EntryStatements &sql, const Fragments &f,
                  EntrySource &entries)
{
    // Lines of unknown kinds are looked for only when the chart has such accounts.
    std::unique_ptr<EntryCursor> unknown;
    // Both optional cursors are opened before the file begins and are read in step with the
    // entries.
    if (entries.unknownKinds())
        unknown = std::make_unique<EntryCursor>(run.stream(sql.unknownKindLines()));
    std::unique_ptr<EntryCursor> outOfClass;
    if (const QString statement = sql.outOfClassLines(); !statement.isEmpty())
        outOfClass = std::make_unique<EntryCursor>(run.stream(statement));
    std::unique_ptr<ItemSource> source;
    // The PerEntry plan queries each pair. Otherwise there is one pass over the month's lines when
    // ItemGrouping can group the fragments on the client, and failing that one statement per group
    // of kinds.
    if (run.options().statementPlan == StatementPlan::PerEntry)
        source = std::make_unique<PerEntrySource>(run, f, sql);
    else if (auto grouping = ItemGrouping::of(f.select, f.group))
        source = std::make_unique<OnePassSource>(run, std::move(grouping), sql, entries.firstSeq(), entries.lastSeq());
    else
        source = std::make_unique<SetSource>(run, f, sql, entries.firstSeq(), entries.lastSeq());

    SagresXmlWriter &xml = run.xml();
    QString error;
    if (!xml.begin(run.fileFolder(), SagresFileFrame::lancamentosContabeis(), run.header(), &error))
        throw RunFailure{error};

    const int total = int(entries.headerCount());
    int position = 0;
    run.stepProgress(position, total);
    bool wrote = false;
    EntrySummary entry;
    while (entries.next(&entry)) {
        const QString sequencia = QString::number(entry.seq);
        const QString historico = history(entry.discri);
        // Both cursors are taken for every entry, zero-value ones included, so they stay aligned
        // with the entries. Zero entries just log nothing.
        const QList<ItemRow> unknownLines = unknown ? unknown->take(entry.seq) : QList<ItemRow>();
        // A split entry is reported once, before any of its headers is written.
        if (entry.nonZero && entry.headers.size() > 1)
            logSplitEntry(ctx, sequencia, entry.headers.size());
        if (outOfClass) {
            const QList<ItemRow> left = outOfClass->take(entry.seq);
            if (entry.nonZero)
                logOutOfClass(ctx, sequencia, entry.codes, left);
        }

        for (const EntryHeader &h : std::as_const(entry.headers)) {
            // wrote becomes true for any header, even one of a zero-value entry whose element is
            // not written.
            wrote = true;
            if (entry.nonZero) {
                writeHeader(xml, h, sequencia, historico);
                // Every header of the entry writes the same codes and gets its rows from the same
                // source.
                for (const QString &code : std::as_const(entry.codes)) {
                    const ItemKind *kind = itemKindOf(code);
                    if (!kind) {
                        logUnknownKind(ctx, sequencia, code, unknownLines);
                        continue;
                    }
                    ctx.write(*kind, source->rows(*kind, entry.seq), sequencia);
                }
                xml.endElement();
            }
            // Progress moves per header, written or not, and so runs up to headerCount.
            run.stepProgress(++position, total);
            run.processEvents();
        }
    }
    // A failed commit throws instead of returning.
    if (!xml.commit(&error))
        throw RunFailure{error};
    return wrote;
}

} // namespace

bool writeLancamentosContabeis(RunContext &run)
{
    const std::shared_ptr<PcaspEngine> pcasp = run.pcaspEngine();
    if (!pcasp)
        throw RunFailure{QStringLiteral("O motor PCASP não está disponível: o arquivo LancamentosContabeis.xml não "
                                        "foi gerado.")};
    // Fragments are read before any status row is written, so a chart without them stops the run
    // with nothing marked.
    const Fragments fragments = fragmentsOf(*pcasp, run.dm().cliente(QStringLiteral("EST")).toString().trimmed());

    StatusList &status = run.status();
    status.writeStatus(Element, FileBase, 0, QStringLiteral("2"));
    run.setStatusLine(QStringLiteral("LANCAMENTO CONTABIL"));
    QString condition = QStringLiteral("1");
    run.processEvents();
    // The header row is opened and closed at once, with the upper bar's count as it stands.
    status.writeStatus(Element, FileBase, run.stepPosition(), QStringLiteral("1"));
    status.writeStatus(ItemElement, FileBase, 0, QStringLiteral("2"));
    run.setStatusLine(QStringLiteral("LANCAMENTO CONTABIL ITEM"));
    ItemContext ctx(run);

    QList<std::pair<QString, int>> types;
    // Each amount column's name and type go into the EntryStatements built below.
    for (const QSqlRecord &r : run.select(EntryStatements::amountTypes()))
        types.append({r.value(QStringLiteral("COLUNA")).toString(), r.value(QStringLiteral("TIPO")).toInt()});
    const EntryStatements sql(run.state(), EntryStatements::amountTypesOf(types));
    bool wrote = false;
    {
        // The entry source lives only in this block, so it is released before advanceOverall and
        // the final status.
        const std::unique_ptr<EntrySource> entries = run.options().statementPlan == StatementPlan::PerEntry
                                                         ? statementEntries(run, sql)
                                                         : monthLineEntries(run, sql);
        // With no headers no file is begun, and the condition becomes "3".
        if (entries->headerCount() > 0)
            wrote = writeEntries(run, ctx, sql, fragments, *entries);
        else
            condition = QStringLiteral("3");
    }

    run.advanceOverall();
    // A set error flag replaces both "1" and "3".
    if (!ctx.flag().trimmed().isEmpty())
        condition = ctx.flag();
    status.writeStatus(ItemElement, FileBase, run.stepPosition(), condition);
    run.processEvents();
    // A stop request is honoured only after the item status row has been written.
    if (run.state().stopping)
        throw RunStopped{};
    return wrote;
}
