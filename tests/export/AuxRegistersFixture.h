#pragma once

#include <gtest/gtest.h>

#include "ExportTestSupport.h"

// A host of exercise 2014 with one ordinary entity (1, unit 101) plus the
// rows a test seeds, on which auxiliary-register writers run inside a real
// export run. Schema changes (each committed alone) come before the seed.
struct AuxRegistersFixture : ExportHost {
    using Result = WriterRun;

    explicit AuxRegistersFixture(const QString &seed = QString(), const QStringList &schemaChanges = {})
        : ExportHost(QStringList{QStringLiteral("INSERT INTO CADCLI (MEXER, CLNT1) VALUES ('2014', 'PREFEITURA DE "
                                                "TESTE');\n"
                                                "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, "
                                                "'PREFEITURA', 2, 101);\n")}
                     + schemaChanges + QStringList{seed})
    {
    }

    // The file the writers append to, by its root element.
    QString root = QStringLiteral("CadastrosAuxiliares");

    Result run(int month, const NamedWriters &writers)
    {
        return runWriters(options(month, QStringLiteral("1"), QStringLiteral("PREFEITURA")), writers, root);
    }
};
