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
#include "export/ui/PreviousExportDialog.h"
#include "export/ui/StatusListModel.h"
#include "runs/RunDiff.h"

namespace {

const QColor BandColour(51, 98, 115);

QGroupBox *group(const QString &title, const QRect &geometry, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setGeometry(geometry);
    return box;
}

QLabel *label(const QString &text, const QRect &geometry, QWidget *parent,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    l->setAlignment(align);
    return l;
}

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
                         [this](ExportRun &run) { CadastroContas(run, &m_contas); });

    // The exercise year is read afresh each time the window opens.
    m_context.dm.reopenCliente();
    m_exercicio = m_context.dm.exercicio();

    buildTitleBand();
    buildGroups();
    buildLists();
    buildBottom();

    loadChoices();
    setErrorLogPercent(100);
    m_month->setCurrentIndex(0);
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

void ExportWindow::buildTitleBand()
{
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("pnlTitulo"));
    band->setGeometry(0, 0, 822, 70);
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, BandColour);
    pal.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(pal);

    QGroupBox *ref = group(QStringLiteral(" Selecione a Referência "), QRect(8, 4, 196, 60), band);
    m_month = new QComboBox(ref);
    m_month->setObjectName(QStringLiteral("cbMes"));
    m_month->setGeometry(10, 24, 176, 26);
    m_month->addItems(monthNames());
    m_month->setMaxVisibleItems(12);
    m_month->setPlaceholderText(QStringLiteral(" <Escolha o Mês>"));
    QPalette comboPal = m_month->palette();
    comboPal.setColor(QPalette::WindowText, Qt::black);
    comboPal.setColor(QPalette::ButtonText, Qt::black);
    comboPal.setColor(QPalette::Text, Qt::black);
    m_month->setPalette(comboPal);
    connect(m_month, &QComboBox::currentIndexChanged, this, &ExportWindow::monthChosen);

    m_title = label(QStringLiteral("S A G R E S  -  ") + m_exercicio, QRect(212, 6, 420, 58), band, Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("lblTitulo"));
    QFont big = m_title->font();
    big.setPointSize(20);
    big.setBold(true);
    m_title->setFont(big);

    QLabel *version = label(QStringLiteral("SAGRES 2014\nversão [1.01]\n11/07/2014"), QRect(640, 6, 172, 58), band,
                            Qt::AlignRight | Qt::AlignVCenter);
    version->setObjectName(QStringLiteral("lblVersao"));
    QFont small = version->font();
    small.setBold(true);
    version->setFont(small);
}

