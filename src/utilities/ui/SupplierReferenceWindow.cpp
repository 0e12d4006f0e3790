/*
 * The supplier variant of the send-reference window. It offers name and CPF/CNPJ filter fields and
 * a reference combo, and uses SentSuppliers for the list definition, the filter statement, the
 * cell check and the refusal message. The constructor builds the widgets and hands them to
 * build(). prepare() fills the combo on first show. The overrides only read these widgets and
 * forward to SentSuppliers.
 */
#include "utilities/ui/SupplierReferenceWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

#include "data/HostDatabase.h"
#include "utilities/ReferenceRepair.h"

SupplierReferenceWindow::SupplierReferenceWindow(HostDatabase &dm, UserDialogs &dialogs, QWidget *parent)
    : SendReferenceWindow(dm, dialogs, SentSuppliers::definition(), parent)
{
    setObjectName(QStringLiteral("frmAcertaFornecedorPI"));
    auto *filters = new QWidget(this);
    auto *nameBox = new QGroupBox(QStringLiteral(" Nome do Fornecedor "), filters);
    m_nome = new QLineEdit(nameBox);
    m_nome->setObjectName(QStringLiteral("edtNome"));
    (new QHBoxLayout(nameBox))->addWidget(m_nome);
    auto *cpfBox = new QGroupBox(QStringLiteral(" CPF/CNPJ (só os números) "), filters);
    m_cpf = new QLineEdit(cpfBox);
    m_cpf->setObjectName(QStringLiteral("edtCpfCnpj"));
    (new QHBoxLayout(cpfBox))->addWidget(m_cpf);
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    // The name box takes three parts of the row's width and the CPF/CNPJ box one.
    row->addWidget(nameBox, 3);
    row->addWidget(cpfBox, 1);

    m_referencia = new QComboBox(this);
    m_referencia->setObjectName(QStringLiteral("cbReferencia"));
    m_referencia->setMinimumWidth(110);

    // Arguments follow the Layout fields in order: caption, heading, filters, reference, note, the
    // field named for empty highlighting ("REF"), then the columns. The CIDADE column omits the
    // fourth value, so GridColumn's default applies to it.
    build({QStringLiteral("Acerta de Forncedores para o  SAGRES"),
           QStringLiteral("  Relação de Fornecedores e suas Referências de Envio para o SAGRES"),
           filters,
           m_referencia,
           QStringLiteral("Altere a Coluna Data de Acordo com a Refêrencia que\n"
                          "Deseja que o Fornecedor seja Exportada para o SAGRES."),
           QStringLiteral("REF"),
           {{QStringLiteral("REF"), QStringLiteral("REF"), 80, true},
            {QStringLiteral("CPFCNPJ"), QStringLiteral("CPFCNPJ"), 140, true},
            {QStringLiteral("NOME"), QStringLiteral("NOME"), 380, true},
            {QStringLiteral("CIDADE"), QStringLiteral("CIDADE"), 200}}});

    // Enter in either filter field runs the same filter as the button.
    connect(m_nome, &QLineEdit::returnPressed, this, &SendReferenceWindow::filtrar);
    connect(m_cpf, &QLineEdit::returnPressed, this, &SendReferenceWindow::filtrar);
}

void SupplierReferenceWindow::prepare()
{
    m_referencia->clear();
    m_referencia->addItems(referenceList(dm().exercicio()));
    // With nothing selected, chosenReference returns null until the user picks a month.
    m_referencia->setCurrentIndex(-1);
}

QString SupplierReferenceWindow::filterStatement() const
{
    return SentSuppliers::filterStatement(m_cpf->text(), m_nome->text());
}

QVariant SupplierReferenceWindow::chosenReference() const
{
    // Null when nothing is chosen. The base alterarTodas treats that as blank and moves focus to
    // this combo.
    return m_referencia->currentIndex() < 0 ? QVariant() : QVariant(m_referencia->currentText());
}

QString SupplierReferenceWindow::cellRefusal(const QString &field, const QString &typed) const
{
    // The field name is compared case-insensitively, so "ref" is checked as well. Any other column
    // is accepted.
    return field.compare(QStringLiteral("REF"), Qt::CaseInsensitive) == 0 ? SentSuppliers::referenceRefusal(typed)
                                                                          : QString();
}

QString SupplierReferenceWindow::invalidReferenceMessage() const
{
    return SentSuppliers::invalidReferenceMessage();
}
