/*
 * Tests the two bank writers, CadastroContas and ConciliacaoBancaria, each run through a real
 * export run on a seeded host. BankFixture seeds the client row and two entities; each test adds
 * DESCON accounts and, for reconciliation, ledger entries, pending items and earlier
 * SAGRES_CONCILIA rows. The account test checks the XML elements, the lines appended to a
 * MemoCache, the status row and the error log. The reconciliation tests run several generations in
 * sequence on one fixture, so the numbering recorded in SAGRES_CONCILIA carries from each call to
 * the next and the order of the calls matters.
 */
#include "data/Sql.h"
#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "export/registers/BankWriters.h"

namespace {

// A host with two ordinary entities (1 and 2, same unit), so that each run's
// entity condition is "IN (entity)".
struct BankFixture : ExportHost {
    // The test rows are concatenated after both entity inserts into one script string, so they can
    // refer to entities 1 and 2.
    explicit BankFixture(const QString &rows)
        : ExportHost({ClientRow +
                      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'PREFEITURA', 2, 101);\n"
                      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (2, 'FUNDO', 2, 101);\n"
                      + rows})
    {
    }

    ExportOptions options(int month, const QString &entity) const
    {
        // Fixes the third option to "ENTIDADE" so tests vary only the month and the entity code.
        return ExportHost::options(month, entity, QStringLiteral("ENTIDADE"));
    }

    // "EMPRESA REF ID" of every recorded line, in ID order.
    QStringList recorded() const
    {
        QStringList lines;
        // Each row becomes "EMPRESA REF ID", for example "9 01.2014 500" for the row seeded ahead
        // of the sequence; sorting by ID makes the list show numbering order.
        auto q = dm->runQuery("SELECT EMPRESA, REF, ID FROM SAGRES_CONCILIA ORDER BY ID");
        while (q->next())
            lines << QString("%1 %2 %3").arg(q->value(0).toString(), q->value(1).toString(), q->value(2).toString());
        return lines;
    }
};

// Builds the expected element from values already in their written form: the test passes the
// padded branch "001234" and the twelve-digit number "000000056789", not the DESCON values.
QString conta(const QString &banco, const QString &agencia, const QString &numero, const QString &tipo,
              const QString &titulo)
{
    return xmlElement("CadastroContaBancaria", {{"codigoBanco", banco},
                                             {"codigoAgencia", agencia},
                                             {"numeroContBancaria", numero},
                                             {"tipoContBancaria", tipo},
                                             {"descricaoContBancaria", titulo}});
}

// The id is zero-padded to eight digits, so 505 becomes "00000505"; the direct-debit document
// number is always eleven zeros in these expectations.
QString linha(const QString &banco, const QString &agencia, const QString &numero, const QString &tipoConta, int id,
              const QString &tipo, const QString &descricao, const QString &data, const QString &cheque,
              const QString &valor)
{
    return xmlElement("ConciliacaoBancaria", {{"codigoBanco", banco},
                                           {"codigoAgencia", agencia},
                                           {"numeroContBancaria", numero},
                                           {"tipoContBancaria", tipoConta},
                                           {"numeroSequencial", QString("%1").arg(id, 8, 10, QChar('0'))},
                                           {"tipoConcBancaria", tipo},
                                           {"descricaoSobrValoConciliado", descricao},
                                           {"dataFatoConciliado", data},
                                           {"numeroChequedocumento", cheque},
                                           {"numeroDocDebiAutomatico", "00000000000"},
                                           {"valorConciliado", valor}});
}

