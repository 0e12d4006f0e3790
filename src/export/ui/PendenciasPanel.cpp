/*
 * Shows export findings as a two-level tree: one bold row per rule code with its count and
 * severity, and that rule's findings beneath it with their location, state, message and fix.
 * rebuild clears and refills the tree from m_entries on construction, on setEntries and on every
 * filter change, keeping only the entries that shows accepts. Finding rows store their index into
 * m_entries, which entryOf maps back to the entry. The panel never alters the entries itself; the
 * Justificar button and double-clicks only call the owner's callbacks.
 */
#include "export/ui/PendenciasPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column order matches the header labels set in the constructor; ColumnCount is the number of
// columns, 5.
enum Column { RuleOrRecord, SeverityColumn, StateColumn, MessageColumn, FixColumn, ColumnCount };

// Only finding rows carry this role, so entryOf returns null for rule rows.
const int EntryRole = Qt::UserRole + 1;

// Adds ", justificada" to the state's text when the finding is justified.
QString stateShown(const PendenciaEntry &e)
{
    return pendenciaStateText(e.state) + (e.justified ? QStringLiteral(", justificada") : QString());
}

} // namespace

PendenciasPanel::PendenciasPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 0, 4, 0);
    auto *label = new QLabel(QStringLiteral("Mostrar:"), this);
    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("cbFiltroPendencias"));
    // Item order must match the Filter enum, since shows casts the index to Filter; index 0, "Em
    // aberto", is the starting filter.
    m_filter->addItems({QStringLiteral("Em aberto"), QStringLiteral("Todas"), QStringLiteral("Novas"),
                        QStringLiteral("Que continuam"), QStringLiteral("Resolvidas"), QStringLiteral("Justificadas")});
    label->setBuddy(m_filter);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblContaPendencias"));
    m_justifyButton = new QPushButton(QStringLiteral("Justificar..."), this);
    m_justifyButton->setObjectName(QStringLiteral("btnJustificar"));
    m_justifyButton->setEnabled(false);
    bar->addWidget(label);
    bar->addWidget(m_filter);
    bar->addWidget(m_count, 1);
    bar->addWidget(m_justifyButton);
    layout->addLayout(bar);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("arvorePendencias"));
    m_tree->setColumnCount(ColumnCount);
    m_tree->setHeaderLabels({QStringLiteral("Regra / Registro"), QStringLiteral("Gravidade"), QStringLiteral("Situação"),
                             QStringLiteral("Mensagem"), QStringLiteral("Correção")});
    m_tree->setUniformRowHeights(true);
    m_tree->setAlternatingRowColors(true);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnWidth(RuleOrRecord, 240);
    m_tree->setColumnWidth(SeverityColumn, 95);
    m_tree->setColumnWidth(StateColumn, 110);
    m_tree->setColumnWidth(MessageColumn, 230);
    m_tree->setMinimumHeight(1);
    layout->addWidget(m_tree, 1);

    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { rebuild(); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { openItem(item); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { currentChanged(); });
    // The button toggles: it justifies an unjustified finding and takes back a justified one.
    connect(m_justifyButton, &QPushButton::clicked, this, [this] {
        const PendenciaEntry *e = entryOf(m_tree->currentItem());
        if (e && m_justify)
            m_justify(*e, !e->justified);
    });
    // Run once with no entries, so the count reads zero and the button starts disabled.
    rebuild();
}

void PendenciasPanel::setEntries(const QList<PendenciaEntry> &entries)
{
    m_entries = entries;
    rebuild();
}

// Choosing the index already selected emits no change, so the tree is not rebuilt.
void PendenciasPanel::setFilter(Filter filter)
{
    m_filter->setCurrentIndex(int(filter));
}

// "Em aberto" excludes resolved and justified findings, and "Todas" accepts every entry.
bool PendenciasPanel::shows(const PendenciaEntry &e) const
{
    switch (Filter(m_filter->currentIndex())) {
    case Filter::Abertas:
        return e.state != PendenciaState::Resolvida && !e.justified;
    case Filter::Novas:
        return e.state == PendenciaState::Nova;
    case Filter::Continuam:
        return e.state == PendenciaState::Continua;
    case Filter::Resolvidas:
        return e.state == PendenciaState::Resolvida;
    case Filter::Justificadas:
        return e.justified;
    case Filter::Todas:
        break;
    }
    return true;
}

