#pragma once

#include <QDialog>

#include <functional>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;
class UserDialogs;

// The folder chooser of the export window: a folder tree, "Nova Pasta",
// "Deletar Pasta", "Selecionar" and "Sair". The status line always shows the
// folder selected in the tree; the caller reads DiretorioSelecionado() after
// the window closed (empty unless "Selecionar" succeeded).
// Host form: TfrmOpenDiretorio
class FolderChooserDialog : public QDialog {
    Q_OBJECT

public:
    // Asks for a name; a cancelled box gives back the proposed text.
    using NameAsker =
        std::function<QString(QWidget *parent, const QString &title, const QString &prompt, const QString &proposed)>;

    FolderChooserDialog(UserDialogs &dialogs, QWidget *parent = nullptr);

    QString DiretorioSelecionado() const { return m_selected; }
    QString statusLine() const;
    void setNameAsker(NameAsker asker) { m_asker = std::move(asker); }
    // Selects path in the tree, as a click on its node would.
    void selectFolder(const QString &path);

    QPushButton *btnNovaPasta() const { return m_new; }
    QPushButton *btnDeletarPasta() const { return m_delete; }
    QPushButton *btnSelecionar() const { return m_select; }
    QPushButton *btnSair() const { return m_leave; }
    QTreeView *tree() const { return m_tree; }

    // The status line for a selected folder: path with the separator
    // appended unless it already ends with "\" or "/"; "\" for a node that
    // has no file-system path.
    static QString statusLineFor(const QString &path, QChar separator);

    static QString existsMessage();
    static QString invalidMessage();

private:
    void novaPasta();
    void deletarPasta();
    void selecionar();
    void sair();
    void message(const QString &text);

    UserDialogs &m_dialogs;
    NameAsker m_asker;
    QString m_selected;
    QFileSystemModel *m_model;
    QTreeView *m_tree;
    QLabel *m_status;
    QPushButton *m_new, *m_delete, *m_select, *m_leave;
};
