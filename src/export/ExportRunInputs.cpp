/*
 * Checks the typed options before the run touches any data, then turns the entity code into the
 * condition that filters the run's statements. inputChecks tests month, year, entity code and
 * output folder in that order and stops at the first failure with a message. For the month, entity
 * and folder it also records which field is to blame. On success it leaves the month's dates and
 * the run folder in m_state. buildEntityCondition then reads the entity's TIPO and, for a
 * consolidated run of TIPO 1, the entities tied to the unit, and stores the resulting condition in
 * m_state.entityFilter.
 */
#include "export/ExportRun.h"

#include <QFileInfo>

#include <algorithm>

#include "base/UserDialogs.h"
#include "court/ValueForms.h"
#include "data/HostDatabase.h"

// What the user typed, checked before anything is read or written, and the
// entity condition built from it.

namespace {

const QString CR = QStringLiteral("\r");

// The typed folder must end with a separator: this computer's own, or "/"
// which Qt takes on every platform.
bool endsWithSeparator(const QString &path, const QString &clientSeparator)
{
    // With clientSeparator "\\", both "C:\\out\\" and "C:/out/" pass; an empty clientSeparator
    // leaves only "/".
    return path.endsWith(QLatin1Char('/')) || (!clientSeparator.isEmpty() && path.endsWith(clientSeparator));
}

} // namespace

QString invalidIntegerMessage(const QString &text)
{
    return QLatin1Char('\'') + text + QStringLiteral("' não é um valor inteiro válido");
}


InputField ExportRun::fieldAtFault() const
{
    // A field blamed by a failed inputChecks wins; otherwise the field held in m_endedBy is
    // returned.
    return m_inputAtFault != InputField::None ? m_inputAtFault : m_endedBy.field;
}

bool ExportRun::inputChecks()
{
    if (m_options.month < 1 || m_options.month > 12) {
        m_inputAtFault = InputField::Month;
        info(QStringLiteral("Escolha o Mês de Referência !"));
        return false;
    }
    // The year check blames no field and leaves m_inputAtFault as it was.
    if (m_state.exercicio.size() != 4) {
        info(QStringLiteral("O Exercício (") + m_state.exercicio + QStringLiteral(") não é Válido!"));
        return false;
    }
    // The dates come from month and year together, so a four-character year that MonthDates
    // rejects fails with the same message.
    m_state.dates = MonthDates::of(m_options.month, m_state.exercicio);
    if (!m_state.dates.valid) {
        info(QStringLiteral("O Exercício (") + m_state.exercicio + QStringLiteral(") não é Válido!"));
        return false;
    }
    if (m_options.entityCode.trimmed().isEmpty()) {
        m_inputAtFault = InputField::Entity;
        // The host's own messages, "Vázio" and "o Arquivos" included: keep them.
        info(QStringLiteral("Entidade Contábil, Não Pode Ficar Vázio!"));
        return false;
    }
    const QString typed = m_options.outputFolder;
    const bool separated = endsWithSeparator(typed, m_dm->environment().clientSeparator);
    // One trailing separator is dropped: "C:/out/" becomes "C:/out". A folder typed without a
    // separator fails below even when it exists, and a bare "/" becomes empty and fails too.
    m_state.runFolder = separated ? typed.left(typed.size() - 1) : typed;
    if (!separated || m_state.runFolder.isEmpty() || !QFileInfo(m_state.runFolder).isDir()) {
        m_inputAtFault = InputField::Folder;
        info(QStringLiteral("Caminho Onde Serão Salvos o Arquivos Não Existe ou Está Inacessível!"));
        return false;
    }
    return true;
}

bool ExportRun::buildEntityCondition()
{
    const QString entity = m_options.entityCode.trimmed();
    // The code is pasted into statements: only a number may get there.
    if (!isDigits(entity)) {
        m_dialogs->message(QStringLiteral("TCE-RR [SAGRES 2014]"), invalidIntegerMessage(entity),
                          UserDialogs::Icon::Error);
        return false;
    }
    // The entity is all digits by this point, so it is joined into the statement as a bare number.
    const QList<QSqlRecord> tipoRows = select(QStringLiteral("SELECT TIPO FROM TABEMPRESA WHERE EMPRESA = ") + entity);
    if (tipoRows.isEmpty()) {
        m_dialogs->message(QStringLiteral("TCE-RR"),
                          QStringLiteral("A Entidade Contábil %1 não existe no cadastro de entidades (TABEMPRESA)!")
                                  .arg(entity)
                              + CR
                              + QStringLiteral("Confira o código no cadastro de entidades do sistema ZELT: módulo "
                                               "contas, menu \"Cadastro Auxiliares\" - \"14-Entidades Contábeis\"."),
                          UserDialogs::Icon::Warning);
        return false;
    }
    // Only the first row's TIPO counts, trimmed, so a blank TIPO is treated like a missing one.
    const QString tipo = tipoRows.first().value(0).toString().trimmed();
    if (tipo.isEmpty()) {
        m_dialogs->message(QStringLiteral("TCE-RR"),
                          QStringLiteral("Tipo da Entidade Não Definido!") + CR
                              + QStringLiteral("Entre no módulo contas, no menu ") + QLatin1Char('"')
                              + QStringLiteral("Cadastro Auxiliares") + QLatin1Char('"') + QStringLiteral(" - ")
                              + QLatin1Char('"') + QStringLiteral("14-Entidades Contábeis") + QLatin1Char('"')
                              + QStringLiteral(" - ") + QLatin1Char('"') + QStringLiteral("TIPO DE ENTIDADE")
                              + QLatin1Char('"'),
                          UserDialogs::Icon::None);
        return false;
    }
    // The list of entities is built only for a TIPO "1" entity in a consolidated run; otherwise
    // entityInList keeps the value it already had.
    if (tipo == QLatin1String("1") && m_options.consolidated) {
        const QString unit = m_options.unitCode.trimmed();
        if (!isDigits(unit)) {
            m_dialogs->message(QStringLiteral("TCE-RR [SAGRES 2014]"), invalidIntegerMessage(unit),
                              UserDialogs::Icon::Error);
            return false;
        }
        QStringList codes;
        // Every entity whose CODAUDESP equals the unit joins the list.
        for (const QSqlRecord &r : select(QStringLiteral("SELECT EMPRESA FROM TABEMPRESA WHERE CODAUDESP = ") + unit))
            codes << r.value(0).toString().trimmed();
        // An empty list would reach every statement as "IN ()", which the
        // database refuses in the middle of the files: stop here instead.
        if (codes.isEmpty()) {
            m_dialogs->message(QStringLiteral("TCE-RR"),
                              QStringLiteral("Nenhuma Entidade Contábil está relacionada à Unidade Gestora ") + unit
                                  + QStringLiteral("!") + CR + QStringLiteral("Para isso Utilize o Menu:") + CR
                                  + QStringLiteral("   >Relacionamentos") + CR
                                  + QStringLiteral("   >    >Relacionamento das Entidades (UG./UO.)"),
                              UserDialogs::Icon::Warning);
            return false;
        }
        // Codes 3, 7 and 12 become "(3,7,12)".
        m_state.entityInList = QLatin1Char('(') + codes.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // The condition is built from TIPO, the consolidated flag, the entity code and the list.
    m_state.entityFilter = entityCondition(tipo, m_options.consolidated, entity, m_state.entityInList);
    return true;
}

