#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

#include "config/ExternalPrograms.h"
#include "config/HostEnvironment.h"
#include "config/LaunchContract.h"

class QDialog;
class QWidget;
class HostDatabase;
class RegisterSetStore;
class RunStopPath;
class UserDialogs;

// What a window opened from the main window may use.
struct WindowContext {
    HostDatabase &dm;
    UserDialogs &dialogs;
    LaunchContract::LaunchArguments launch;
    QString version;
    ExternalPrograms::Settings settings;
    // The register sets the windows share, made by the first window that
    // needs them (the windows' folders know their type).
    std::shared_ptr<RegisterSetStore> registerSets = {};
    // How a termination signal stops the export of this program, if any.
    RunStopPath *stopPath = nullptr;
    // Opens the module's window where a host record of table is fixed,
    // placed on the record whose key is key; false when none of the module's
    // windows fixes that table.
    std::function<bool(const QString &table, const QString &key)> openRecord = {};
    // The key of the record a window opened by openRecord starts on; empty otherwise.
    QString focusKey = {};
};

// Command names of the main window whose windows are built elsewhere.
namespace Commands {
inline constexpr char GerarArquivos[] = "GerarArquivos";                     // embedded export window
inline constexpr char SagreEntidade[] = "SagreEntidade";                     // EntityCodesWindow
inline constexpr char AgPolitico[] = "AgPolitico";                           // PoliticalAgentWindow
inline constexpr char AgPoliticoGestorUnidade[] = "AgPoliticoGestorUnidade"; // createUnitManagers
inline constexpr char AgPoliticoOrdenador[] = "AgPoliticoOrdenador";         // createExpenseOrdainers
inline constexpr char ReceitaOrcamentaria[] = "ReceitaOrcamentaria";         // RevenueRelationsWindow, revenue page
inline constexpr char ReceitaDeducao[] = "ReceitaDeducao";                   // RevenueRelationsWindow, deduction page
inline constexpr char CategoriaEconomica[] = "CategoriaEconomica";
inline constexpr char AcertaRefFornecedor[] = "AcertaRefFornecedor";
inline constexpr char AcertaRefContasCorrentes[] = "AcertaRefContasCorrentes";
inline constexpr char AcertaRefGeral[] = "AcertaRefGeral";
inline constexpr char CaminhoColetor[] = "CaminhoColetor";
} // namespace Commands

// Factories of the windows the main window opens, by command name. A
// command without a factory is shown disabled. Whether a modal window goes
// over a backdrop is the main window's business, not the factory's.
class WindowRegistry {
public:
    // An embedded child, created inside parent.
    using EmbeddedFactory = std::function<QWidget *(WindowContext &context, QWidget *parent)>;
    // A modal window; the main window shows it and destroys it after.
    using ModalFactory = std::function<QDialog *(WindowContext &context, QWidget *parent)>;

    void registerEmbedded(const QString &command, EmbeddedFactory factory);
    void registerModal(const QString &command, ModalFactory factory);

    bool contains(const QString &command) const;
    QWidget *createEmbedded(const QString &command, WindowContext &context, QWidget *parent) const;
    QDialog *createModal(const QString &command, WindowContext &context, QWidget *parent) const;

private:
    QHash<QString, EmbeddedFactory> m_embedded;
    QHash<QString, ModalFactory> m_modal;
};
