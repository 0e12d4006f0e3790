#pragma once

class RunContext;

// Writes "LancamentosContabeis.xml" for the run's month and entity condition:
// one LancamentoContabil per entry header with a non-zero net, and inside it
// one item per group of the entry's lines of each current-account kind. A
// month without entries writes no file. Items are read as the run's options
// choose (StatementPlan); both plans write the same bytes.
// Host: Gera_LancamentosContabeis
bool writeLancamentosContabeis(RunContext &run);