// The written number is CONTA_XML followed by DV_CONTA_XML, padded to twelve digits: '5678' and
// '9' give 000000056789, and '777' and '1' give 000000007771. DT_INSERIR decides which months list
// an account, except January, which lists them all.
const char *AccountRows =
    // 101 and 102 are one bank account registered twice: one element, titled by the first row.
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, BALCO_TCE, CLASSPI, RECUR, EMPRESA, "
    "DT_INSERIR) VALUES ('101', '001', '1234', '5678', '9', '111120100', '1', 'BANCO DO BRASIL', 1, '10.02.2014');\n"
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, BALCO_TCE, CLASSPI, RECUR, EMPRESA, "
    "DT_INSERIR) VALUES ('102', '001', '1234', '5678', '9', '111120100', '1', 'OUTRO TITULO', 1, '15.02.2014');\n"
    // No bank: written as 000 and reported.
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, BALCO_TCE, CLASSPI, RECUR, EMPRESA, "
    "DT_INSERIR) VALUES ('103', NULL, '0002', '777', '1', '111120100', '2', 'C.E.F. - Movto', 1, '20.03.2014');\n"
    // Cash boxes: the one classified 2 is reported, neither is written as a bank account.
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, BALCO_TCE, CLASSPI, RECUR, EMPRESA, "
    "DT_INSERIR) VALUES ('104', '000', NULL, '1', '0', '111110100', '2', 'CAIXA ERRADO', 1, '10.02.2014');\n"
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, BALCO_TCE, CLASSPI, RECUR, EMPRESA, "
    "DT_INSERIR) VALUES ('105', '000', NULL, '2', '0', '111110100', '1', 'CAIXA', 1, '10.02.2014');\n"
    // Another entity's account, and one whose title and number are too short.
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, BALCO_TCE, CLASSPI, RECUR, EMPRESA, "
    "DT_INSERIR) VALUES ('201', '104', '0456', '9999', '0', '111120100', '1', 'CEF FUNDO', 2, '05.02.2014');\n"
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, BALCO_TCE, CLASSPI, RECUR, EMPRESA, "
    "DT_INSERIR) VALUES ('202', '237', '0001', '5', NULL, '111120100', NULL, 'BB', 2, '20.02.2014');\n";

// The solution text shared by the account-register error lines below.
const QString SolucaoContas = "INFORME NO MODULO CONTAS MENU CONTAS CORRENTES, MANUTENCAO";
// Expected error line for cash box 104, which is classified 2; it is expected in both the January
// and the February case.
const QString CaixaErrado =
    "5|CADASTRO DE CONTA BANCARIA|104|CLASSIF. PI INVÁLIDA PARA CONTA CAIXA, ENTIDADE [1]|NO CONTAS, CONTAS "
    "CORRENTES, MANUTENCAO, MUDE PARA O TIPO \"CONTA CORRENTE\", ATENÇÃO: SERÁ NECESSÁRIO REFAZER OS LANÇAMENTOS DO "
    "DIÁRIO/RAZÃO.";

} // namespace

