/*
 * Fills the registry with one factory per command name. Only the export window, under
 * GerarArquivos, is registered as embedded; the other eleven commands are registered as modal
 * dialogs. Each factory is a lambda that receives the shared WindowContext and a parent widget and
 * returns a freshly built window. Some windows take the whole context. Others take only its dm and
 * dialogs. The collector path window takes only dm's environment.
 */
#include "app/ui/RegisteredWindows.h"

#include "widgets/WindowRegistry.h"

#include "data/HostDatabase.h"
#include "export/ui/ExportWindow.h"
#include "relations/ui/AssignmentWindow.h"
#include "relations/ui/RevenueRelationsWindow.h"
#include "relations/ui/EntityCodesWindow.h"
#include "relations/ui/PoliticalAgentWindow.h"
#include "relations/ui/CategoryRelationsWindow.h"
#include "utilities/ui/SupplierReferenceWindow.h"
#include "utilities/ui/RegisterRepairWindow.h"
#include "utilities/ui/CollectorPathWindow.h"
#include "utilities/ui/BankAccountReferenceWindow.h"

// Each window of the program is registered here once it exists, under its
// command name. A command without a window shows its button or menu entry disabled.
void registerProgramWindows(WindowRegistry &registry)
{
    // The static_cast makes the lambda's deduced return type QWidget* rather than the concrete
    // window class. Modal factories below cast to QDialog* in the same way.
    registry.registerEmbedded(QLatin1String(Commands::GerarArquivos), [](WindowContext &context, QWidget *parent) {
        return static_cast<QWidget *>(new ExportWindow(context, parent));
    });
    registry.registerModal(QLatin1String(Commands::AgPolitico), [](WindowContext &context, QWidget *parent) {
        return static_cast<QDialog *>(new PoliticalAgentWindow(context, parent));
    });
    // Two commands share AssignmentWindow and differ only in which named creator builds it: unit
    // managers here, expense ordainers in the next registration.
    registry.registerModal(QLatin1String(Commands::AgPoliticoGestorUnidade), [](WindowContext &context, QWidget *parent) {
        return static_cast<QDialog *>(AssignmentWindow::createUnitManagers(context, parent));
    });
    registry.registerModal(QLatin1String(Commands::AgPoliticoOrdenador), [](WindowContext &context, QWidget *parent) {
        return static_cast<QDialog *>(AssignmentWindow::createExpenseOrdainers(context, parent));
    });
    registry.registerModal(QLatin1String(Commands::AcertaRefFornecedor), [](WindowContext &c, QWidget *parent) {
        return static_cast<QDialog *>(new SupplierReferenceWindow(c.dm, c.dialogs, parent));
    });
    registry.registerModal(QLatin1String(Commands::AcertaRefContasCorrentes), [](WindowContext &c, QWidget *parent) {
        return static_cast<QDialog *>(new BankAccountReferenceWindow(c.dm, c.dialogs, parent));
    });
    registry.registerModal(QLatin1String(Commands::AcertaRefGeral), [](WindowContext &c, QWidget *parent) {
        return static_cast<QDialog *>(new RegisterRepairWindow(c.dm, c.dialogs, parent));
    });
    registry.registerModal(QLatin1String(Commands::CaminhoColetor), [](WindowContext &c, QWidget *parent) {
        return static_cast<QDialog *>(new CollectorPathWindow(c.dm.environment(), c.dialogs, parent));
    });
    registry.registerModal(QLatin1String(Commands::SagreEntidade), [](WindowContext &context, QWidget *parent) {
        return static_cast<QDialog *>(new EntityCodesWindow(context, parent));
    });
    // One RevenueRelationsWindow class serves two commands. The Mode argument picks receita here
    // and dedução in the next registration.
    registry.registerModal(QLatin1String(Commands::ReceitaOrcamentaria), [](WindowContext &context, QWidget *parent) {
        return static_cast<QDialog *>(new RevenueRelationsWindow(context, RevenueRelationsWindow::Mode::Receita, parent));
    });
    registry.registerModal(QLatin1String(Commands::ReceitaDeducao), [](WindowContext &context, QWidget *parent) {
        return static_cast<QDialog *>(new RevenueRelationsWindow(context, RevenueRelationsWindow::Mode::Deducao, parent));
    });
    // Registering the same command name twice would depend on how WindowRegistry treats
    // duplicates, so each command appears only once here.
    registry.registerModal(QLatin1String(Commands::CategoriaEconomica), [](WindowContext &context, QWidget *parent) {
        return static_cast<QDialog *>(new CategoryRelationsWindow(context, parent));
    });
}
