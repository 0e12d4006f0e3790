/*
 * Lists the consistency checks of an export, each with its number, its description and the
 * function in the Checks namespace that performs it. The numbers run from 1 to 20 in the list's
 * order.
 */
#include "export/checks/Checks.h"

QList<ConsistencyCheck> consistencyChecks()
{
    using namespace Checks;
    // Only the two CPF checks carry a fourth member, InputField::CpfContador and
    // InputField::CpfGestor; the other entries leave it out. Duplicated units are checked in two
    // separate entries, 2 for January and 6 for every month.
    return {
        {1, QStringLiteral("versão das tabelas"), tablesVersion},
        {2, QStringLiteral("unidades orçamentárias duplicadas (janeiro)"), unitsJanuary},
        {3, QStringLiteral("CPF do contador"), cpfContador, InputField::CpfContador},
        {4, QStringLiteral("CPF do gestor"), cpfGestor, InputField::CpfGestor},
        {5, QStringLiteral("restos a pagar de unidade inexistente"), payablesOfMissingUnits},
        {6, QStringLiteral("unidades orçamentárias duplicadas"), unitsEveryMonth},
        {7, QStringLiteral("agentes políticos, ordenadores e gestores cadastrados"), registersPresent},
        {8, QStringLiteral("tabelas de parâmetros do TCE"), courtTables},
        {9, QStringLiteral("categorias econômicas sem código do TCE"), categoriesWithoutCode},
        {10, QStringLiteral("pagamentos sem especificação do empenho"), paymentsWithoutCommitment},
        {11, QStringLiteral("ordens de pagamento sem rateio"), ordersWithoutApportionment},
        {12, QStringLiteral("rateio diferente dos pagamentos"), apportionmentAgainstPayments},
        {13, QStringLiteral("ordens de pagamento com vários cheques ou contas"), ordersWithSeveralCheques},
        {14, QStringLiteral("diário atualizado até o mês"), journalUpToDate},
        {15, QStringLiteral("restos a pagar com data de empenho no exercício"), payablesOfTheExercise},
        {16, QStringLiteral("entidades relacionadas ao SAGRES"), entitiesRelated},
        {17, QStringLiteral("agência e conta do SAGRES das contas bancárias"), bankSagresFields},
        {18, QStringLiteral("lançamentos sem sequência do SAGRES"), entriesWithoutSequence},
        {19, QStringLiteral("contas bancárias sem classificação do TCE"), accountsWithoutClassification},
        {20, QStringLiteral("fichas da execução diferentes do orçamento"), cardsAgainstBudget},
    };
}
