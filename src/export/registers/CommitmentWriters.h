#pragma once

class RunContext;

// Empenho: one element per commitment issued in the month, with its creditor,
// ordainer and codes checked (log sequence 15, "EMPENHOS").
bool Empenhos(RunContext &run);
// Retencao: one element per unit, commitment, payment order and withheld
// revenue of the month, with the month's sum.
bool Retencao(RunContext &run);
