/*
 * Declares one register window built on RegisterWindow: it exposes its controls through getters
 * named after the host form's controls, builds its two pages in private builders, and fills in the
 * hooks the base window calls for list queries, the required check, first focus and list reloads.
 */
#pragma once

#include "relations/ui/RegisterWindow.h"

class DateField;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class StyledEdit;

// "Cadastro de Agente Político": the register of political agents, over the
// data module's agent set, with a page for the agent and a page that lists
// and searches the register.
// Host form: TFrmAgPolitico
class PoliticalAgentWindow : public RegisterWindow {
    Q_OBJECT

public:
    explicit PoliticalAgentWindow(WindowContext &context, QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    QLineEdit *edCodigo() const { return m_codigo; }
    QLineEdit *edNome() const { return m_nome; }
    QComboBox *cbTipo() const { return m_tipo; }
    QLineEdit *edCpf() const { return m_cpf; }
    QLineEdit *edCidade() const { return m_cidade; }
    QLineEdit *edRg() const { return m_rg; }
    QLineEdit *edOrgao() const { return m_orgao; }
    QLineEdit *edUf() const { return m_uf; }
    QLineEdit *edEmail() const { return m_email; }
    DateField *edData() const { return m_data; }
    StyledEdit *edPesquisa() const { return m_search; }
    QRadioButton *rbCodigo() const { return m_byCode; }
    QRadioButton *rbDescricao() const { return m_byName; }
    QPushButton *btnPesquisar() const { return m_pesquisar; }
    QLabel *lblRegistros() const { return m_count; }

    void pesquisar();

    static QString note();
    static QString countText(int rows);

protected:
    // The base window asks for the opening query once, on the first non-spontaneous show, and for
    // the navigation query on every navigation button.
    ListQuery openingQuery() const override;
    ListQuery navigationQuery() const override;
    // Runs on Ok before the form is stored; returning false leaves the window in edit mode with
    // nothing written.
    bool checkRequired() override;
    void focusFirstField() override;
    // Called after every list reload, which includes each save, delete and navigation as well as
    // the first opening.
    void listOpened() override;

private:
    QWidget *buildCadastro();
    QWidget *buildVisualizar();
    bool required(const QString &field, const QString &message);

    QTabWidget *m_pages;
    QLineEdit *m_codigo, *m_nome, *m_cpf, *m_cidade, *m_rg, *m_orgao, *m_uf, *m_email;
    QComboBox *m_tipo;
    DateField *m_data;
    StyledEdit *m_search;
    QRadioButton *m_byCode, *m_byName;
    QPushButton *m_pesquisar;
    QLabel *m_count;
};
