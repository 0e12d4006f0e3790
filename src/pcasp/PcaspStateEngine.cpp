/*
 * Create queries ESTADOS_PCASP once and decides, for revenue, expense and the plan, whether the
 * client state's own rows or SP's apply. Later getters either answer from per-state rules held in
 * code (levels, sub-element length, differentiated states) or query event tables. Those queries
 * are keyed by a normalized code, the chosen state and the exercise year. Expense classes are
 * normalized by splitting them into levels; revenue codes are stripped of dots and cut to the
 * state's length. GetUtilizaPcasp runs its query only on the first call and caches the answer.
 */
#include "pcasp/PcaspStateEngine.h"

#include <QStringList>

#include "data/Sql.h"

namespace {

const QStringList &ufList()
{
    // The order matches TPCASPUF, so a list position converts straight to the enum.
    static const QStringList list = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"), QStringLiteral("SE"),
        QStringLiteral("SP"), QStringLiteral("TO")};
    return list;
}

bool isOneOf(const QString &s, std::initializer_list<const char *> codes)
{
    // Each code is an exact, case-sensitive match.
    for (const char *c : codes)
        if (s == QLatin1String(c))
            return true;
    return false;
}

// The first row's value of a column as text; "" without a row or a column.
QString firstText(const DataPacket &p, const QString &field)
{
    if (p.rows.isEmpty())
        return QString();
    // Only row 0 is read; any further rows are ignored.
    return p.value(0, field).toString();
}

// The way the engine splits a dotted class: parts end at a "." or at a run
// of blanks, blanks around a "." belong to it, and a trailing "." opens one
// last empty part.
QStringList splitLevels(const QString &value)
{
    QStringList parts;
    // Any control character or space counts as a blank. NUL is excluded here because it ends the
    // scan in the loop below.
    const auto blank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; };
    qsizetype i = 0;
    const qsizetype n = value.size();
    while (i < n && blank(value.at(i)))
        ++i;
    // A NUL character stops the split, leaving whatever follows it out of the parts.
    while (i < n && value.at(i) != QChar(0)) {
        const qsizetype from = i;
        while (i < n && !blank(value.at(i)) && value.at(i) != QLatin1Char('.'))
            ++i;
        parts << value.mid(from, i - from);
        while (i < n && blank(value.at(i)))
            ++i;
        if (i < n && value.at(i) == QLatin1Char('.')) {
            // Example: "3.3.90." gives "3", "3", "90" and "". A final dot followed by blanks is
            // skipped without adding a part.
            if (i + 1 == n)
                parts << QString();
            ++i;
            while (i < n && blank(value.at(i)))
                ++i;
        }
    }
    return parts;
}

} // namespace

