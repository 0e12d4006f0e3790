/*
 * Turns one host row into the values of an Empenho or RestosApagar element, and writes that
 * element as XML. PreparedRow's constructor reads the record's named columns, runs the rule
 * functions on them and stores both the element values and the outcome of each check. A writer
 * then fills in what the row leaves out, reports failed checks through logCodes and emits the
 * element with writeElement. PreparedRow keeps a reference to its record, so the record must
 * outlive it. firstByKey builds a map from a set of rows, keyed the way Firebird compares padded
 * texts; PerRowLookup instead runs a prepared one-key statement for each row.
 */
#include "export/registers/CommitmentRules.h"

#include "data/Sql.h"
#include "court/CourtTables.h"
#include "export/ElementWriter.h"
#include "court/FieldConversions.h"
#include "export/SagresXml.h"
#include "court/ValueForms.h"

namespace CommitmentRules {

Process processNumberAndYear(const QString &numlic, const QString &exercicio)
{
    Process p;
    if (numlic.isEmpty()) {
        p.number = QStringLiteral("000000");
        p.year = QStringLiteral("0000");
    } else if (const qsizetype slash = numlic.indexOf(QLatin1Char('/')); slash >= 0) {
        p.year = numlic.mid(slash + 1, 10).trimmed();
        if (p.year.startsWith(QLatin1Char('0')) || p.year.startsWith(QLatin1Char('1')))
            p.year.prepend(QStringLiteral("20"));
        if (p.year.startsWith(QLatin1Char('9')))
            p.year.prepend(QStringLiteral("19"));
        p.number = numlic.left(slash).right(5);
    } else {
        p.number = zeroPadLeft(numlic, 6);
        p.year = exercicio;
    }
    if (p.number.trimmed().isEmpty())
        p.number = QStringLiteral("000000");
    if (p.year.trimmed().isEmpty())
        p.year = QStringLiteral("0000");
    if (p.year == QLatin1String("0000"))
        p.year = exercicio;
    return p;
}

// Waivers and unenforceability are the only entries whose code depends on kind. Any text matching
// no word falls through to "9".
QString modality(const QString &licit, Kind kind)
{
    const bool carriedOver = kind == Kind::CarriedOver;
    // First match wins, case-sensitive, as the host writes the texts.
    const struct {
        const char *word;
        const char *code;
    } table[] = {{"PREG", "0"},     {"CONCORR", "1"},
                 {"TOMADA", "2"},   {"CONVITE", "3"},
                 {"CONCURSO", "4"}, {"LEIL", "5"},
                 {"DISPENSA", carriedOver ? "6" : "9"},
                 {"INEXI", carriedOver ? "8" : "9"}};
    for (const auto &t : table)
        if (licit.contains(QLatin1String(t.word)))
            return QLatin1String(t.code);
    return QStringLiteral("9");
}

// A commitment's waiver already maps to "9", so waivers drop the process in both kinds.
// Unenforceability keeps it only for carried-over payables, where it is "8".
bool modalityDropsProcess(const QString &modality, Kind kind)
{
    return modality == QLatin1String("9") || (kind == Kind::CarriedOver && modality == QLatin1String("6"));
}

// Leading zeros are stripped but one digit is kept, so the comparison with 2147483647 is by length
// first and then by text, which orders equal-length digit strings numerically. "0002147483647"
// fits; "2147483648" does not. The text sent is the whole code, not the stripped digits. A dropped
// process leaves *fits true.
QString processNumberText(const QString &number, bool dropped, bool *fits)
{
    *fits = true;
    if (dropped)
        return numberForm(QString(), 6);
    const QString code = codeForm(number, 9);
    QString digits = onlyDigits(code);
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    static const QString int32Max = QStringLiteral("2147483647");
    if (digits.size() > int32Max.size() || (digits.size() == int32Max.size() && digits > int32Max)) {
        *fits = false;
        return numberForm(QString(), 6);
    }
    return numberForm(code, 6);
}

// A TPEM that is blank or not listed gives an empty text, which writeElement still sends as
// tipoEmpenho.
QString commitmentKind(const QString &tpem, Kind kind)
{
    const QString t = tpem.trimmed();
    if (t == QLatin1String("OR") || t == QLatin1String("AD") || (kind == Kind::CarriedOver && t == QLatin1String("EX")))
        return QStringLiteral("1");
    if (t == QLatin1String("ES") || t == QLatin1String("RD"))
        return QStringLiteral("2");
    if (t == QLatin1String("GL"))
        return QStringLiteral("3");
    return QString();
}

bool withoutCreditor(const QString &categoria, const QString &grupo, const QString &elemento)
{
    static const QStringList personnel = {QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("04"),
                                          QStringLiteral("05"), QStringLiteral("10"), QStringLiteral("11"),
                                          QStringLiteral("16"), QStringLiteral("92")};
    static const QStringList allowances = {QStringLiteral("18"), QStringLiteral("46"), QStringLiteral("48")};
    if (categoria.trimmed() != QLatin1String("3"))
        return false;
    const QString g = grupo.trimmed();
    const QString e = elemento.trimmed();
    return (g == QLatin1String("1") && personnel.contains(e)) || (g == QLatin1String("3") && allowances.contains(e));
}

QString fourteenZeros()
{
    return codeForm(QStringLiteral("0"), 14);
}

// Any type other than 1 or 2, including a blank one, is sent as fourteen zeros.
QString creditorNumber(const QString &audespNumero, const QString &audespTipo)
{
    const QString t = audespTipo.trimmed();
    if (t == QLatin1String("1") || t == QLatin1String("2"))
        return audespNumero;
    return fourteenZeros();
}

// The text is cut first and padded afterwards. The empty-text default is 53 characters, so it is
// never padded, and the added suffix is 53 characters, so a 10-character description becomes 63.
QString description(const QString &produ)
{
    QString d = sagresText(removeLineBreaks(produ), 510);
    if (d.isEmpty())
        d = QStringLiteral("NADA FOI INFORMADO NO HISTORICO DO EMPENHO DE DESPESA");
    if (d.size() < 50)
        d += QStringLiteral(" TEXTO COMPLEMENTAR DO EMPENHO DE DESPESA DA ENTIDADE");
    return d;
}

// Only the first seven characters are compared, so "1113.05.01" gives "1". An empty or shorter
// code gives "5".
QString withholdingType(const QString &codre)
{
    const QString head = codre.left(7);
    if (head == QLatin1String("1113.05"))
        return QStringLiteral("1");
    if (head == QLatin1String("1112.04"))
        return QStringLiteral("2");
    return QStringLiteral("5");
}

// A blank court code, or one shorter than 11 characters, falls back to DESDOBRO: "12" becomes
// "012", and an empty DESDOBRO becomes "0". When no Sub table is loaded, that value is used
// without any check. The table is searched with the three-place form, while code keeps the raw
// text. An invalid row keeps code equal to tried.
SubElement subElement(const CourtTables &tables, const QString &elemento, const QString &desdobroTce,
                      const QString &desdobro)
{
    SubElement s;
    const QString fromCourtCode = desdobroTce.mid(10, 3);
    if (!fromCourtCode.trimmed().isEmpty()) {
        s.code = fromCourtCode;
        return s;
    }
    s.tried = QStringLiteral("0") + desdobro;
    s.code = s.tried;
    if (tables.has(CourtTables::Sub) && !tables.containsSub(elemento, codeForm(s.tried, 3))) {
        if (tables.containsSub(elemento, QStringLiteral("999")))
            s.code = QStringLiteral("999");
        else
            s.invalid = true;
    }
    return s;
}

// Without a loaded Fonte table every source passes.
bool sourceAccepted(const CourtTables &tables, const QString &fongrupo)
{
    return !tables.has(CourtTables::Fonte) || tables.containsFonte(codeForm(fongrupo, 3));
}

// Without a loaded Aplicacao table every code passes.
bool applicationAccepted(const CourtTables &tables, const QString &vingrupo)
{
    return !tables.has(CourtTables::Aplicacao) || tables.containsAplicacao(codeForm(vingrupo, 3));
}

// A blank value never reaches integerText, so ok stays false and "0" is written. Otherwise
// integerText's own ok decides.
bool integerCode(const QVariant &value, QString *text)
{
    bool ok = false;
    const QString t = value.toString().trimmed().isEmpty() ? QString() : integerText(value, &ok);
    *text = ok ? t : QStringLiteral("0");
    return ok;
}

void writeElement(SagresXmlWriter &xml, const Element &e, Kind kind)
{
    const bool rp = kind == Kind::CarriedOver;
    xml.startElement(rp ? QStringLiteral("RestosApagar") : QStringLiteral("Empenho"));
    xml.textElement(QStringLiteral("codigoUnidOrcamentaria"), e.unidade);
    xml.textElement(QStringLiteral("codigoFuncao"), e.funcao);
    xml.textElement(QStringLiteral("codigoSubFuncao"), e.subfuncao);
    xml.textElement(QStringLiteral("codigoPrograma"), e.programa);
    xml.textElement(QStringLiteral("codigoAcao"), e.acao);
    xml.textElement(QStringLiteral("codigoCateEconomica"), e.categoria);
    xml.textElement(QStringLiteral("codigoNatuDespesa"), e.natureza);
    xml.textElement(QStringLiteral("codigoModaAplicacao"), e.modalidadeAplicacao);
    xml.textElement(QStringLiteral("codigoElemDespesa"), e.elemento);
    // The payables list the sub-element before the source; the commitments after.
    if (rp) {
        xml.textElement(QStringLiteral("codigoSubeDespesa"), e.subElemento);
        xml.textElement(QStringLiteral("tipoFontRecurso"), e.fonte);
    } else {
        xml.textElement(QStringLiteral("tipoFontRecurso"), e.fonte);
        xml.textElement(QStringLiteral("codigoSubeDespesa"), e.subElemento);
    }
    xml.textElement(QStringLiteral("anoEmisEmpenho"), e.ano);
    xml.textElement(rp ? QStringLiteral("numeroRp") : QStringLiteral("numeroEmpenho"), e.numero);
    xml.textElement(rp ? QStringLiteral("dataEmisRp") : QStringLiteral("dataEmisEmpenho"), e.data);
    xml.textElement(QStringLiteral("tipoModaLicitacao"), e.modalidadeLicitacao);
    // gen:numero and gen:ano are nested in naProcLicitatorio, which the endElement below closes
    // before the description.
    xml.startElement(QStringLiteral("naProcLicitatorio"));
    xml.textElement(QStringLiteral("gen:numero"), e.processoNumero);
    xml.textElement(QStringLiteral("gen:ano"), e.processoAno);
    xml.endElement();
    xml.textElement(rp ? QStringLiteral("historicoRp") : QStringLiteral("historicoEmpenho"), e.historico);
    xml.textElement(QStringLiteral("cpfOrdeDespesa"), e.cpfOrdenador);
    xml.textElement(QStringLiteral("cpfCnpjCredor"), e.credor);
    xml.textElement(QStringLiteral("codigoAplicacao"), e.aplicacao);
    xml.textElement(QStringLiteral("tipoEmpenho"), e.tipoEmpenho);
    xml.textElement(QStringLiteral("valorEmpenho"), e.valor);
    if (rp)
        xml.textElement(QStringLiteral("tipoRestPagar"), e.tipoRestPagar);
    xml.endElement();
}

// The helpers run before the element is filled because sub feeds subElemento and licitacao feeds
// both the modality and the process number.
PreparedRow::PreparedRow(const QSqlRecord &r, Kind kind, const QString &exercicio, const QString &tipoNEMPG,
                         const CourtTables &tables)
    : row(r)
{
    nempg = text("NEMPG");
    empresa = text("EMPRESA");
    numlic = text("NUMLIC");
    const QString categoria = text("CATEGORIA");
    const QString grupo = text("GRUPO");
    const QString modalidade = text("MODALIDADE");
    const QString elemento = text("ELEMENTO");
    const QString fongrupo = text("FONGRUPO");
    const QString vingrupo = text("VINGRUPO");
    nature = categoria + u'.' + grupo + u'.' + modalidade + u'.' + elemento;

    creditorExempt = withoutCreditor(categoria, grupo, elemento);
    creditor = creditorExempt ? fourteenZeros() : creditorNumber(text("AUDESP_NUMERO"), text("AUDESP_TIPO"));
    taxpayerMissing = text("INSMF").trimmed().isEmpty();

    const Process process = processNumberAndYear(numlic, exercicio);
    const QString licitacao = modality(text("LICIT"), kind);
    sub = subElement(tables, elemento, text("DESDOBRO_TCE"), text("DESDOBRO"));
    sourceOk = sourceAccepted(tables, fongrupo);
    applicationOk = applicationAccepted(tables, vingrupo);

    Element &e = element;
    const bool functionOk = integerCode(row.value(QStringLiteral("FUNCAO")), &e.funcao);
    // The funcao call runs first, on its own line, so both children always get a value even when
    // the first is not a number.
    functionsOk = integerCode(row.value(QStringLiteral("SUBFUNCAO")), &e.subfuncao) && functionOk;
    e.unidade = codeForm(text("UNIDADE"), 6);
    e.programa = codeForm(text("PROGRAMA"), 4);
    e.acao = codeForm(text("PROJATIV"), 4);
    e.categoria = codeForm(categoria, 1);
    e.natureza = codeForm(grupo, 1);
    e.modalidadeAplicacao = codeForm(modalidade, 2);
    e.elemento = codeForm(elemento, 2);
    // The element's two-place form followed by the sub-element's three-place form, so element 30
    // with sub-element 012 would give "30012".
    e.subElemento = codeForm(elemento, 2) + codeForm(sub.code, 3);
    e.fonte = codeForm(fongrupo, 3);
    e.data = dateForm(row.value(QStringLiteral("DATAE")));
    e.ano = e.data.left(4);
    e.numero = codeForm(commitmentNumberText(nempg, tipoNEMPG), 7);
    e.modalidadeLicitacao = integerText(licitacao);
    // processFits is set only here; a dropped process leaves it true.
    e.processoNumero = processNumberText(process.number, modalityDropsProcess(licitacao, kind), &processFits);
    e.processoAno = process.year;
    e.historico = description(text("PRODU"));
    e.aplicacao = codeForm(vingrupo, 3);
    e.tipoEmpenho = commitmentKind(text("TPEM"), kind);
    e.valor = moneyText(row.value(QStringLiteral("VADEM")));
}

// A column missing from the record gives an invalid QVariant, and so an empty text.
QString PreparedRow::text(const char *field) const
{
    return row.value(QLatin1String(field)).toString();
}

// Each check is logged on its own, so one row can produce up to four errors, always in the order
// sub-element, source, application, amount.
void PreparedRow::logCodes(ElementWriter &w, int seq, const QString &tipo, const QString &close,
                           const QString &tail) const
{
    const QString fix = QStringLiteral("INFORME NO MODULO CONTAS MENU \"DESPESA\", 1-EMPENHOS");
    if (sub.invalid)
        w.error(seq, tipo, nempg,
                QStringLiteral("SUBELEMENTO INFORMADO NO EMPENHO - [") + nature + QStringLiteral(" (") + sub.tried
                    + QStringLiteral(") ]") + tail,
                fix);
    if (!sourceOk)
        w.error(seq, tipo, nempg, QStringLiteral("FONTE DE RECURSO INFORMADA NO EMPENHO - [") + text("FONGRUPO") + close + tail,
                fix);
    if (!applicationOk)
        w.error(seq, tipo, nempg,
                QStringLiteral("CÓDIGO DE APLICAÇÃO INFORMADO NO EMPENHO - [") + text("VINGRUPO") + close + tail, fix);
    // Written whole, as the other amounts too wide for their field.
    if (element.valor.size() > MoneyWidth)
        w.error(seq, tipo, nempg, wideMoneyMessage(row.value(QStringLiteral("VADEM"))), fix);
}

// Only trailing spaces are removed, so "AB  " and "AB" make one key, while " AB" stays distinct.
QString comparable(QString s)
{
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// Column 0 is the key and column 1 the value. Later rows with the same key are ignored, so the
// statement's ORDER BY decides which value wins. A null value still marks its key as present.
QHash<QString, QVariant> firstByKey(const QList<QSqlRecord> &rows)
{
    QHash<QString, QVariant> map;
    for (const QSqlRecord &r : rows) {
        const QString key = comparable(r.value(0).toString());
        if (!map.contains(key))
            map.insert(key, r.value(1));
    }
    return map;
}

} // namespace CommitmentRules

struct PerRowLookup::Impl {
    explicit Impl(const QSqlDatabase &db) : query(db) {}
    Sql::Query query;
};

// The statement is prepared once, here; a prepare error throws RunFailure, so no object exists
// with an unprepared query.
PerRowLookup::PerRowLookup(const QSqlDatabase &db, const QString &statement) : m(std::make_unique<Impl>(db))
{
    if (!m->query.prepare(statement))
        throw RunFailure{m->query.lastError()};
}

PerRowLookup::~PerRowLookup() = default;

// Each call rebinds position 0, replacing the previous key. Only the first row's first column is
// read.
QVariant PerRowLookup::first(const QVariant &key, bool *found)
{
    m->query.bind(0, key);
    if (!m->query.exec())
        throw RunFailure{m->query.lastError()};
    const bool any = m->query.next();
    if (found)
        *found = any;
    return any ? m->query.value(0) : QVariant();
}
