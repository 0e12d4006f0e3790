/*
 * Specialises SendReferenceWindow for bank accounts. It builds the account and entity filters and
 * the date field and hands them, with the grid's columns, to build. Its overrides supply the
 * filter statement, the chosen date and the invalid-date message. prepare fills the entity combo
 * from the database with each item carrying its numeric code, and filterStatement reads that code
 * back.
 */
#include "utilities/ui/BankAccountReferenceWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

#include "data/HostDatabase.h"
#include "relations/RegisterSets.h"

BankAccountReferenceWindow::BankAccountReferenceWindow(HostDatabase &dm, UserDialogs &dialogs, QWidget *parent)
    : SendReferenceWindow(dm, dialogs, CurrentAccounts::definition(), parent)
{
    setObjectName(QStringLiteral("frmContaCorrentePI"));
    auto *filters = new QWidget(this);
    auto *accountBox = new QGroupBox(QStringLiteral(" Conta Bancária "), filters);
    m_conta = new QLineEdit(accountBox);
    m_conta->setObjectName(QStringLiteral("edtConta"));
    // Caps what can be typed into the account filter at 12 characters.
    m_conta->setMaxLength(12);
    (new QHBoxLayout(accountBox))->addWidget(m_conta);
    auto *entityBox = new QGroupBox(QStringLiteral(" Selecione a Entidade "), filters);
    m_entidade = new QComboBox(entityBox);
    m_entidade->setObjectName(QStringLiteral("cbEntidade"));
    m_entidade->setMinimumWidth(380);
    (new QHBoxLayout(entityBox))->addWidget(m_entidade);
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(accountBox, 1);
    row->addWidget(entityBox, 3);

    m_data = new MaskedDateEdit(this);
    m_data->fitToDate();
    m_data->setObjectName(QStringLiteral("edtData"));

    build({QStringLiteral("Acerta Conta Corrente para Exportar para o  SAGRES"),
           QStringLiteral("  Relação de Contas Corrente"),
           filters,
           m_data,
           QStringLiteral("Altere a Coluna Data de Acordo com a Refêrencia que\n"
                          "Deseja que Conta seja Exportada para o SAGRES."),
           QStringLiteral("DT_INSERIR"),
           {{QStringLiteral("DT_INSERIR"), QStringLiteral("DATA"), 86, true},
            {QStringLiteral("CONTA"), QStringLiteral("CONTA"), 100},
            {QStringLiteral("BANCO"), QStringLiteral("BC"), 40},
            {QStringLiteral("AGENCIA"), QStringLiteral("AG"), 60},
            {QStringLiteral("RECUR"), QStringLiteral("TITULO"), 140},
            {QStringLiteral("BALCO"), QStringLiteral("PLANO"), 64},
            {QStringLiteral("EMPRESA"), QStringLiteral("EP"), 32},
            {QStringLiteral("NOME"), QStringLiteral("ENTIDADE"), 300}}});

    // Enter in the account field runs the same filtrar slot as the base window.
    connect(m_conta, &QLineEdit::returnPressed, this, &SendReferenceWindow::filtrar);
}

void BankAccountReferenceWindow::prepare()
{
    // The combo is cleared before refilling, so calling prepare again does not duplicate entities.
    m_entidade->clear();
    // The first item stands for every entity. Its data 0 makes the filter add no entity condition.
    m_entidade->addItem(QStringLiteral("00 - CONSOLIDADO"), 0);
    RowSet entities = RegisterSets::makeEntitySet(dm().connection());
    if (!entities.open()) {
        // When the entity set cannot be opened, the error is shown and the combo keeps only the
        // consolidated item.
        dm().handleDatabaseError(entities.lastError());
    } else {
        const int code = entities.fieldIndex(QStringLiteral("EMPRESA"));
        const int name = entities.fieldIndex(QStringLiteral("NOME"));
        for (int r = 0; r < entities.rowCount(); ++r) {
            const int number = entities.value(r, code).toInt();
            // Example: entity 5 named N shows as "05 - N", with 5 kept as the item's data.
            m_entidade->addItem(QStringLiteral("%1 - ").arg(number, 2, 10, QLatin1Char('0'))
                                    + entities.value(r, name).toString(),
                                number);
        }
    }
    m_entidade->setCurrentIndex(0);
}

QString BankAccountReferenceWindow::filterStatement() const
{
    // The entity's number is kept with its item: a number of three digits
    // would not fit the item's first two characters.
    return CurrentAccounts::filterStatement(m_conta->text(), m_entidade->currentData().toInt());
}

QVariant BankAccountReferenceWindow::chosenReference() const
{
    // The date is returned as it is, even when invalid. isBlank treats an invalid date as no
    // reference chosen.
    return m_data->date();
}

QString BankAccountReferenceWindow::invalidReferenceMessage() const
{
    return CurrentAccounts::invalidDateMessage();
}
