#pragma once

class ExportRun;

// The yearly budget: sent in the January file only.
void Orcamento(ExportRun &run);
// The budget units whose manager's term starts in the reference month.
void UnidadeOrcamentaria(ExportRun &run);
