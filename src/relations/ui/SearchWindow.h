#pragma once

#include <optional>

#include "widgets/ListWindow.h"
#include "relations/RegisterEditor.h"

class ListGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class HostDatabase;
class UserDialogs;

// The search windows of the registers: three search options, a text field,
// "&Pesquisar", the result list with its navigation buttons and a status
// line, "&OK" (result 1) and "&Voltar" (result 2, also Esc). The list stays
// empty until the first search. After OK the caller reads the chosen row
// with value().
class SearchWindow : public ListWindow {
    Q_OBJECT

public:
    enum class Option { Code, StartsWith, Contains };

    QLineEdit *edPesquisa() const { return m_field; }
    QRadioButton *rbOption(Option option) const;
    QPushButton *btnPesquisar() const { return m_search; }
    QPushButton *btnPrimeiro() const { return m_nav[0]; }
    QPushButton *btnAnterior() const { return m_nav[1]; }
    QPushButton *btnProximo() const { return m_nav[2]; }
    QPushButton *btnUltimo() const { return m_nav[3]; }
    ListGrid *grid() const { return m_grid; }
    QLabel *lblStatus() const { return m_status; }

    Option option() const;
    void pesquisar();
    // A field of the chosen row (null when none is chosen).
    QVariant value(const QString &field) const;

    static QString statusText(int row, int rows);

protected:
    SearchWindow(HostDatabase &dm, UserDialogs &dialogs, const QString &title, QWidget *parent);

    HostDatabase &dm() const { return m_dm; }
    // The search for the typed text, or nullopt with *problem when the text
    // cannot be searched with that option.
    virtual std::optional<ListQuery> query(Option option, const QString &text, QString *problem) = 0;
    // Titles and widths of the result's columns.
    virtual void resultOpened() {}

private:
    void updateStatus();

    HostDatabase &m_dm;
    UserDialogs &m_dialogs;
    QLineEdit *m_field;
    QRadioButton *m_options[3];
    QPushButton *m_search;
    QPushButton *m_nav[4];
    ListGrid *m_grid;
    QLabel *m_status;
};
