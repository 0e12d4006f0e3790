#pragma once

class RunContext;

// The political agents registered for the month: every agent registered up to
// the end of January in the January file, those registered in the month later on.
bool AgentePolitico(RunContext &run);
// Start and end of the expense ordainers' terms falling in the reference month,
// for the budget units of the chosen entities.
bool Ordenador(RunContext &run);
// Start and end of the managers' terms falling in the reference month.
bool Gestor(RunContext &run);
