/*
 * Builds the export window, turns its fields into ExportOptions and drives an ExportRun, acting as
 * the run's observer. gerarArquivos blocks in runOnWorkerThread until the run ends. Meanwhile the
 * observer callbacks refresh the status and error grids, the progress bars and the buttons. When
 * it returns, it sets the buttons, the divider, the findings tab and the grids from the outcome. A
 * close during a run is put off: closeEvent asks the run to stop and sets m_closeAfterRun, and
 * gerarArquivos closes the window once the run has returned. The other methods run the buttons,
 * double-clicks and justifications, each on its own.
 */
#include "export/ui/ExportWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>

#include "widgets/BackdropHost.h"
#include "widgets/EntitySearchWindow.h"
#include "widgets/FolderChooserDialog.h"
#include "widgets/WaitDialog.h"
#include "config/HostEnvironment.h"
#include "config/IniFile.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"
#include "export/ExportSetup.h"
#include "export/RunUnit.h"
#include "export/ReportHeadings.h"
#include "export/ui/ErrorLogModel.h"
#include "export/ui/PendenciasPanel.h"
#include <QInputDialog>
#include <QTabWidget>
#include "export/ui/PreviousExportDialog.h"
#include "export/ui/StatusListModel.h"
#include "runs/RunDiff.h"

namespace {

// With no total the bar shows an empty 0..100 range; otherwise the position is clamped, so
// position 12 of total 10 shows 10 and -3 shows 0.
void setBar(QProgressBar *bar, int position, int total)
{
    if (total <= 0) {
        bar->setRange(0, 100);
        bar->setValue(0);
        return;
    }
    bar->setRange(0, total);
    bar->setValue(qBound(0, position, total));
}

} // namespace

