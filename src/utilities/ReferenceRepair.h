#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class HostDatabase;
class UserDialogs;

// RegisterRepairWindow: moves one programme, action, budget unit or expense card to the
// month a chosen reference "MM.YYYY" names, by setting its DT_INSERIR to the
// first day of that month. Each kind of register is one row of a table; the
// window and the repair are the same for all four.
struct RepairTarget {
    QString name;             // programa, acao, unidade, ficha
    QString boxTitle;
    QString fieldLabel;
    QString searchCaption;    // empty: the query window's own caption
    QString searchBase;       // the query window's statement
    QString searchPrefix;     // its search prefix, ending in "LIKE "
    QString resultField;      // copied into the code field on OK
    QString emptyCodeMessage;
    QString checkStatement;   // up to the code
    bool numericCode = false; // the check compares with a number, not a text
    QString notFoundMessage;
    QString table;
    QString keyColumn;
};

const QList<RepairTarget> &repairTargets();
const RepairTarget *repairTarget(const QString &name);

// "01." + year to "12." + year.
QStringList referenceList(const QString &year);

enum class RepairOutcome { NoReference, NoCode, NotFound, Done, Failed };

// The statements of one repair; code as typed. The check statement is empty
// when a numeric code is not a number, which the repair reports as a failure.
QString repairCheckStatement(const RepairTarget &target, const QString &code);
QString repairUpdateStatement(const RepairTarget &target, const QString &code, const QString &reference);

// "Executar": checks the input, that the register exists, and updates it,
// each step with its message. Statements run on the main connection without
// an explicit transaction.
RepairOutcome executeRepair(HostDatabase &dm, UserDialogs &dialogs, const RepairTarget &target, const QString &code,
                            const QString &reference);

namespace RepairMessages {
QString caption();           // "ATENÇÃO"
QString noReference();       // "Selecione um Referência Antes de Executar ..."
QString done();              // "Operação Efetuada Com Sucesso!"
QString failed();            // "Ocorreram Alguns Erros, Operação Cancelada"
} // namespace RepairMessages