void ExportWindow::buildGroups()
{
    QGroupBox *folder = group(QStringLiteral(" Salvo Arquivos em: "), QRect(8, 76, 806, 52), this);
    m_folder = new QLineEdit(folder);
    m_folder->setObjectName(QStringLiteral("edCaminho"));
    m_folder->setGeometry(10, 22, 744, 22);
    m_folderButton = new QPushButton(QStringLiteral("..."), folder);
    m_folderButton->setObjectName(QStringLiteral("btnCaminho"));
    m_folderButton->setToolTip(QStringLiteral("Selecione o Diretório"));
    m_folderButton->setGeometry(760, 20, 36, 26);
    connect(m_folderButton, &QPushButton::clicked, this, &ExportWindow::escolherPasta);

    QGroupBox *entity = group(QStringLiteral(" Entidade Contábil: "), QRect(8, 132, 806, 52), this);
    m_entity = new QLineEdit(entity);
    m_entity->setObjectName(QStringLiteral("edEmpresa"));
    m_entity->setGeometry(10, 22, 70, 22);
    m_searchButton = new QPushButton(QStringLiteral("..."), entity);
    m_searchButton->setObjectName(QStringLiteral("btnPesquisa"));
    m_searchButton->setToolTip(QStringLiteral("Pesquisa de Empresas"));
    m_searchButton->setGeometry(84, 20, 36, 26);
    connect(m_searchButton, &QPushButton::clicked, this, &ExportWindow::pesquisarEmpresa);
    m_entityName = label(QString(), QRect(128, 22, 440, 22), entity);
    m_entityName->setObjectName(QStringLiteral("lblNomeEmpresa"));
    QFont bold = m_entityName->font();
    bold.setBold(true);
    m_entityName->setFont(bold);
    label(QStringLiteral("Unidade Gestora: "), QRect(570, 22, 110, 22), entity, Qt::AlignRight | Qt::AlignVCenter);
    m_unit = new QLineEdit(entity);
    m_unit->setObjectName(QStringLiteral("edUnidade"));
    m_unit->setGeometry(684, 22, 112, 22);

    QGroupBox *opts = group(QStringLiteral(" Opções da Exportação: "), QRect(8, 188, 806, 52), this);
    label(QStringLiteral("CPF do Contador:"), QRect(10, 22, 108, 22), opts);
    m_cpfContador = new QLineEdit(opts);
    m_cpfContador->setObjectName(QStringLiteral("edCpfContador"));
    m_cpfContador->setGeometry(120, 22, 110, 22);
    m_cpfContador->setInputMask(QStringLiteral("000.000.000-00;_"));
    label(QStringLiteral("CPF do Gestor"), QRect(246, 22, 86, 22), opts);
    m_cpfGestor = new QLineEdit(opts);
    m_cpfGestor->setObjectName(QStringLiteral("edCpfGestor"));
    m_cpfGestor->setGeometry(334, 22, 110, 22);
    m_cpfGestor->setInputMask(QStringLiteral("000.000.000-00;_"));
    m_consolidated = new QCheckBox(QStringLiteral("Exportar Dados Consolidados"), opts);
    m_consolidated->setObjectName(QStringLiteral("chkConsolidado"));
    m_consolidated->setGeometry(480, 22, 240, 22);
    m_consolidated->setChecked(true);

    m_status = label(QString(), QRect(8, 246, 806, 22), this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setFrameShadow(QFrame::Sunken);
    QFont statusFont = m_status->font();
    statusFont.setBold(true);
    m_status->setFont(statusFont);
}

void ExportWindow::buildLists()
{
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("pnlErro"));
    m_splitter->setGeometry(8, 272, 806, 318);
    m_splitter->setChildrenCollapsible(true);
    m_splitter->setHandleWidth(6);

    auto *top = new QWidget(m_splitter);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 2);
    topLayout->setSpacing(2);
    m_statusModel = new StatusListModel(m_run.status(), this);
    m_statusGrid = new QTableView(top);
    m_statusGrid->setObjectName(QStringLiteral("gridStatus"));
    m_statusGrid->setModel(m_statusModel);
    m_statusGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_statusGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_statusGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_statusGrid->verticalHeader()->hide();
    m_statusGrid->verticalHeader()->setDefaultSectionSize(20);
    m_statusGrid->horizontalHeader()->setHighlightSections(false);
    m_statusGrid->setColumnWidth(StatusListModel::ColElemento, 300);
    m_statusGrid->setColumnWidth(StatusListModel::ColRegistros, 100);
    m_statusGrid->setColumnWidth(StatusListModel::ColArquivo, 220);
    m_statusGrid->setIconSize(QSize(16, 16));
    connect(m_statusGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { abrirArquivo(index.row()); });
    topLayout->addWidget(m_statusGrid, 1);

    auto *legend = new QHBoxLayout;
    legend->setContentsMargins(4, 0, 4, 0);
    legend->setSpacing(4);
    for (const char *status : {"1", "0", "2", "3"}) {
        auto *pic = new QLabel(top);
        pic->setPixmap(StatusListModel::picture(QLatin1String(status)));
        auto *caption = new QLabel(StatusList::pictureCaption(QLatin1String(status)), top);
        caption->setObjectName(QStringLiteral("legenda") + QLatin1String(status));
        legend->addWidget(pic);
        legend->addWidget(caption);
        legend->addSpacing(18);
    }
    legend->addStretch(1);
    topLayout->addLayout(legend);

    m_memo = new QPlainTextEdit(top);
    m_memo->setObjectName(QStringLiteral("MemoCache"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->hide();
    topLayout->addWidget(m_memo, 1);

    auto *bottom = new QWidget(m_splitter);
    bottom->setMinimumHeight(1);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 2, 0, 0);
    bottomLayout->setSpacing(0);
    auto *heading = new QLabel(logHeading(), bottom);
    heading->setObjectName(QStringLiteral("lblLogErros"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setAutoFillBackground(true);
    QPalette hp = heading->palette();
    hp.setColor(QPalette::Window, BandColour);
    hp.setColor(QPalette::WindowText, Qt::white);
    heading->setPalette(hp);
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);
    heading->setFixedHeight(20);
    bottomLayout->addWidget(heading);

    m_logModel = new ErrorLogModel(m_run.errorLog(), this);
    m_logGrid = new QTableView(bottom);
    m_logGrid->setObjectName(QStringLiteral("gridErros"));
    m_logGrid->setModel(m_logModel);
    m_logGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_logGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_logGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_logGrid->setWordWrap(false);
    m_logGrid->verticalHeader()->hide();
    m_logGrid->verticalHeader()->setDefaultSectionSize(20);
    m_logGrid->horizontalHeader()->setHighlightSections(false);
    m_logGrid->setMinimumHeight(1);
    m_logGrid->horizontalHeader()->setMinimumSectionSize(16);
    for (int c = 0; c < ErrorLogModel::ColumnCount; ++c)
        m_logGrid->setColumnWidth(c, ErrorLogModel::columnWidth(c));
    // The selected row keeps its colour whether or not the grid has the focus.
    QPalette lp = m_logGrid->palette();
    for (const auto cg : {QPalette::Active, QPalette::Inactive}) {
        lp.setColor(cg, QPalette::Highlight, ErrorLogModel::rowColour(0, true));
        lp.setColor(cg, QPalette::HighlightedText, Qt::black);
    }
    m_logGrid->setPalette(lp);
    bottomLayout->addWidget(m_logGrid, 1);

    m_splitter->addWidget(top);
    m_splitter->addWidget(bottom);
    m_splitter->setCollapsible(0, false);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
}

void ExportWindow::buildBottom()
{
    m_stepBar = new QProgressBar(this);
    m_stepBar->setObjectName(QStringLiteral("GParte"));
    m_stepBar->setGeometry(8, 596, 806, 14);
    m_stepBar->setTextVisible(false);
    m_overallBar = new QProgressBar(this);
    m_overallBar->setObjectName(QStringLiteral("GTodos"));
    m_overallBar->setGeometry(8, 614, 806, 14);
    m_overallBar->setTextVisible(false);
    setBar(m_stepBar, 0, 0);
    setBar(m_overallBar, 0, ExportRun::OverallSteps);

    m_gerar = new QPushButton(QStringLiteral("Gerar Arquivos"), this);
    m_gerar->setObjectName(QStringLiteral("btnGerar"));
    m_gerar->setGeometry(8, 638, 150, 38);
    connect(m_gerar, &QPushButton::clicked, this, &ExportWindow::gerarArquivos);

    m_imprimir = new QPushButton(QStringLiteral("Imprimir Erros"), this);
    m_imprimir->setObjectName(QStringLiteral("btnImprimir"));
    m_imprimir->setGeometry(166, 638, 150, 38);
    m_imprimir->hide();
    connect(m_imprimir, &QPushButton::clicked, this, &ExportWindow::imprimirErros);

    // Shown once a run has placed a set over an earlier one.
    m_comparar = new QPushButton(QStringLiteral("Comparar com a exportação anterior"), this);
    m_comparar->setObjectName(QStringLiteral("btnComparar"));
    m_comparar->setGeometry(324, 638, 270, 38);
    m_comparar->hide();
    connect(m_comparar, &QPushButton::clicked, this, &ExportWindow::compararAnterior);

    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelar->setObjectName(QStringLiteral("btnCancelar"));
    m_cancelar->setGeometry(664, 638, 150, 38);
    connect(m_cancelar, &QPushButton::clicked, this, &ExportWindow::cancelar);

    m_ajuda = new QPushButton(QStringLiteral("?"), this);
    m_ajuda->setObjectName(QStringLiteral("btnAjuda"));
    m_ajuda->setToolTip(QStringLiteral("Contas Bancárias geradas"));
    m_ajuda->setGeometry(620, 642, 36, 30);
    connect(m_ajuda, &QPushButton::clicked, this, &ExportWindow::mostrarContas);
}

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
    m_dates = index >= 0 ? MonthDates::of(index + 1, m_exercicio) : MonthDates();
}