TEST(CadastroContas, SelectionPerMonthAndEntityWithChecks)
{
    // For account 103 the missing bank becomes "000", and the title 'C.E.F. - Movto' comes out
    // uppercased with the hyphen dropped.
    const QString bb = conta("001", "001234", "000000056789", "1", "BANCO DO BRASIL");
    const QString cef = conta("000", "000002", "000000007771", "2", "C.E.F.  MOVTO");
    // Both cash rows, 104 and 105, collapse into this one element with zero bank, branch and
    // number and the fixed title "CONTA CAIXA".
    const QString caixa = conta("000", "000000", "000000000000", "1", "CONTA CAIXA");
    const QString fundo = conta("104", "000456", "000000099990", "1", "CEF FUNDO");
    // memo holds the pipe-joined fields of each expected element, in element order; status is "0"
    // when elements are written and "3" when the month has none.
    struct Case {
        const char *name;
        int month;
        const char *entity;
        QString expected; // the elements, in the statement's order
        QStringList memo;
        QString status;
        QStringList errors;
    };
    // Account 202 has a NULL check digit, so its number is all zeros and its type and title are
    // empty. The error line for it has an empty id.
    const QList<Case> cases = {
        {"January: every account of the entity and the cash box",
         1,
         "1",
         caixa + cef + bb,
         {"000|000000|000000000000|1|CONTA CAIXA", "000|000002|000000007771|2|C.E.F.  MOVTO",
          "001|001234|000000056789|1|BANCO DO BRASIL"},
         "0",
         {CaixaErrado, "5|CADASTRO DE CONTA BANCARIA|7771|NUMERO DO BANCO INVALIDO|" + SolucaoContas}},
        {"February: only the accounts registered in February, duplicates collapsed",
         2,
         "1",
         bb,
         {"001|001234|000000056789|1|BANCO DO BRASIL"},
         "0",
         {CaixaErrado}},
        // Without check digit the number is null, and so is the title the statement looks up.
        {"February, other entity: account without number, title and classification reported",
         2,
         "2",
         fundo + conta("237", "000001", "000000000000", "", ""),
         {"104|000456|000000099990|1|CEF FUNDO", "237|000001|000000000000||"},
         "0",
         {"5|CADASTRO DE CONTA BANCARIA||TITULO DA CONTA INVALIDO|" + SolucaoContas}},
        {"April: nothing registered", 4, "2", QString(), {}, "3", {}},
    };
    // Each case builds a new fixture and memo, so no case sees rows or memo lines left by another.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BankFixture f(AccountRows);
        MemoCache memo;
        // A line already in the memo checks that the writer appends after it instead of replacing
        // it.
        memo.append("linha anterior");
        // The lambda captures the memo by reference, so the test reads what the writer appended
        // once the run ends.
        const WriterRun r = f.runWriters(f.options(c.month, c.entity),
                                         {{"CadastroContas", [&memo](RunContext &run) { return CadastroContas(run, &memo); }}});
        EXPECT_TRUE(parsesAsXml(r.file));
        EXPECT_EQ(fragment(r.file, "CadastroContaBancaria").toStdString(), c.expected.toStdString());
        EXPECT_EQ(memo.text().toStdString(), (QStringList{"linha anterior"} + c.memo).join("\n").toStdString());
        // One writer gives exactly one status row; the ASSERT stops the case before indexing an
        // empty list.
        ASSERT_EQ(r.status.size(), 1);
        EXPECT_EQ(r.status[0].element, "CadastroContaBancaria");
        EXPECT_EQ(r.status[0].status, c.status);
        EXPECT_EQ(errorLines(r.errors).join("\n").toStdString(), c.errors.join("\n").toStdString());
    }
}

