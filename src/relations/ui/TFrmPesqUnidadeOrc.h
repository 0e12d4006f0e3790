#pragma once

#include "relations/ui/SearchWindow.h"

// "Pesquisa Unidade Orçamentária": picks a budget unit of the unit list.
// After OK: UNIDADE (the host code) and NOME of the row.
class TFrmPesqUnidadeOrc : public SearchWindow {
    Q_OBJECT

public:
    TFrmPesqUnidadeOrc(Tdm &dm, UserDialogs &dialogs, QWidget *parent = nullptr);

protected:
    std::optional<ListQuery> query(Option option, const QString &text, QString *problem) override;
    void resultOpened() override;
};
