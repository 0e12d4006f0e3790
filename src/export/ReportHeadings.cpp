/*
 * Builds report headings from the host's client row and exercise, and turns the error log into a
 * printable report: errorReport starts from reportWithHeading and adds one block per log row, in
 * the order the log gives them.
 */
#include "export/ReportHeadings.h"

#include "data/HostDatabase.h"
#include "export/ErrorLog.h"

Report reportWithHeading(const HostDatabase &dm, const QString &name, const QString &title)
{
    Report r;
    r.name = name;
    // Client fields are trimmed of surrounding blanks before they reach the heading.
    r.clientName = dm.cliente(QStringLiteral("CLNT1")).toString().trimmed();
    r.address = dm.cliente(QStringLiteral("ENDERE")).toString().trimmed();
    r.cnpj = dm.cliente(QStringLiteral("CGC")).toString().trimmed();
    r.exerciseLine = QStringLiteral("Exercício: ") + dm.exercicio();
    r.title = title;
    return r;
}

Report errorReport(const ErrorLog &log, const HostDatabase &dm)
{
    Report r = reportWithHeading(dm, QStringLiteral("RelatorioErros"), QStringLiteral("RELATORIO DE ERROS EXPORTAÇÃO SAGRES"));
    // Each row puts TIPO and ID in the band, then ERRO and SOLUÇÃO as two labelled lines.
    for (const ErrorRow &e : log.rows()) {
        ReportBlock b;
        b.bandLeftLabel = QStringLiteral("TIPO: ");
        b.bandLeftValue = e.tipo;
        b.bandRightLabel = QStringLiteral("ID: ");
        b.bandRightValue = e.id;
        b.lines.append({QStringLiteral("ERRO:"), e.erro});
        b.lines.append({QStringLiteral("SOLUÇÃO: "), e.solucao});
        r.blocks.append(b);
    }
    return r;
}