ExportWindow::ExportWindow(WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_dialogs(context.dialogs), m_run(context.dm, m_dialogs, this),
      m_starter([](const QString &program, const QStringList &arguments) {
          return QProcess::startDetached(program, arguments);
      })
{
    setObjectName(QStringLiteral("frmGeraArquivoXML"));
    setWindowTitle(QStringLiteral("Gera Arquivo XML"));
    setFixedSize(822, 686);
    setAutoFillBackground(true);

    configureExport(m_run);
    m_run.setStopPath(context.stopPath);
    // The bank-account register also fills the list the help button shows.
    m_run.registerWriter(QStringLiteral("CadastroContas"),
                         [this](RunContext &run) { return CadastroContas(run, &m_contas); });

    // The exercise year is read afresh each time the window opens.
    m_context.dm.reopenCliente();
    m_exercicio = m_context.dm.exercicio();

    // The widgets must exist before loadChoices and the month setup write into them.
    buildTitleBand();
    buildGroups();
    buildLists();
    buildBottom();

    loadChoices();
    setErrorLogPercent(100);
    m_month->setCurrentIndex(0);
    // Called directly so that m_dates holds the first month of the exercise year from the start.
    monthChosen(0);
    m_ajuda->setVisible(diagnostic());
}

ExportWindow::~ExportWindow() = default;

QStringList ExportWindow::monthNames()
{
    return {QStringLiteral("01 - Janeiro"),  QStringLiteral("02 - Fevereiro"), QStringLiteral("03 - Março"),
            QStringLiteral("04 - Abril"),    QStringLiteral("05 - Maio"),      QStringLiteral("06 - Junho"),
            QStringLiteral("07 - Julho"),    QStringLiteral("08 - Agosto"),    QStringLiteral("09 - Setembro"),
            QStringLiteral("10 - Outubro"),  QStringLiteral("11 - Novembro"),  QStringLiteral("12 - Dezembro")};
}

QString ExportWindow::unitWarning()
{
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("Antes de Gerar os Arquivos Certifique-se que os Relacionamentos da ") + QLatin1Char('"')
           + QStringLiteral("Unidade Gestora") + QLatin1Char('"') + cr
           + QStringLiteral("Estão Corretos e de Acordo Com os Códigos do S A G R E S!") + cr + cr
           + QStringLiteral("Para isso Utilize o Menu:") + cr + QStringLiteral("   >Relacionamentos") + cr
           + QStringLiteral("   >    >Relacionamento das Entidades (UG./UO.)");
}

// On failure the error is shown and the fields keep their empty state. Only the folder, unit and
// both CPFs are restored; month and entity are not.
void ExportWindow::loadChoices()
{
    ExportOptions saved;
    QString error;
    if (!m_run.loadSavedChoices(&saved, &error)) {
        m_context.dialogs.message(QStringLiteral("Atenção"), error, UserDialogs::Icon::Error);
        return;
    }
    m_folder->setText(saved.outputFolder);
    m_unit->setText(saved.unitCode);
    m_cpfContador->setText(saved.cpfContador);
    m_cpfGestor->setText(saved.cpfGestor);
}

void ExportWindow::monthChosen(int index)
{
    // The combo index is 0-based and months are 1-based: index 2 gives March of m_exercicio, and
    // no selection (-1) gives an empty MonthDates.
    m_dates = index >= 0 ? MonthDates::of(index + 1, m_exercicio) : MonthDates();
}

ExportOptions ExportWindow::options() const
{
    ExportOptions o;
    // Month 0 means no month chosen.
    o.month = m_month->currentIndex() >= 0 ? m_month->currentIndex() + 1 : 0;
    o.outputFolder = m_folder->text();
    o.entityCode = m_entity->text();
    o.entityName = m_entityName->text();
    o.unitCode = m_unit->text();
    // As the mask shows it: text() drops the blanks ("..-" for an empty field).
    o.cpfContador = m_cpfContador->displayText();
    o.cpfGestor = m_cpfGestor->displayText();
    o.consolidated = m_consolidated->isChecked();
    o.diagnostic = diagnostic();
    o.user = m_context.launch.userName;
    return o;
}

void ExportWindow::gerarArquivos()
{
    // The run handles events while it works, so a second click could come back in here; m_busy and
    // isRunning turn it away.
    if (m_busy || m_run.isRunning())
        return;
    const ExportOptions o = options();
    m_run.clearStopRequest();
    m_busy = true;
    m_lastOutcome = runOnWorkerThread(o);
    m_busy = false;

    // The writing phase hides "Imprimir Erros"; a run ended before it leaves
    // the button as it was. zeros is set only once writing began.
    const bool wrote = !m_run.state().zeros.isEmpty();
    if (m_lastOutcome == RunOutcome::WrittenWithErrors)
        m_imprimir->show();
    else if (wrote)
        m_imprimir->hide();
    // The log the user is told to look at shows; any other run hides it.
    setErrorLogPercent(m_lastOutcome == RunOutcome::WrittenWithErrors ? errorLogPercentAfterErrors() : 100);
    showPendencias(m_run.pendencias());
    // The run tells each change; a list emptied without a word is caught here.
    if (m_statusModel->rowCount() != m_run.status().rows().size())
        m_statusModel->reload();
    if (m_logModel->rowCount() != m_run.errorLog().rows().size())
        m_logModel->reload();
    // The list got shorter with the log below it: keep its current row in view.
    if (m_statusGrid->currentIndex().isValid()) {
        m_statusGrid->doItemsLayout();
        m_statusGrid->scrollTo(m_statusGrid->currentIndex());
    }
    // Only outcomes that placed a set in the run folder offer the comparison, and then only if the
    // folder of the replaced set exists beside it.
    const bool placed = m_lastOutcome == RunOutcome::WrittenOk || m_lastOutcome == RunOutcome::WrittenWithErrors
                        || m_lastOutcome == RunOutcome::NothingToExport;
    m_comparar->setVisible(
        placed && QFileInfo(QDir(m_run.state().runFolder).filePath(RunUnit::previousSetName())).isDir());
    if (m_lastOutcome == RunOutcome::EndedByCheck)
        focusField(m_run.fieldAtFault());
    // Closed while the run worked: the run has stopped, the close goes on now.
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        close();
    }
}

void ExportWindow::focusField(InputField field)
{
    QWidget *w = nullptr;
    switch (field) {
    case InputField::Month: w = m_month; break;
    case InputField::Entity: w = m_entity; break;
    case InputField::Folder: w = m_folder; break;
    case InputField::CpfContador: w = m_cpfContador; break;
    case InputField::CpfGestor: w = m_cpfGestor; break;
    case InputField::None: break;
    }
    if (w)
        w->setFocus();
}

void ExportWindow::cancelar()
{
    m_run.requestStop();
    // Handles pending events at once, after the stop is asked, rather than waiting for the run's
    // next report.
    QCoreApplication::processEvents();
}

