#include "export/ExportValidation.h"

#include "data/Sql.h"
#include "export/RunContext.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

namespace validate {

LogRow logRowOf(const Finding &f)
{
    LogRow row;
    row.tipo = QStringLiteral("VALIDAÇÃO DO ARQUIVO ") + f.file;
    row.id = (f.file + QLatin1Char(':') + QString::number(f.line)).left(60);
    row.erro = (f.rule + QStringLiteral(": ") + f.path + QStringLiteral(" = \"") + f.value + QLatin1Char('"')).left(256);
    QString origin;
    if (!f.hostTable.isEmpty())
        origin = QStringLiteral("REGISTRO DE ORIGEM: ") + f.hostTable
                 + (f.hostKey.isEmpty() ? QString() : QLatin1Char(' ') + f.hostKey) + QStringLiteral(". ");
    row.solucao = origin + (f.fix.isEmpty() ? QStringLiteral("CORRIJA O DADO NO SISTEMA E GERE OS ARQUIVOS NOVAMENTE")
                                            : f.fix);
    return row;
}

Pendencia pendenciaOf(const Finding &f)
{
    Pendencia p;
    p.code = f.code;
    p.severity = f.severity;
    p.source = FindingSource::ReadBack;
    if (!f.hostTable.isEmpty()) {
        p.record.table = f.hostTable;
        // "COLUMN = value", several joined by ", " when the key has more columns.
        for (const QString &pair : f.hostKey.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            p.record.columns << pair.section(QStringLiteral(" = "), 0, 0).trimmed();
            p.record.values << pair.section(QStringLiteral(" = "), 1);
        }
    }
    p.file = f.file;
    p.line = f.line;
    p.path = f.path;
    p.value = f.value;
    p.message = f.rule;
    p.fix = f.fix;
    return p;
}

void checkWrittenFiles(RunContext &run)
{
    Options options;
    options.month = run.state().month;
    options.year = run.state().exercicio;
    // Reading a large month back takes seconds: a stop is seen meanwhile.
    options.poll = [&run] {
        run.processEvents();
        if (run.state().stopping)
            throw RunStopped{};
    };
    const int month = options.month;

    // Suppliers the host recorded as sent in the earlier months of the year.
    SentBefore host;
    if (month > 1) {
        QStringList refs;
        for (int m = 1; m < month; ++m)
            refs << Sql::quote(QStringLiteral("%1.%2").arg(m, 2, 10, QLatin1Char('0')).arg(options.year));
        for (const QSqlRecord &r :
             run.select(QStringLiteral("SELECT CPFCNPJ FROM SAGRES_FORNECEDOR WHERE REF IN (") + refs.join(QLatin1Char(','))
                        + QLatin1Char(')')))
            host.creditors.insert(r.value(0).toString().trimmed());
    }
    host.creditorsKnown = true;
    // The earlier months' files lie beside the month folder, not the staging one.
    const SentBefore folders = Validator::sentInEarlierFolders(run.state().runFolder, month);
    host.known = folders.known;
    host.merge(folders);

    Validator validator(options);
    QList<Finding> findings;
    QString error;
    const QString staging = run.fileFolder();
    // Validation starts from the files the run wrote; sibling months are
    // looked up from the month folder, which the staging folder sits in.
    if (validator.validateFolder(staging, &findings, &error, host) == Outcome::Unreadable)
        throw RunFailure{error};

    QHash<QString, int> perFile;
    QSet<QString> ids;
    for (const Finding &f : std::as_const(findings)) {
        ++perFile[f.file];
        LogRow row = logRowOf(f);
        // One row per SEQ and ID in the log: a second finding on a line
        // gets its own key.
        QString id = row.id;
        for (int n = 2; ids.contains(id); ++n)
            id = (row.id + QLatin1Char('#') + QString::number(n)).left(60);
        ids.insert(id);
        run.logError(ErrorLogSeq, row.tipo, id, row.erro, row.solucao);
        run.addPendencia(pendenciaOf(f));
    }
    // What the read-back could not check (earlier months missing) is said,
    // not passed as clean; it is no error of the files.
    for (const NotChecked &n : validator.notChecked()) {
        Pendencia p;
        p.code = n.code;
        p.severity = Severity::Warning;
        p.source = FindingSource::ReadBack;
        p.message = n.textLine();
        p.fix = QStringLiteral("GERE OU COPIE PARA A PASTA DE SAÍDA OS ARQUIVOS DOS MESES ANTERIORES DO EXERCÍCIO");
        run.addPendencia(p);
    }
    for (const QString &name : RunContext::fileNames()) {
        if (!QFileInfo::exists(QDir(staging).filePath(name)))
            continue;
        run.status().addComplete(QStringLiteral("VALIDAÇÃO DO ARQUIVO ") + name, name,
                                 perFile.value(name) > 0 ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

} // namespace validate