int IndiceUF(const QString &uf)
{
    const QStringList &list = ufList();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).compare(uf, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString defaultSubdesdobro(int uf)
{
    using U = TPCASPUF;
    // Out-of-range positions answer "" before the switch.
    if (uf < 0 || uf > int(U::ufTO))
        return QString();
    switch (U(uf)) {
    case U::ufAL:
    case U::ufTO:
        return QStringLiteral("00000000");
    case U::ufMT:
    case U::ufPA:
    case U::ufPR:
        return QStringLiteral("0000");
    case U::ufRO:
    case U::ufRS:
        return QStringLiteral("000000");
    default:
        // Every other state, SP included, uses a two-digit default.
        return QStringLiteral("00");
    }
}

int revenueCodeLength(int uf)
{
    using U = TPCASPUF;
    if (uf < 0 || uf > int(U::ufTO))
        return 0;
    switch (U(uf)) {
    case U::ufAL:
    case U::ufTO:
        return 16;
    case U::ufMT:
    case U::ufPA:
        return 10;
    case U::ufPR:
        return 12;
    case U::ufRO:
    case U::ufRS:
        return 14;
    default:
        // States not listed use a length of 8.
        return 8;
    }
}

ExpenseClassCode::ExpenseClassCode(const QString &value)
{
    // Parts past the fifth are joined without dots into subdesdobro: "3.3.90.39.01.02.03" gives
    // desdobro "01" and subdesdobro "0203".
    const QStringList parts = splitLevels(value);
    QString *levels[] = {&categoria, &grupo, &modalidade, &elemento, &desdobro};
    for (int i = 0; i < parts.size(); ++i) {
        if (i < 5)
            *levels[i] = parts.at(i);
        else
            subdesdobro += parts.at(i);
    }
}

QString ExpenseClassCode::ToString() const
{
    // The first four levels are always written, even when empty, so a short code still shows its
    // dots.
    QString s = categoria + QLatin1Char('.') + grupo + QLatin1Char('.') + modalidade + QLatin1Char('.') + elemento;
    if (!desdobro.isEmpty())
        s += QLatin1Char('.') + desdobro;
    if (!subdesdobro.isEmpty())
        s += QLatin1Char('.') + subdesdobro;
    return s;
}

QString ExpenseClassCode::ToString(int uf) const
{
    if (uf < 0 || uf > int(TPCASPUF::ufTO))
        return QString();
    // Example for a state with the two-digit default: "3.3.90.39.01" becomes "33903901" plus "00",
    // giving "3390390100".
    return categoria + grupo + modalidade + elemento + desdobro
           + (subdesdobro.isEmpty() ? defaultSubdesdobro(uf) : subdesdobro);
}

QString RevenueCodeParts::ToString(int uf) const
{
    if (uf < 0 || uf > int(TPCASPUF::ufTO))
        return QString();
    QString s = codre;
    s.remove(QLatin1Char('.'));
    // Example for a length-8 state: "1.1.1.2.02.00.00" loses its dots to become "1112020000" and
    // is cut to "11120200". Shorter codes are kept whole.
    return s.left(revenueCodeLength(uf));
}

PcaspStateEngine::PcaspStateEngine(const QString &estado, const QString &exercicio, std::shared_ptr<PcaspDataAccess> dataAccess)
    : FDataAccess(std::move(dataAccess)), FExercicio(exercicio), FEstado(estado)
{
}

std::shared_ptr<PcaspEngine> PcaspStateEngine::Create(const QString &estado, const QString &exercicio,
                                                      std::shared_ptr<PcaspDataAccess> dataAccess)
{
    // The constructor is private, so creation goes through here. If create() throws, this local
    // pointer is the only owner and the half-built engine is destroyed.
    std::shared_ptr<PcaspStateEngine> engine(new PcaspStateEngine(estado, exercicio, std::move(dataAccess)));
    engine->create();
    return engine;
}

int PcaspStateEngine::year() const
{
    bool ok = false;
    const int y = FExercicio.trimmed().toInt(&ok);
    if (!ok)
        throw PcaspFailure{QLatin1Char('\'') + FExercicio + QStringLiteral("' não é um valor inteiro válido")};
    return y;
}

void PcaspStateEngine::create()
{
    const DataPacket row = FDataAccess->ExecutaConsulta(
        QStringLiteral("select UTILIZA_RECEITA_PADRAO,UTILIZA_DESPESA_PADRAO,UTILIZA_PLANO_PADRAO from ESTADOS_PCASP "
                       "where uf = ")
        + Sql::quote(FEstado));
    // Any value but "S" counts as not using the standard table; a missing row does too.
    const bool receitaPadrao = firstText(row, QStringLiteral("UTILIZA_RECEITA_PADRAO")) == QLatin1String("S");
    const bool despesaPadrao = firstText(row, QStringLiteral("UTILIZA_DESPESA_PADRAO")) == QLatin1String("S");
    const bool planoPadrao = firstText(row, QStringLiteral("UTILIZA_PLANO_PADRAO")) == QLatin1String("S");
    const QString sp = QStringLiteral("SP");

    // Before 2014 these states had not adopted their own tables yet; only
    // for them is the year read as a number.
    const bool earlyRevenueState = isOneOf(FEstado, {"RR", "PI", "PB"});
    const bool earlyChartState = isOneOf(FEstado, {"RR", "PI", "PB", "PE"});
    // The && stops year() from being called for other states, so only these states can fail on a
    // bad year.
    const bool early = earlyChartState && year() < 2014;

    // Example: an RR client in 2013 gets SP for revenue, expense and plan. A PE client in 2013
    // gets SP for the plan only, unless its own flags say otherwise.
    F_UF_RECEITA = (earlyRevenueState && early) || receitaPadrao ? sp : FEstado;
    F_UF_DESPESA = (earlyRevenueState && early) || despesaPadrao ? sp : FEstado;
    if (early || planoPadrao) {
        F_UF_PLANO = sp;
        FUtilizaPlanoPadrao = true;
    } else {
        F_UF_PLANO = FEstado;
        FUtilizaPlanoPadrao = false;
    }
}

bool PcaspStateEngine::GetUtilizaPcasp()
{
    // The query runs on the first call only; the flag is then cleared so later calls answer the
    // stored result.
    if (FCunsultaUtilizaPcasp) {
        const DataPacket p =
            FDataAccess->ExecutaConsulta(QStringLiteral("select exerc_inicial from ESTADOS_PCASP where uf = ")
                                         + Sql::quote(FEstado));
        const QString first = p.rows.isEmpty() || p.fields.isEmpty() ? QString() : p.rows.first().value(0).toString();
        // Compared as texts, as the tables keep the years.
        FUtilizaPcasp = first <= FExercicio;
        FCunsultaUtilizaPcasp = false;
    }
    return FUtilizaPcasp;
}

bool PcaspStateEngine::GetEstadoDiferenciado() const
{
    if (isOneOf(FEstado, {"PR", "TO", "RO", "RS", "PA"}))
        return true;
    if (isOneOf(FEstado, {"MT", "AL"})) {
        bool ok = false;
        // Unlike year(), a bad year here does not throw; it simply answers false.
        const int y = FExercicio.trimmed().toInt(&ok);
        return ok && y > 2013;
    }
    return false;
}

int PcaspStateEngine::GetQuantidadeNiveis() const
{
    if (isOneOf(FEstado, {"RO", "RS"}))
        return 10;
    if (FEstado == QLatin1String("PR"))
        return 9;
    if (isOneOf(FEstado, {"TO", "AL"}))
        return 11;
    if (isOneOf(FEstado, {"MT", "PA"}))
        return 8;
    return 7;
}

int PcaspStateEngine::GetTamanhoSubdesdobro(const QString &uf) const
{
    // Example: "pr" maps to PR's "0000" and gives 4; an unknown code maps to -1, then to "",
    // giving 0.
    return int(defaultSubdesdobro(IndiceUF(uf)).size());
}

QString PcaspStateEngine::GetContaContrapartida(const QString &conta)
{
    // The event's rows are read for the year before the exercise. This calls year(), so a
    // non-numeric year throws here.
    const QString previous = QString::number(year() - 1);
    const DataPacket p = FDataAccess->ExecutaConsulta(
        QStringLiteral("select GRUPO,CONTA,D_C from GRUPO where EVENTO='8.13-22' AND CONTA LIKE '2%' AND ANO=")
        + Sql::quote(previous) + QStringLiteral(" AND UF = ") + Sql::quote(F_UF_PLANO)
        + QStringLiteral(" ORDER BY GRUPO"));
    for (int i = 0; i < p.rows.size(); ++i) {
        if (p.value(i, QStringLiteral("CONTA")).toString() != conta)
            continue;
        // The first row whose account matches decides the answer. Any side other than "D" answers
        // "".
        if (p.value(i, QStringLiteral("D_C")).toString() != QLatin1String("D"))
            return QString();
        // On the event's last row the row set cannot move on: that account again.
        const int next = i + 1 < p.rows.size() ? i + 1 : i;
        // Otherwise the answer is the account on the next row in GRUPO order.
        return p.value(next, QStringLiteral("CONTA")).toString();
    }
    return QString();
}

DataPacket PcaspStateEngine::eventRow(const QString &table, const QString &keyColumn, const QString &key,
                                      const QString &uf) const
{
    // The key, state and year are quoted by Sql::quote; the table and column names are inserted as
    // given.
    return FDataAccess->ExecutaConsulta(QStringLiteral("select * from ") + table + QStringLiteral(" where ") + keyColumn
                                        + QStringLiteral(" = ") + Sql::quote(key) + QStringLiteral(" and uf = ")
                                        + Sql::quote(uf) + QStringLiteral(" and ano = ") + Sql::quote(FExercicio)
                                        + QLatin1Char(' '));
}

namespace {

// A condition of the event tables, with its account marker made the column name.
QString filterOf(const DataPacket &p, const char *column)
{
    // Empty when the event row is missing, since firstText answers "" then.
    return firstText(p, QString::fromLatin1(column)).replace(QStringLiteral("/*CONTA*/"), QStringLiteral("BALCO"));
}

} // namespace

std::shared_ptr<PcaspExpenseResult> PcaspStateEngine::GetDespesa(const QString &catec)
{
    auto result = std::make_shared<PcaspStateExpenseResult>();
    // The code format follows the client state's position, even when the rows are looked up under
    // SP.
    const int u = IndiceUF(FEstado);
    if (u < 0)
        return result; // a state the tables cannot key answers nothing
    const DataPacket p = eventRow(QStringLiteral("TABCATEC"), QStringLiteral("CATEC"), ExpenseClassCode(catec).ToString(u),
                                  F_UF_DESPESA);
    // Filters and accounts all come from the first matching row; a missing row leaves every field
    // empty.
    result->SetFiltroDebito(filterOf(p, "EMPENHO_DEBITO"));
    result->SetFiltroCredito(filterOf(p, "EMPENHO_CREDITO"));
    result->SetContaDebito(firstText(p, QStringLiteral("CONTA_VARIACAO")));
    result->SetContaCredito(firstText(p, QStringLiteral("CONTA_COMPETEN")));
    return result;
}

std::shared_ptr<PcaspRevenueResult> PcaspStateEngine::GetReceita(const QString &codre)
{
    auto result = std::make_shared<PcaspStateRevenueResult>();
    const int u = IndiceUF(FEstado);
    if (u < 0)
        return result;
    // As in GetDespesa, the code is cut to the client state's length but looked up under
    // F_UF_RECEITA.
    const DataPacket p = eventRow(QStringLiteral("tabreceita"), QStringLiteral("codre"), RevenueCodeParts(codre).ToString(u),
                                  F_UF_RECEITA);
    result->SetFILTRO_BALCO_PATRIM_V(filterOf(p, "FILTRO_VARIACAO"));
    result->SetFILTRO_BALCO_PATRIM_C(filterOf(p, "FILTRO_COMPETEN"));
    result->SetCONTA_BALCO_PATRIM_V(firstText(p, QStringLiteral("CONTA_VARIACAO")));
    result->SetCONTA_BALCO_PATRIM_C(firstText(p, QStringLiteral("CONTA_COMPETEN")));
    return result;
}

QVariant PcaspStateEngine::GetCampos(int kind, const QString &part) const
{
    // Fragments follow the plan state, so a client on the standard plan gets SP's fragments.
    return PcaspCampos(F_UF_PLANO, kind, part);
}
