#pragma once

#include <QString>

#include <memory>

#include "pcasp/PcaspEngine.h"

// An expense economic class split into its levels ("3.3.90.39.01").
// Host class: TCatec
class ExpenseClassCode {
public:
    explicit ExpenseClassCode(const QString &value);

    QString categoria, grupo, modalidade, elemento, desdobro, subdesdobro;

    // The dotted form: categoria.grupo.modalidade.elemento[.desdobro][.subdesdobro].
    QString ToString() const;
    // The levels written together, ending with the sub-element, or with the
    // state's default sub-element when there is none; "" for an unknown state.
    QString ToString(int uf) const;
};

// A revenue code as the state's PCASP tables key it.
// Host class: TCodre
class RevenueCodeParts {
public:
    explicit RevenueCodeParts(const QString &value) : codre(value) {}

    QString codre;

    // The code without dots, cut to the state's revenue-code length; "" for an unknown state.
    QString ToString(int uf) const;
};

// Per-state tables, indexed by IndiceUF; "" and 0 outside 0..26.
// Host: SUBDESDOBRO_PADRAO
QString defaultSubdesdobro(int uf);
// Host: TAMANHO_CODRE
int revenueCodeLength(int uf);

// Host class: TPCASPDespesaResult
class PcaspStateExpenseResult : public PcaspExpenseResult {
public:
    QString GetContaDebito() const override { return FContaDebito; }
    QString GetFiltroDebito() const override { return FFiltroDebito; }
    QString GetContaCredito() const override { return FContaCredito; }
    QString GetFiltroCredito() const override { return FFiltroCredito; }
    void SetContaDebito(const QString &value) override { FContaDebito = value; }
    void SetContaCredito(const QString &value) override { FContaCredito = value; }
    void SetFiltroDebito(const QString &value) override { FFiltroDebito = value; }
    void SetFiltroCredito(const QString &value) override { FFiltroCredito = value; }

private:
    QString FFiltroCredito, FFiltroDebito, FContaCredito, FContaDebito;
};

// Host class: TPCASPReceitaResult
class PcaspStateRevenueResult : public PcaspRevenueResult {
public:
    QString GetCONTA_BALCO_PATRIM_V() const override { return FCONTA_BALCO_PATRIM_V; }
    QString GetCONTA_BALCO_PATRIM_C() const override { return FCONTA_BALCO_PATRIM_C; }
    QString GetFILTRO_BALCO_PATRIM_V() const override { return FFILTRO_BALCO_PATRIM_V; }
    QString GetFILTRO_BALCO_PATRIM_C() const override { return FFILTRO_BALCO_PATRIM_C; }
    void SetCONTA_BALCO_PATRIM_V(const QString &value) override { FCONTA_BALCO_PATRIM_V = value; }
    void SetCONTA_BALCO_PATRIM_C(const QString &value) override { FCONTA_BALCO_PATRIM_C = value; }
    void SetFILTRO_BALCO_PATRIM_V(const QString &value) override { FFILTRO_BALCO_PATRIM_V = value; }
    void SetFILTRO_BALCO_PATRIM_C(const QString &value) override { FFILTRO_BALCO_PATRIM_C = value; }

private:
    QString FCONTA_BALCO_PATRIM_V, FFILTRO_BALCO_PATRIM_V, FCONTA_BALCO_PATRIM_C, FFILTRO_BALCO_PATRIM_C;
};

// The engine: the per-state rules of the public-sector chart of accounts,
// read from the PCASP reference database through its data access. Values put
// in its statements are quoted by Sql::quote.
// Host class: TPCASP
class PcaspStateEngine : public PcaspEngine {
public:
    // Reads the state's row of ESTADOS_PCASP and fixes the states whose
    // tables apply. Throws PcaspFailure when the database cannot be read or
    // the year of an RR, PI, PB or PE client is not a number.
    static std::shared_ptr<PcaspEngine> Create(const QString &estado, const QString &exercicio,
                                               std::shared_ptr<PcaspDataAccess> dataAccess);

    std::shared_ptr<PcaspExpenseResult> GetDespesa(const QString &catec) override;
    std::shared_ptr<PcaspRevenueResult> GetReceita(const QString &codre) override;
    bool GetUtilizaPcasp() override;
    bool GetEstadoDiferenciado() const override;
    bool GetUtilizaPlanoPadrao() const override { return FUtilizaPlanoPadrao; }
    QString GetUFReceita() const override { return F_UF_RECEITA; }
    QString GetUFDespesa() const override { return F_UF_DESPESA; }
    QString GetUFPlano() const override { return F_UF_PLANO; }
    int GetQuantidadeNiveis() const override;
    int GetTamanhoSubdesdobro(const QString &uf) const override;
    QString GetContaContrapartida(const QString &conta) override;
    QVariant GetCampos(int kind, const QString &part) const override;

private:
    PcaspStateEngine(const QString &estado, const QString &exercicio, std::shared_ptr<PcaspDataAccess> dataAccess);
    void create();
    int year() const;
    // The row of an event table (TABCATEC, tabreceita) for a key, a state and the year.
    DataPacket eventRow(const QString &table, const QString &keyColumn, const QString &key, const QString &uf) const;

    std::shared_ptr<PcaspDataAccess> FDataAccess;
    QString FExercicio;
    QString FEstado;
    bool FUtilizaPcasp = false;
    bool FUtilizaPlanoPadrao = false;
    bool FCunsultaUtilizaPcasp = true;
    QString F_UF_RECEITA;
    QString F_UF_DESPESA;
    QString F_UF_PLANO;
};

// The fragments of the item queries for a plan state, as GetCampos answers
// them (part "A", "S" or "G"); an invalid QVariant where the state has none.
QVariant PcaspCampos(const QString &planState, int kind, const QString &part);