namespace {

// Entity 1: a bank account, one without classification and a cash box
// (accounting account 3111...); entity 2: one bank account. A line of another entity numbered 500 was
// recorded earlier, ahead of the sequence.
const char *ReconciliationRows =
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, BALCO, BALCO_TCE, CLASSPI, "
    "RECUR, EMPRESA, DT_INSERIR) VALUES ('101', '001', '1234', '1234', '5678', '9', '111201', '111120100', '1', "
    "'BANCO DO BRASIL', 1, '01.01.2014');\n"
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, BALCO, BALCO_TCE, CLASSPI, "
    "RECUR, EMPRESA, DT_INSERIR) VALUES ('105', NULL, NULL, NULL, '0', '0', '311101', '111110100', '1', 'CAIXA', 1, "
    "'01.01.2014');\n"
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, BALCO, BALCO_TCE, CLASSPI, "
    "RECUR, EMPRESA, DT_INSERIR) VALUES ('201', '104', '0456', '0456', '9999', '0', '111202', '111120100', '1', "
    "'CEF FUNDO', 2, '01.01.2014');\n"
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, BALCO, BALCO_TCE, CLASSPI, "
    "RECUR, EMPRESA, DT_INSERIR) VALUES ('107', '033', '0099', '0099', '4444', '2', '111204', '111120100', NULL, "
    "'SANTANDER', 1, '01.01.2014');\n"
    "INSERT INTO CONDIA_TCE (DATAE, BALCO, DEBIT, CREDI, UG, CONTA_XML) VALUES ('10.01.2014', '111120100', 1000, 0, "
    "1, '5678');\n"
    "INSERT INTO CONDIA_TCE (DATAE, BALCO, DEBIT, CREDI, UG, CONTA_XML) VALUES ('05.03.2014', '111120100', 500, 0, "
    "1, '5678');\n"
    "INSERT INTO CONDIA_TCE (DATAE, BALCO, DEBIT, CREDI, UG, CONTA_XML) VALUES ('12.01.2014', '111120100', 0, 250, "
    "2, '9999');\n"
    "INSERT INTO CONCILIA_PENDENCIA (ID, CONTA, GRUPO, NOME, DTLAN, CHEQN, CREDI, DEBIT) VALUES (1, '101', 1, "
    "'Cheque pendente', '20.01.2014', 'CH-123', 300, 0);\n"
    "INSERT INTO CONCILIA_PENDENCIA (ID, CONTA, GRUPO, NOME, DTLAN, CHEQN, CREDI, DEBIT) VALUES (2, '101', 3, "
    "'Tarifa', '15.03.2014', NULL, 0, 12.5);\n"
    "INSERT INTO CONCILIA_PENDENCIA (ID, CONTA, GRUPO, NOME, DTLAN, CHEQN, CREDI, DEBIT) VALUES (3, '201', 2, "
    "'Deposito', '25.01.2014', NULL, 0, 80);\n"
    "INSERT INTO CONCILIA_PENDENCIA (ID, CONTA, GRUPO, NOME, DTLAN, CHEQN, CREDI, DEBIT) VALUES (4, '107', 4, "
    "'Credito nao lancado', '28.03.2014', NULL, 40, 0);\n"
    "INSERT INTO SAGRES_CONCILIA (ID, EMPRESA, REF, BANCO, AGENCIA, CONTA, TIPOCONTA) VALUES (500, 9, '01.2014', "
    "'000', '000000', '000000000000', '1');\n";

// Builds "prefix n" for each n from `from` to `to` inclusive, matching recorded(): numbers(501,
// 504, "1 01.2014") gives four strings.
QStringList numbers(int from, int to, const QString &prefix)
{
    QStringList l;
    for (int i = from; i <= to; ++i)
        l << prefix + " " + QString::number(i);
    return l;
}

// A run of the reconciliation writer alone.
WriterRun generate(BankFixture &f, int month, const QString &entity)
{
    // Runs the reconciliation writer alone for one month and entity.
    return f.runWriters(f.options(month, entity), {{"ConciliacaoBancaria", ConciliacaoBancaria}});
}

} // namespace

