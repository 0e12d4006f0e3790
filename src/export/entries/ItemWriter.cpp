/*
 * Holds what the item writers share while one accounting-entries file is written, and writes each
 * item. ItemContext::write takes the grouped rows of one entry and kind, runs the kind's checks
 * around the zero-value rule, logs a reconciliation row and emits the item element. writeChildren
 * walks the kind's ItemChild tree. Checks report through error, which also sets the flag that
 * writeLancamentosContabeis reads for the final status.
 */
#include "export/entries/ItemWriter.h"

#include "data/HostDatabase.h"
#include "export/ElementWriter.h"
#include "export/RunContext.h"
#include "export/SagresXml.h"
#include "court/ValueForms.h"

namespace {

const QString DiarioRazao = QStringLiteral("CORRIJA NO MODULO \"DIÁRIO RAZÃO\", Nº SAGRES = ");

} // namespace

ItemContext::ItemContext(RunContext &run) : m_run(run), m_revenue(run.dm().connection())
{
}

QString ItemContext::year() const
{
    return m_run.state().exercicio;
}

void ItemContext::error(int seq, const QString &tipo, const QString &id, const QString &erro, const QString &solucao)
{
    m_run.logError(seq, tipo, id, erro, solucao);
    // The flag is never cleared here, so one error anywhere in the file still shows at the end.
    m_flag = QStringLiteral("0");
}

QString ItemContext::courtRevenueCode(const QString &codre)
{
    const QString code = m_revenue.courtRevenueCode(codre);
    // Only an empty map with an error message fails. A lookup that finds no code just returns what
    // the map gives.
    if (m_revenue.rowCount() == 0 && !m_revenue.lastError().isEmpty())
        throw RunFailure{m_revenue.lastError()};
    return code;
}

bool ItemContext::fonteKnown(const QString &codigo) const
{
    const CourtTables &tables = m_run.courtTables();
    // With no Fonte table loaded, every code passes.
    return !tables.has(CourtTables::Fonte) || tables.containsFonte(codigo);
}

void ItemContext::writeChildren(const QList<ItemChild> &children, const Item &item)
{
    SagresXmlWriter &xml = m_run.xml();
    for (const ItemChild &c : children) {
        // A child without nested children is a leaf, and its value is written as text. Otherwise
        // its own value is ignored, and the recursion opens an element around the nested ones.
        if (c.children.isEmpty()) {
            xml.textElement(c.element, c.value(item, *this));
            continue;
        }
        xml.startElement(c.element);
        writeChildren(c.children, item);
        xml.endElement();
    }
}

void ItemContext::write(const ItemKind &kind, const QList<ItemRow> &rows, const QString &sequencia)
{
    m_run.setStatusLine(kind.caption);
    const QString tipo = kind.codeText();
    const QString balcoColumn = QStringLiteral("BALCO");
    SagresXmlWriter &xml = m_run.xml();
    for (const ItemRow &row : rows) {
        // item refers to row, which lives in rows for the whole loop turn. empenho and
        // courtRevenue start empty and are filled below only for their extra.
        Item item{row, sequencia, tipo, QString(), QString()};
        for (const ItemCheck &check : kind.checks)
            if (check.beforeZeroRule)
                check.run(item, *this);
        const QVariant valor = row.value(QStringLiteral("VALOR"));
        bool exact = false;
        const QString cents = decimalForm(valor, 2, &exact);
        // Only a value that formats exactly to "0,00" is skipped, and a skipped row gets no
        // reconciliation row. A value that cannot be formatted exactly goes on and is logged as an
        // invalid amount.
        if (exact && cents == QLatin1String("0,00"))
            continue;

        QString obs;
        if (kind.extra == ItemExtra::Commitment) {
            item.empenho = codeForm(commitmentNumberText(row.text(QStringLiteral("NDOC")), m_run.state().commitmentNumberForm), 7);
            obs = item.empenho;
        }
        const QString natureza = row.text(QStringLiteral("TIPONATULANCAMENTO"));
        const QString balco = row.text(balcoColumn);
        // Every row that gets past the zero rule is logged. Commitment kinds use the commitment
        // number as the observation; other kinds leave it empty.
        m_run.logReconciliation(sequencia, natureza, valor.toDouble(), obs, tipo, balco);
        if (kind.extra == ItemExtra::Revenue)
            item.courtRevenue = courtRevenueCode(row.text(QStringLiteral("CODRE")));
        for (const ItemCheck &check : kind.checks)
            if (!check.beforeZeroRule)
                check.run(item, *this);

        xml.startElement(QStringLiteral("LancamentoContabilItem"));
        xml.textElement(QStringLiteral("tipoNatuLancamento"), natureza);
        // After an amount error is logged the item is still written; the error only marks the
        // file.
        const QString valorLancado = amountForm(cents, MoneyWidth);
        // Written whole: a value cut or rounded to fit would be a wrong amount.
        if (!exact || valorLancado.size() > MoneyWidth)
            error(8, QStringLiteral("LANÇAMENTO CONTÁBIL"), sequencia,
                  QStringLiteral("VALOR LANÇADO INVÁLIDO OU MAIOR QUE O CAMPO (%1 POSIÇÕES): %2")
                      .arg(MoneyWidth)
                      .arg(valor.toString()),
                  DiarioRazao + sequencia + QStringLiteral(" CONTA = ") + balco);
        xml.textElement(QStringLiteral("valorLancado"), valorLancado);
        xml.startElement(QStringLiteral("ContaCorrente"));
        xml.startElement(QStringLiteral("cc:") + kind.element);
        writeChildren(kind.children, item);
        // codigoContContabil always closes the current account, after the kind's children.
        xml.textElement(QStringLiteral("codigoContContabil"), balco);
        xml.endElement();
        xml.endElement();
        xml.endElement();
    }
}