ExportOptions ExportWindow::options() const
{
    ExportOptions o;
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

int ExportWindow::errorLogPercent() const
{
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total <= 0)
        return 100;
    return qRound(100.0 * sizes.value(0) / total);
}

void ExportWindow::setErrorLogPercent(int percent)
{
    percent = qBound(0, percent, 100);
    int total = m_splitter->height() - m_splitter->handleWidth();
    if (total <= 0)
        total = 1000;
    const int list = qRound(total * percent / 100.0);
    m_splitter->setSizes({list, total - list});
}

class ExportWindow::ThreadDialogs : public UserDialogs {
public:
    explicit ThreadDialogs(ExportWindow &w) : m_w(w) {}
    void message(const QString &caption, const QString &text, Icon icon) override
    {
        m_w.onWindowThread([&] { m_w.m_dialogs.message(caption, text, icon); });
    }
    Answer question(const QString &caption, const QString &text) override
    {
        Answer a = Answer::No;
        m_w.onWindowThread([&] { a = m_w.m_dialogs.question(caption, text); });
        return a;
    }
    Answer ask(const QString &caption, const QString &text, Icon icon, Answer goOn) override
    {
        Answer a = Answer::No;
        m_w.onWindowThread([&] { a = m_w.m_dialogs.ask(caption, text, icon, goOn); });
        return a;
    }
    int choose(const QString &caption, const QString &text, Icon icon, const QString &first, const QString &second,
               int goOn) override
    {
        int result = Closed;
        m_w.onWindowThread([&] { result = m_w.m_dialogs.choose(caption, text, icon, first, second, goOn); });
        return result;
    }
    // The window's own thread turns its events; the run never does.
    void processEvents() override {}
    void showReport(const Report &report) override
    {
        m_w.onWindowThread([&] { m_w.m_dialogs.showReport(report); });
    }
    void endProgram(int exitCode) override
    {
        m_w.onWindowThread([&] { m_w.m_dialogs.endProgram(exitCode); });
    }

private:
    ExportWindow &m_w;
};

