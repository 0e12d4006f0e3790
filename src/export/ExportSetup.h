#pragma once

class ExportRun;

// Puts on a run every element writer and consistency check the program has,
// in their fixed order. Both front ends call it, so both run the same export.
void configureExport(ExportRun &run);
