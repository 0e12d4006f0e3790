#pragma once

#include "utilities/ui/SendReferenceWindow.h"

class QComboBox;
class QLineEdit;

// Suppliers already sent (SAGRES_FORNECEDOR) with the reference "MM.YYYY" of
// their sending; moving a supplier's reference sends it again in that month.
// Host form: TfrmAcertaFornecedorPI
class SupplierReferenceWindow : public SendReferenceWindow {
    Q_OBJECT

public:
    SupplierReferenceWindow(HostDatabase &dm, UserDialogs &dialogs, QWidget *parent = nullptr);

    QLineEdit *edtNome() const { return m_nome; }
    QLineEdit *edtCpfCnpj() const { return m_cpf; }
    QComboBox *cbReferencia() const { return m_referencia; }

protected:
    QString filterStatement() const override;
    QVariant chosenReference() const override;
    QString invalidReferenceMessage() const override;
    QString cellRefusal(const QString &field, const QString &typed) const override;
    void prepare() override;

private:
    QLineEdit *m_nome;
    QLineEdit *m_cpf;
    QComboBox *m_referencia;
};
