#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "widgets/WindowRegistry.h"
#include "base/UserDialogs.h"
#include "export/ExportRun.h"
#include "export/registers/BankWriters.h"

class QCheckBox;
class QComboBox;
class QTabWidget;
class PendenciasPanel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableView;
class ErrorLogModel;
class StatusListModel;

// The export window, embedded in the main window: the user's choices, the
// status list and the error log of the run, both progress bars. The run
// itself is an ExportRun that this window owns for as long as it is open and
// observes while it works.
// Host form: TfrmGeraArquivoXML
class ExportWindow : public QWidget, private ExportObserver {
    Q_OBJECT

public:
    ExportWindow(WindowContext &context, QWidget *parent = nullptr);
    ~ExportWindow() override;

    ExportRun &run() { return m_run; }
    // What the fields hold, as the run receives it.
    ExportOptions options() const;
    const MonthDates &dates() const { return m_dates; }
    QString exercicio() const { return m_exercicio; }
    bool diagnostic() const { return m_context.launch.diagnostic; }
    RunOutcome lastOutcome() const { return m_lastOutcome; }

    // Divider between status list and error log, in percent of the list.
    int errorLogPercent() const;
    void setErrorLogPercent(int percent);
    // Kept in the choices file as PNLERRO when the window closes.
    bool saveErrorLogPercent(QString *error) const;
    // Where the divider goes after a run with errors, from the PNLERRO kept.
    int errorLogPercentAfterErrors() const;

    // Commands of the buttons.
    void gerarArquivos();
    void cancelar();
    void imprimirErros();
    // Shows how the month's set differs from the one the last run replaced.
    void compararAnterior();
    void pesquisarEmpresa();
    void escolherPasta();
    void mostrarContas();
    // What a confirmed entity search gives the window.
    void applyEntity(const QVariant &empresa, const QVariant &nome, const QVariant &codaudesp);
    // Double-click on a status row: the file opens in the BLOCO_NOTAS editor.
    void abrirArquivo(int row);
    // Double-click on a finding: the module's window where its record is
    // fixed; false when none of the module's windows fixes it.
    bool abrirRegistro(const HostRecord &record);
    // "Justificar": asks for the note and records it (or takes it back).
    void justificar(const PendenciaEntry &entry, bool justify);
    // How the justification's note is asked (tests answer instead); empty: cancelled.
    using NoteAsker = std::function<QString(const PendenciaEntry &entry)>;
    void setNoteAsker(NoteAsker asker) { m_askNote = std::move(asker); }

    // How the editor is started (tests record instead).
    using ProcessStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
    void setProcessStarter(ProcessStarter starter) { m_starter = std::move(starter); }

    static QStringList monthNames();
    static QString unitWarning();
    // The host's own heading, "Loq" included: keep it.
    static QString logHeading() { return QStringLiteral("Loq de Erros - Arquivos Exportados"); }

    QLabel *lblTitulo() const { return m_title; }
    QComboBox *cbMes() const { return m_month; }
    QLineEdit *edCaminho() const { return m_folder; }
    QPushButton *btnCaminho() const { return m_folderButton; }
    QLineEdit *edEmpresa() const { return m_entity; }
    QPushButton *btnPesquisa() const { return m_searchButton; }
    QLabel *lblNomeEmpresa() const { return m_entityName; }
    QLineEdit *edUnidade() const { return m_unit; }
    QLineEdit *edCpfContador() const { return m_cpfContador; }
    QLineEdit *edCpfGestor() const { return m_cpfGestor; }
    QCheckBox *chkConsolidado() const { return m_consolidated; }
    QLabel *lblStatus() const { return m_status; }
    QTableView *gridStatus() const { return m_statusGrid; }
    QTableView *gridErros() const { return m_logGrid; }
    QTabWidget *abasErros() const { return m_tabs; }
    PendenciasPanel *pendencias() const { return m_pendencias; }
    QSplitter *divider() const { return m_splitter; }
    QProgressBar *GParte() const { return m_stepBar; }
    QProgressBar *GTodos() const { return m_overallBar; }
    QPushButton *btnGerar() const { return m_gerar; }
    QPushButton *btnImprimir() const { return m_imprimir; }
    QPushButton *btnComparar() const { return m_comparar; }
    QPushButton *btnCancelar() const { return m_cancelar; }
    QPushButton *btnAjuda() const { return m_ajuda; }
    QPlainTextEdit *memoContas() const { return m_memo; }
    StatusListModel *statusModel() const { return m_statusModel; }
    ErrorLogModel *errorModel() const { return m_logModel; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTitleBand();
    void buildGroups();
    void buildLists();
    void buildBottom();
    void loadChoices();
    void monthChosen(int index);
    void focusField(InputField field);
    void showPendencias(const QList<PendenciaEntry> &entries);

    // The run works on a thread of its own, with connections of its own, so
    // that this window keeps painting and answering while a statement runs.
    // Its questions and reports come here and wait for the answer; what it
    // tells the screen comes here too, the calls that read its lists waiting
    // until the window has read them.
    class ThreadDialogs;
    class ThreadObserver;
    // Runs fn on this window's thread and waits for it; at once when already there.
    void onWindowThread(const std::function<void()> &fn);
    RunOutcome runOnWorkerThread(const ExportOptions &o);

    // ExportObserver
    void statusLine(const QString &text) override;
    void stepProgress(int position, int total) override;
    void overallProgress(int position, int total) override;
    void statusRowChanged(int index, bool added) override;
    void errorLogChanged() override;
    void runningChanged(bool running) override;
    void processEvents() override;
    void waitWindow(bool shown) override;

    WindowContext &m_context;
    UserDialogs &m_dialogs;
    ExportRun m_run;
    MemoCache m_contas;
    QString m_exercicio;
    MonthDates m_dates;
    RunOutcome m_lastOutcome = RunOutcome::EndedByCheck;
    bool m_closeAfterRun = false;
    bool m_busy = false; // a run is on its thread
    ProcessStarter m_starter;
    QPointer<QWidget> m_wait;

    QLabel *m_title = nullptr;
    QComboBox *m_month = nullptr;
    QLineEdit *m_folder = nullptr;
    QPushButton *m_folderButton = nullptr;
    QLineEdit *m_entity = nullptr;
    QPushButton *m_searchButton = nullptr;
    QLabel *m_entityName = nullptr;
    QLineEdit *m_unit = nullptr;
    QLineEdit *m_cpfContador = nullptr;
    QLineEdit *m_cpfGestor = nullptr;
    QCheckBox *m_consolidated = nullptr;
    QLabel *m_status = nullptr;
    QSplitter *m_splitter = nullptr;
    QTableView *m_statusGrid = nullptr;
    QTableView *m_logGrid = nullptr;
    QTabWidget *m_tabs = nullptr;
    PendenciasPanel *m_pendencias = nullptr;
    NoteAsker m_askNote;
    QPlainTextEdit *m_memo = nullptr;
    StatusListModel *m_statusModel = nullptr;
    ErrorLogModel *m_logModel = nullptr;
    QProgressBar *m_stepBar = nullptr;
    QProgressBar *m_overallBar = nullptr;
    QPushButton *m_gerar = nullptr;
    QPushButton *m_imprimir = nullptr;
    QPushButton *m_comparar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_ajuda = nullptr;
};

// Where the divider goes after a run with errors, from the PNLERRO kept: the
// position the user left it at, unless that is empty, not a percentage, "99",
// or a position that hides the log (the window keeps 100 when it is closed
// with the log hidden); then 70 %, so the log the user is told to look at shows.
int errorLogPositionAfterErrors(const QString &stored);
