/*
 * Fills an error log with sixty rows, turns each row into a report block with a band and two
 * lines, and checks the rendered HTML for the whole escaped solution text and the escaped error
 * text. Then it writes the same report as a PDF and counts page objects in the bytes to show that
 * the blocks spill past one page.
 */
#include <QFile>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "export/ErrorLog.h"
#include "base/Report.h"
#include "export/reports/ReportRenderer.h"

TEST(Report, ErrorReportKeepsTheWholeSolutionAndPaginates)
{
    ErrorLog log;
    const QString longSolution = QString("CORRIJA O CADASTRO ").repeated(20); // 380 characters
    // i % 3 gives sequence numbers 0, 1 and 2 in turn; each row has a distinct ID from 1000 to
    // 1059.
    for (int i = 0; i < 60; ++i)
        log.logError(i % 3, "FORNECEDORES", QString::number(1000 + i), "CPF INVÁLIDO & <nome>", longSolution);

    Report r;
    r.title = "RELATORIO DE ERROS EXPORTAÇÃO SAGRES";
    r.clientName = "PREFEITURA";
    for (const ErrorRow &e : log.rows()) {
        ReportBlock b;
        b.bandLeftLabel = "TIPO: ";
        b.bandLeftValue = e.tipo;
        b.bandRightLabel = "ID: ";
        b.bandRightValue = e.id;
        b.lines = {{"ERRO:", e.erro}, {"SOLUÇÃO: ", e.solucao}};
        r.blocks.append(b);
    }
    const QString html = ReportRenderer::toHtml(r);
    EXPECT_TRUE(html.contains(longSolution.toHtmlEscaped()));
    EXPECT_TRUE(html.contains("CPF INVÁLIDO &amp; &lt;nome&gt;"));

    TestDir dir;
    QString error;
    ASSERT_TRUE(ReportRenderer::writePdf(r, dir.file("erros.pdf"), &error)) << error.toStdString();
    QFile pdf(dir.file("erros.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // Sixty blocks of four lines do not fit one A4 page.
    EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
}
