#include "app/ui/WindowRegistry.h"

#include "export/ui/TfrmGeraArquivoXML.h"

// Each window of the program is registered here once it exists, under its
// command name. Until then the command's button or menu entry stays disabled.
void registerProgramWindows(WindowRegistry &registry)
{
    registry.registerEmbedded(QLatin1String(Commands::GerarArquivos), [](WindowContext &context, QWidget *parent) {
        return static_cast<QWidget *>(new TfrmGeraArquivoXML(context, parent));
    });
}
