/*
 * Builds and runs the main window: a black banner, a fixed teal command panel on the left, grey
 * side margins that centre the work area, and a four-panel status bar. Panel buttons and menu
 * entries open modal windows through openWindow, each enabled only when the WindowRegistry knows
 * its command. "Gerar Arquivos" instead embeds one child in the centre scroll area, which hides
 * the background, and that child must close before another can replace it or before the window can
 * close. The same context, with the database, dialogs, launch arguments, version, settings, a
 * focus key and the program-wide stop path, goes to every window created. A termination signal
 * first stops the running export, then closes this window from the event loop.
 */
#include "app/ui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>

#include "widgets/BackdropHost.h"
#include "data/StartupMoves.h"
#include "base/TerminationSignals.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"
#include "export/ExportRun.h"
#include "export/RunStopPath.h"

namespace {

const QColor kTeal(15, 124, 128);
const QColor kTealDark(10, 92, 95);

// A white symbol on a lighter disc: the panel's button pictures.
QIcon panelIcon(const QString &symbol)
{
    // Drawn once at 64×64 and scaled down to the buttons' icon sizes; the disc is white at alpha
    // 46 of 255, so the teal shows through it.
    QPixmap pix(64, 64);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 46));
    p.drawEllipse(QRectF(2, 2, 60, 60));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(36);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, symbol);
    return QIcon(pix);
}

bool openWithSystem(const QString &file)
{
#ifndef Q_OS_WIN
    // An executable collector script runs directly, in its own folder.
    const QFileInfo info(file);
    // Outside Windows, an executable file is started detached, with no arguments and its own
    // folder as working directory. Any other file, and every file on Windows, goes to the
    // desktop's default handler as a file URL.
    if (info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), QStringList(), info.absolutePath());
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// Selects by object name and by the dynamic properties panelButton and groupTitle, which
// addPanelButton and buildCommandPanel's group set; renaming either loses the look.
const char *const kPanelStyle = R"(
QFrame#commandPanel { background: #0f7c80; }
QLabel[groupTitle="true"] {
    color: white; background: #0a5c5f; font-weight: bold; padding: 5px 10px;
    border-top: 1px solid #13969b; border-bottom: 1px solid #08494c;
}
QPushButton[panelButton="true"] {
    color: white; background: transparent; border: none; text-align: left;
    padding: 6px 4px 6px 8px; min-height: 40px;
}
QPushButton[panelButton="true"]:hover { background: #13969b; }
QPushButton[panelButton="true"]:pressed { background: #0a5c5f; }
QPushButton[panelButton="true"]:disabled { color: #86b9bb; }
QPushButton#btnArquivoHelp { color: white; background: transparent; border: none; text-decoration: underline; }
QToolButton#btnAjuda { color: white; background: transparent; border: none; }
)";

} // namespace

// The program's one way from a termination signal to the export running now.
static RunStopPath &programStopPath()
{
    // A function-local static, so the constructor's context and the signal handler reach the same
    // single object.
    static RunStopPath path;
    return path;
}

void routeTerminationToMainWindow()
{
    routeTerminationSignals([] {
        // Before the application exists there is nothing to close.
        QCoreApplication *app = QCoreApplication::instance();
        // _Exit ends the process without running destructors or atexit handlers.
        if (!app)
            std::_Exit(1);
        // An export waiting on the server keeps this thread's events from running.
        programStopPath().stop();
        // Queued, so the close runs on the application's thread at the next loop pass, not inside
        // the handler.
        QMetaObject::invokeMethod(
            app,
            [] {
                // The first top-level MainWindow found closes and exits with code 1; with none,
                // the application exits with 1 directly.
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (auto *main = qobject_cast<MainWindow *>(w)) {
                        main->endOnTermination(1);
                        return;
                    }
                }
                QCoreApplication::exit(1);
            },
            Qt::QueuedConnection);
    });
}

