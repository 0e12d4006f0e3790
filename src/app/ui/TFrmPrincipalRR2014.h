#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>

#include "app/ui/WindowRegistry.h"

class QLabel;
class QMenu;
class QPushButton;
class QUrl;

// Width of each side panel framing the centre area: the centre stays 1024
// pixels wide on wider windows.
int sideMarginWidth(int windowWidth);

// The main window: black banner, teal command panel, the embedded export
// window (at most one) in the centre, and the status bar. Every other window
// opens modally, through the registry of window factories.
class TFrmPrincipalRR2014 : public QMainWindow {
    Q_OBJECT

public:
    TFrmPrincipalRR2014(Tdm &dm, UserDialogs &dialogs, const WindowRegistry &registry,
                        const LaunchContract::LaunchArguments &launch,
                        const ExternalPrograms::Settings &settings = ExternalPrograms::Settings::fromEnvironment(),
                        QWidget *parent = nullptr);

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

    QWidget *child() const { return m_child; }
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
