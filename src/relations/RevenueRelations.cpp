/*
 * Edits the COD_TCE codes of revenue cards (RECDIS) or of revenue deductions (RECORC_DEDUCOES),
 * checked against the court revenue list. The constructor sets the update table, keys and
 * display-only columns of m_rows by mode. open() picks the statement: the opening one, the filter
 * with a bound :EMPRESA, or the filter with that condition removed. correctCodes, markAll,
 * autoClassify and setPicked change rows in memory and post them, and save() writes every pending
 * change through saveChanges. statusBand, codeMissing and autoClassify use the list read by
 * loadList; without it the band is empty, nothing is classified and only empty codes count as
 * missing.
 */
#include "relations/RevenueRelations.h"

#include "data/HostDatabase.h"
#include "court/ValueForms.h"
#include "relations/RegisterSets.h"

namespace {

const QString CodTce = QStringLiteral("COD_TCE");
const QString Codre = QStringLiteral("CODRE");

// A null value gives an empty string.
QString trimmed(const QVariant &v)
{
    return v.toString().trimmed();
}

} // namespace

RevenueRelations::RevenueRelations(HostDatabase &dm, Mode mode)
    : m_dm(dm), m_mode(mode), m_rows(dm.connection()), m_list(ReferenceList::Kind::Revenue)
{
    if (mode == Mode::Receita) {
        m_rows.setUpdateTable(QStringLiteral("RECDIS"));
        m_rows.setKeyFields({QStringLiteral("FICHA")});
        // These columns come from joins or casts, so the set never writes them to RECDIS.
        m_rows.setDisplayOnlyFields({Codre, QStringLiteral("NOMRE"), QStringLiteral("BALCO_TCE"),
                                     QStringLiteral("EMPRESA")});
    } else {
        m_rows.setUpdateTable(QStringLiteral("RECORC_DEDUCOES"));
        // A deduction row is found by its card and its referenced code together.
        m_rows.setKeyFields({QStringLiteral("FICHA"), QStringLiteral("CODRE_REF")});
        m_rows.setDisplayOnlyFields({Codre, QStringLiteral("CODRE_ORIGEM"), QStringLiteral("NOMRE")});
    }
    // The window reopens the rows after the saves that need fresh ones.
    m_rows.setReadBack(false);
    // The handlers capture this, so the rows must not outlive the editor.
    m_rows.setApplyErrorHandler([this](const QString &message) { m_dm.handleDatabaseError(message); });
    m_rows.setPostErrorHandler([this](const QString &message) { m_dm.handleDatabaseError(message); });
}

QString RevenueRelations::openingStatement(Mode mode)
{
    if (mode == Mode::Receita)
        return QStringLiteral(
            "SELECT   RECDIS.COD_TCE,   RECDIS.FICHA,   RECDIS.CODRE,   RECTAB.NOMRE,   RECDIS.BALCO_TCE,   "
            "CAST(NULL AS INTEGER) AS EMPRESA,   RECDIS.EXP_TCE FROM RECDIS INNER JOIN RECTAB ON "
            "RECTAB.CODRE=RECDIS.CODRE WHERE     (RECDIS.EXTRA='N') AND (SUBSTRING(RECDIS.CODRE FROM 1 FOR 4) <> "
            "'9510') order by RECDIS.CODRE");
    return QStringLiteral(
        "SELECT    D.COD_TCE,    CAST('9'||SUBSTRING(D.CODRE FROM 2 FOR 11) AS VARCHAR(15)) AS CODRE,    D.FICHA,    "
        "D.CODRE_REF,    T.CODRE_ORIGEM,    T.NOMRE FROM RECORC_DEDUCOES D INNER JOIN RECDIS R ON R.FICHA  = "
        "D.FICHA INNER JOIN RECTAB T ON T.CODRE  = D.CODRE WHERE     (R.EXTRA = 'N') AND (SUBSTRING(D.CODRE_REF "
        "FROM 1 FOR 4) = '9510') AND (T.VALIDO = 'S')");
}

