#pragma once

#include <QDialog>

#include <functional>

#include "config/HostEnvironment.h"

class QLineEdit;
class QPushButton;
class QToolButton;
class UserDialogs;

// The path of the SAGRES collector's start file, kept as FILETESTE2014 of
// [PATH] in TCEPI2014.INI, which "Abrir Coletor do SAGRES" runs.
// Host form: TfrmCaminhoNotas
class CollectorPathWindow : public QDialog {
    Q_OBJECT

public:
    // Asks for the collector's file, starting at current; empty when cancelled.
    using FileChooser = std::function<QString(QWidget *parent, const QString &current)>;

    CollectorPathWindow(const HostEnvironment &env, UserDialogs &dialogs, QWidget *parent = nullptr);

    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    void procurar();
    void salvar();

    QLineEdit *edtCaminho() const { return m_path; }
    QToolButton *btnProcurar() const { return m_browse; }
    QPushButton *btnSalvar() const { return m_save; }

    static QString savedMessage();       // "Parâmetro Salvo Com Sucesso!"
    static QString fileDialogFilter();   // the collector's start file only

protected:
    void showEvent(QShowEvent *event) override;

private:
    HostEnvironment m_env;
    UserDialogs &m_dialogs;
    FileChooser m_chooser;
    QLineEdit *m_path;
    QToolButton *m_browse;
    QPushButton *m_save;
    bool m_shown = false;
};