TEST(ConciliacaoBancaria, LinesNumberingAcrossEntitiesAndGenerations)
{
    BankFixture f(ReconciliationRows);

    // First March of entity 1: January is recorded first, then March. The
    // balance lines cover every account; the pending items only the entity's.
    WriterRun g = generate(f, 3, "1");
    // Account 107 has no CLASSPI, so the run ends with errors while the file is still written.
    EXPECT_EQ(g.outcome, RunOutcome::WrittenWithErrors);
    // Entity 9's row 500 is already there, so new numbers start at 501: entity 1's January takes
    // 501 to 504, then its March takes 505 to 510.
    EXPECT_EQ(f.recorded(),
              QStringList{"9 01.2014 500"} + numbers(501, 504, "1 01.2014") + numbers(505, 510, "1 03.2014"));
    const QByteArray xml = f.output(3);
    EXPECT_TRUE(parsesAsXml(xml));
    // Pending items carry the DESCON account code (101, 107) as the number rather than CONTA_XML.
    // Account 107, with no classification, gets type "X". Balance lines are dated the month's last
    // day. Account 5678 sums 1000 and 500 into 1500. Cheque "CH-123" keeps only its digits, padded
    // to six.
    EXPECT_EQ(fragment(xml, "ConciliacaoBancaria"),
              linha("000", "000000", "000000000000", "1", 505, "1", "SALDO CONTABIL", "2014-03-31", "000000",
                    "0000000000000.00")
                  + linha("001", "001234", "000000000101", "1", 506, "2", "CHEQUE PENDENTE", "2014-01-20", "000123",
                          "0000000000300.00")
                  + linha("001", "001234", "000000000101", "1", 507, "3", "TARIFA", "2014-03-15", "000000",
                          "0000000000012.50")
                  + linha("033", "000099", "000000000107", "X", 508, "4", "CREDITO NAO LANCADO", "2014-03-28",
                          "000000", "0000000000040.00")
                  + linha("001", "001234", "000000056789", "1", 509, "1", "SALDO CONTABIL", "2014-03-31", "000000",
                          "0000000001500.00")
                  + linha("104", "000456", "000000099990", "1", 510, "1", "SALDO CONTABIL", "2014-03-31", "000000",
                          "0000000000250.00"));
    ASSERT_EQ(g.status.size(), 1);
    EXPECT_EQ(g.status[0].element, "ConciliacaoBancaria");
    // Six lines written: three balance lines and three pending items.
    EXPECT_EQ(g.status[0].registros, "6");
    EXPECT_EQ(g.status[0].status, "0");
    // The error id is the padded number of account 107, and the error has sequence 7.
    EXPECT_EQ(errorLines(g.errors),
              QStringList{"7|CONCILIAÇÃO BANCARIA|000000000107|CLASSIF. PI NÃO INFORMADA|" + SolucaoContas});

    // Entity 2's March: its own January first; entity 1's lines stay as sent.
    EXPECT_EQ(generate(f, 3, "2").outcome, RunOutcome::WrittenOk);
    EXPECT_EQ(f.recorded(), QStringList{"9 01.2014 500"} + numbers(501, 504, "1 01.2014")
                                + numbers(505, 510, "1 03.2014") + numbers(511, 514, "2 01.2014")
                                + numbers(515, 518, "2 03.2014"));
    // The output file now holds entity 2's March only: four lines starting at 515, among them its
    // pending 'Deposito'.
    const QString entity2 = fragment(f.output(3), "ConciliacaoBancaria");
    EXPECT_EQ(entity2.count("<numeroSequencial>"), 4);
    EXPECT_NE(entity2.indexOf("<numeroSequencial>00000515<"), -1);
    EXPECT_NE(entity2.indexOf("<descricaoSobrValoConciliado>DEPOSITO<"), -1);

    // A second generation of entity 1's March records the month anew with new
    // numbers; January is not recorded again.
    generate(f, 3, "1");
    EXPECT_EQ(f.recorded(), QStringList{"9 01.2014 500"} + numbers(501, 504, "1 01.2014")
                                + numbers(511, 514, "2 01.2014") + numbers(515, 518, "2 03.2014")
                                + numbers(519, 524, "1 03.2014"));
    const QString again = fragment(f.output(3), "ConciliacaoBancaria");
    EXPECT_EQ(again.count("<numeroSequencial>"), 6);
    EXPECT_NE(again.indexOf("<numeroSequencial>00000519<"), -1);
    EXPECT_NE(again.indexOf("<numeroSequencial>00000524<"), -1);

    // A January file records January of its own entity only.
    generate(f, 1, "2");
    const QStringList rows = f.recorded();
    EXPECT_EQ(rows.mid(0, 5), QStringList{"9 01.2014 500"} + numbers(501, 504, "1 01.2014"));
    EXPECT_EQ(rows.filter("2 01.2014"), numbers(525, 528, "2 01.2014"));
    const QString january = fragment(f.output(1), "ConciliacaoBancaria");
    EXPECT_NE(january.indexOf("<dataFatoConciliado>2014-01-25<"), -1) << january.toStdString();
    // The January file shows the pending deposit of the 25th and a balance of 1000, from account
    // 5678's January debit.
    EXPECT_NE(january.indexOf("<valorConciliado>0000000001000.00<"), -1) << january.toStdString();
}