int sideMarginWidth(int windowWidth)
{
    // Half of the width beyond 1024, rounded and never negative. For 1280 the result is 128 on
    // each side, for 1025 it is 1 (qRound of 0.5), and for 900 it is 0. The 193-pixel panel and
    // the centre thus stay together at about 1024 pixels wide.
    return qMax(0, qRound((windowWidth - 1024) / 2.0));
}

// The context is complete before the body runs, so openRecord, assigned next, can capture this and
// reach the context.
MainWindow::MainWindow(HostDatabase &dm, UserDialogs &dialogs, const WindowRegistry &registry,
                       const LaunchContract::LaunchArguments &launch,
                       const ExternalPrograms::Settings &settings, QWidget *parent)
    : QMainWindow(parent),
      m_registry(registry), m_context{dm, dialogs, launch, LaunchContract::programVersion(), settings, {}, &programStopPath()},
      m_fileOpener(openWithSystem), m_urlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("FrmPrincipalRR2014"));
    resize(1024, 700);
    // Where a finding of the export is fixed in this module, by the table of its record.
    m_context.openRecord = [this](const QString &table, const QString &key) {
        // Maps an export record's table to the window where it is fixed. For example, "TABUNIDADE"
        // opens the AgPoliticoOrdenador window.
        static const QHash<QString, const char *> windows = {
            {QStringLiteral("TABCATEC"), Commands::CategoriaEconomica},
            {QStringLiteral("TABEMPRESA"), Commands::SagreEntidade},
            {QStringLiteral("TCEPI_AGENTEPOLITICO"), Commands::AgPolitico},
            {QStringLiteral("TABUNIDADE"), Commands::AgPoliticoOrdenador},
            {QStringLiteral("RECTAB"), Commands::ReceitaOrcamentaria},
        };
        // An unknown table gives a null pointer, which becomes an empty command and returns false
        // below.
        const QString command = QString::fromLatin1(windows.value(table));
        if (command.isEmpty() || !m_registry.contains(command))
            return false;
        // The key is set only for the duration of the modal openWindow call and is cleared after
        // it, so later windows open with no focus key.
        m_context.focusKey = key;
        openWindow(command, false);
        m_context.focusKey.clear();
        return true;
    };

    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildBanner());
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildCommandPanel());
    m_leftMargin = new QWidget(central);
    m_rightMargin = new QWidget(central);
    for (QWidget *margin : {m_leftMargin, m_rightMargin}) {
        margin->setAutoFillBackground(true);
        QPalette pal = margin->palette();
        pal.setColor(QPalette::Window, QColor(214, 218, 214));
        margin->setPalette(pal);
        // Both margins start at width 0; resizeEvent gives them their real width.
        margin->setFixedWidth(0);
    }
    m_centre = new QWidget(central);
    auto *centreLayout = new QVBoxLayout(m_centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    // The background and the child area share the centre; updateBackground keeps exactly one of
    // them visible.
    m_background = new QFrame(m_centre);
    m_background->setObjectName(QStringLiteral("backgroundPanel"));
    m_background->setAutoFillBackground(true);
    QPalette bg = m_background->palette();
    bg.setColor(QPalette::Window, QColor(236, 239, 236));
    m_background->setPalette(bg);
    centreLayout->addWidget(m_background);
    m_childArea = new QScrollArea(m_centre);
    m_childArea->setObjectName(QStringLiteral("childArea"));
    m_childArea->setFrameShape(QFrame::NoFrame);
    m_childArea->setWidgetResizable(true);
    m_childArea->setAlignment(Qt::AlignCenter);
    m_childArea->hide();
    centreLayout->addWidget(m_childArea);
    body->addWidget(m_leftMargin);
    body->addWidget(m_centre, 1);
    body->addWidget(m_rightMargin);
    outer->addLayout(body, 1);
    setCentralWidget(central);
    buildMenus();
    // buildStatusBar must run before the steps below, because statusPanel returns null until its
    // panels exist.
    buildStatusBar();

    // 1. The sibling court module changes the caption.
    setWindowTitle(LaunchContract::mainWindowCaption(dm.environment().programFolder, m_context.version));
    // 2. The launch marker.
    if (!launch.accepted) {
        // m_refused keeps showEvent from running firstShow; main reads it through refused() and
        // ends with 1.
        m_refused = true;
        dialogs.message(LaunchContract::refusalCaption(), LaunchContract::refusalMessage(), UserDialogs::Icon::Warning);
        dialogs.endProgram(1);
    }
    // 3. Version and user.
    statusPanel(3)->setText(QStringLiteral("Versão : ") + m_context.version);
    statusPanel(4)->setText(QStringLiteral("Usuário: ") + launch.userName);
    // 4. Dates read and shown as dd/MM/yyyy, the Brazilian short format.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // 5. A screen of exactly 800 pixels.
    if (QScreen *screen = QGuiApplication::primaryScreen(); screen && screen->geometry().width() == 800)
        setWindowState(windowState() | Qt::WindowMaximized);
}

