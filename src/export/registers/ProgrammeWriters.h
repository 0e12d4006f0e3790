#pragma once

class RunContext;

// Government programmes: all of them in January, those registered in the month afterwards.
bool Programas(RunContext &run);
// Projects and activities, under the same month rule as the programmes.
bool Acao(RunContext &run);
// Budget-change decrees dated in the month.
bool Decretos(RunContext &run);
