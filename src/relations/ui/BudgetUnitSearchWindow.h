#pragma once

#include "relations/ui/SearchWindow.h"

// "Pesquisa Unidade Orçamentária": picks a budget unit of the unit list.
// After OK: UNIDADE (the host code) and NOME of the row.
// Host form: TFrmPesqUnidadeOrc
class BudgetUnitSearchWindow : public SearchWindow {
    Q_OBJECT

public:
    BudgetUnitSearchWindow(HostDatabase &dm, UserDialogs &dialogs, QWidget *parent = nullptr);

protected:
    std::optional<ListQuery> query(Option option, const QString &text, QString *problem) override;
    void resultOpened() override;
};
