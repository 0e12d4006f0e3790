#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "data/DataPacket.h"

// The PCASP engine's contract. Objects are shared: one lives while a
// reference to it exists.

// The 27 Brazilian states, in the order the per-state tables use.
enum class TPCASPUF {
    ufAC, ufAL, ufAM, ufAP, ufBA, ufCE, ufDF, ufES, ufGO, ufMA, ufMG, ufMS, ufMT, ufPA,
    ufPB, ufPE, ufPI, ufPR, ufRJ, ufRN, ufRO, ufRR, ufRS, ufSC, ufSE, ufSP, ufTO,
};

// Position (0 to 26) of a two-letter state code, any letter case; -1 when absent.
int IndiceUF(const QString &uf);

// A PCASP statement failed, or the engine could not be created. The message
// is for the user.
struct PcaspFailure {
    QString message;
};

// Runs a statement on the PCASP reference database and answers its rows as
// one self-contained row set. Throws PcaspFailure when the statement fails.
// Host interface: IPCASPDataAccess
class PcaspDataAccess {
public:
    virtual ~PcaspDataAccess() = default;
    virtual DataPacket ExecutaConsulta(const QString &statement) = 0;
};

// Accounting events of an expense class: accounts and SQL conditions.
// Host interface: IPCASPDespesaResult
class PcaspExpenseResult {
public:
    virtual ~PcaspExpenseResult() = default;
    virtual QString GetContaDebito() const = 0;
    virtual QString GetFiltroDebito() const = 0;
    virtual QString GetContaCredito() const = 0;
    virtual QString GetFiltroCredito() const = 0;
    virtual void SetContaDebito(const QString &value) = 0;
    virtual void SetContaCredito(const QString &value) = 0;
    virtual void SetFiltroDebito(const QString &value) = 0;
    virtual void SetFiltroCredito(const QString &value) = 0;
};

// Accounting events of a revenue code: accounts and SQL conditions.
// Host interface: IPCASPReceitaResult
class PcaspRevenueResult {
public:
    virtual ~PcaspRevenueResult() = default;
    virtual QString GetCONTA_BALCO_PATRIM_V() const = 0;
    virtual QString GetCONTA_BALCO_PATRIM_C() const = 0;
    virtual QString GetFILTRO_BALCO_PATRIM_V() const = 0;
    virtual QString GetFILTRO_BALCO_PATRIM_C() const = 0;
    virtual void SetCONTA_BALCO_PATRIM_V(const QString &value) = 0;
    virtual void SetCONTA_BALCO_PATRIM_C(const QString &value) = 0;
    virtual void SetFILTRO_BALCO_PATRIM_V(const QString &value) = 0;
    virtual void SetFILTRO_BALCO_PATRIM_C(const QString &value) = 0;
};

// Host interface: IPCASP
class PcaspEngine {
public:
    virtual ~PcaspEngine() = default;

    virtual std::shared_ptr<PcaspExpenseResult> GetDespesa(const QString &catec) = 0;
    virtual std::shared_ptr<PcaspRevenueResult> GetReceita(const QString &codre) = 0;
    virtual bool GetUtilizaPcasp() = 0;
    virtual bool GetEstadoDiferenciado() const = 0;
    virtual bool GetUtilizaPlanoPadrao() const = 0;
    virtual QString GetUFReceita() const = 0;
    virtual QString GetUFDespesa() const = 0;
    virtual QString GetUFPlano() const = 0;
    virtual int GetQuantidadeNiveis() const = 0;
    virtual int GetTamanhoSubdesdobro(const QString &uf) const = 0;
    virtual QString GetContaContrapartida(const QString &conta) = 0;
    // Part "A": a QStringList of column names; "S" the select-list fragment
    // and "G" the grouping fragment, as QString. A kind or part the plan
    // state does not answer gives an invalid QVariant, which reads as "".
    virtual QVariant GetCampos(int kind, const QString &part) const = 0;
};
