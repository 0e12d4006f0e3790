#pragma once

#include <QList>
#include <QPair>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"

// A host of exercise 2014 with one ordinary entity (1, unit 101) plus the
// rows a test seeds, on which auxiliary-register writers run inside a real
// export run.
struct AuxRegistersFixture : ExportHost {
    struct Result {
        RunOutcome outcome = RunOutcome::Failed;
        QByteArray file; // the whole CadastrosAuxiliares.xml
        QString body;    // what the writers appended after the header
        QList<StatusRow> status;
        QList<ErrorRow> errors;

        StatusRow statusOf(const QString &element) const
        {
            for (const StatusRow &r : status)
                if (r.element == element)
                    return r;
            return StatusRow{};
        }
    };

    explicit AuxRegistersFixture(const QString &seed = QString())
        : ExportHost({QStringLiteral("INSERT INTO CADCLI (MEXER, CLNT1) VALUES ('2014', 'PREFEITURA DE TESTE');\n"
                                     "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, "
                                     "'PREFEITURA', 2, 101);\n"),
                      seed})
    {
    }

    // The file the writers append to, by its root element.
    QString root = QStringLiteral("CadastrosAuxiliares");

    Result run(int month, const QList<QPair<QString, ElementWriterFn>> &writers)
    {
        ExportRun run(*dm, dialogs);
        for (const auto &w : writers)
            run.registerWriter(w.first, w.second);
        Result r;
        r.outcome = run.run(options(month, QStringLiteral("1"), QStringLiteral("PREFEITURA")));
        r.file = output(month, root + QStringLiteral(".xml"));
        const QString text = QString::fromUtf8(r.file);
        const QString head = QStringLiteral("</PrestacaoContas>\n");
        const qsizetype from = text.indexOf(head);
        const qsizetype to = text.lastIndexOf(QStringLiteral("</") + root + QLatin1Char('>'));
        if (from >= 0 && to >= from)
            r.body = text.mid(from + head.size(), to - from - head.size());
        r.status = run.status().rows();
        r.errors = run.errorLog().rows();
        return r;
    }
};
