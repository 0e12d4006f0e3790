/*
 * Sets up an ExportRun with everything it calls. That is the accounting-entries writer, the named
 * element writers, the written-files check and the list of consistency checks. The writers go in
 * by name, eleven for the auxiliary-registers file followed by four for the commitments file.
 * configureExport only registers them; nothing runs here.
 */
#include "export/ExportSetup.h"

#include "export/ExportRun.h"
#include "export/checks/Checks.h"
#include "export/registers/AgentWriters.h"
#include "export/registers/BankWriters.h"
#include "export/registers/BudgetWriters.h"
#include "export/registers/CarriedOverWriters.h"
#include "export/registers/CommitmentWriters.h"
#include "export/registers/ProgrammeWriters.h"
#include "export/registers/SupplierWriters.h"
#include "export/entries/LancamentosContabeis.h"
#include "export/ExportValidation.h"

void configureExport(ExportRun &run)
{
    run.setAccountingEntriesWriter(writeLancamentosContabeis);
    // Writers of the auxiliary-registers file; the run keeps their order.
    run.registerWriter(QStringLiteral("Orcamento"), Orcamento);
    run.registerWriter(QStringLiteral("UnidadeOrcamentaria"), UnidadeOrcamentaria);
    run.registerWriter(QStringLiteral("Programas"), Programas);
    run.registerWriter(QStringLiteral("Acao"), Acao);
    run.registerWriter(QStringLiteral("Decretos"), Decretos);
    // Wrapped in a lambda instead of being passed by name, so only a call taking a RunContext must
    // compile; RestosInscritos and RetencaoRestos are wrapped the same way.
    run.registerWriter(QStringLiteral("CadastroContas"), [](RunContext &r) { return CadastroContas(r); });
    run.registerWriter(QStringLiteral("ConciliacaoBancaria"), ConciliacaoBancaria);
    run.registerWriter(QStringLiteral("Fornecedores"), Fornecedores);
    run.registerWriter(QStringLiteral("AgentePolitico"), AgentePolitico);
    run.registerWriter(QStringLiteral("Ordenador"), Ordenador);
    run.registerWriter(QStringLiteral("Gestor"), Gestor);
    // Writers of the commitments file.
    run.registerWriter(QStringLiteral("Empenhos"), Empenhos);
    run.registerWriter(QStringLiteral("Retencao"), Retencao);
    run.registerWriter(QStringLiteral("RestosInscritos"), [](RunContext &r) { return RestosInscritos(r); });
    run.registerWriter(QStringLiteral("RetencaoRestos"), [](RunContext &r) { return RetencaoRestos(r); });
    // The read-back of written files and the consistency checks are set once, after every writer.
    run.setWrittenFilesCheck(validate::checkWrittenFiles);
    run.setChecks(consistencyChecks());
}