QString RevenueRelations::filterStatement(Mode mode)
{
    // The entity goes in as a bound number, never as text cut from the selector.
    const QString ent = QStringLiteral(" AND (RECDIS.EMPRESA = :EMPRESA) ");
    // The Receita filter orders by BALCO_TCE, though open() still sets a CODRE index on the
    // Receita rows.
    if (mode == Mode::Receita)
        return QStringLiteral("SELECT   RECDIS.COD_TCE,   RECDIS.FICHA,   RECDIS.CODRE,   RECTAB.NOMRE ,   "
                              "RECDIS.BALCO_TCE,   CAST(NULL AS INTEGER) AS EMPRESA,   RECDIS.EXP_TCE FROM RECDIS "
                              "INNER JOIN RECTAB ON RECTAB.CODRE=RECDIS.CODRE WHERE     (RECDIS.EXTRA='N') ")
               + ent + QStringLiteral(" AND (SUBSTRING(RECDIS.CODRE FROM 1 FOR 4) <> '9510') ORDER BY RECDIS.BALCO_TCE");
    return QStringLiteral(
               "SELECT    D.COD_TCE,    CAST('9'||SUBSTRING(D.CODRE FROM 2 FOR 11) AS VARCHAR(15)) AS CODRE,    "
               "D.FICHA,    D.CODRE_REF,    T.CODRE_ORIGEM,    T.NOMRE FROM RECORC_DEDUCOES D INNER JOIN RECDIS ON "
               "RECDIS.FICHA  = D.FICHA INNER JOIN RECTAB T ON T.CODRE  = D.CODRE WHERE     (RECDIS.EXTRA = 'N') ")
           + ent
           + QStringLiteral(" AND (SUBSTRING(D.CODRE_REF FROM 1 FOR 4) = '9510') AND (T.VALIDO = 'S')");
}

QString RevenueRelations::entityText(int empresa, const QString &nome)
{
    // The entity number is padded to two digits: 3 and "X" give "03 - X", while 123 stays "123 -
    // X".
    return QStringLiteral("%1").arg(empresa, 2, 10, QLatin1Char('0')) + QStringLiteral(" - ") + nome;
}

bool RevenueRelations::entityItems(QList<EntityItem> *items, QString *error)
{
    items->clear();
    // The consolidated item comes first and has no entity.
    items->append({std::nullopt, QStringLiteral("00 - CONSOLIDADO")});
    RowSet entities = RegisterSets::makeEntitySet(m_dm.connection());
    if (!entities.open()) {
        *error = entities.lastError();
        return false;
    }
    for (int r = 0; r < entities.rowCount(); ++r) {
        const int empresa = entities.value(r, entities.fieldIndex(QStringLiteral("EMPRESA"))).toInt();
        items->append({empresa, entityText(empresa, trimmed(entities.value(r, entities.fieldIndex(QStringLiteral("NOME")))))});
    }
    entities.close();
    return true;
}

ReferenceList::Load RevenueRelations::loadList(QString *error)
{
    return m_list.load(ReferenceList::tablesFolder(m_dm.environment()), error);
}

bool RevenueRelations::open(bool filtered, std::optional<int> empresa, QString *error)
{
    m_rows.close();
    m_rows.clearParameters();
    if (filtered && empresa) {
        m_rows.setStatement(filterStatement(m_mode));
        m_rows.setParameter(QStringLiteral("EMPRESA"), *empresa);
    } else if (filtered) {
        QString consolidated = filterStatement(m_mode);
        // The text replaced here must stay identical to the condition built in filterStatement.
        // Otherwise the consolidated statement would keep an unbound :EMPRESA.
        consolidated.replace(QStringLiteral(" AND (RECDIS.EMPRESA = :EMPRESA) "), QStringLiteral(" "));
        m_rows.setStatement(consolidated);
    } else {
        m_rows.setStatement(openingStatement(m_mode));
    }
    // Only the Receita rows get the CODRE index.
    if (m_mode == Mode::Receita)
        m_rows.setIndex({{Codre, false, false}});
    if (!m_rows.open()) {
        *error = m_rows.lastError();
        return false;
    }
    return true;
}

bool RevenueRelations::correctCodes(bool onShow)
{
    bool cut = false;
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        // A failed seek ends the pass instead of changing the wrong row.
        if (!m_rows.seek(r))
            break;
        QVariant code = m_rows.value(CodTce);
        bool changed = false;
        if (code.isNull()) {
            const QString codre = m_rows.value(Codre).toString();
            // On show, "1.1.1.2.01.10" gives "11120110". After "Filtrar" the whole CODRE is copied
            // as it is.
            code = onShow ? onlyDigits(codre).left(8) : codre;
            changed = true;
        }
        // Only a stored dotted code sets cut. A code just filled from CODRE does not, so the
        // corrected notice reflects stored codes alone.
        if (onShow && code.toString().contains(QLatin1Char('.'))) {
            code = onlyDigits(code.toString()).left(8);
            changed = true;
            cut = true;
        }
        // A row that refuses the value or the post is cancelled, and the pass goes on with the
        // next row.
        if (changed && (!m_rows.setValue(CodTce, code) || !m_rows.post()))
            m_rows.cancel();
    }
    m_rows.first();
    return cut;
}

