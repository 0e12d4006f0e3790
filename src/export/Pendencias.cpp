/*
 * Turns error-log rows and read-back findings into pendências, compares one run's list with the
 * previous run's, and keeps them and their justifications in the database. pendenciasOfLog maps
 * each log row to a pendência, finding the host record it keys through RecordRules.
 * comparePendencias marks each current pendência new or continuing against the previous run's open
 * entries, and adds previous ones now absent as resolved. It also applies active justifications
 * whose fingerprint still matches. PendenciaStore reads a run's open entries, an entity's
 * justifications and a month's history, and writes entries in blocks; all of them match rows by
 * SHA-1 identity hashes.
 */
#include "export/Pendencias.h"

#include <QCryptographicHash>
#include <QSet>

#include "base/EnumText.h"
#include "base/SpreadsheetCsv.h"
#include "data/FirebirdTransactions.h"
#include "data/InsertBlock.h"
#include "data/ModuleSchema.h"
#include "data/Sql.h"
#include "export/ErrorLog.h"

namespace {

// The host record a log row's ID keys, from its SEQ, kind and message: the
// first rule that matches. seq -1 and empty texts match anything.
struct RecordRule {
    // -1 matches any SEQ.
    int seq;
    const char *tipo;
    // A substring sought in ERRO; empty matches any text.
    const char *erroHas;
    // Empty when a match must yield no record at all.
    const char *table;
    const char *column;
    // Whether the ID goes into the key as a quoted SQL literal.
    bool quoted;
};

// The first matching rule wins, so order matters. A SEQ 10 row whose ERRO contains "DUPLICIDADE"
// keys DESFOR.INSMF, quoted. Any other SEQ 10 row falls through to DESFOR.CODIF, unquoted. But a
// row of any SEQ whose ERRO contains "CREDOR" is taken by the second rule before the SEQ 10 rules
// are reached.
const RecordRule RecordRules[] = {
    {-1, "", "RELACIONAMENTO DA TABELA", "RECTAB", "CODRE", true},
    {-1, "", "CREDOR", "DESFOR", "CODIF", false},
    {-1, "", "SEM ORDENADOR", "TABUNIDADE", "CODLO", true},
    {10, "", "NÃO CADASTRADO", "DESFOR", "INSMF", true},
    {10, "", "DUPLICIDADE", "DESFOR", "INSMF", true},
    {10, "", "NÃO GRAVADO", "DESFOR", "INSMF", true},
    {10, "", "FORNECEDORES DO MÊS", "", "", false},
    {10, "", "", "DESFOR", "CODIF", false},
    {-1, "EMPENHOS", "", "DESPES", "NEMPG", true},
    {-1, "RESTOS INSCRITOS", "", "DESPES", "NEMPG", true},
    {-1, "UNIDADE ORCAMENTARIA", "", "TABUNIDADE", "CODLO", true},
    {-1, "PROGRAMAS", "", "TABPROGRAMA", "PROGRAMA", true},
    {-1, "ACAO", "", "TABPROJATIV", "PROJATIV", true},
    {-1, "DECRETOS", "", "CADDECRETO", "DECRETO", true},
    {-1, "CADASTRO DE CONTA BANCARIA", "", "DESCON", "CONTA", true},
    {-1, "CONCILIAÇÃO BANCARIA", "FALHA AO GRAVAR", "", "", false},
    {-1, "CONCILIAÇÃO BANCARIA", "", "DESCON", "CONTA", true},
    {-1, "CONTAS BANCÁRIAS", "", "DESCON", "CONTA", true},
    {-1, "DOTAÇÃO ORÇAMENTÁRIA", "", "TABCATEC", "CATEC", true},
    {22, "", "", "CONPLA_TCE", "BALCO", true},
    {-1, "LANÇAMENTO CONTÁBIL", "", "CONDIA_TCE", "SEQ_SAGRES", false},
    {-1, "DISPONIBILIDADE FINANCEIRA", "", "CONDIA_TCE", "SEQ_SAGRES", false},
};

// An empty ID, no matching rule, or a matching rule with no table all give an empty record.
HostRecord recordOf(const ErrorRow &row)
{
    const QString id = row.id.trimmed();
    if (id.isEmpty())
        return {};
    for (const RecordRule &r : RecordRules) {
        if (r.seq >= 0 && r.seq != row.seq)
            continue;
        if (*r.tipo && row.tipo != QString::fromUtf8(r.tipo))
            continue;
        if (*r.erroHas && !row.erro.contains(QString::fromUtf8(r.erroHas)))
            continue;
        if (!*r.table)
            return {};
        // "14/2" is a payable and its entity: the host keys the number.
        const QString value = QString::fromUtf8(r.table) == QLatin1String("DESPES") ? id.section(u'/', 0, 0) : id;
        // The record has one table, one column and one value.
        return {QString::fromUtf8(r.table), {QString::fromUtf8(r.column)}, {r.quoted ? Sql::quote(value) : value}};
    }
    return {};
}

QString sha1(const QString &text)
{
    // Hex SHA-1 of the UTF-8 text, always 40 characters.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Joins record columns and values into one stored column each; entryOf splits them back on it.
const QString Separator = QStringLiteral("|");

// The entry whose EntryColumns start at column `at` of the query's row.
PendenciaEntry entryOf(const Sql::Query &q, int at)
{
    // v(i) reads column at+i, so the same reader serves ofRun, where entries start at 0, and
    // history, where they start at 3.
    const auto v = [&](int i) { return q.value(at + i); };
    PendenciaEntry e;
    Pendencia &p = e.pendencia;
    p.code = v(0).toString();
    p.severity = severityOf(v(1).toString());
    p.source = findingSourceOf(v(2).toString());
    p.record.table = v(3).toString();
    // With no table the lists stay empty; splitting an empty string would give one empty item.
    if (!p.record.table.isEmpty()) {
        p.record.columns = v(4).toString().split(Separator);
        p.record.values = v(5).toString().split(Separator);
    }
    p.file = v(6).toString();
    p.line = v(7).toLongLong();
    p.path = v(8).toString();
    p.value = v(9).toString();
    p.message = v(10).toString();
    p.fix = v(11).toString();
    e.state = pendenciaStateOf(v(12).toString());
    // Only "S" counts as justified; any other text is false.
    e.justified = v(13).toString() == QLatin1String("S");
    return e;
}

// The order must match the indexes in entryOf: CODIGO is v(0) and JUSTIFICADA is v(13).
const char *const EntryColumns = "CODIGO, GRAVIDADE, ORIGEM, TABELA, COLUNAS, VALORES, ARQUIVO, LINHA, CAMINHO, VALOR, "
                                 "MENSAGEM, CORRECAO, ESTADO, JUSTIFICADA";

} // namespace

const EnumWords<PendenciaState> StateWords[] = {
    {PendenciaState::Nova, "nova"},
    {PendenciaState::Continua, "continua"},
    {PendenciaState::Resolvida, "resolvida"},
};

QString pendenciaStateText(PendenciaState state)
{
    return enumText(StateWords, state);
}

PendenciaState pendenciaStateOf(const QString &text)
{
    // Unknown or empty text reads as Nova.
    return enumOf(StateWords, text, PendenciaState::Nova);
}

QList<Pendencia> pendenciasOfLog(const QList<ErrorRow> &rows, int skipSeq)
{
    QList<Pendencia> out;
    for (const ErrorRow &row : rows) {
        // Log rows of skipSeq are left out entirely.
        if (row.seq == skipSeq)
            continue;
        Pendencia p;
        // "E" and the SEQ in two digits: SEQ 7 gives "E07", SEQ 30 gives "E30".
        p.code = QStringLiteral("E%1").arg(row.seq, 2, 10, QLatin1Char('0'));
        p.severity = Severity::Error;
        // SEQ 0 marks a row from the consistency checks; every other SEQ comes from the run.
        p.source = row.seq == 0 ? FindingSource::Check : FindingSource::Run;
        p.record = recordOf(row);
        // Without a record, the kind and ID are what tells one row from another.
        p.value = p.record.isEmpty() ? (row.tipo + QStringLiteral(": ") + row.id).trimmed() : row.id;
        p.message = row.erro;
        p.fix = row.solucao;
        out << p;
    }
    return out;
}

QString pendenciaFingerprint(const Pendencia &p)
{
    // Only value and message are hashed, so a justification keeps holding while these two are
    // unchanged, even if other fields differ.
    return sha1(p.value + QLatin1Char('\n') + p.message);
}

QString storedIdentity(const Pendencia &p)
{
    // identity() is reduced to a fixed-length hash for the IDENTIDADE column; justifications are
    // looked up under it.
    return sha1(p.identity());
}

QList<PendenciaEntry> comparePendencias(const QList<Pendencia> &current, const QList<PendenciaEntry> &previous,
                                        const QHash<QString, Justificativa> &justificativas)
{
    // Only open previous entries count, so a pendência resolved earlier that comes back is Nova
    // again.
    QSet<QString> before;
    for (const PendenciaEntry &e : previous)
        if (e.state != PendenciaState::Resolvida)
            before.insert(e.pendencia.identity());
    QList<PendenciaEntry> out;
    QSet<QString> now;
    for (const Pendencia &p : current) {
        const QString identity = p.identity();
        // Duplicates by identity in the current list keep only the first.
        if (now.contains(identity))
            continue;
        now.insert(identity);
        PendenciaEntry e;
        e.pendencia = p;
        e.state = before.contains(identity) ? PendenciaState::Continua : PendenciaState::Nova;
        const auto j = justificativas.constFind(storedIdentity(p));
        // An inactive justification leaves the entry's justificativa empty and justified false.
        if (j != justificativas.constEnd() && j->active) {
            e.justificativa = *j;
            // A record changed since it was justified counts again.
            e.justified = j->fingerprint == pendenciaFingerprint(p);
        }
        out << e;
    }
    // Open previous entries absent now become Resolvida with justified cleared. The now set also
    // keeps a duplicate in previous from being added twice.
    for (const PendenciaEntry &e : previous) {
        if (e.state == PendenciaState::Resolvida || now.contains(e.pendencia.identity()))
            continue;
        now.insert(e.pendencia.identity());
        PendenciaEntry gone = e;
        gone.state = PendenciaState::Resolvida;
        gone.justified = false;
        out << gone;
    }
    return out;
}

int openCount(const QList<PendenciaEntry> &entries)
{
    // Counts entries that are neither resolved nor justified.
    int n = 0;
    for (const PendenciaEntry &e : entries)
        if (e.state != PendenciaState::Resolvida && !e.justified)
            ++n;
    return n;
}

QStringList pendenciaColumns()
{
    // The headers follow the field order of pendenciaRows.
    return {QStringLiteral("Mês"),      QStringLiteral("Código"),   QStringLiteral("Gravidade"),
            QStringLiteral("Situação"), QStringLiteral("Justificada"), QStringLiteral("Origem"),
            QStringLiteral("Tabela"),   QStringLiteral("Chave"),    QStringLiteral("Arquivo"),
            QStringLiteral("Linha"),    QStringLiteral("Caminho"),  QStringLiteral("Valor"),
            QStringLiteral("Mensagem"), QStringLiteral("Correção"), QStringLiteral("Justificativa")};
}

QList<QStringList> pendenciaRows(int month, const QList<PendenciaEntry> &entries)
{
    QList<QStringList> rows;
    for (const PendenciaEntry &e : entries) {
        const Pendencia &p = e.pendencia;
        QStringList key;
        for (qsizetype i = 0; i < p.record.columns.size(); ++i)
            key << p.record.columns.at(i) + QStringLiteral(" = ") + p.record.values.value(i);
        // A line of zero or less shows blank, and the justification note shows only while the
        // entry is justified.
        rows << QStringList{QString::number(month),
                            p.code,
                            severityText(p.severity),
                            pendenciaStateText(e.state),
                            e.justified ? QStringLiteral("sim") : QStringLiteral("não"),
                            findingSourceText(p.source),
                            p.record.table,
                            key.join(QStringLiteral(", ")),
                            p.file,
                            p.line > 0 ? QString::number(p.line) : QString(),
                            p.path,
                            decimalComma(p.value),
                            p.message,
                            p.fix,
                            e.justified ? e.justificativa.note : QString()};
    }
    return rows;
}

namespace PendenciaStore {

QString table()
{
    return ModuleSchema::pendenciaTable();
}

QString justificationTable()
{
    return ModuleSchema::pendenciaJustificationTable();
}

bool ofRun(const QSqlDatabase &db, const QString &runId, QList<PendenciaEntry> *into, QString *error)
{
    // An empty runId reads nothing and succeeds, leaving into as it was.
    if (runId.isEmpty())
        return true;
    Sql::Query q(db);
    q.prepare(QStringLiteral("SELECT ") + QLatin1String(EntryColumns) + QStringLiteral(" FROM ") + table()
              + QStringLiteral(" WHERE EXECUCAO = ? ORDER BY ORDEM"));
    q.bind(0, runId);
    // error must not be null here.
    if (!q.exec()) {
        *error = q.lastError();
        return false;
    }
    while (q.next()) {
        PendenciaEntry e = entryOf(q, 0);
        // Resolved entries are dropped, so only open ones serve as the previous list in the next
        // comparison.
        if (e.state != PendenciaState::Resolvida)
            into->append(e);
    }
    return true;
}

bool justificativas(const QSqlDatabase &db, const QString &entityKey, QHash<QString, Justificativa> *into,
                    QString *error)
{
    Sql::Query q(db);
    q.prepare(QStringLiteral("SELECT IDENTIDADE, IMPRESSAO, NOTA, USUARIO, QUANDO, ATIVA FROM ") + justificationTable()
              + QStringLiteral(" WHERE EMPRESA = ? ORDER BY QUANDO"));
    q.bind(0, entityKey);
    if (!q.exec()) {
        *error = q.lastError();
        return false;
    }
    // The latest word on each finding is the one that holds.
    while (q.next()) {
        Justificativa j;
        j.fingerprint = q.value(1).toString().trimmed();
        j.note = q.value(2).toString();
        j.user = q.value(3).toString();
        j.when = q.value(4).toDateTime();
        j.active = q.value(5).toString() == QLatin1String("S");
        // Rows come ordered by QUANDO, so a later row for the same identity replaces an earlier
        // one. An inactive row therefore hides an older note.
        into->insert(q.value(0).toString().trimmed(), j);
    }
    return true;
}

bool save(const QSqlDatabase &db, const QString &runId, int month, const QString &entityKey, const QString &user,
          const QList<PendenciaEntry> &entries, QString *error)
{
    InsertBlock block(db, table());
    // ORDEM counts from 1 in list order; ofRun and history sort on it.
    int order = 0;
    for (const PendenciaEntry &e : entries) {
        const Pendencia &p = e.pendencia;
        // Text fields are cut to fixed lengths before insertion.
        const InsertBlock::Row row{
            {QStringLiteral("EXECUCAO"), runId, {}},
            {QStringLiteral("ORDEM"), ++order, {}},
            {QStringLiteral("MES"), month, {}},
            {QStringLiteral("EMPRESA"), entityKey, {}},
            {QStringLiteral("REGISTRADA"), {}, QStringLiteral("CURRENT_TIMESTAMP")},
            {QStringLiteral("USUARIO"), user.left(60), {}},
            {QStringLiteral("ESTADO"), pendenciaStateText(e.state), {}},
            {QStringLiteral("JUSTIFICADA"), e.justified ? QStringLiteral("S") : QStringLiteral("N"), {}},
            {QStringLiteral("IDENTIDADE"), storedIdentity(p), {}},
            {QStringLiteral("CODIGO"), p.code.left(40), {}},
            {QStringLiteral("GRAVIDADE"), severityText(p.severity), {}},
            {QStringLiteral("ORIGEM"), findingSourceText(p.source), {}},
            {QStringLiteral("TABELA"), p.record.table.left(31), {}},
            {QStringLiteral("COLUNAS"), p.record.columns.join(Separator).left(200), {}},
            {QStringLiteral("VALORES"), p.record.values.join(Separator).left(400), {}},
            {QStringLiteral("ARQUIVO"), p.file.left(60), {}},
            {QStringLiteral("LINHA"), p.line, {}},
            {QStringLiteral("CAMINHO"), p.path.left(400), {}},
            {QStringLiteral("VALOR"), p.value.left(400), {}},
            {QStringLiteral("MENSAGEM"), p.message.left(1000), {}},
            {QStringLiteral("CORRECAO"), p.fix.left(1000), {}},
        };
        // When the next row would not fit, the rows held so far are sent first. A failed send
        // returns false at once, and blocks already sent are not undone here.
        if (!block.fits(row) && !block.exec(error))
            return false;
        block.add(row);
    }
    // An empty list sends nothing and succeeds.
    return block.isEmpty() || block.exec(error);
}

bool justify(const QSqlDatabase &db, const QString &entityKey, const Pendencia &p, const QString &note,
             const QString &user, bool active, QString *error)
{
    const InsertBlock::Row row{
        {QStringLiteral("EMPRESA"), entityKey, {}},
        {QStringLiteral("IDENTIDADE"), storedIdentity(p), {}},
        {QStringLiteral("QUANDO"), {}, QStringLiteral("CURRENT_TIMESTAMP")},
        {QStringLiteral("IMPRESSAO"), pendenciaFingerprint(p), {}},
        {QStringLiteral("NOTA"), note.left(1000), {}},
        {QStringLiteral("USUARIO"), user.left(60), {}},
        {QStringLiteral("ATIVA"), active ? QStringLiteral("S") : QStringLiteral("N"), {}},
    };
    // Each call adds a new row; withdrawing a justification is another row with ATIVA "N", and
    // justificativas keeps the latest.
    return InsertBlock::insertOne(db, justificationTable(), row, error);
}

// Groups the month's rows into one RunFindings per run, oldest first.
bool history(const QSqlDatabase &db, int month, const QString &entityKey, QList<RunFindings> *into, QString *error)
{
    Sql::Query q(db);
    q.prepare(QStringLiteral("SELECT EXECUCAO, REGISTRADA, USUARIO, ") + QLatin1String(EntryColumns) + QStringLiteral(" FROM ")
              + table() + QStringLiteral(" WHERE MES = ? AND EMPRESA = ? ORDER BY REGISTRADA, EXECUCAO, ORDEM"));
    q.bind(0, month);
    q.bind(1, entityKey);
    if (!q.exec()) {
        *error = q.lastError();
        return false;
    }
    while (q.next()) {
        const QString runId = q.value(0).toString();
        // A new group starts whenever EXECUCAO changes. Runs with the same REGISTRADA are still
        // kept apart because EXECUCAO is the next sort key.
        if (into->isEmpty() || into->last().runId != runId)
            into->append({runId, q.value(1).toDateTime(), q.value(2).toString(), {}});
        // The entry's columns follow the run's three.
        into->last().entries << entryOf(q, 3);
    }
    return true;
}

} // namespace PendenciaStore
