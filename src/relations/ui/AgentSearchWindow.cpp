/*
 * Search window over the agent register: the chosen search option becomes an AgentRegister pick
 * mode, AgentRegister builds the query, and the first three result columns get fixed widths once
 * the result opens.
 */
#include "relations/ui/AgentSearchWindow.h"

#include "widgets/ListGrid.h"
#include "data/RowSetModel.h"
#include "relations/AgentRegister.h"

AgentSearchWindow::AgentSearchWindow(HostDatabase &dm, UserDialogs &dialogs, QWidget *parent)
    : SearchWindow(dm, dialogs, QStringLiteral("Pesquisa de Agentes Políticos"), parent)
{
    setObjectName(QStringLiteral("FrmPesqAgentePublico"));
    grid()->listModel()->setHeader(QStringLiteral("CODIGO"), QStringLiteral("COD"));
}

std::optional<ListQuery> AgentSearchWindow::query(Option option, const QString &text, QString *problem)
{
    // Code and StartsWith map one to one, and every other option falls to Contains.
    const AgentRegister::PickBy by = option == Option::Code         ? AgentRegister::PickBy::Code
                                     : option == Option::StartsWith ? AgentRegister::PickBy::StartsWith
                                                                    : AgentRegister::PickBy::Contains;
    // A refusal is passed back through problem, as AgentRegister writes it.
    return AgentRegister::pickQuery(by, text, problem);
}

void AgentSearchWindow::resultOpened()
{
    grid()->setColumnWidth(0, 60);
    grid()->setColumnWidth(1, 120);
    grid()->setColumnWidth(2, 260);
}
