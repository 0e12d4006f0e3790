#include "export/ExportSetup.h"

#include "export/ExportRun.h"

void configureExport(ExportRun &run)
{
    // The writers and checks register here as they are built; until then a
    // file carries its frame and header only.
    (void)run;
}
