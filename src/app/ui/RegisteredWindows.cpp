#include "app/ui/WindowRegistry.h"

// Each window of the program is registered here once it exists, under its
// command name. Until then the command's button or menu entry stays disabled.
void registerProgramWindows(WindowRegistry &registry)
{
    (void)registry;
}
