#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "data/Tdm.h"
#include "export/ExportRun.h"

// A host of exercise 2014 with one ordinary entity (1, unit 101) plus the
// rows a test seeds, on which auxiliary-register writers run inside a real
// export run.
struct AuxRegistersFixture {
    TestDir dir;
    TestHost host{dir};
    ScriptedDialogs dialogs;
    std::unique_ptr<Tdm> dm;
    QString out;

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
    {
        exec("INSERT INTO CADCLI (MEXER, CLNT1) VALUES ('2014', 'PREFEITURA DE TESTE');\n"
             "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'PREFEITURA', 2, 101);\n");
        if (!seed.isEmpty())
            exec(seed);
        dm = std::make_unique<Tdm>(host.env, dialogs);
        EXPECT_TRUE(dm->create());
        out = dir.file("saida");
        QDir().mkpath(out);
    }

    void exec(const QString &script) const { TestDatabase::exec(host.hostDb, script); }

    Result run(int month, const QList<QPair<QString, ElementWriterFn>> &writers)
    {
        ExportRun run(*dm, dialogs);
        for (const auto &w : writers)
            run.registerWriter(w.first, w.second);
        ExportOptions o;
        o.month = month;
        o.outputFolder = out + "/";
        o.entityCode = "1";
        o.entityName = "PREFEITURA";
        o.unitCode = "101";
        o.cpfContador = "111.444.777-35";
        o.cpfGestor = "529.982.247-25";
        Result r;
        r.outcome = run.run(o);
        QFile f(out + "/" + QString::number(month) + "/CadastrosAuxiliares.xml");
        if (f.open(QIODevice::ReadOnly))
            r.file = f.readAll();
        const QString text = QString::fromUtf8(r.file);
        const QString head = QStringLiteral("</PrestacaoContas>\n");
        const qsizetype from = text.indexOf(head);
        const qsizetype to = text.lastIndexOf(QStringLiteral("</CadastrosAuxiliares>"));
        if (from >= 0 && to >= from)
            r.body = text.mid(from + head.size(), to - from - head.size());
        r.status = run.status().rows();
        r.errors = run.errorLog().rows();
        return r;
    }
};

// "ID|ERRO" of every logged row, in the log's order.
inline QStringList errorLines(const QList<ErrorRow> &rows)
{
    QStringList lines;
    for (const ErrorRow &r : rows)
        lines << QString::number(r.seq) + "|" + r.tipo + "|" + r.id + "|" + r.erro + "|" + r.solucao;
    return lines;
}

inline bool parsesAsXml(const QByteArray &document, QString *error)
{
    QXmlStreamReader xml(document);
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        *error = xml.errorString();
    return !xml.hasError();
}
