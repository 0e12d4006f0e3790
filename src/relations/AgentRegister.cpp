/*
 * Builds the SQL statements and user messages of the political-agent register. A CASE expression
 * turns the stored type code into its text. The statements list, search, navigate and pick agents,
 * and the validation texts are returned for display. Code "0" is kept apart from the choosable
 * types, so lists can name it while pickers exclude it. Typed values go into named parameters
 * rather than the statement text.
 */
#include "relations/AgentRegister.h"

#include "data/ListRoutines.h"
#include "court/FieldConversions.h"
#include "relations/TypedValues.h"

namespace AgentRegister {

namespace {

// Kept out of choosableTypes so pick lists never offer it; typeText and the list statements still
// name it.
const AgentType Contador{QStringLiteral("0"), QStringLiteral("CONTADOR")};

// The list's one-line SELECT; "0" is listed as "CONTADOR" where the caller shows it.
QString oneLineSelect(bool withContador)
{
    QString whens;
    if (withContador)
        whens += QStringLiteral("     WHEN '0' THEN 'CONTADOR'");
    for (const AgentType &t : choosableTypes())
        whens += QStringLiteral("     WHEN '") + t.code + QStringLiteral("' THEN '") + t.text + QLatin1Char('\'');
    // The trailing space after the table name lets a condition or ORDER BY follow directly.
    return QStringLiteral("SELECT   CODIGO, CPF, NOME,   CASE TIPO") + whens
           + QStringLiteral("   END AS TIPO FROM TCEPI_AGENTEPOLITICO ");
}

} // namespace

const QList<AgentType> &choosableTypes()
{
    static const QList<AgentType> types = {
        {QStringLiteral("1"), QStringLiteral("PREFEITO")},
        {QStringLiteral("2"), QStringLiteral("VICE-PREFEITO")},
        {QStringLiteral("3"), QStringLiteral("VEREADOR")},
        {QStringLiteral("4"), QStringLiteral("VEREADOR-PRESIDENTE")},
        {QStringLiteral("5"), QStringLiteral("SECRETARIO MUNICIPAL")},
        {QStringLiteral("6"), QStringLiteral("GESTOR DE FUNDO")},
        {QStringLiteral("7"), QStringLiteral("DIRETOR/PRESIDENTE")},
        {QStringLiteral("8"), QStringLiteral("SUPERINTENDENTE")},
    };
    return types;
}

QString typeText(const QString &code)
{
    // Unknown codes answer "".
    if (code == Contador.code)
        return Contador.text;
    for (const AgentType &t : choosableTypes())
        if (t.code == code)
            return t.text;
    return QString();
}

QString listStatement()
{
    // Unlike the one-line form, this layout always includes code "0" and puts each part on its own
    // line.
    QString whens = QStringLiteral("    WHEN '0' THEN 'CONTADOR'\n");
    for (const AgentType &t : choosableTypes())
        whens += QStringLiteral("    WHEN '") + t.code + QStringLiteral("' THEN '") + t.text + QStringLiteral("'\n");
    return QStringLiteral("SELECT\n  CODIGO,\n  CPF,\n  NOME,\n  CASE TIPO\n") + whens
           + QStringLiteral("  END AS TIPO\nFROM TCEPI_AGENTEPOLITICO");
}

std::optional<ListQuery> searchQuery(SearchBy by, const QString &text, QString *problem)
{
    ListQuery q;
    QString condition;
    if (by == SearchBy::Code) {
        // Blank text adds no condition, so every agent is listed.
        if (!text.trimmed().isEmpty()) {
            const std::optional<int> code = TypedValues::integer(text);
            // problem is written only on this path, so it must point somewhere whenever the code
            // text may be non-numeric.
            if (!code) {
                *problem = codeSearchNeedsNumber();
                return std::nullopt;
            }
            condition = QStringLiteral(" WHERE CODIGO = :CODIGO ");
            q.parameters.insert(QStringLiteral("CODIGO"), *code);
        }
    } else {
        // The typed text is a part of the name, case as typed; the value is
        // held to the name's length, the wildcards are the statement's own.
        condition = QStringLiteral(" WHERE NOME LIKE '%' || :NOME || '%' ");
        q.parameters.insert(QStringLiteral("NOME"), text);
    }
    // The condition ends with a space, or is empty for a blank code, in which case the select's
    // own trailing space separates ORDER BY.
    q.statement = oneLineSelect(true) + condition + QStringLiteral("ORDER BY CODIGO");
    return q;
}

ListQuery navigationQuery()
{
    return {oneLineSelect(true) + QStringLiteral("ORDER BY CODIGO"), {}};
}

std::optional<ListQuery> pickQuery(PickBy by, const QString &text, QString *problem)
{
    ListQuery q;
    QString condition;
    if (!text.trimmed().isEmpty()) {
        switch (by) {
        case PickBy::Code: {
            const std::optional<int> code = TypedValues::integer(text);
            if (!code) {
                *problem = codeSearchNeedsNumber();
                return std::nullopt;
            }
            condition = QStringLiteral(" AND CODIGO = :CODIGO ");
            q.parameters.insert(QStringLiteral("CODIGO"), *code);
            break;
        }
        case PickBy::StartsWith:
            condition = QStringLiteral(" AND ") + searchCondition(QStringLiteral("NOME"), text);
            break;
        // A containing search passes the text to searchCondition with a leading ';'; a starts-with
        // search passes it unchanged.
        case PickBy::Contains:
            condition = QStringLiteral(" AND ") + searchCondition(QStringLiteral("NOME"), QLatin1Char(';') + text);
            break;
        }
    }
    QString select = oneLineSelect(false);
    // Drops the select's trailing space before the WHERE clause, which brings its own.
    select.chop(1);
    // COALESCE keeps untyped rows out along with type 0, so only choosable agents can be picked.
    // Any further condition attaches with AND.
    q.statement = select + QStringLiteral(" WHERE COALESCE(TIPO, 0) > 0") + condition + QStringLiteral(" ORDER BY CODIGO ");
    return q;
}

bool cpfAcceptable(const QString &text)
{
    const QString t = text.trimmed();
    // An empty CPF passes; otherwise the trimmed text must pass isValidCpf.
    return t.isEmpty() || isValidCpf(t);
}

QString requiredCaption()
{
    return QStringLiteral("Erro");
}

QString cpfRequired()
{
    return QStringLiteral("É Obrigatorio Preencher o Campo CPF!");
}

QString nameRequired()
{
    return QStringLiteral("É Obrigatorio Preencher o Campo NOME!");
}

QString typeRequired()
{
    return QStringLiteral("É Obrigatorio Preencher o Campo TIPO!");
}

QString cpfInvalid()
{
    return QStringLiteral("CPF do Agente Político Inválido!");
}

QString codeSearchNeedsNumber()
{
    // The field named in the message is "Código".
    return TypedValues::notANumber(QStringLiteral("Código"));
}

} // namespace AgentRegister
