#pragma once

class RunContext;

// The yearly budget: sent in the January file only.
bool Orcamento(RunContext &run);
// The budget units whose manager's term starts in the reference month.
bool UnidadeOrcamentaria(RunContext &run);
