#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>

#include "widgets/WindowRegistry.h"

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QUrl;

// Width of each side panel framing the centre area: the centre stays 1024
// pixels wide on wider windows.
int sideMarginWidth(int windowWidth);

// Termination signals (SIGTERM, SIGINT) stop a run the way "Cancelar" does,
// close the windows as the close button would and quit, through the main
// window's endOnTermination(). Call before the first connection is opened.
void routeTerminationToMainWindow();

// The main window: black banner, teal command panel, the embedded export
// window (at most one) in the centre, and the status bar. Every other window
// opens modally, through the registry of window factories.
// Host form: TFrmPrincipalRR2014
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(HostDatabase &dm, UserDialogs &dialogs, const WindowRegistry &registry,
               const LaunchContract::LaunchArguments &launch,
               const ExternalPrograms::Settings &settings = ExternalPrograms::Settings::fromEnvironment(),
               QWidget *parent = nullptr);
    ~MainWindow() override;

    // The launch marker was missing or wrong: the refusal was shown and the
    // end of the program requested.
    bool refused() const { return m_refused; }
    WindowContext &context() { return m_context; }

    // Commands of the panel and the menus.
    void gerarArquivos();
    void sair();
    void openWindow(const QString &command, bool overBackdrop);
    void abrirColetor();
    void acertaCadastrosDuplicados();
    void abrirAjuda();
    // A termination signal: closes as the window's close button does (a run
    // in the child is asked to stop first and the window closes once it has),
    // and ends every event loop, modal ones included, so that nothing waits
    // for a click. The program then leaves with exitCode.
    void endOnTermination(int exitCode);

    QWidget *child() const { return m_child; }
    // Holds the embedded child: a child larger than the room left for it
    // scrolls instead of pushing the window past the screen.
    QScrollArea *childArea() const { return m_childArea; }
    QWidget *backgroundPanel() const { return m_background; }
    QWidget *leftMargin() const { return m_leftMargin; }
    QWidget *rightMargin() const { return m_rightMargin; }
    QWidget *commandPanel() const { return m_panel; }
    QPushButton *panelButton(const QString &name) const;
    QMenu *relacionamentosMenu() const { return m_relMenu; }
    QMenu *utilitariosMenu() const { return m_utilMenu; }
    QLabel *statusPanel(int number) const;

    // How files and addresses are opened (tests record instead).
    void setFileOpener(ExternalPrograms::Opener opener) { m_fileOpener = std::move(opener); }
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { m_urlOpener = std::move(opener); }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildBanner();
    QWidget *buildCommandPanel();
    QPushButton *addPanelButton(QWidget *panel, const QString &name, const QString &caption, const QIcon &icon);
    void buildMenus();
    void buildStatusBar();
    void firstShow();
    bool closeChild();
    void updateBackground();

    const WindowRegistry &m_registry;
    WindowContext m_context;
    bool m_refused = false;
    bool m_shown = false;
    QPointer<QWidget> m_child;
    QScrollArea *m_childArea = nullptr;
    bool m_closeWhenChildGone = false;
    QWidget *m_centre = nullptr;
    QWidget *m_background = nullptr;
    QWidget *m_leftMargin = nullptr;
    QWidget *m_rightMargin = nullptr;
    QWidget *m_panel = nullptr;
    QMenu *m_relMenu = nullptr;
    QMenu *m_utilMenu = nullptr;
    QList<QLabel *> m_status;
    ExternalPrograms::Opener m_fileOpener;
    std::function<bool(const QUrl &)> m_urlOpener;
};