QWidget *MainWindow::buildBanner()
{
    auto *banner = new QFrame;
    banner->setObjectName(QStringLiteral("banner"));
    banner->setStyleSheet(
        QStringLiteral("QFrame#banner { background: black; }"
                       "QLabel { color: white; }"
                       "QPushButton { color: white; background: #202020; border: 1px solid #5a5a5a; border-radius: 3px;"
                       " padding: 4px 18px; font-weight: bold; }"
                       "QPushButton:hover { background: #3a3a3a; }"));
    banner->setFixedHeight(54);
    auto *title = new QLabel(QStringLiteral("Layout 2014 - SAGRES"), banner);
    title->setObjectName(QStringLiteral("bannerTitle"));
    QFont font = title->font();
    font.setPixelSize(24);
    font.setBold(true);
    title->setFont(font);
    auto *leave = new QPushButton(QStringLiteral("Sair"), banner);
    leave->setObjectName(QStringLiteral("btnSair"));
    leave->setCursor(Qt::PointingHandCursor);
    // Sair first closes an embedded child and closes the window only when no child is showing.
    connect(leave, &QPushButton::clicked, this, &MainWindow::sair);
    auto *layout = new QHBoxLayout(banner);
    layout->setContentsMargins(16, 0, 12, 0);
    layout->addWidget(title);
    layout->addStretch();
    layout->addWidget(leave);
    return banner;
}

QPushButton *MainWindow::addPanelButton(QWidget *panel, const QString &name, const QString &caption,
                                        const QIcon &icon)
{
    // Each button is appended to the panel's layout, so the order of calls in buildCommandPanel is
    // the order on screen; the panel must already have its layout.
    auto *button = new QPushButton(icon, caption, panel);
    button->setObjectName(name);
    button->setProperty("panelButton", true);
    button->setFlat(true);
    button->setIconSize(QSize(24, 24));
    // Small enough for the longest one-line caption to fit the 193-pixel panel.
    QFont font = button->font();
    font.setPixelSize(11);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    panel->layout()->addWidget(button);
    return button;
}

