#pragma once

#include "widgets/ListWindow.h"
#include "relations/ReferenceList.h"

class ListGrid;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class HostDatabase;
class UserDialogs;

// The modal code pickers of the relationship windows ("LISTA"): a band with
// the caller's title, the fields "Código:" and "Descrição:" with
// "Pesquisa", the court list read from the tables folder when shown, a
// status line set by the caller, "&OK" (result 1) and "&Voltar". Searching
// filters the list in memory; typed text never reaches SQL.
class CodePicker : public ListWindow {
    Q_OBJECT

public:
    ~CodePicker() override;

    QLabel *lblTitulo() const { return m_title; }
    QLineEdit *edCodigo() const { return m_code; }
    QLineEdit *edDescricao() const { return m_description; }
    QPushButton *btnPesquisa() const { return m_search; }
    ListGrid *grid() const { return m_grid; }
    QLabel *lblStatus() const { return m_status; }

    void setTitle(const QString &title);
    void setStatus(const QString &status);

    ReferenceList &list() { return m_list; }
    // A field of the list's current row; null when the list is empty.
    QVariant value(const QString &field) const;
    void pesquisa();

    static QString missingFileMessage();
    static QString damagedFileMessage(const QString &error);
    static QString caption();

protected:
    CodePicker(HostDatabase &dm, UserDialogs &dialogs, ReferenceList::Kind kind, QWidget *parent);

    UserDialogs &dialogs() const { return m_dialogs; }
    // Loads the list; false (after the message) when it is missing or damaged.
    bool loadList();
    virtual void filter(const QString &code, const QString &description) = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;

    QHBoxLayout *buttonRow() const { return m_buttons; }

private:
    HostDatabase &m_dm;
    UserDialogs &m_dialogs;
    ReferenceList m_list;
    QLabel *m_title, *m_status;
    QLineEdit *m_code, *m_description;
    QPushButton *m_search;
    ListGrid *m_grid;
    QHBoxLayout *m_buttons;
};

// The revenue code picker of RevenueRelationsWindow. The kind set before showing selects the
// list ("11" revenue, "15" deductions: both read the revenue code list).
// Host form: TFLista
class RevenueCodePicker : public CodePicker {
    Q_OBJECT

public:
    RevenueCodePicker(HostDatabase &dm, UserDialogs &dialogs, QWidget *parent = nullptr);

    void setKind(const QString &kind) { m_kind = kind; }
    // The code field's starting text (the search runs on show when given).
    void presetCode(const QString &code, bool editable);
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void filter(const QString &code, const QString &description) override;

private:
    QString m_kind;
    bool m_shown = false;
};

// The sub-element picker of CategoryRelationsWindow: the sub-elements of the
// calling category's element (the whole list when the element has none).
// Host form: TFListaCATEC
class SubElementPicker : public CodePicker {
    Q_OBJECT

public:
    SubElementPicker(HostDatabase &dm, UserDialogs &dialogs, QWidget *parent = nullptr);

    void setCategory(const QString &elemento, const QString &desdobro);
    QPushButton *btnAjuda() const { return m_help; }

    static QString helpMessage();

protected:
    void showEvent(QShowEvent *event) override;
    void filter(const QString &code, const QString &description) override;

private:
    QString m_elemento;
    QString m_desdobro;
    QPushButton *m_help;
    bool m_shown = false;
};
