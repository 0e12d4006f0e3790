/*
 * Checks C1, C3, C4, C7, C8, C9 and C16 on the installation and on the registers the court's files
 * need. Most end the run at their first failure: an old script version, a CPF without digits, an
 * empty register table, a court table file that is missing or damaged, or no entity related to
 * SAGRES codes. C9 instead records a finding per category without a code and asks whether to stop.
 * C8 loads the court tables into the run and marks them loaded only after every table has loaded.
 */
#include "export/checks/Checks.h"

#include <QDir>

#include "court/CourtTables.h"
#include "court/ValueForms.h"
#include "export/checks/CheckSupport.h"

namespace Checks {

namespace {

using Icon = UserDialogs::Icon;

// Only digits count, so a CPF of dots and dashes alone is treated as absent; how many digits there
// are is not checked.
CheckOutcome cpfPresent(RunContext &run, const QString &cpf, const QString &message)
{
    if (!onlyDigits(cpf).isEmpty())
        return CheckOutcome::Continue;
    return endRun(run, QStringLiteral("Atenção"), message, Icon::Information);
}

// First column of the first row as an integer; no row gives 0, and so does a value toInt cannot
// read.
int count(RunContext &run, const QString &statement)
{
    const QList<QSqlRecord> rows = run.select(statement);
    return rows.isEmpty() ? 0 : rows.first().value(0).toInt();
}

QString registerMessage(const QString &who, const QString &menu)
{
    return QStringLiteral("Não foi Encontrado Nenhum ") + who +
           QStringLiteral(" Cadastro, Cadastre-os antes de Continuar!") + CR + QStringLiteral("Acesse o Menu ") +
           quoted(QStringLiteral("Cadastros Auxiliares")) + QStringLiteral(" > ") + quoted(menu);
}

} // namespace

// C1: reads NROSCRIPT of the first VERSAO row as trimmed text.
CheckOutcome tablesVersion(RunContext &run)
{
    const QList<QSqlRecord> rows = run.select(QStringLiteral("SELECT VERSAO.NROSCRIPT from VERSAO"));
    bool ok = false;
    const int version = rows.isEmpty() ? 0 : rows.first().value(0).toString().trimmed().toInt(&ok);
    // No row, or text that is not a number, leaves ok false and ends the run; otherwise the
    // version must be at least 7211, so 7210 ends it.
    if (ok && version > 7210)
        return CheckOutcome::Continue;
    return endRun(run, QStringLiteral("Atenção"),
                  QStringLiteral("O TABDEF está desatualizado, faça a Atualização Antes de Continuar!") + CR +
                      QStringLiteral("Versão mínima é a 7211!"),
                  Icon::Information);
}

CheckOutcome cpfContador(RunContext &run)
{
    return cpfPresent(run, run.options().cpfContador,
                      QStringLiteral("Informe o CPF do Contador Responsável pela Geração dos Arquivos!!"));
}

CheckOutcome cpfGestor(RunContext &run)
{
    return cpfPresent(run, run.options().cpfGestor,
                      QStringLiteral("Informe o CPF do Gestor Responsável pela Geração dos Arquivos!!"));
}

CheckOutcome registersPresent(RunContext &run)
{
    // Checked in this order; the first empty table ends the run with its own message, and the
    // tables after it are not counted.
    const struct {
        const char *table;
        QString who;
        QString menu;
    } registers[] = {
        {"TCEPI_AGENTEPOLITICO", QStringLiteral("Agente Político"), QStringLiteral("Cadastro de Agentes Políticos")},
        {"TCEPI_ORDENADOR", QStringLiteral("Ordenador de Despesa"),
         QStringLiteral("Cadastro de Ordenadores de Despesas")},
        {"TCEPI_GESTOR", QStringLiteral("Gestor"), QStringLiteral("Cadastro de Gestores")},
    };
    for (const auto &r : registers)
        if (count(run, QStringLiteral("SELECT COUNT(*) TOT FROM ") + QLatin1String(r.table)) == 0)
            return endRun(run, Interrompido, registerMessage(r.who, r.menu), Icon::Warning);
    return CheckOutcome::Continue;
}

CheckOutcome courtTables(RunContext &run)
{
    const QString folder = run.tablesFolder();
    CourtTables &tables = run.courtTablesToLoad();
    // Tables load in enum order; the first missing or damaged one ends the run, leaving the later
    // ones unloaded.
    for (int t = 0; t < CourtTables::TableCount; ++t) {
        QString error;
        switch (tables.load(folder, CourtTables::Table(t), &error)) {
        case CourtTables::Load::Loaded:
            break;
        case CourtTables::Load::Missing:
            return endRun(run, Interrompido,
                          QStringLiteral("Para essa versão do Sagres é necessário um arquivo de parâmetros que não "
                                         "foi encontrado!") +
                              CR + QStringLiteral("Atualize o sistema baixando o módulo: ") +
                              quoted(QStringLiteral("ZELT - Auxiliares (Tabdef)")),
                          Icon::Warning);
        case CourtTables::Load::Damaged:
            // A damaged table must not pass for a missing one: the user has
            // to learn which file to replace and where it is broken.
            return endRun(run, Interrompido,
                          QStringLiteral("O arquivo de parâmetros ") + CourtTables::fileName(CourtTables::Table(t)) +
                              QStringLiteral(" não pôde ser lido:") + CR + error + CR +
                              QStringLiteral("Atualize o sistema baixando o módulo: ") +
                              quoted(QStringLiteral("ZELT - Auxiliares (Tabdef)")),
                          Icon::Warning);
        }
    }
    // Reached only when every table has loaded.
    run.courtTablesLoaded();
    return CheckOutcome::Continue;
}

CheckOutcome categoriesWithoutCode(RunContext &run)
{
    // Categories used by a commitment of a sheet with EXTRA = 'N', either as its CATEC or as its
    // CATEC_ANT, whose COD_TCE is null or empty; UNION lists a category found both ways only once.
    const QList<QSqlRecord> rows = run.select(QStringLiteral(
        "SELECT DISTINCT TABCATEC.CATEC,  TABCATEC.ELEMENTO,  TABCATEC.DESDOBRO,  TABCATEC.NOME,  TABCATEC.COD_TCE\n"
        "FROM TABCATEC\n"
        "INNER JOIN DESPES ON DESPES.CATEC = TABCATEC.CATEC\n"
        "INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA\n"
        "WHERE (DESDIS.EXTRA = 'N') AND ((TABCATEC.COD_TCE IS NULL) OR (TABCATEC.COD_TCE = '')) UNION SELECT "
        "DISTINCT TABCATEC.CATEC, TABCATEC.ELEMENTO, TABCATEC.DESDOBRO, TABCATEC.NOME, TABCATEC.COD_TCE\n"
        "FROM TABCATEC\n"
        "INNER JOIN DESPES ON DESPES.CATEC_ANT= TABCATEC.CATEC\n"
        "INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA\n"
        "WHERE (DESDIS.EXTRA = 'N') AND ((TABCATEC.COD_TCE IS NULL) OR (TABCATEC.COD_TCE = '')) ORDER BY 1,2"));
    if (rows.isEmpty())
        return CheckOutcome::Continue;
    // Each category is a finding of its own, fixed in the category window.
    for (const QSqlRecord &r : rows) {
        Pendencia p;
        p.severity = Severity::Error;
        // The record key is the category code, quoted for SQL, so the finding points at that
        // TABCATEC row.
        p.record = {QStringLiteral("TABCATEC"), {QStringLiteral("CATEC")}, {Sql::quote(text(r.value(0)))}};
        p.value = text(r.value(0));
        p.message = QStringLiteral("CATEGORIA ECONÔMICA SEM CÓDIGO DO TCE-RR: ") + text(r.value(3));
        p.fix = QStringLiteral("RELACIONE A CATEGORIA NESTE MÓDULO, MENU \"Relacionamento das Tabelas\", ITEM "
                               "\"Relacionamento das Categorias Econômicas\"");
        run.addPendencia(p);
    }
    // The findings are already recorded, whatever the user answers.
    return askToStop(run, QStringLiteral("TCE-RR"),
                     QStringLiteral("Para essa versão do Sagres é extramente recomendável ") + CR +
                         QStringLiteral("que seja feito o ralacionamento das categorias econômicas,") + CR +
                         QStringLiteral("para isso acesse nesse módulo o menu ") +
                         quoted(QStringLiteral("Relacionamento das Tabelas")) + QStringLiteral(" ") + CR +
                         QStringLiteral("sub item ") +
                         quoted(QStringLiteral("Relacionamento das Categorias Econômicas")) + CR + CR +
                         QStringLiteral("Deseja interromper a Geração dos Arquivos?"),
                     Icon::Question, UserDialogs::Answer::Yes);
}

// C16: ends the run when no entity has a nonzero CODAUDESP, and otherwise when none has a nonzero
// CODLO_TCE; one related entity is enough to pass each test.
CheckOutcome entitiesRelated(RunContext &run)
{
    // Shared tail of both messages, naming the menu where entities are related.
    const QString fix = CR + CR + QStringLiteral("\n") + QStringLiteral("Para Corrigir Acesse o Menu ") +
                        quoted(QStringLiteral("Relacionamentos")) + QStringLiteral(" item ") +
                        quoted(QStringLiteral("Relacionamento das Entidades (UG./UO.)"));
    if (count(run, QStringLiteral("SELECT COUNT(*) AS QTD FROM TABEMPRESA WHERE (NOT TABEMPRESA.CODAUDESP IS NULL) "
                                  "AND (TABEMPRESA.CODAUDESP <> 0)")) == 0)
        return endRun(run, QStringLiteral("TCE-RR"),
                      QStringLiteral("Nenhuma Entidade foi Relacionada com os Códigos do SAGRES ") + fix,
                      Icon::Information);
    if (count(run, QStringLiteral("SELECT COUNT(*) AS QTD FROM TABEMPRESA WHERE (NOT TABEMPRESA.CODLO_TCE IS NULL) "
                                  "AND (TABEMPRESA.CODLO_TCE <> 0)")) == 0)
        return endRun(run, QStringLiteral(" TCE - RR "),
                      QStringLiteral("Nenhuma Entidade foi Relacionada com as Unidades Orçamentárias do ZELT ") + fix,
                      Icon::Information);
    return CheckOutcome::Continue;
}

} // namespace Checks
