#pragma once

#include "relations/ui/SearchWindow.h"

// "Pesquisa de Agentes Políticos": picks an agent of the register for the
// manager and ordainer windows. After OK: CODIGO, CPF and NOME of the row.
// Host form: TFrmPesqAgentePublico
class AgentSearchWindow : public SearchWindow {
    Q_OBJECT

public:
    AgentSearchWindow(HostDatabase &dm, UserDialogs &dialogs, QWidget *parent = nullptr);

protected:
    std::optional<ListQuery> query(Option option, const QString &text, QString *problem) override;
    void resultOpened() override;
};
