/*
 * Builds one group box for each entry of repairTargets(). Each box has a code field, a search
 * button, a reference combo and "Executar", and each widget's object name carries the target's
 * name. Search opens a QueryWindow set up from the target and copies the chosen result field into
 * the code field. Executar passes the target, the typed code and the chosen reference to
 * executeRepair, then moves focus according to the outcome. On the first show, each combo is
 * filled from referenceList for the database's exercicio and left with nothing selected.
 */
#include "utilities/ui/RegisterRepairWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/BackdropHost.h"
#include "widgets/WindowParts.h"
#include "data/HostDatabase.h"
#include "utilities/ReferenceRepair.h"
#include "utilities/ui/QueryWindow.h"

RegisterRepairWindow::RegisterRepairWindow(HostDatabase &dm, UserDialogs &dialogs, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frmAcerto"));
    setWindowTitle(QStringLiteral("Acerta Informações Gerais para Importação"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(titleBand(QStringLiteral("  Acerta Informações Gerais para Importação"), this, maintenanceBand()));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 0);
    body->setSpacing(8);
    for (const RepairTarget &target : repairTargets()) {
        Box b;
        b.target = &target;
        b.group = new QGroupBox(target.boxTitle, this);
        // Object names are a prefix plus target.name, so a target named acao gives box_acao,
        // edt_acao, btnPesquisa_acao, cbReferencia_acao and btnExecutar_acao.
        b.group->setObjectName(QStringLiteral("box_") + target.name);
        auto *label = new QLabel(target.fieldLabel, b.group);
        b.code = new QLineEdit(b.group);
        b.code->setObjectName(QStringLiteral("edt_") + target.name);
        b.code->setMaximumWidth(140);
        label->setBuddy(b.code);
        b.search = new QToolButton(b.group);
        b.search->setObjectName(QStringLiteral("btnPesquisa_") + target.name);
        b.search->setText(QStringLiteral("..."));
        b.search->setToolTip(QStringLiteral("Pesquisar"));
        auto *referenceLabel =
            new QLabel(QStringLiteral("Selecione a Referência que Deseja Importar no SAGRES"), b.group);
        b.reference = new QComboBox(b.group);
        b.reference->setObjectName(QStringLiteral("cbReferencia_") + target.name);
        b.reference->setMinimumWidth(110);
        referenceLabel->setBuddy(b.reference);
        b.executar = plainButton(QStringLiteral("Executar"), b.group, QStringLiteral("btnExecutar_") + target.name, 100);

        auto *grid = new QGridLayout(b.group);
        // The empty column 2 takes all the extra width, which pushes the reference label and combo
        // in column 3 to the right edge.
        grid->setColumnStretch(2, 1);
        grid->addWidget(label, 0, 0, 1, 2);
        grid->addWidget(referenceLabel, 0, 3);
        auto *codeRow = new QHBoxLayout;
        codeRow->addWidget(b.code);
        codeRow->addWidget(b.search);
        grid->addLayout(codeRow, 1, 0, 1, 2);
        auto *referenceRow = new QHBoxLayout;
        referenceRow->addWidget(b.reference);
        referenceRow->addStretch();
        referenceRow->addWidget(b.executar);
        grid->addLayout(referenceRow, 1, 3);
        body->addWidget(b.group);
        // The Box is stored by value. Its widget pointers belong to the dialog through their
        // parents.
        m_boxes << b;
    }
    m_back = plainButton(QStringLiteral("&Voltar"), this, QStringLiteral("btnVoltar"), 100);
    auto *footer = new QHBoxLayout;
    footer->addStretch();
    footer->addWidget(m_back);
    body->addLayout(footer);
    layout->addLayout(body, 1);
    // The width is fixed. The height comes from the size hint once every box and the footer are
    // laid out.
    resize(760, sizeHint().height());

    for (const Box &b : m_boxes) {
        const QString name = b.target->name;
        // The lambdas capture the target name, not a reference into m_boxes, and look the Box up
        // again with box(name) on each click. If two targets share a name, both boxes' buttons act
        // on the first box.
        connect(b.search, &QToolButton::clicked, this, [this, name] { pesquisar(*box(name)); });
        connect(b.executar, &QPushButton::clicked, this, [this, name] { executar(*box(name)); });
    }
    connect(m_back, &QPushButton::clicked, this, [this] { done(kResultCancel); });
}

// Linear search that returns the first match, or nullptr when no target has that name.
const RegisterRepairWindow::Box *RegisterRepairWindow::box(const QString &name) const
{
    for (const Box &b : m_boxes)
        if (b.target->name == name)
            return &b;
    return nullptr;
}

void RegisterRepairWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    // Every box gets the same list. Index -1 leaves each combo with no selection, so executar
    // passes an empty reference until the user picks one.
    const QStringList references = referenceList(m_dm.exercicio());
    for (const Box &b : m_boxes) {
        b.reference->clear();
        b.reference->addItems(references);
        b.reference->setCurrentIndex(-1);
    }
}

void RegisterRepairWindow::pesquisar(const Box &b)
{
    // The query window lives only for this call, so its result is read before the function
    // returns.
    QueryWindow query(m_dm, this);
    if (!b.target->searchCaption.isEmpty())
        query.setWindowTitle(b.target->searchCaption);
    query.setFiltro(b.target->searchBase);
    query.setCampo(b.target->searchPrefix);
    // A cancelled query leaves the code field unchanged.
    if (showBackdrop(&query) == kResultOk) {
        const QVariant chosen = query.resultado(b.target->resultField);
        // OK on an empty list keeps what was typed.
        if (chosen.isValid() && !chosen.isNull())
            b.code->setText(chosen.toString().trimmed());
    }
    // Focus returns to the code field whether the query was accepted or cancelled.
    b.code->setFocus();
}

void RegisterRepairWindow::executar(const Box &b)
{
    // With no selection (index -1) an empty string is passed, whatever text the combo shows.
    const QString reference = b.reference->currentIndex() < 0 ? QString() : b.reference->currentText();
    // Only NoReference and NoCode move focus, to the widget the user has to fill. The other
    // outcomes leave focus where it is.
    switch (executeRepair(m_dm, m_dialogs, *b.target, b.code->text(), reference)) {
    case RepairOutcome::NoReference:
        b.reference->setFocus();
        break;
    case RepairOutcome::NoCode:
        b.code->setFocus();
        break;
    case RepairOutcome::NotFound:
    case RepairOutcome::Done:
    case RepairOutcome::Failed:
        break;
    }
}