TEST(ConciliacaoBancaria, FailedSaveKeepsTheMonthAndTheNextGenerationRepairsIt)
{
    BankFixture f(ReconciliationRows);
    // A first, successful generation gives the rows that the failed run must leave untouched.
    generate(f, 3, "1");
    const QStringList before = f.recorded();
    ASSERT_EQ(before.filter("1 03.2014"), numbers(505, 510, "1 03.2014"));

    // A new account whose branch does not fit the recorded column: its balance
    // line sorts in the middle of the month, after lines already inserted.
    TestDatabase::exec(f.host.hostDb,
                       "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, BALCO, "
                       "BALCO_TCE, CLASSPI, RECUR, EMPRESA, DT_INSERIR) VALUES ('106', '001', '1234', '1234567', "
                       "'8888', '1', '111203', '111120100', '1', 'BB APLICACAO', 1, '01.01.2014');\n");
    const WriterRun failed = generate(f, 3, "1");
    EXPECT_EQ(failed.outcome, RunOutcome::WrittenWithErrors);
    // The month's rewrite is undone as a whole: the five lines inserted before the failure are
    // gone and the old March rows 505 to 510 are back.
    EXPECT_EQ(f.recorded(), before);
    // The file carries the lines recorded before, and the log says why the
    // month was not recorded again.
    const QString kept = fragment(f.output(3), "ConciliacaoBancaria");
    // The file is built from the rows recorded before, so it still has six lines starting at 505,
    // not seven.
    EXPECT_EQ(kept.count("<numeroSequencial>"), 6);
    EXPECT_NE(kept.indexOf("<numeroSequencial>00000505<"), -1);
    ASSERT_EQ(failed.status.size(), 1);
    EXPECT_EQ(failed.status[0].status, "0");
    // The save failure is logged under the month as its id, apart from the account errors.
    QList<ErrorRow> failures;
    for (const ErrorRow &r : failed.errors)
        if (r.id == "03.2014")
            failures << r;
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].seq, 7);
    EXPECT_EQ(failures[0].tipo, "CONCILIAÇÃO BANCARIA");
    EXPECT_TRUE(failures[0].erro.startsWith("FALHA AO GRAVAR A CONCILIAÇÃO BANCARIA DE 03.2014: "))
        << failures[0].erro.toStdString();
    // The database refused the sixth line, after five had been inserted.
    EXPECT_TRUE(failures[0].erro.contains("truncation")) << failures[0].erro.toStdString();
    // The solution text tells the user the earlier lines were kept and the month must be generated
    // again.
    EXPECT_EQ(failures[0].solucao, "CORRIJA A CAUSA E GERE O MÊS NOVAMENTE; AS LINHAS JÁ GRAVADAS FORAM MANTIDAS");

    // Once the data is fixed, the next generation records the month.
    TestDatabase::exec(f.host.hostDb, "UPDATE DESCON SET AGENCIA_XML = '1234' WHERE CONTA = '106';\n");
    generate(f, 3, "1");
    const QStringList after = f.recorded();
    EXPECT_EQ(after.filter("1 01.2014"), before.filter("1 01.2014"));
    // Seven lines now, one per line of the file, numbered above the old 510 because numbers are
    // not reused.
    EXPECT_EQ(after.filter("1 03.2014").size(), 7);
    EXPECT_GT(after.filter("1 03.2014").first().section(' ', 2).toInt(), 510);
    EXPECT_EQ(fragment(f.output(3), "ConciliacaoBancaria").count("<numeroSequencial>"), 7);
}