class ExportWindow::ThreadObserver : public ExportObserver {
public:
    explicit ThreadObserver(ExportWindow &w) : m_w(w) {}

    // Lines and bars only show: they go without waiting, the bars at a pace
    // the eye can follow rather than one event per row.
    void statusLine(const QString &text) override
    {
        if (text == m_line)
            return;
        m_line = text;
        QMetaObject::invokeMethod(&m_w, [w = &m_w, text] { w->statusLine(text); }, Qt::QueuedConnection);
    }
    void stepProgress(int position, int total) override
    {
        const auto now = std::chrono::steady_clock::now();
        if (position > 0 && position < total && now - m_lastStep < std::chrono::milliseconds(40))
            return;
        m_lastStep = now;
        QMetaObject::invokeMethod(&m_w, [w = &m_w, position, total] { w->stepProgress(position, total); },
                                  Qt::QueuedConnection);
    }
    void overallProgress(int position, int total) override
    {
        QMetaObject::invokeMethod(&m_w, [w = &m_w, position, total] { w->overallProgress(position, total); },
                                  Qt::QueuedConnection);
    }
    // These read the run's lists: the run waits while the window reads.
    void statusRowChanged(int index, bool added) override
    {
        m_w.onWindowThread([&] { m_w.statusRowChanged(index, added); });
    }
    void errorLogChanged() override { m_w.onWindowThread([&] { m_w.errorLogChanged(); }); }
    void runningChanged(bool running) override { m_w.onWindowThread([&] { m_w.runningChanged(running); }); }
    void waitWindow(bool shown) override { m_w.onWindowThread([&] { m_w.waitWindow(shown); }); }
    void processEvents() override {}

private:
    ExportWindow &m_w;
    QString m_line;
    std::chrono::steady_clock::time_point m_lastStep;
};