void ExportWindow::compararAnterior()
{
    const QString month = m_run.state().runFolder;
    MonthDiff diff;
    QString error;
    // A month of entries is read twice from each folder: the wait window says so.
    waitWindow(true);
    // The replaced set, in its subfolder of the month's folder, is the old side; the month's
    // folder itself is the new side.
    const DiffStatus status = compareMonths(QDir(month).filePath(RunUnit::previousSetName()), month, &diff, &error);
    waitWindow(false);
    if (status != DiffStatus::Done) {
        m_context.dialogs.message(QStringLiteral("TCE-RR [SAGRES 2014]"), error, UserDialogs::Icon::Error);
        return;
    }
    // The dialog is not modal and deletes itself when closed.
    auto *dialog = new PreviousExportDialog(diff.text(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ExportWindow::imprimirErros()
{
    // Shown and repainted before the log is read, because the read blocks the window; the dialog
    // is deleted on both the error and the success path.
    auto *wait = new WaitDialog(this);
    wait->show();
    wait->repaint();
    const QString folder = m_run.programFolder();
    // The log file is found in the program folder whatever the case of its name.
    const QString path = QDir(folder).filePath(findFileNoCase(folder, ErrorLog::fileName()));
    ErrorLog log;
    QString error;
    if (!log.load(path, &error)) {
        delete wait;
        m_context.dialogs.message(QStringLiteral("TCE-RR [SAGRES 2014]"), error, UserDialogs::Icon::Error);
        return;
    }
    m_context.dialogs.showReport(errorReport(log, m_context.dm));
    delete wait;
}

void ExportWindow::pesquisarEmpresa()
{
    EntitySearchWindow search(m_context.dm, this);
    // Only a confirmed search changes the fields; focus returns to the entity field either way.
    if (showBackdrop(&search) == kResultOk)
        applyEntity(search.EMPRESA(), search.NOME(), search.CODAUDESP());
    m_entity->setFocus();
}

void ExportWindow::applyEntity(const QVariant &empresa, const QVariant &nome, const QVariant &codaudesp)
{
    m_entity->setText(empresa.toString().trimmed());
    m_entityName->setText(nome.toString().trimmed());
    const QString unit = codaudesp.toString().trimmed();
    // With no unit code the previous unit stays in the field and the user is warned to check the
    // unit relationships.
    if (!unit.isEmpty())
        m_unit->setText(unit);
    else
        m_context.dialogs.message(QStringLiteral("Aviso"), unitWarning(), UserDialogs::Icon::Warning);
    m_entity->setFocus();
}

void ExportWindow::escolherPasta()
{
    FolderChooserDialog chooser(m_context.dialogs, this);
    // The dialog's result is ignored: a folder is taken only if it is not empty and is an existing
    // directory.
    showBackdrop(&chooser);
    const QString chosen = chooser.DiretorioSelecionado();
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir())
        m_folder->setText(chosen);
}

void ExportWindow::mostrarContas()
{
    m_memo->setPlainText(m_contas.text());
    m_memo->show();
}

// Each check returns without a message: row out of range, blank file name, missing file, or no
// editor set (or no such file) under TCEPI/BLOCO_NOTAS in the ini file.
void ExportWindow::abrirArquivo(int row)
{
    const QList<StatusRow> &rows = m_run.status().rows();
    if (row < 0 || row >= rows.size())
        return;
    const QString arquivo = rows.at(row).arquivo.trimmed();
    if (arquivo.isEmpty())
        return;
    // No separator is added, so runFolder must end with one.
    const QString file = m_run.state().runFolder + arquivo;
    if (!QFileInfo(file).isFile())
        return;
    const QString editor =
        IniFile::read(zeltIniPath(m_context.dm.environment()), QStringLiteral("TCEPI"), QStringLiteral("BLOCO_NOTAS"))
            .trimmed();
    if (editor.isEmpty() || !QFileInfo(editor).isFile())
        return;
    m_starter(editor, {QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())});
}

void ExportWindow::closeEvent(QCloseEvent *event)
{
    // The run works inside this window's own calls: it must end first, then
    // the window closes by itself.
    if (m_busy || m_run.isRunning()) {
        m_run.requestStop();
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    QString error;
    // A failed save of the divider is reported, but the window still closes.
    if (!saveErrorLogPercent(&error))
        m_context.dialogs.message(QStringLiteral("Atenção"), error, UserDialogs::Icon::Error);
    event->accept();
}

void ExportWindow::statusLine(const QString &text)
{
    m_status->setText(text);
}

void ExportWindow::stepProgress(int position, int total)
{
    setBar(m_stepBar, position, total);
}

void ExportWindow::overallProgress(int position, int total)
{
    setBar(m_overallBar, position, total);
}

// A changed row is only redrawn; an added row also becomes current and is scrolled to at the
// bottom, so the list follows the run.
void ExportWindow::statusRowChanged(int index, bool added)
{
    if (!added) {
        m_statusModel->rowChanged(index);
        return;
    }
    m_statusModel->rowAdded(index);
    m_statusGrid->setCurrentIndex(m_statusModel->index(index, 0));
    // The view lays new rows out lazily; the scroll range must know this one.
    m_statusGrid->doItemsLayout();
    m_statusGrid->scrollToBottom();
    m_statusGrid->setFocus();
}

void ExportWindow::errorLogChanged()
{
    m_logModel->reload();
    // The run empties the status list together with the log, telling only the log.
    if (m_statusModel->rowCount() != m_run.status().rows().size())
        m_statusModel->reload();
}

void ExportWindow::runningChanged(bool running)
{
    if (running) {
        // A new run starts with an empty list and log, the log hidden, and
        // no second start until it ends.
        m_statusModel->reload();
        m_logModel->reload();
        setErrorLogPercent(100);
        m_gerar->setEnabled(false);
        m_imprimir->setEnabled(false);
        return;
    }
    // At the end both buttons come back, Cancelar is enabled as well, and the window is repainted
    // at once.
    m_gerar->setEnabled(true);
    m_cancelar->setEnabled(true);
    m_imprimir->setEnabled(true);
    repaint();
}

void ExportWindow::processEvents()
{
    QCoreApplication::processEvents();
}

void ExportWindow::waitWindow(bool shown)
{
    // m_wait is a QPointer: deleting it when nothing is shown does nothing, and it reads null
    // again after the delete.
    if (!shown) {
        delete m_wait;
        return;
    }
    // A second request while one wait dialog is up keeps that one.
    if (m_wait)
        return;
    auto *wait = new WaitDialog(this);
    m_wait = wait;
    wait->show();
    wait->repaint();
}

void ExportWindow::showPendencias(const QList<PendenciaEntry> &entries)
{
    m_pendencias->setEntries(entries);
    // Only open findings are counted in the tab text: 3 open gives "Pendências (3)", none gives
    // the bare title.
    const int open = openCount(entries);
    m_tabs->setTabText(m_tabs->indexOf(m_pendencias),
                       open > 0 ? QStringLiteral("Pendências (%1)").arg(open) : QStringLiteral("Pendências"));
}

bool ExportWindow::abrirRegistro(const HostRecord &record)
{
    // False when the host gives no way to open records, or the record has no key value.
    if (!m_context.openRecord || record.values.isEmpty())
        return false;
    // The key as the host holds it: a text value loses the quotes it is shown with.
    QString key = record.values.first();
    if (key.size() >= 2 && key.startsWith(QLatin1Char('\'')) && key.endsWith(QLatin1Char('\'')))
        key = key.mid(1, key.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return m_context.openRecord(record.table, key);
}

void ExportWindow::justificar(const PendenciaEntry &entry, bool justify)
{
    QString note;
    // Justifying needs a note, and a blank or cancelled answer stops here; taking a justification
    // back stores an empty note.
    if (justify) {
        note = m_askNote ? m_askNote(entry)
                         : QInputDialog::getMultiLineText(this, QStringLiteral("Justificar pendência"),
                                                          QStringLiteral("Por que a pendência está correta assim?\n")
                                                              + entry.pendencia.message);
        note = note.trimmed();
        if (note.isEmpty())
            return;
    }
    const ExportOptions o = options();
    QString error;
    // The justification is stored under the entity key built from the entity field.
    if (!PendenciaStore::justify(m_context.dm.connection(), RunUnit::entityKey(o.entityCode), entry.pendencia, note,
                                 o.user, justify, &error)) {
        m_dialogs.message(QStringLiteral("Atenção"), QStringLiteral("Não foi possível gravar a justificativa: ") + error,
                          UserDialogs::Icon::Error);
        return;
    }
    // The list shows the word at once; the next run reads it from the host.
    QList<PendenciaEntry> entries = m_pendencias->entries();
    // Every listed entry with the same identity is updated, not just the one clicked.
    for (PendenciaEntry &e : entries)
        if (e.pendencia.identity() == entry.pendencia.identity()) {
            e.justified = justify;
            e.justificativa.active = justify;
            e.justificativa.note = note;
            e.justificativa.user = o.user;
            e.justificativa.fingerprint = pendenciaFingerprint(e.pendencia);
        }
    showPendencias(entries);
}