// The run's transaction is joined: the month is recorded inside it and
// commits with the rest of the run's work. A failed save undoes only the
// month's rewrite, never what the run did before it.
TEST(ConciliacaoBancaria, JoinsTheRunsTransaction)
{
    BankFixture f(ReconciliationRows);
    // Reads the client name that the earlier writer of the same run changes, to see whether its
    // change committed.
    const auto clientName = [&f] {
        auto q = f.dm->runQuery("SELECT CLNT1 FROM CADCLI");
        return q->next() ? q->value(0).toString() : QString();
    };
    // An earlier change of the same run, then the reconciliation.
    const auto generateAfter = [&f](const QString &name) {
        const auto change = [name](RunContext &run) {
            run.execute("UPDATE CADCLI SET CLNT1 = '" + name + "'");
            return false;
        };
        // "Orcamento" comes first, so its UPDATE happens in the run's transaction before the
        // reconciliation records the month.
        return f.runWriters(f.options(3, "1"), {{"Orcamento", change}, {"ConciliacaoBancaria", ConciliacaoBancaria}});
    };

    WriterRun g = generateAfter("ALTERADO PELA EXPORTACAO");
    EXPECT_EQ(g.outcome, RunOutcome::WrittenWithErrors);
    EXPECT_EQ(errorLines(g.errors),
              QStringList{"7|CONCILIAÇÃO BANCARIA|000000000107|CLASSIF. PI NÃO INFORMADA|" + SolucaoContas});
    EXPECT_EQ(fragment(f.output(3), "ConciliacaoBancaria").count("<numeroSequencial>"), 6);
    const QStringList recorded = f.recorded();
    EXPECT_EQ(recorded.filter("1 03.2014").size(), 6);
    EXPECT_EQ(recorded.filter("1 01.2014").size(), 4);
    // The earlier change committed together with the recorded month.
    EXPECT_EQ(clientName(), "ALTERADO PELA EXPORTACAO");

    // A save that fails half-way inside the run.
    TestDatabase::exec(f.host.hostDb,
                       "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, BALCO, "
                       "BALCO_TCE, CLASSPI, RECUR, EMPRESA, DT_INSERIR) VALUES ('106', '001', '1234', '1234567', "
                       "'8888', '1', '111203', '111120100', '1', 'BB APLICACAO', 1, '01.01.2014');\n");
    // The failing account 106 is added back, so this run's save fails partway.
    const WriterRun failed = generateAfter("SEGUNDA ALTERACAO");
    EXPECT_EQ(failed.outcome, RunOutcome::WrittenWithErrors);
    // The failed save undid only the month's rewrite: the recorded rows equal those of the first
    // run.
    EXPECT_EQ(f.recorded(), recorded);
    // The earlier UPDATE in the same run still committed, so the failed save rolled back only its
    // own rewrite.
    EXPECT_EQ(clientName(), "SEGUNDA ALTERACAO");
    bool logged = false;
    for (const ErrorRow &r : failed.errors)
        logged = logged || (r.id == "03.2014" && r.erro.contains("truncation"));
    EXPECT_TRUE(logged) << errorLines(failed.errors).join("\n").toStdString();
}

// A month of many pending items is recorded in blocks of one statement each,
// numbered in the order of the lines.
TEST(ConciliacaoBancaria, ManyLinesAreRecordedInFewStatements)
{
    QString rows = ReconciliationRows;
    // Adds 130 pending cheques on account 101, IDs 100 to 229, each credited with its own ID and
    // dated from the 1st to the 28th of March in turn.
    for (int i = 0; i < 130; ++i)
        rows += QString("INSERT INTO CONCILIA_PENDENCIA (ID, CONTA, GRUPO, NOME, DTLAN, CHEQN, CREDI, DEBIT) VALUES "
                        "(%1, '101', 1, 'Cheque %1', '%2.03.2014', 'CH-%1', %1, 0);\n")
                    .arg(100 + i)
                    .arg(1 + i % 28, 2, 10, QChar('0'));
    BankFixture f(rows);
    // Counts SQL statements from here on, so the limit below covers the whole run, not just the
    // month's inserts.
    const quint64 before = Sql::statementCount();
    EXPECT_EQ(generate(f, 3, "1").outcome, RunOutcome::WrittenWithErrors);
    // Fewer than 40 statements for the whole run, which records 136 lines, so the lines cannot
    // have been inserted one statement each.
    EXPECT_LT(Sql::statementCount() - before, 40u);
    const QStringList march = f.recorded().filter("1 03.2014");
    // 136 lines: the six of the base data plus the 130 added cheques.
    ASSERT_EQ(march.size(), 136);
    // The month's numbers run without gaps from its first number, so the block inserts keep the
    // order of the lines.
    EXPECT_EQ(march, numbers(march.first().section(' ', 2).toInt(), march.first().section(' ', 2).toInt() + 135,
                             "1 03.2014"));
    const QString xml = fragment(f.output(3), "ConciliacaoBancaria");
    EXPECT_EQ(xml.count("<numeroSequencial>"), 136);
    // The largest added credit, 229, comes out as 0000000000229.00.
    EXPECT_NE(xml.indexOf("<valorConciliado>0000000000229.00<"), -1);
}
