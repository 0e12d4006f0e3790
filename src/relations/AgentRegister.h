#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "relations/RegisterEditor.h"

// The register of political agents (TCEPI_AGENTEPOLITICO): agent types,
// the statements of the register window's list and of the agent search, and
// the checks and messages of the register window.
namespace AgentRegister {

struct AgentType {
    QString code;
    QString text;
};

// The eight types a user can choose, in the order of the drop-down.
const QList<AgentType> &choosableTypes();
// The text of a stored code; "0" is "CONTADOR", an unknown code gives "".
QString typeText(const QString &code);

// The register window's list.
QString listStatement();
enum class SearchBy { Code, Description };
// "Pesquisar": nullopt when the typed text cannot be a code (*problem says why).
// An empty text lists every agent.
std::optional<ListQuery> searchQuery(SearchBy by, const QString &text, QString *problem);
// The list the navigation buttons move through.
ListQuery navigationQuery();

// The agent search window (agents of a type other than none or "0").
enum class PickBy { Code, StartsWith, Contains };
std::optional<ListQuery> pickQuery(PickBy by, const QString &text, QString *problem);

// The CPF check on leaving the CPF field: an empty field passes.
bool cpfAcceptable(const QString &text);

// Messages of the register window.
QString requiredCaption();
QString cpfRequired();
QString nameRequired();
QString typeRequired();
QString cpfInvalid();
QString codeSearchNeedsNumber();

} // namespace AgentRegister
