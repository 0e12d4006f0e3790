/*
 * Builds the export window's widgets at fixed pixel positions: a coloured title band with the
 * month box, the folder, entity and option groups with a status line, a vertical splitter, then
 * two progress bars and a row of buttons. The splitter's top pane holds the status grid, its
 * legend and a hidden memo; its bottom pane holds tabs for the error log and the pendências panel.
 * Each builder stores its widgets in members that other methods read, and connects buttons to the
 * window's slots. buildLists hands m_run's status and error log lists to the models, so m_run must
 * exist before it runs. The functions after the builders save and restore how the splitter divides
 * its height between its two panes, as a percentage kept in the run's choices file.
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
#include <QTabWidget>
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
#include "export/ui/PreviousExportDialog.h"
#include "export/ui/StatusListModel.h"
#include "runs/RunDiff.h"

// The window's widgets, placed as the host's form places them.

namespace {

// Background of the title band; buildTitleBand pairs it with white text.
const QColor BandColour(51, 98, 115);

// Geometry is absolute, in the parent's coordinates; the parent owns the box through Qt's
// parent-child tree, so callers never delete it.
QGroupBox *group(const QString &title, const QRect &geometry, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setGeometry(geometry);
    return box;
}

// Labels default to left and vertically centred; the title and the right-hand captions pass their
// own alignment.
QLabel *label(const QString &text, const QRect &geometry, QWidget *parent,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    l->setAlignment(align);
    return l;
}


} // namespace

void ExportWindow::buildTitleBand()
{
    // The band covers the top 70 pixels over the full 822 width, and the groups below start at y
    // 76.
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("pnlTitulo"));
    band->setGeometry(0, 0, 822, 70);
    // Without this, the palette's Window colour would not be painted behind the band.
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
    // The combo sits inside the band and would inherit its white text; black keeps the items
    // readable on the combo's light field.
    QPalette comboPal = m_month->palette();
    comboPal.setColor(QPalette::WindowText, Qt::black);
    comboPal.setColor(QPalette::ButtonText, Qt::black);
    comboPal.setColor(QPalette::Text, Qt::black);
    m_month->setPalette(comboPal);
    // Connected after the list is filled, so filling it never reaches monthChosen.
    connect(m_month, &QComboBox::currentIndexChanged, this, &ExportWindow::monthChosen);

    // m_exercicio is read once, here, so it must already hold its value when the band is built.
    m_title = label(QStringLiteral("S A G R E S  -  ") + m_exercicio, QRect(212, 6, 420, 58), band, Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("lblTitulo"));
    QFont big = m_title->font();
    big.setPointSize(20);
    big.setBold(true);
    m_title->setFont(big);

    // Three fixed lines ending at x 812, right-aligned against the band's edge.
    QLabel *version = label(QStringLiteral("SAGRES 2014\nversão [1.01]\n11/07/2014"), QRect(640, 6, 172, 58), band,
                            Qt::AlignRight | Qt::AlignVCenter);
    version->setObjectName(QStringLiteral("lblVersao"));
    QFont small = version->font();
    small.setBold(true);
    version->setFont(small);
}

void ExportWindow::buildGroups()
{
    // The three groups stack at y 76, 132 and 188, each 52 high with 4 pixels between them, and
    // the status line follows at 246; child geometries are relative to their box.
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
    // Starts empty; it sits between the search button (ending at x 120) and the "Unidade Gestora"
    // caption.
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
    // Each '0' place takes a digit but may stay blank, the dots and dash are fixed, and '_' shows
    // in the empty places.
    m_cpfContador->setInputMask(QStringLiteral("000.000.000-00;_"));
    label(QStringLiteral("CPF do Gestor"), QRect(246, 22, 86, 22), opts);
    m_cpfGestor = new QLineEdit(opts);
    m_cpfGestor->setObjectName(QStringLiteral("edCpfGestor"));
    m_cpfGestor->setGeometry(334, 22, 110, 22);
    m_cpfGestor->setInputMask(QStringLiteral("000.000.000-00;_"));
    m_consolidated = new QCheckBox(QStringLiteral("Exportar Dados Consolidados"), opts);
    m_consolidated->setObjectName(QStringLiteral("chkConsolidado"));
    m_consolidated->setGeometry(480, 22, 240, 22);
    // Consolidated export is the starting choice.
    m_consolidated->setChecked(true);

    // A full-width sunken panel under the groups; it starts empty.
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
    // The splitter fills y 272 to 590 (318 pixels); the percentage functions below measure this
    // height.
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("pnlErro"));
    m_splitter->setGeometry(8, 272, 806, 318);
    m_splitter->setChildrenCollapsible(true);
    m_splitter->setHandleWidth(6);

    auto *top = new QWidget(m_splitter);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 2);
    topLayout->setSpacing(2);
    // The model is given m_run's status list and is owned by the window, not by the grid.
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
    // A double-click passes only the row number to abrirArquivo, so the grid's rows must stay in
    // the model's order.
    connect(m_statusGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { abrirArquivo(index.row()); });
    topLayout->addWidget(m_statusGrid, 1);

    auto *legend = new QHBoxLayout;
    legend->setContentsMargins(4, 0, 4, 0);
    legend->setSpacing(4);
    // One picture and caption per status code, in this order from left to right, with 18 pixels
    // between pairs.
    for (const char *status : {"1", "0", "2", "3"}) {
        auto *pic = new QLabel(top);
        pic->setPixmap(StatusListModel::picture(QLatin1String(status)));
        auto *caption = new QLabel(StatusList::pictureCaption(QLatin1String(status)), top);
        // Each caption gets its own name, e.g. "legenda1" for code "1".
        caption->setObjectName(QStringLiteral("legenda") + QLatin1String(status));
        legend->addWidget(pic);
        legend->addWidget(caption);
        legend->addSpacing(18);
    }
    legend->addStretch(1);
    topLayout->addLayout(legend);

    // It shares the top pane with the grid at the same stretch; while hidden it takes no space, so
    // the grid fills the pane.
    m_memo = new QPlainTextEdit(top);
    m_memo->setObjectName(QStringLiteral("MemoCache"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->hide();
    topLayout->addWidget(m_memo, 1);

    auto *bottom = new QWidget(m_splitter);
    // A minimum of 1 lets the splitter squeeze the bottom pane almost shut without the layout
    // pushing back.
    bottom->setMinimumHeight(1);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 2, 0, 0);
    bottomLayout->setSpacing(0);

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
    // Each of the model's ColumnCount columns takes its width from the model.
    for (int c = 0; c < ErrorLogModel::ColumnCount; ++c)
        m_logGrid->setColumnWidth(c, ErrorLogModel::columnWidth(c));
    // The selected row keeps its colour whether or not the grid has the focus.
    QPalette lp = m_logGrid->palette();
    for (const auto cg : {QPalette::Active, QPalette::Inactive}) {
        // Every selected row gets the colour the model gives for row 0 when selected, with black
        // text on it.
        lp.setColor(cg, QPalette::Highlight, ErrorLogModel::rowColour(0, true));
        lp.setColor(cg, QPalette::HighlightedText, Qt::black);
    }
    m_logGrid->setPalette(lp);
    // The log as the run wrote it, and its findings grouped for working
    // through; the log's heading is its tab, so the log keeps its rows.
    m_tabs = new QTabWidget(bottom);
    m_tabs->setObjectName(QStringLiteral("abasErros"));
    m_tabs->setDocumentMode(true);
    // The log is tab 0 and shows first; the pendências panel is tab 1.
    m_tabs->addTab(m_logGrid, logHeading());
    m_pendencias = new PendenciasPanel(m_tabs);
    m_pendencias->setObjectName(QStringLiteral("pnlPendencias"));
    // The panel calls back into the window: a double-click hands the record to abrirRegistro and
    // returns its result, and the Justificar button passes the entry and the wanted state to
    // justificar.
    m_pendencias->setOpenRecord([this](const HostRecord &record) { return abrirRegistro(record); });
    m_pendencias->setJustify([this](const PendenciaEntry &entry, bool justify) { justificar(entry, justify); });
    m_tabs->addTab(m_pendencias, QStringLiteral("Pendências"));
    bottomLayout->addWidget(m_tabs, 1);

    // Fixes the pane order, top at index 0 and bottom at index 1, which setCollapsible, the
    // stretch factors and the percentage functions rely on.
    m_splitter->addWidget(top);
    m_splitter->addWidget(bottom);
    // Only the bottom pane can be dragged shut; the top pane always keeps some height.
    m_splitter->setCollapsible(0, false);
    // Equal factors share extra height evenly between the panes when the window grows.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
}

void ExportWindow::buildBottom()
{
    // Two thin bars sit under the splitter, one for the current step and one for the whole run.
    m_stepBar = new QProgressBar(this);
    m_stepBar->setObjectName(QStringLiteral("GParte"));
    m_stepBar->setGeometry(8, 596, 806, 14);
    m_stepBar->setTextVisible(false);
    m_overallBar = new QProgressBar(this);
    m_overallBar->setObjectName(QStringLiteral("GTodos"));
    m_overallBar->setGeometry(8, 614, 806, 14);
    m_overallBar->setTextVisible(false);
    // The step bar spans 0 to 100 and the overall bar spans 0 to ExportRun::OverallSteps; both
    // start empty.
    m_stepBar->setRange(0, 100);
    m_stepBar->setValue(0);
    m_overallBar->setRange(0, ExportRun::OverallSteps);
    m_overallBar->setValue(0);

    // The buttons share the row at y 638; Imprimir and Comparar start hidden, so the row first
    // shows Gerar, "?" and Cancelar.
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
    // "?" sits between Comparar (ending at x 594) and Cancelar (starting at 664), inset 4 pixels
    // and slightly smaller than the other buttons.
    m_ajuda->setGeometry(620, 642, 36, 30);
    connect(m_ajuda, &QPushButton::clicked, this, &ExportWindow::mostrarContas);
}

namespace {

// Section and key under which the choices file keeps the splitter's percentage.
const QString ChoicesSection = QStringLiteral("PCERR");
const QString DividerKey = QStringLiteral("PNLERRO");

} // namespace

// Parses a stored percentage after trimming; only an integer from 0 to 98 is kept, and anything
// else gives 70. For example " 45 " gives 45, while "99", "-3", "abc" and "" each give 70.
int errorLogPositionAfterErrors(const QString &stored)
{
    bool ok = false;
    const int percent = stored.trimmed().toInt(&ok);
    return ok && percent >= 0 && percent < 99 ? percent : 70;
}

// Any error from choicesFile is dropped; with no file the empty string falls through to the
// default of 70.
int ExportWindow::errorLogPercentAfterErrors() const
{
    QString ignored;
    const QString path = m_run.choicesFile(&ignored);
    return errorLogPositionAfterErrors(path.isEmpty() ? QString() : IniFile(path).value(ChoicesSection, DividerKey));
}

// Returns false when there is no choices file, leaving error as choicesFile set it; otherwise it
// writes the current split and returns the result of save.
bool ExportWindow::saveErrorLogPercent(QString *error) const
{
    const QString path = m_run.choicesFile(error);
    if (path.isEmpty())
        return false;
    IniFile ini(path);
    ini.setValue(ChoicesSection, DividerKey, QString::number(errorLogPercent()));
    return ini.save(error);
}

// The top pane's share of both panes, rounded: sizes 210 and 102 give 100*210/312 = 67.3, so 67.
// Before the splitter has any size, the total is 0 and 100 is returned.
int ExportWindow::errorLogPercent() const
{
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total <= 0)
        return 100;
    return qRound(100.0 * sizes.value(0) / total);
}

// Clamps the percentage, then splits the height that the handle leaves free. For a height of 318
// and a handle of 6, total is 312, and 70 gives 218.4, rounded to 218, with 94 for the bottom
// pane. Before layout, the total falls back to 1000, and setSizes spreads the two values in
// proportion once the real height is known.
void ExportWindow::setErrorLogPercent(int percent)
{
    percent = qBound(0, percent, 100);
    int total = m_splitter->height() - m_splitter->handleWidth();
    if (total <= 0)
        total = 1000;
    const int list = qRound(total * percent / 100.0);
    m_splitter->setSizes({list, total - list});
}
