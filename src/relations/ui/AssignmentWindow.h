#pragma once

#include "relations/AssignmentRegister.h"
#include "relations/ui/RegisterWindow.h"

class DateField;
class QLabel;
class QLineEdit;
class QToolButton;
class SearchWindow;

// The twin windows createUnitManagers (managers, TCEPI_GESTOR) and
// createExpenseOrdainers (expense ordainers, TCEPI_ORDENADOR): an agent of
// the register and a budget unit for a period, typed or picked through the
// search windows, with the command that gives the agent every unit.
class AssignmentWindow : public RegisterWindow {
    Q_OBJECT

public:
    AssignmentWindow(WindowContext &context, const AssignmentKind &kind, QWidget *parent = nullptr);

    // Host: TFrmAgPoliticoGestorUnidade
    static AssignmentWindow *createUnitManagers(WindowContext &context, QWidget *parent = nullptr);
    // Host: TFrmAgPoliticoOrdenador
    static AssignmentWindow *createExpenseOrdainers(WindowContext &context, QWidget *parent = nullptr);

    const AssignmentKind &kind() const { return m_kind; }
    QLabel *lblTitulo() const { return m_title; }
    QLineEdit *edAgente() const { return m_agent; }
    QLineEdit *edCpf() const { return m_cpf; }
    QLineEdit *edNome() const { return m_name; }
    QLineEdit *edUnidade() const { return m_unit; }
    QLineEdit *edNomeUnidade() const { return m_unitName; }
    DateField *edDataInicio() const { return m_start; }
    DateField *edDataFinal() const { return m_end; }
    QToolButton *btnPesquisaAgente() const { return m_findAgent; }
    QToolButton *btnPesquisaUnidade() const { return m_findUnit; }
    QPushButton *btnTodasUnidades() const { return m_allUnits; }
    QPushButton *btnExcluirTodos() const { return m_deleteAll; }
    QLabel *lblAtencao() const { return m_note; }

    void pesquisarAgente();
    void pesquisarUnidade();
    void cadastrarTodasUnidades();
    void excluirTodos();

protected:
    ListQuery openingQuery() const override;
    ListQuery navigationQuery() const override;
    bool checkRequired() override;
    void focusFirstField() override;
    void listOpened() override;

private:
    // The fields a found agent and a found unit fill.
    static const QStringList &agentFields();
    static const QStringList &unitFields();
    void agentLeft();
    void unitLeft();
    void setFields(const QStringList &fields, const QVariantList &values);
    // Shows the search; after OK the chosen row's fields go into fields.
    void pick(SearchWindow &search, const QStringList &fields, const QStringList &chosen);
    // Found: the values in the fields; not found: the fields emptied and the message.
    void showLookup(AssignmentRegister::Lookup result, const QStringList &fields, const QVariantList &values,
                    const QString &notFound, const QString &error);
    void plainMessage(const QString &text);

    const AssignmentKind &m_kind;
    QLabel *m_title, *m_note;
    QLineEdit *m_agent, *m_cpf, *m_name, *m_unit, *m_unitName;
    DateField *m_start, *m_end;
    QToolButton *m_findAgent, *m_findUnit;
    QPushButton *m_allUnits, *m_deleteAll;
};
