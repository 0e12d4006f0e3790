#pragma once

#include <QString>
#include <QStringList>

class RunContext;

// The accounts written to the bank-account register, one line each
// ("bank|branch|account|classification|title"). The export window owns one
// and keeps it for as long as it is open; its help button shows the text.
class MemoCache {
public:
    void append(const QString &line) { m_lines.append(line); }
    const QStringList &lines() const { return m_lines; }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
};

// CadastroContaBancaria: every account in January plus the cash box, later
// only the accounts registered in the month. With a cache, each account
// written is also appended to it.
bool CadastroContas(RunContext &run, MemoCache *cache);
bool CadastroContas(RunContext &run);

// ConciliacaoBancaria: records the month (and January first, once per
// entity) in SAGRES_CONCILIA, then writes what is recorded.
bool ConciliacaoBancaria(RunContext &run);

// Records the reconciliation lines of REF ("MM.YYYY") for entity EMPRESA in
// SAGRES_CONCILIA, replacing that entity's lines of the month in one
// transaction. False when the save failed: nothing was changed and *error
// holds the reason. *recorded tells whether the month had lines to record.
// A failing selection ends the run (RunFailure).
bool GRAVA_ConciliacaoBancaria(RunContext &run, const QString &REF, const QString &EMPRESA, QString *error = nullptr,
                               bool *recorded = nullptr);