QWidget *MainWindow::buildCommandPanel()
{
    auto *panel = new QFrame;
    // Kept so firstShow can force a relayout of the panel.
    m_panel = panel;
    panel->setObjectName(QStringLiteral("commandPanel"));
    panel->setFixedWidth(193);
    panel->setStyleSheet(QLatin1String(kPanelStyle));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(1);
    // Each group heading is preceded by a 4-pixel gap and styled through the groupTitle property.
    const auto group = [panel, layout](const QString &title) {
        auto *label = new QLabel(title, panel);
        label->setProperty("groupTitle", true);
        QFont font = label->font();
        font.setPixelSize(12);
        label->setFont(font);
        layout->addSpacing(4);
        layout->addWidget(label);
    };
    // A command unknown to the registry leaves its button disabled; the click handler is still
    // connected.
    const auto command = [this](QPushButton *button, const QString &name, bool overBackdrop) {
        button->setEnabled(m_registry.contains(name));
        connect(button, &QPushButton::clicked, this, [this, name, overBackdrop] { openWindow(name, overBackdrop); });
    };

    group(QStringLiteral("SAGRES"));
    QPushButton *gerar = addPanelButton(panel, QStringLiteral("btnGerarArquivos"),
                                        QStringLiteral(" Gerar Arquivos          "), panelIcon(QStringLiteral("⇩")));
    gerar->setToolTip(QStringLiteral("Gerar Arquivos para o SAGRES"));
    gerar->setEnabled(m_registry.contains(QLatin1String(Commands::GerarArquivos)));
    // This button is not opened through openWindow but is embedded by gerarArquivos.
    connect(gerar, &QPushButton::clicked, this, &MainWindow::gerarArquivos);

    group(QStringLiteral("Relacionamentos"));
    command(addPanelButton(panel, QStringLiteral("btnEntidades"), QStringLiteral("Entidades para o Sagres"),
                           panelIcon(QStringLiteral("⇄"))),
            QLatin1String(Commands::SagreEntidade), true);
    QPushButton *rel = addPanelButton(panel, QStringLiteral("btnRelacionamentos"),
                                      QStringLiteral("Relacionamentos SAGRES"), panelIcon(QStringLiteral("☰")));
    // The menu pops up under the button's bottom-left corner. m_relMenu is created by buildMenus,
    // which the constructor calls after this function and before any click can arrive.
    connect(rel, &QPushButton::clicked, this,
            [this, rel] { m_relMenu->popup(rel->mapToGlobal(QPoint(0, rel->height()))); });

    group(QStringLiteral("Cadastros"));
    command(addPanelButton(panel, QStringLiteral("btnAgentes"), QStringLiteral("Agentes Políticos"),
                           panelIcon(QStringLiteral("☺"))),
            QLatin1String(Commands::AgPolitico), true);
    command(addPanelButton(panel, QStringLiteral("btnGestores"), QStringLiteral("Gestores por Unidade"),
                           panelIcon(QStringLiteral("★"))),
            QLatin1String(Commands::AgPoliticoGestorUnidade), true);
    command(addPanelButton(panel, QStringLiteral("btnOrdenadores"), QStringLiteral("Ordenadores por Unidade"),
                           panelIcon(QStringLiteral("✎"))),
            QLatin1String(Commands::AgPoliticoOrdenador), true);

    group(QStringLiteral("Utilitários"));
    QPushButton *util = addPanelButton(panel, QStringLiteral("btnUtilitarios"), QStringLiteral(" Utilitários SAGRES"),
                                       panelIcon(QStringLiteral("⚙")));
    connect(util, &QPushButton::clicked, this,
            [this, util] { m_utilMenu->popup(util->mapToGlobal(QPoint(0, util->height()))); });

    // The stretch pushes the help strip to the bottom of the panel.
    layout->addStretch(1);
    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(8, 0, 8, 0);
    auto *help = new QToolButton(panel);
    help->setObjectName(QStringLiteral("btnAjuda"));
    help->setIcon(panelIcon(QStringLiteral("?")));
    help->setIconSize(QSize(26, 26));
    help->setToolTip(QStringLiteral("Abrir Arquivo de Ajuda"));
    auto *link = new QPushButton(QStringLiteral("Arquivo de Help"), panel);
    link->setObjectName(QStringLiteral("btnArquivoHelp"));
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &QPushButton::clicked, this, &MainWindow::abrirAjuda);
    strip->addWidget(help);
    strip->addWidget(link);
    strip->addStretch();
    layout->addLayout(strip);
    return panel;
}