void PendenciasPanel::rebuild()
{
    m_tree->clear();
    // Rules in code order; within a rule, records in the order found.
    QMap<QString, QList<int>> perRule;
    // QMap keeps the rule codes sorted as strings, so a code ending in "10" comes before one
    // ending in "2" with the same prefix.
    for (int i = 0; i < m_entries.size(); ++i)
        if (shows(m_entries[i]))
            perRule[m_entries[i].pendencia.code] << i;
    int shown = 0;
    for (auto it = perRule.cbegin(); it != perRule.cend(); ++it) {
        // The rule row's severity comes from its first shown finding.
        const Pendencia &first = m_entries[it->first()].pendencia;
        auto *rule = new QTreeWidgetItem(m_tree);
        // The count covers only the findings the filter keeps, e.g. "CODE (3)".
        rule->setText(RuleOrRecord, QStringLiteral("%1 (%2)").arg(it.key()).arg(it->size()));
        rule->setText(SeverityColumn, severityText(first.severity));
        // The rule's text once, when its findings share it.
        bool same = true;
        for (const int i : *it)
            same = same && m_entries[i].pendencia.message == first.message;
        if (same)
            rule->setText(MessageColumn, first.message);
        QFont bold = rule->font(RuleOrRecord);
        bold.setBold(true);
        rule->setFont(RuleOrRecord, bold);
        for (const int i : *it) {
            const PendenciaEntry &e = m_entries[i];
            const Pendencia &p = e.pendencia;
            auto *item = new QTreeWidgetItem(rule);
            // Location is the record's text if there is one, otherwise "file:line" such as
            // "dados.txt:12", otherwise the finding's value.
            const QString where = !p.record.isEmpty() ? p.record.text()
                                  : !p.file.isEmpty() ? QStringLiteral("%1:%2").arg(p.file).arg(p.line)
                                                      : p.value;
            item->setText(RuleOrRecord, where);
            item->setText(SeverityColumn, severityText(p.severity));
            item->setText(StateColumn, stateShown(e));
            item->setText(MessageColumn, p.message);
            item->setText(FixColumn, p.fix);
            QString tip = p.message + QStringLiteral("\n\nCorreção: ") + p.fix;
            // A note is shown even after a justification is taken back, as long as its text
            // remains.
            if (e.justified || !e.justificativa.note.isEmpty())
                tip += QStringLiteral("\n\nJustificativa de %1: %2").arg(e.justificativa.user, e.justificativa.note);
            for (int c = 0; c < ColumnCount; ++c)
                item->setToolTip(c, tip);
            // The index points into m_entries and is stored on the first column only, which is
            // where entryOf reads it.
            item->setData(RuleOrRecord, EntryRole, i);
            ++shown;
        }
    }
    m_tree->expandAll();
    // The first number counts open findings across all entries whatever the filter; the second
    // counts the rows listed.
    m_count->setText(QStringLiteral("%1 pendência(s) em aberto; %2 na lista")
                         .arg(openCount(m_entries))
                         .arg(shown));
    // Clearing the tree changed its current item, so the button's state is worked out again.
    currentChanged();
}

// Range-checking the stored index means a rule row, or any row whose index does not fit m_entries,
// gives null.
const PendenciaEntry *PendenciasPanel::entryOf(QTreeWidgetItem *item) const
{
    if (!item)
        return nullptr;
    const QVariant index = item->data(RuleOrRecord, EntryRole);
    if (!index.isValid() || index.toInt() < 0 || index.toInt() >= m_entries.size())
        return nullptr;
    return &m_entries[index.toInt()];
}

// False when the row has no entry, the entry has no record, no callback is set, or the callback
// itself returns false.
bool PendenciasPanel::openItem(QTreeWidgetItem *item)
{
    const PendenciaEntry *e = entryOf(item);
    return e && !e->pendencia.record.isEmpty() && m_open && m_open(e->pendencia.record);
}

// The button is enabled only for a finding that is not resolved, and only when a justify callback
// is set; its label shows which way it will toggle.
void PendenciasPanel::currentChanged()
{
    const PendenciaEntry *e = entryOf(m_tree->currentItem());
    m_justifyButton->setEnabled(e && e->state != PendenciaState::Resolvida && m_justify);
    m_justifyButton->setText(e && e->justified ? QStringLiteral("Retirar justificativa")
                                               : QStringLiteral("Justificar..."));
}
