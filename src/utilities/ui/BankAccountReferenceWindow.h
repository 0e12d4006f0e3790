#pragma once

#include "widgets/DateField.h"
#include "utilities/ui/SendReferenceWindow.h"

class QComboBox;
class QLineEdit;

// Bank-account send dates: the export sends an account in the month of its
// DESCON.DT_INSERIR; here the user moves single accounts, or every listed
// account, to another month.
// Host form: TfrmContaCorrentePI
class BankAccountReferenceWindow : public SendReferenceWindow {
    Q_OBJECT

public:
    BankAccountReferenceWindow(HostDatabase &dm, UserDialogs &dialogs, QWidget *parent = nullptr);

    QLineEdit *edtConta() const { return m_conta; }
    QComboBox *cbEntidade() const { return m_entidade; }
    MaskedDateEdit *edtData() const { return m_data; }

protected:
    QString filterStatement() const override;
    QVariant chosenReference() const override;
    QString invalidReferenceMessage() const override;
    void prepare() override;

private:
    QLineEdit *m_conta;
    QComboBox *m_entidade;
    MaskedDateEdit *m_data;
};