void MainWindow::buildMenus()
{
    // The same rule as the panel's command lambda, applied to menu actions.
    const auto entry = [this](QMenu *menu, const QString &text, const QString &name, bool overBackdrop) {
        QAction *action = menu->addAction(text);
        action->setEnabled(m_registry.contains(name));
        connect(action, &QAction::triggered, this, [this, name, overBackdrop] { openWindow(name, overBackdrop); });
    };

    m_relMenu = new QMenu(this);
    entry(m_relMenu, QStringLiteral("Relacionamento Receita Orçamentária"),
          QLatin1String(Commands::ReceitaOrcamentaria), false);
    m_relMenu->addSeparator();
    entry(m_relMenu, QStringLiteral("Relacionamento das Receitas de Dedução"), QLatin1String(Commands::ReceitaDeducao),
          false);
    m_relMenu->addSeparator();
    entry(m_relMenu, QStringLiteral("Relacionamento das Categorias Econômicas"),
          QLatin1String(Commands::CategoriaEconomica), true);

    m_utilMenu = new QMenu(this);
    entry(m_utilMenu, QStringLiteral("Acertar Referência de Envio do Fornecedor"),
          QLatin1String(Commands::AcertaRefFornecedor), true);
    entry(m_utilMenu, QStringLiteral("Acertar Referência de Envio das Contas Correntes"),
          QLatin1String(Commands::AcertaRefContasCorrentes), true);
    entry(m_utilMenu, QStringLiteral("Acertar Referência de Envio, (Unidade, Programa e Ação)"),
          QLatin1String(Commands::AcertaRefGeral), true);
    // This action and "Abrir Coletor" do not depend on the registry, so they are always enabled.
    QAction *repair = m_utilMenu->addAction(QStringLiteral("Acerta Cadastros Duplicador  (Fornecedores)"));
    connect(repair, &QAction::triggered, this, &MainWindow::acertaCadastrosDuplicados);
    QMenu *collector = m_utilMenu->addMenu(QStringLiteral("Coletor do SAGRES"));
    QAction *open = collector->addAction(QStringLiteral("Abrir Coletor do SAGRES"));
    connect(open, &QAction::triggered, this, &MainWindow::abrirColetor);
    entry(collector, QStringLiteral("Caminho do Coletor do SAGRES"), QLatin1String(Commands::CaminhoColetor), true);
}

void MainWindow::buildStatusBar()
{
    // The panels are numbered 1 to 4 through statusPanel: three fixed widths, then one whose width
    // of 0 means it stretches over the rest.
    const int widths[] = {108, 360, 110, 0};
    for (int width : widths) {
        auto *label = new QLabel(this);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumHeight(22);
        if (width > 0) {
            label->setFixedWidth(width);
            statusBar()->addWidget(label);
        } else {
            statusBar()->addWidget(label, 1);
        }
        m_status << label;
    }
    statusBar()->setSizeGripEnabled(false);
}

QLabel *MainWindow::statusPanel(int number) const
{
    // Numbers outside 1..4 give null; for example, statusPanel(0) and statusPanel(5) both return
    // nullptr.
    return number >= 1 && number <= m_status.size() ? m_status.at(number - 1) : nullptr;
}

QPushButton *MainWindow::panelButton(const QString &name) const
{
    // Searches children by object name and returns null when none matches; firstShow dereferences
    // the result, so the names there must match those given in buildCommandPanel.
    return findChild<QPushButton *>(name);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Runs firstShow only on the first show, and never after a refused launch.
    if (!m_shown && !m_refused) {
        m_shown = true;
        firstShow();
    }
}

