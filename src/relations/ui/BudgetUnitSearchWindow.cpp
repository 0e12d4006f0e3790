/*
 * Search window over the budget units: it builds the unit-list statement for the current exercise
 * year, filtered by code or by name, and widens the first result column.
 */
#include "relations/ui/BudgetUnitSearchWindow.h"

#include "widgets/ListGrid.h"
#include "data/RowSetModel.h"
#include "data/HostDatabase.h"
#include "relations/AssignmentRegister.h"

BudgetUnitSearchWindow::BudgetUnitSearchWindow(HostDatabase &dm, UserDialogs &dialogs, QWidget *parent)
    : SearchWindow(dm, dialogs, QStringLiteral("Pesquisa Unidade Orçamentária"), parent)
{
    setObjectName(QStringLiteral("FrmPesqUnidadeOrc"));
    grid()->listModel()->setHeader(QStringLiteral("NOME"), QStringLiteral("DESCRIÇÃO DA UNIDADE"));
}

std::optional<ListQuery> BudgetUnitSearchWindow::query(Option option, const QString &text, QString *)
{
    QString condition;
    // A blank text gives no condition, so every unit of the year is listed.
    if (!text.trimmed().isEmpty()) {
        if (option == Option::Code)
            condition = UnitList::codeCondition(text);
        else
            condition = UnitList::nameCondition(text, option == Option::Contains);
    }
    // The exercise year is read afresh for each search.
    dm().reopenCliente();
    // exercicio() is read only after the reopen, so the statement gets the year just loaded. No
    // problem text is ever set.
    return ListQuery{UnitList::statement(dm().exercicio(), condition), {}};
}

void BudgetUnitSearchWindow::resultOpened()
{
    grid()->setColumnWidth(0, 100);
}