void ExportWindow::onWindowThread(const std::function<void()> &fn)
{
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(this, fn, Qt::BlockingQueuedConnection);
}

RunOutcome ExportWindow::runOnWorkerThread(const ExportOptions &o)
{
    RunOutcome outcome = RunOutcome::Failed;
    std::atomic<bool> done{false};
    ThreadDialogs dialogs(*this);
    ThreadObserver observer(*this);
    std::unique_ptr<QThread> worker(QThread::create([&] {
        {
            // Connections belong to the thread that opens them.
            HostDatabase dm(m_context.dm.environment(), dialogs, m_context.dm.settings());
            if (dm.create()) {
                m_run.attach(dm, dialogs, &observer);
                outcome = m_run.run(o);
                m_run.attach(m_context.dm, m_dialogs, this);
            }
        }
        done = true;
        // Wakes the loop below, which may be waiting for an event.
        QMetaObject::invokeMethod(this, [] {}, Qt::QueuedConnection);
    }));
    worker->start();
    // The window's events run here until the run ends: its buttons, the
    // repaints, and the run's own reports. A nested event loop would not do:
    // a quit of the application (SIGTERM) ends every loop, and the run still
    // needs this thread to answer it.
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker->wait();
    return outcome;
}

void ExportWindow::gerarArquivos()
{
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
    setErrorLogPercent(m_run.errorLogPosition());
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
    QCoreApplication::processEvents();
}

void ExportWindow::compararAnterior()
{
    const QString month = m_run.state().runFolder;
    MonthDiff diff;
    QString error;
    // A month of entries is read twice from each folder: the wait window says so.
    waitWindow(true);
    const DiffStatus status = compareMonths(QDir(month).filePath(RunUnit::previousSetName()), month, &diff, &error);
    waitWindow(false);
    if (status != DiffStatus::Done) {
        m_context.dialogs.message(QStringLiteral("TCE-RR [SAGRES 2014]"), error, UserDialogs::Icon::Error);
        return;
    }
    auto *dialog = new PreviousExportDialog(diff.text(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ExportWindow::imprimirErros()
{
    auto *wait = new WaitDialog(this);
    wait->show();
    wait->repaint();
    const QString folder = m_run.programFolder();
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
    if (MOSTRA_FUNDO(&search) == kResultOk)
        applyEntity(search.EMPRESA(), search.NOME(), search.CODAUDESP());
    m_entity->setFocus();
}

void ExportWindow::applyEntity(const QVariant &empresa, const QVariant &nome, const QVariant &codaudesp)
{
    m_entity->setText(empresa.toString().trimmed());
    m_entityName->setText(nome.toString().trimmed());
    const QString unit = codaudesp.toString().trimmed();
    if (!unit.isEmpty())
        m_unit->setText(unit);
    else
        m_context.dialogs.message(QStringLiteral("Aviso"), unitWarning(), UserDialogs::Icon::Warning);
    m_entity->setFocus();
}

void ExportWindow::escolherPasta()
{
    FolderChooserDialog chooser(m_context.dialogs, this);
    MOSTRA_FUNDO(&chooser);
    const QString chosen = chooser.DiretorioSelecionado();
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir())
        m_folder->setText(chosen);
}

void ExportWindow::mostrarContas()
{
    m_memo->setPlainText(m_contas.text());
    m_memo->show();
}

void ExportWindow::abrirArquivo(int row)
{
    const QList<StatusRow> &rows = m_run.status().rows();
    if (row < 0 || row >= rows.size())
        return;
    const QString arquivo = rows.at(row).arquivo.trimmed();
    if (arquivo.isEmpty())
        return;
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
    if (!m_run.savePanelPosition(errorLogPercent(), &error))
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
    if (!shown) {
        delete m_wait;
        return;
    }
    if (m_wait)
        return;
    auto *wait = new WaitDialog(this);
    m_wait = wait;
    wait->show();
    wait->repaint();
}