void MainWindow::firstShow()
{
    HostDatabase &dm = m_context.dm;
    // When reopenCliente fails, status panels 1 and 2 stay empty, but the startup statements still
    // run.
    if (dm.reopenCliente()) {
        statusPanel(1)->setText(dm.exercicio());
        statusPanel(2)->setText(dm.cliente(QStringLiteral("CLNT1")).toString().trimmed());
    }
    m_panel->layout()->activate();
    m_panel->update();
    runStartupStatements(dm);
    // The three captions become two-line only after the relayout and the startup statements.
    panelButton(QStringLiteral("btnEntidades"))->setText(QStringLiteral("Relacionamento das\nEntidades (UG./UO.)"));
    panelButton(QStringLiteral("btnGestores"))->setText(QStringLiteral("Gestores por \nUnidade Orçamentária"));
    panelButton(QStringLiteral("btnOrdenadores"))->setText(QStringLiteral("Ordenadores por \nUnidade Orçamentária"));
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Worked example: at a window width of 1920, each margin is set to 448.
    const int margin = sideMarginWidth(width());
    m_leftMargin->setFixedWidth(margin);
    m_rightMargin->setFixedWidth(margin);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the program unless the keyboard is in the export window.
    QWidget *focus = focusWidget();
    // Esc closes the window unless focus is inside the embedded child, which then gets the key
    // through the base class.
    if (event->key() == Qt::Key_Escape && !(m_child && focus && m_child->isAncestorOf(focus))) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed only on the embedded child, in gerarArquivos.
    if (watched == m_child && (event->type() == QEvent::Hide || event->type() == QEvent::Show))
        updateBackground();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::updateBackground()
{
    const bool childShown = m_child && m_child->isVisible();
    m_background->setVisible(!childShown);
    m_childArea->setVisible(childShown);
}

bool MainWindow::closeChild()
{
    bool closed = true;
    // With no child shown, nothing is closed and the result is true.
    if (m_child && m_child->isVisible()) {
        QWidget *child = m_child;
        // The export window may refuse to close (its own closing steps).
        closed = child->close();
        if (closed)
            delete child;
    }
    updateBackground();
    return closed;
}

void MainWindow::gerarArquivos()
{
    const QString command = QLatin1String(Commands::GerarArquivos);
    if (!m_registry.contains(command))
        return;
    if (!closeChild())
        return;
    // Painting is suspended while the child is swapped in and is resumed even when creation
    // returns null.
    setUpdatesEnabled(false);
    QWidget *child = m_registry.createEmbedded(command, m_context, m_centre);
    if (child) {
        // Qt::Widget turns a window created as top-level into an embedded widget.
        child->setWindowFlags(Qt::Widget);
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->installEventFilter(this);
        // Runs on every destruction of the child: by closeChild, by WA_DeleteOnClose, or when the
        // child closes itself after a run.
        connect(child, &QObject::destroyed, this, [this] {
            updateBackground();
            // The window was closed while the child finished its run.
            if (m_closeWhenChildGone)
                QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        });
        // The scroll area takes ownership of the child.
        m_childArea->setWidget(child);
        m_child = child;
        m_background->hide();
        m_childArea->show();
        child->show();
    }
    setUpdatesEnabled(true);
}

MainWindow::~MainWindow()
{
    // The child goes first, while the panels its destruction updates still exist.
    if (m_child)
        disconnect(m_child, nullptr, this, nullptr);
    delete m_child;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A child busy with a run refuses to close; it was asked to stop and
    // closes itself when the run has ended, and this window follows it.
    if (!closeChild()) {
        // The flag makes the child's destroyed handler close this window again through the queue
        // once the run has ended.
        m_closeWhenChildGone = true;
        event->ignore();
        return;
    }
    m_closeWhenChildGone = false;
    QMainWindow::closeEvent(event);
}

void MainWindow::endOnTermination(int exitCode)
{
    close();
    // The exit code is set even when close was refused by a busy child.
    QCoreApplication::exit(exitCode);
}

void MainWindow::sair()
{
    // A first Sair closes only the shown child; a second Sair closes the window.
    if (m_child && m_child->isVisible()) {
        closeChild();
        return;
    }
    close();
}

void MainWindow::openWindow(const QString &command, bool overBackdrop)
{
    // A command the registry cannot create gives null, and nothing opens.
    QDialog *window = m_registry.createModal(command, m_context, this);
    if (!window)
        return;
    if (overBackdrop)
        showBackdrop(window);
    else
        window->exec();
    // In both branches the dialog is deleted once the call returns.
    delete window;
}

void MainWindow::abrirColetor()
{
    // m_fileOpener is openWithSystem, set in the constructor.
    ExternalPrograms::openCollector(m_context.dm.environment(), m_context.dialogs, m_fileOpener);
}

void MainWindow::acertaCadastrosDuplicados()
{
    ExternalPrograms::startRepairTool(m_context.dm.environment(), m_context.dialogs, m_context.settings);
}

void MainWindow::abrirAjuda()
{
    // The help address comes from the settings.
    m_urlOpener(QUrl(m_context.settings.helpUrl));
}
