/*
 * Dialog in which the user picks the path of the collector program and stores it through
 * ExternalPrograms. On the first non-spontaneous show the stored path is loaded into the field.
 * The browse button asks m_chooser for a file, starting from the current text. Save writes the
 * text as typed and reports either success or the ini file that could not be written.
 */
#include "utilities/ui/CollectorPathWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/WindowParts.h"
#include "config/ExternalPrograms.h"
#include "config/LaunchContract.h"
#include "base/UserDialogs.h"

namespace {

QString chooseWithDialog(QWidget *parent, const QString &current)
{
    const QFileInfo info(current);
    // An empty field lets the dialog choose its start. A path naming an existing folder is used as
    // is, and any other path starts in its containing folder.
    const QString start = current.isEmpty() ? QString() : (info.isDir() ? current : info.absolutePath());
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Coletor do Sagres"), start,
                                        CollectorPathWindow::fileDialogFilter());
}

} // namespace

CollectorPathWindow::CollectorPathWindow(const HostEnvironment &env, UserDialogs &dialogs, QWidget *parent)
    : QDialog(parent), m_env(env), m_dialogs(dialogs), m_chooser(chooseWithDialog)
{
    setObjectName(QStringLiteral("frmCaminhoNotas"));
    setWindowTitle(QStringLiteral("Coletor do SAGRES"));

    auto *box = new QGroupBox(QStringLiteral(" Selecione o  Arquivos: "), this);
    m_path = new QLineEdit(box);
    m_path->setObjectName(QStringLiteral("edtCaminho"));
    m_browse = new QToolButton(box);
    m_browse->setObjectName(QStringLiteral("btnProcurar"));
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(QStringLiteral("Procurar o arquivo do Coletor do Sagres"));
    auto *row = new QHBoxLayout(box);
    row->addWidget(m_path, 1);
    row->addWidget(m_browse);

    m_save = plainButton(QStringLiteral("&Salvar"), this, QStringLiteral("btnSalvar"), 100);
    auto *footer = new QHBoxLayout;
    footer->addStretch();
    footer->addWidget(m_save);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(titleBand(QStringLiteral("  Selecione o Programa do Coletor do Sagres"), this, maintenanceBand()));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 0);
    body->addWidget(box);
    body->addStretch();
    body->addLayout(footer);
    layout->addLayout(body, 1);
    resize(560, 170);

    connect(m_browse, &QToolButton::clicked, this, &CollectorPathWindow::procurar);
    connect(m_save, &QPushButton::clicked, this, &CollectorPathWindow::salvar);
}

QString CollectorPathWindow::savedMessage()
{
    return QStringLiteral("Parâmetro Salvo Com Sucesso!");
}

QString CollectorPathWindow::fileDialogFilter()
{
    return QStringLiteral("Coletor do Sagres (ValidadorSagres.bat)");
}

void CollectorPathWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The stored path is loaded only once, on the first show the program itself requests. Later
    // shows keep whatever the user has typed.
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    m_path->setText(ExternalPrograms::storedCollectorPath(m_env));
}

void CollectorPathWindow::procurar()
{
    // A cancelled dialog returns an empty string, which leaves the field unchanged.
    const QString chosen = m_chooser(this, m_path->text());
    if (!chosen.isEmpty())
        m_path->setText(chosen);
}

void CollectorPathWindow::salvar()
{
    // Stored as typed: a wrong path shows only when the collector is opened.
    if (!ExternalPrograms::saveCollectorPath(m_env, m_path->text())) {
        // The message names the ini file that could not be written, and the dialog stays open with
        // the path as typed.
        m_dialogs.message(QStringLiteral("Atenção"),
                          QStringLiteral("Não foi possível gravar o arquivo ")
                              + ExternalPrograms::collectorIniPath(m_env),
                          UserDialogs::Icon::Error);
        return;
    }
    m_dialogs.message(LaunchContract::processTitle(), savedMessage(), UserDialogs::Icon::Information);
}
