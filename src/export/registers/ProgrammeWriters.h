#pragma once

class ExportRun;

// Government programmes: all of them in January, those registered in the month afterwards.
void Programas(ExportRun &run);
// Projects and activities, under the same month rule as the programmes.
void Acao(ExportRun &run);
// Budget-change decrees dated in the month.
void Decretos(ExportRun &run);