void RevenueRelations::markAll(bool mark)
{
    const QString value = mark ? QStringLiteral("S") : QStringLiteral("N");
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        // A failure cancels only that row; the other rows still get the mark.
        if (!m_rows.seek(r) || !m_rows.setValue(QStringLiteral("EXP_TCE"), value) || !m_rows.post())
            m_rows.cancel();
    }
}

int RevenueRelations::autoClassify()
{
    int found = 0;
    // This returns 0 while the list is not loaded.
    if (!m_list.isLoaded())
        return found;
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        if (!m_rows.seek(r) || !trimmed(m_rows.value(CodTce)).isEmpty())
            continue;
        // The first 10 characters lose their dots, so "1.1.1.2.01.10" looks up "111201".
        const QString wanted = m_rows.value(Codre).toString().left(10).remove(QLatin1Char('.'));
        const QString codigo = m_list.findCodeNoCase(wanted);
        if (codigo.isEmpty())
            continue;
        // Only rows that posted are counted.
        if (m_rows.setValue(CodTce, codigo) && m_rows.post())
            ++found;
        else
            m_rows.cancel();
    }
    m_rows.first();
    return found;
}

RevenueRelations::SaveOutcome RevenueRelations::save()
{
    SaveOutcome out;
    if (!m_rows.post()) {
        out.error = m_rows.lastError();
        return out;
    }
    const SaveResult r = saveChanges(m_rows);
    // A negative count is reported as 0. The error is kept only when no row was rejected, because
    // rejected rows were already shown through the apply handler.
    out.rejected = qMax(r.rejected, 0);
    if (r.rejected < 0 || (r.rejected == 0 && !r.error.isEmpty()))
        out.error = r.error;
    out.saved = r.ok();
    return out;
}

QString RevenueRelations::statusBand() const
{
    if (!m_list.isLoaded() || !m_rows.isOpen() || m_rows.isEmpty())
        return QString();
    const QString code = trimmed(m_rows.value(CodTce));
    if (!m_list.containsCode(code))
        return QString();
    // This returns 17 spaces, the code, two spaces and its description. It is empty when the code
    // is not listed.
    return QString(17, QLatin1Char(' ')) + code + QStringLiteral("  ") + m_list.description(code);
}

bool RevenueRelations::codeMissing(int row) const
{
    // This reads the given row by index, so the current row does not move.
    const QString code = trimmed(m_rows.value(row, m_rows.fieldIndex(CodTce)));
    if (code.isEmpty())
        return true;
    return m_list.isLoaded() && !m_list.containsCode(onlyDigits(code));
}

RevenueRelations::PickerSettings RevenueRelations::pickerSettings() const
{
    PickerSettings p;
    const QString nomre = trimmed(m_rows.value(QStringLiteral("NOMRE")));
    if (m_mode == Mode::Receita) {
        p.title = QStringLiteral("Código da Receita Orçamentária");
        p.kind = QStringLiteral("11");
        // For Receita the picker starts from the first 4 characters of CODRE, and the user may
        // change it.
        p.code = m_rows.value(Codre).toString().left(4);
        p.status = trimmed(m_rows.value(Codre)) + QStringLiteral(" - ") + nomre;
    } else {
        p.title = QStringLiteral("Códigos das Receitas de Dedução");
        p.kind = QStringLiteral("15");
        p.code = QStringLiteral("9");
        p.codeEditable = false;
        // Deductions show CODRE_REF in the status, not the shown CODRE.
        p.status = trimmed(m_rows.value(QStringLiteral("CODRE_REF"))) + QStringLiteral(" - ") + nomre;
    }
    return p;
}

bool RevenueRelations::setPicked(const QString &codigo)
{
    if (!m_rows.isOpen() || m_rows.isEmpty())
        return false;
    // The row is put in edit first. If any step fails, the row is cancelled so no half-set value
    // stays.
    if (m_rows.edit() && m_rows.setValue(CodTce, codigo) && m_rows.post())
        return true;
    m_rows.cancel();
    return false;
}

QString RevenueRelations::successMessage()
{
    return QStringLiteral("Informações Salvas Com Sucesso!");
}

QString RevenueRelations::problemsPrefix()
{
    return QStringLiteral("Ocorreram Problemas: ");
}

QString RevenueRelations::correctedNotice()
{
    return QStringLiteral("Algumas Receitas foram Corrigidas Automáticamente, Clique em \"Salvar\"");
}

QString RevenueRelations::chooseEntityMessage()
{
    return QStringLiteral("Selecione uma Entidade ...");
}
