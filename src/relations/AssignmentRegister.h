#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class RegisterEditor;
class RowSet;
class HostDatabase;
class RegisterSetStore;

// Who managed each budget unit (TCEPI_GESTOR) and who ordered its expenses
// (TCEPI_ORDENADOR), each for a period. The two registers are alike but for
// their table, their texts and the data module's set that edits them.
struct AssignmentKind {
    QString table;
    QString alias;
    QString objectName;
    QString caption;
    QString title;
    QString allUnitsButton;
    QString note;
    QString deleteAllQuestion;
    QString deleteAllStatement;
    QString allUnitsQuestion;
    QString allUnitsSuccess;
    // Up to the code: the two windows space their column lists differently.
    QString agentLookupStart;
    RowSet &(RegisterSetStore::*editedSet)();
    // The statement of the shared set that edits one row.
    QString (*editedStatement)();

    static const AssignmentKind &gestor();
    static const AssignmentKind &ordenador();
};

namespace AssignmentRegister {

// The window's read-only list.
QString listStatement(const AssignmentKind &kind);

enum class Lookup { Found, NotFound, Failed };
// The agent of a typed code (agents of a type other than none or "0"):
// CODIGO, CPF and NOME.
Lookup findAgent(HostDatabase &dm, const AssignmentKind &kind, int code, QVariantList *agent, QString *error);
// The unit of a typed host code, looked up in the unit list: UNIDADE and NOME.
Lookup findUnit(HostDatabase &dm, const QString &code, QVariantList *unit, QString *error);

// The agent on screen for every unit of the unit list: the row being edited
// takes the first unit, a new row is added for each further one, all with
// the same agent and dates, in one transaction. The edited set must hold the
// row being edited with its agent and dates. Errors are shown through the
// data module; nothing is kept when one occurs.
struct AllUnits {
    enum class Status { Done, NoUnits, Failed } status = Status::Failed;
    int rows = 0;
};
AllUnits assignToAllUnits(RegisterEditor &editor, const AssignmentKind &kind);

// "&Excluir Todos": the whole register, outside any explicit transaction.
bool deleteAll(HostDatabase &dm, const AssignmentKind &kind);

QString operationDone();
QString agentNotFound();
QString unitNotFound();
QString allUnitsNeedAgent();
QString allUnitsNeedStart();
QString noUnitFound();
QString agentRequired();
QString deleteAllCaption();
QString allUnitsCaption();

} // namespace AssignmentRegister

// The budget units a register can name: units of ordinary expense cards,
// previous-year units of commitments, previous-year units of payables open
// on 1 January of the exercise year, and the units representing entities.
namespace UnitList {

// condition goes after the WHERE clause of the first three sources (the
// entities' units are never filtered); year is the exercise year.
QString statement(const QString &year, const QString &condition = QString());
// The same without its ORDER BY, to be read as a derived table.
QString unordered(const QString &year, const QString &condition = QString());

// Search conditions on typed text: the unit's SAGRES code begins with it;
// or the word search on the unit name (contains: every piece anywhere).
QString codeCondition(const QString &text);
QString nameCondition(const QString &text, bool contains);

} // namespace UnitList
