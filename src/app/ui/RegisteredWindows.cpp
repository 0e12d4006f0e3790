#include "app/ui/WindowRegistry.h"

#include "data/Tdm.h"
#include "export/ui/TfrmGeraArquivoXML.h"
#include "relations/ui/AssignmentWindow.h"
#include "relations/ui/TFM9.h"
#include "relations/ui/TFSagreEntidade.h"
#include "relations/ui/TFrmAgPolitico.h"
#include "relations/ui/TFrmRelacionarCATEC.h"
#include "utilities/ui/TfrmAcertaFornecedorPI.h"
#include "utilities/ui/TfrmAcerto.h"
#include "utilities/ui/TfrmCaminhoNotas.h"
#include "utilities/ui/TfrmContaCorrentePI.h"

// Each window of the program is registered here once it exists, under its
// command name. A command without a window shows its button or menu entry disabled.
void registerProgramWindows(WindowRegistry &registry)
{
    registry.registerEmbedded(QLatin1String(Commands::GerarArquivos), [](WindowContext &context, QWidget *parent) {
        return static_cast<QWidget *>(new TfrmGeraArquivoXML(context, parent));
    });
    registry.registerModal(QLatin1String(Commands::AgPolitico), [](WindowContext &context, QWidget *parent) {
        return static_cast<QDialog *>(new TFrmAgPolitico(context, parent));
    });
    registry.registerModal(QLatin1String(Commands::AgPoliticoGestorUnidade), [](WindowContext &context, QWidget *parent) {
        return static_cast<QDialog *>(AssignmentWindow::TFrmAgPoliticoGestorUnidade(context, parent));
    });
    registry.registerModal(QLatin1String(Commands::AgPoliticoOrdenador), [](WindowContext &context, QWidget *parent) {
        return static_cast<QDialog *>(AssignmentWindow::TFrmAgPoliticoOrdenador(context, parent));
    });
    registry.registerModal(QLatin1String(Commands::AcertaRefFornecedor), [](WindowContext &c, QWidget *parent) {
        return static_cast<QDialog *>(new TfrmAcertaFornecedorPI(c.dm, c.dialogs, parent));
    });
    registry.registerModal(QLatin1String(Commands::AcertaRefContasCorrentes), [](WindowContext &c, QWidget *parent) {
        return static_cast<QDialog *>(new TfrmContaCorrentePI(c.dm, c.dialogs, parent));
    });
    registry.registerModal(QLatin1String(Commands::AcertaRefGeral), [](WindowContext &c, QWidget *parent) {
        return static_cast<QDialog *>(new TfrmAcerto(c.dm, c.dialogs, parent));
    });
    registry.registerModal(QLatin1String(Commands::CaminhoColetor), [](WindowContext &c, QWidget *parent) {
        return static_cast<QDialog *>(new TfrmCaminhoNotas(c.dm.environment(), c.dialogs, parent));
    });
    registry.registerModal(QLatin1String(Commands::SagreEntidade), [](WindowContext &context, QWidget *parent) {
        return static_cast<QDialog *>(new TFSagreEntidade(context, parent));
    });
    registry.registerModal(QLatin1String(Commands::ReceitaOrcamentaria), [](WindowContext &context, QWidget *parent) {
        return static_cast<QDialog *>(new TFM9(context, TFM9::Mode::Receita, parent));
    });
    registry.registerModal(QLatin1String(Commands::ReceitaDeducao), [](WindowContext &context, QWidget *parent) {
        return static_cast<QDialog *>(new TFM9(context, TFM9::Mode::Deducao, parent));
    });
    registry.registerModal(QLatin1String(Commands::CategoriaEconomica), [](WindowContext &context, QWidget *parent) {
        return static_cast<QDialog *>(new TFrmRelacionarCATEC(context, parent));
    });
}
