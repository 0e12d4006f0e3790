/*
 * Lets the user pick, create or remove a folder in a tree of the file system, and hands the picked
 * path to the caller. Each change of the tree's current node rewrites a status line, which holds
 * that folder's path ending in a separator, or "\" when no node with a path is current. The three
 * buttons that act read the status line, not the tree, so the two must stay linked. Selecionar
 * ends the dialog with result 1 and keeps the path; Sair ends it with result 2 and leaves the path
 * empty. Errors are shown through the given UserDialogs under the process title.
 */
#include "widgets/FolderChooserDialog.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include "config/LaunchContract.h"
#include "base/UserDialogs.h"

namespace {

// The default name asker. A cancelled input box returns proposed unchanged, so Nova Pasta cannot
// tell a cancel from accepting the proposal.
QString askWithInputBox(QWidget *parent, const QString &title, const QString &prompt, const QString &proposed)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, proposed, &ok);
    return ok ? answer : proposed;
}

} // namespace

// The title bar shows a close button only; minimize and maximize are not offered.
FolderChooserDialog::FolderChooserDialog(UserDialogs &dialogs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_dialogs(dialogs), m_asker(askWithInputBox)
{
    setWindowTitle(QStringLiteral("Selecione o Diretório"));
    setFixedSize(452, 389);

    m_new = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Nova Pasta"), this);
    m_delete = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Deletar Pasta"), this);
    m_select = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Selecionar"), this);
    m_leave = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Sair"), this);
    m_select->setDefault(true);

    m_model = new QFileSystemModel(this);
    // Only folders and drives are listed, without the "." and ".." entries.
    m_model->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    m_model->setRootPath(QString());
    m_tree = new QTreeView(this);
    m_tree->setModel(m_model);
    // Only the name column stays visible; every later column of the model is hidden.
    for (int c = 1; c < m_model->columnCount(); ++c)
        m_tree->hideColumn(c);
    m_tree->header()->hide();

    m_status = new QLabel(this);
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // No node is current yet, so the line starts as "\".
    m_status->setText(statusLineFor(QString(), QDir::separator()));

    auto *top = new QHBoxLayout;
    top->addWidget(m_new);
    top->addWidget(m_delete);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_select);
    bottom->addWidget(m_leave);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 6);
    layout->addLayout(top);
    layout->addWidget(m_tree, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_status);

    // Each change of the current node rewrites the status line. A cleared current index yields
    // "\".
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        const QString path = current.isValid() ? QDir::toNativeSeparators(m_model->filePath(current)) : QString();
        m_status->setText(statusLineFor(path, QDir::separator()));
    });
    connect(m_new, &QPushButton::clicked, this, &FolderChooserDialog::novaPasta);
    connect(m_delete, &QPushButton::clicked, this, &FolderChooserDialog::deletarPasta);
    connect(m_select, &QPushButton::clicked, this, &FolderChooserDialog::selecionar);
    connect(m_leave, &QPushButton::clicked, this, &FolderChooserDialog::sair);
}

QString FolderChooserDialog::statusLineFor(const QString &path, QChar separator)
{
    // A node without a path shows "\" on every platform: off Windows the
    // separator "/" would name the root folder, which exists.
    if (path.isEmpty())
        return QStringLiteral("\\");
    // Drive roots such as "C:\" already end in a separator, so none is doubled.
    if (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/')))
        return path;
    return path + separator;
}

QString FolderChooserDialog::existsMessage()
{
    return QStringLiteral("Diretório Já Existe!");
}

QString FolderChooserDialog::invalidMessage()
{
    return QStringLiteral("Diretório Selecionado Não Existe ou Caminho Inválido!");
}

QString FolderChooserDialog::statusLine() const
{
    return m_status->text();
}

void FolderChooserDialog::selectFolder(const QString &path)
{
    // A path the model does not know gives an invalid index. That clears the current node, and the
    // status line reads "\".
    const QModelIndex index = m_model->index(path);
    m_tree->setCurrentIndex(index);
    if (index.isValid())
        m_tree->scrollTo(index);
}

void FolderChooserDialog::message(const QString &text)
{
    m_dialogs.message(LaunchContract::processTitle(), text, UserDialogs::Icon::None);
}

void FolderChooserDialog::novaPasta()
{
    const QString name =
        m_asker(this, QStringLiteral("Nova Pasta"), QStringLiteral("Digite o Nome:"), QStringLiteral("Nova Pasta"));
    // The status line already ends in a separator, so appending the name gives a child path:
    // "C:\Dados\" and "Nova Pasta" make "C:\Dados\Nova Pasta".
    const QString path = statusLine() + name;
    // An existing name is reported, and nothing is created.
    if (QDir(path).exists()) {
        message(existsMessage());
        return;
    }
    // Off Windows the path-less "\" would make a relative path; such a
    // folder cannot be created, which gives no message.
    if (QDir::isAbsolutePath(QDir::fromNativeSeparators(path)))
        QDir().mkpath(path);
}

void FolderChooserDialog::deletarPasta()
{
    const QString path = statusLine();
    // The path-less "\" is refused outright, because QDir may resolve it to a folder that exists,
    // such as the current drive's root on Windows.
    if (path != QLatin1String("\\") && QDir(path).exists()) {
        QDir().rmdir(path); // only an empty folder goes; a failure is silent
        return;
    }
    message(invalidMessage());
}

void FolderChooserDialog::selecionar()
{
    const QString path = statusLine();
    // Same rule as Deletar Pasta: only an existing folder with a real path is kept, and the window
    // then closes with result 1.
    if (path != QLatin1String("\\") && QDir(path).exists()) {
        m_selected = path;
        done(1);
        return;
    }
    message(invalidMessage());
}

void FolderChooserDialog::sair()
{
    // Leaving always empties the selection, so the caller reads an empty path after result 2.
    m_selected.clear();
    done(2);
}
