/*
 * Tests RowSet against a Firebird database that is rebuilt from RegisterDdl for each test, with
 * constraints and triggers that refuse chosen rows. The fixture works through a main connection
 * and opens a second one lazily, so each test can check what was really committed. The tests cover
 * applying edits, inserts and deletes with read-back of trigger-numbered keys, display-only
 * fields, and how rejected rows are reconciled. They also cover maxErrors, rollback of a whole
 * save, ownership of transactions by TransactionGuard, required fields, in-memory indexes and
 * filters, and inserting and cancelling rows.
 */
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "data/Connections.h"
#include "data/RowSet.h"
#include "relations/RegisterSets.h"

namespace {

// The three register tables and the unit table with what makes the database
// refuse chosen rows: a UNIQUE CPF, CHECKs, FK_ constraints and a trigger exception.
const char *const RegisterDdl = R"(
CREATE TABLE TCEPI_AGENTEPOLITICO (
    CODIGO INTEGER NOT NULL,
    CPF VARCHAR(15), RG VARCHAR(10), ORGAO VARCHAR(10), NOME VARCHAR(60), MUNICIPIO VARCHAR(60),
    UF VARCHAR(2), EMAIL VARCHAR(50), TIPO VARCHAR(1), DATA DATE,
    CONSTRAINT PK_TCEPI_AGENTEPOLITICO PRIMARY KEY (CODIGO),
    CONSTRAINT UQ_AGENTE_CPF UNIQUE (CPF),
    CONSTRAINT CK_AGENTE_TIPO CHECK (TIPO IS NULL OR TIPO BETWEEN '0' AND '8'));
CREATE TABLE TABUNIDADE (CODLO VARCHAR(10), CODAUDESP VARCHAR(10), NOME VARCHAR(60));
CREATE TABLE TCEPI_GESTOR (
    CODIGO INTEGER NOT NULL, CODIGO_AG INTEGER, UNIDADE VARCHAR(10), DTINI DATE, DTFIM DATE,
    CONSTRAINT PK_TCEPI_GESTOR PRIMARY KEY (CODIGO),
    CONSTRAINT FK_GESTOR_AGENTE FOREIGN KEY (CODIGO_AG) REFERENCES TCEPI_AGENTEPOLITICO (CODIGO),
    CONSTRAINT CK_GESTOR_PERIODO CHECK (DTFIM IS NULL OR DTFIM >= DTINI));
CREATE TABLE TCEPI_ORDENADOR (
    CODIGO INTEGER NOT NULL, CODIGO_AG INTEGER, UNIDADE VARCHAR(10), DTINI DATE, DTFIM DATE,
    CONSTRAINT PK_TCEPI_ORDENADOR PRIMARY KEY (CODIGO),
    CONSTRAINT FK_ORDENADOR_AGENTE FOREIGN KEY (CODIGO_AG) REFERENCES TCEPI_AGENTEPOLITICO (CODIGO));
CREATE GENERATOR GEN_AGENTE;
CREATE GENERATOR GEN_GESTOR;
CREATE GENERATOR GEN_ORDENADOR;
CREATE EXCEPTION E_UNIDADE_BLOQUEADA 'UNIDADE BLOQUEADA';
SET TERM ^ ;
CREATE TRIGGER TCEPI_AGENTEPOLITICO_BI FOR TCEPI_AGENTEPOLITICO BEFORE INSERT AS
BEGIN
  IF (NEW.CODIGO IS NULL OR NEW.CODIGO = 0) THEN NEW.CODIGO = GEN_ID(GEN_AGENTE, 1);
END^
CREATE TRIGGER TCEPI_GESTOR_BI FOR TCEPI_GESTOR BEFORE INSERT AS
BEGIN
  IF (NEW.CODIGO IS NULL OR NEW.CODIGO = 0) THEN NEW.CODIGO = GEN_ID(GEN_GESTOR, 1);
END^
CREATE TRIGGER TCEPI_GESTOR_BIU FOR TCEPI_GESTOR BEFORE INSERT OR UPDATE AS
BEGIN
  IF (NEW.UNIDADE = '9999') THEN EXCEPTION E_UNIDADE_BLOQUEADA;
END^
CREATE TRIGGER TCEPI_ORDENADOR_BI FOR TCEPI_ORDENADOR BEFORE INSERT AS
BEGIN
  IF (NEW.CODIGO IS NULL OR NEW.CODIGO = 0) THEN NEW.CODIGO = GEN_ID(GEN_ORDENADOR, 1);
END^
SET TERM ; ^
INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME, TIPO, EMAIL) VALUES (1, '11111111111', 'ANA', '1', 'ana@x');
INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME, TIPO, EMAIL) VALUES (2, '22222222222', 'BRUNO', '3', 'bruno@x');
INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME, TIPO, EMAIL) VALUES (3, '33333333333', 'CARLA', '5', 'carla@x');
SET GENERATOR GEN_AGENTE TO 3;
INSERT INTO TABUNIDADE VALUES ('0201', '0201', 'SECRETARIA DE SAUDE');
INSERT INTO TABUNIDADE VALUES ('0301', '0301', 'SECRETARIA DE EDUCACAO');
INSERT INTO TCEPI_GESTOR VALUES (1, 1, '0201', '2014-01-01', NULL);
INSERT INTO TCEPI_GESTOR VALUES (2, 2, '0301', '2014-01-01', '2014-06-30');
SET GENERATOR GEN_GESTOR TO 2;
INSERT INTO TCEPI_ORDENADOR VALUES (1, 2, '0201', '2014-02-01', NULL);
SET GENERATOR GEN_ORDENADOR TO 1;
)";

// Ordered by CODIGO, so rows 0..2 are agents 1..3 and row positions in the tests are predictable.
const QString AgentsSql = QStringLiteral("SELECT * FROM TCEPI_AGENTEPOLITICO ORDER BY CODIGO");

// Each test gets a fresh database file in its own TestDir. Nothing written by one test is seen by
// another.
class RowSetTest : public ::testing::Test {
protected:
    // An empty path means the database could not be built, and every later step would be
    // meaningless, so the test stops there.
    void SetUp() override
    {
        m_path = TestDatabase::createWith(m_dir.file(QStringLiteral("reg.fdb")), QString::fromUtf8(RegisterDdl));
        ASSERT_FALSE(m_path.isEmpty());
        m_main = std::make_unique<Connections::Scoped>(QStringLiteral("rowset"), m_path, DbSettings::fromEnvironment());
        ASSERT_TRUE(m_main->isOpen()) << m_main->error().toStdString();
        m_db = m_main->db();
    }

    void TearDown() override
    {
        // Handles first: a connection is removed only once nothing uses it.
        m_db = QSqlDatabase();
        // m_other is a handle on the second connection, so it is cleared before m_second releases
        // that connection.
        m_other = QSqlDatabase();
        m_second.reset();
        m_main.reset();
    }

    // Another user of the database: sees only what is committed, writes on its own.
    QSqlDatabase other()
    {
        // The second connection opens on first use only, so tests that never look at committed
        // state run on a single connection.
        if (!m_second) {
            m_second = std::make_unique<Connections::Scoped>(QStringLiteral("rowset-other"), m_path,
                                                             DbSettings::fromEnvironment());
            // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions that return
            // void.
            EXPECT_TRUE(m_second->isOpen()) << m_second->error().toStdString();
            m_other = m_second->db();
        }
        return m_other;
    }

    // Reads column 0 of the first row through the other connection. On failure it records a test
    // failure and returns a null QVariant, so the caller's EXPECT_EQ fails as well.
    QVariant committed(const QString &sql)
    {
        QSqlQuery q(other());
        if (q.exec(sql) && q.next())
            return q.value(0);
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return QVariant();
    }

    // The ASSERT here returns from this helper only. The calling test goes on after the failure is
    // recorded.
    void runElsewhere(const QString &sql)
    {
        QSqlQuery q(other());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    // Builds the agent set over AgentsSql, keyed by CODIGO. When messages is given, every apply
    // error text is appended to it in order.
    RowSet agents(QStringList *messages = nullptr)
    {
        RowSet set = RegisterSets::makeAuxSet(m_db, AgentsSql, QStringLiteral("TCEPI_AGENTEPOLITICO"),
                                              {QStringLiteral("CODIGO")});
        // A default of 0 lets appended rows pass the NOT NULL key. The BEFORE INSERT trigger then
        // replaces 0 with the next GEN_AGENTE value.
        set.setDefaultValue(QStringLiteral("CODIGO"), 0);
        if (messages)
            set.setApplyErrorHandler([messages](const QString &m) { messages->append(m); });
        return set;
    }

    TestDir m_dir;
    QString m_path;
    std::unique_ptr<Connections::Scoped> m_main, m_second;
    QSqlDatabase m_db;
    QSqlDatabase m_other;
};

// The texts are compared character for character, including line breaks and the double space
// before TABUNIDADE. Any reformatting of these statements fails this test.
TEST(RowSetStatements, RegisterStatementsAreExact)
{
    EXPECT_EQ(RegisterSets::agenteStatement(),
              QStringLiteral("SELECT * FROM TCEPI_AGENTEPOLITICO AG\nWHERE CODIGO =:CODIGO"));
    EXPECT_EQ(RegisterSets::gestorStatement(),
              QStringLiteral("SELECT\n    G.CODIGO,\n    G.CODIGO_AG, A.CPF, A.NOME,\n"
                             "    G.UNIDADE, T.NOME AS \"NOME_UNIDADE\",\n    G.DTINI,\n    G.DTFIM\n"
                             "FROM TCEPI_GESTOR G\nINNER JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO = G.CODIGO_AG\n"
                             "LEFT JOIN  TABUNIDADE T ON T.CODLO = G.UNIDADE\nWHERE G.CODIGO =:CODIGO"));
    EXPECT_EQ(RegisterSets::ordenadorStatement(),
              QStringLiteral("SELECT\n    O.CODIGO,\n    O.CODIGO_AG, A.CPF, A.NOME,\n"
                             "    O.UNIDADE, T.NOME AS \"NOME_UNIDADE\",\n    O.DTINI,\n    O.DTFIM\n"
                             "FROM TCEPI_ORDENADOR O\nINNER JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO = O.CODIGO_AG\n"
                             "LEFT JOIN  TABUNIDADE T ON T.CODLO = O.UNIDADE\nWHERE O.CODIGO =:CODIGO"));
}

TEST_F(RowSetTest, RegisterSetsOpenByCodeWithTheirFieldRules)
{
    struct Case {
        RowSet (*make)(const QSqlDatabase &);
        int code;
        QString table;
        QString name;
        bool joined;
    };
    // Gestor 1 belongs to agent 1 (ANA) and ordenador 1 to agent 2 (BRUNO). Both are in unit 0201.
    const Case cases[] = {
        {RegisterSets::makeAgenteSet, 2, QStringLiteral("TCEPI_AGENTEPOLITICO"), QStringLiteral("BRUNO"), false},
        {RegisterSets::makeGestorSet, 1, QStringLiteral("TCEPI_GESTOR"), QStringLiteral("ANA"), true},
        {RegisterSets::makeOrdenadorSet, 1, QStringLiteral("TCEPI_ORDENADOR"), QStringLiteral("BRUNO"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        RowSet set = c.make(m_db);
        EXPECT_EQ(set.updateTable(), c.table);
        set.setParameter(QStringLiteral("CODIGO"), c.code);
        ASSERT_TRUE(set.open()) << set.lastError().toStdString();
        ASSERT_EQ(set.rowCount(), 1);
        EXPECT_EQ(set.value(QStringLiteral("CODIGO")).toInt(), c.code);
        EXPECT_EQ(set.value(QStringLiteral("NOME")).toString(), c.name);
        EXPECT_TRUE(set.isKey(QStringLiteral("CODIGO")));
        EXPECT_TRUE(set.isRequired(QStringLiteral("CODIGO")));
        EXPECT_TRUE(set.isUpdatable(QStringLiteral("CODIGO")));
        // In the agent set, CPF and NOME are the table's own columns. In the joined sets they come
        // from TCEPI_AGENTEPOLITICO, so they must not be updatable.
        for (const char *display : {"CPF", "NOME"})
            EXPECT_EQ(set.isUpdatable(QString::fromLatin1(display)), !c.joined) << display;
        if (c.joined) {
            EXPECT_FALSE(set.isUpdatable(QStringLiteral("NOME_UNIDADE")));
            EXPECT_TRUE(set.isUpdatable(QStringLiteral("UNIDADE")));
            // The LEFT JOIN on CODLO turns unit 0201 into its name for both joined cases.
            EXPECT_EQ(set.value(QStringLiteral("NOME_UNIDADE")).toString(), QStringLiteral("SECRETARIA DE SAUDE"));
        }
        // The register sets give CODIGO a default of 0, so an appended row starts there.
        ASSERT_TRUE(set.append());
        EXPECT_EQ(set.value(QStringLiteral("CODIGO")), QVariant(0));
        // Cancelling the unposted append removes the row, leaving only the one row that was read.
        set.cancel();
        EXPECT_EQ(set.rowCount(), 1);
    }
}

TEST_F(RowSetTest, AppliesInsertUpdateDeleteAndReadsBackTriggerCode)
{
    RowSet set = agents();
    ASSERT_TRUE(set.open()) << set.lastError().toStdString();
    ASSERT_EQ(set.rowCount(), 3);

    ASSERT_TRUE(set.locate(QStringLiteral("CODIGO"), 2));
    ASSERT_TRUE(set.edit());
    ASSERT_TRUE(set.setValue(QStringLiteral("NOME"), QStringLiteral("BRUNO SILVA")));
    ASSERT_TRUE(set.setValue(QStringLiteral("DATA"), QDate(2014, 3, 1)));
    ASSERT_TRUE(set.post());
    // After the post, the row is pending as Modified, and oldValue still returns the value first
    // read from the database.
    EXPECT_EQ(set.updateStatus(), RowSet::UpdateStatus::Modified);
    EXPECT_EQ(set.oldValue(QStringLiteral("NOME")).toString(), QStringLiteral("BRUNO"));

    ASSERT_TRUE(set.locate(QStringLiteral("CODIGO"), 3));
    ASSERT_TRUE(set.deleteRow());

    ASSERT_TRUE(set.append());
    set.setValue(QStringLiteral("CPF"), QStringLiteral("44444444444"));
    set.setValue(QStringLiteral("NOME"), QStringLiteral("DAVI"));
    set.setValue(QStringLiteral("TIPO"), QStringLiteral("2"));
    ASSERT_TRUE(set.post());
    // Three pending changes: the update of 2, the delete of 3 and the insert of DAVI.
    EXPECT_EQ(set.changeCount(), 3);

    // applyUpdates returns the number of rejected rows, so 0 means every change was accepted.
    EXPECT_EQ(set.applyUpdates(), 0) << set.lastError().toStdString();
    // confirmApplied clears the applied changes from the pending list, so changeCount drops to 0.
    set.confirmApplied();
    EXPECT_EQ(set.changeCount(), 0);
    // Agents 1, 2 and the new one remain, while 3 is gone.
    EXPECT_EQ(set.rowCount(), 3);
    // The trigger numbered the new row and the set shows that number.
    EXPECT_EQ(set.value(QStringLiteral("CODIGO")).toInt(), 4);
    EXPECT_EQ(set.value(QStringLiteral("NOME")).toString(), QStringLiteral("DAVI"));

    // These reads go through the second connection, so they see only what the main connection made
    // durable.
    EXPECT_EQ(committed(QStringLiteral("SELECT NOME FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 4")), QVariant("DAVI"));
    EXPECT_EQ(committed(QStringLiteral("SELECT NOME FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 2")),
              QVariant("BRUNO SILVA"));
    EXPECT_EQ(committed(QStringLiteral("SELECT DATA FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 2")).toDate(),
              QDate(2014, 3, 1));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 3")).toInt(), 0);
}

TEST_F(RowSetTest, RegisterSetInsertReadsBackCodeAndDisplayFields)
{
    RowSet set = RegisterSets::makeGestorSet(m_db);
    // No gestor has code 0, so the set opens empty and is used only for the insert.
    set.setParameter(QStringLiteral("CODIGO"), 0);
    ASSERT_TRUE(set.open()) << set.lastError().toStdString();
    EXPECT_EQ(set.rowCount(), 0);
    ASSERT_TRUE(set.append());
    set.setValue(QStringLiteral("CODIGO_AG"), 3);
    // CPF and NOME are display-only here. The typed values are never sent, and the read-back
    // replaces them with agent 3's.
    set.setValue(QStringLiteral("CPF"), QStringLiteral("typed"));
    set.setValue(QStringLiteral("NOME"), QStringLiteral("typed"));
    set.setValue(QStringLiteral("UNIDADE"), QStringLiteral("0301"));
    set.setValue(QStringLiteral("DTINI"), QDate(2014, 1, 1));
    ASSERT_TRUE(set.post());
    const SaveResult r = saveChanges(set);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.committed);
    // GEN_GESTOR stood at 2, so the trigger numbers this gestor 3.
    EXPECT_EQ(set.value(QStringLiteral("CODIGO")).toInt(), 3);
    EXPECT_EQ(set.value(QStringLiteral("CPF")).toString(), QStringLiteral("33333333333"));
    EXPECT_EQ(set.value(QStringLiteral("NOME")).toString(), QStringLiteral("CARLA"));
    // The read-back runs the joined statement again, so the unit name comes from TABUNIDADE for
    // 0301.
    EXPECT_EQ(set.value(QStringLiteral("NOME_UNIDADE")).toString(), QStringLiteral("SECRETARIA DE EDUCACAO"));
    EXPECT_EQ(committed(QStringLiteral("SELECT CODIGO_AG FROM TCEPI_GESTOR WHERE CODIGO = 3")).toInt(), 3);
}

TEST_F(RowSetTest, DisplayOnlyFieldsAreNeverWritten)
{
    RowSet set = RegisterSets::makeGestorSet(m_db);
    // Gestor 2 is agent 2 (BRUNO) in unit 0301.
    set.setParameter(QStringLiteral("CODIGO"), 2);
    ASSERT_TRUE(set.open());
    ASSERT_TRUE(set.edit());
    set.setValue(QStringLiteral("NOME"), QStringLiteral("OUTRO NOME"));
    // Both NOME and NOME_UNIDADE are joined display fields. Only DTFIM belongs to TCEPI_GESTOR.
    set.setValue(QStringLiteral("NOME_UNIDADE"), QStringLiteral("OUTRA"));
    set.setValue(QStringLiteral("DTFIM"), QDate(2014, 12, 31));
    ASSERT_TRUE(set.post());
    // TCEPI_GESTOR has no NOME column: writing it would be refused.
    EXPECT_TRUE(saveChanges(set).ok());
    // The read-back after the save puts the joined values back over what was typed.
    EXPECT_EQ(set.value(QStringLiteral("NOME")).toString(), QStringLiteral("BRUNO"));
    EXPECT_EQ(set.value(QStringLiteral("NOME_UNIDADE")).toString(), QStringLiteral("SECRETARIA DE EDUCACAO"));
    EXPECT_EQ(committed(QStringLiteral("SELECT NOME FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 2")), QVariant("BRUNO"));
    EXPECT_EQ(committed(QStringLiteral("SELECT DTFIM FROM TCEPI_GESTOR WHERE CODIGO = 2")).toDate(),
              QDate(2014, 12, 31));
}

TEST_F(RowSetTest, UpdateIsLocatedByKeyOnly)
{
    RowSet set = agents();
    ASSERT_TRUE(set.open());
    // Someone else changes another column of the same row after we read it.
    runElsewhere(QStringLiteral("UPDATE TCEPI_AGENTEPOLITICO SET EMAIL = 'novo@x', RG = '9' WHERE CODIGO = 1"));
    ASSERT_TRUE(set.locate(QStringLiteral("CODIGO"), 1));
    // setValue is called without edit(), and the test expects the set to start the edit itself.
    set.setValue(QStringLiteral("NOME"), QStringLiteral("ANA MARIA"));
    ASSERT_TRUE(set.post());
    EXPECT_EQ(set.applyUpdates(), 0) << set.lastError().toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT NOME FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 1")),
              QVariant("ANA MARIA"));
    // Only the changed column was sent; the read-back shows the other change.
    EXPECT_EQ(committed(QStringLiteral("SELECT EMAIL FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 1")), QVariant("novo@x"));
    // The row read back after the update carries the other connection's EMAIL into the set.
    EXPECT_EQ(set.value(QStringLiteral("EMAIL")).toString(), QStringLiteral("novo@x"));

    // A row deleted meanwhile cannot be located: the change is rejected and stays pending.
    runElsewhere(QStringLiteral("DELETE FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 3"));
    ASSERT_TRUE(set.locate(QStringLiteral("CODIGO"), 3));
    set.setValue(QStringLiteral("NOME"), QStringLiteral("X"));
    ASSERT_TRUE(set.post());
    // The UPDATE by key finds no row, which counts as one rejection. The row stays pending as
    // Modified.
    EXPECT_EQ(set.applyUpdates(), 1);
    EXPECT_EQ(set.updateStatus(), RowSet::UpdateStatus::Modified);
}

TEST_F(RowSetTest, RejectedRowsFollowTheReconcileRule)
{
    QStringList messages;
    RowSet set = agents(&messages);
    ASSERT_TRUE(set.open());
    // Deletion refused by FK_GESTOR_AGENTE.
    ASSERT_TRUE(set.locate(QStringLiteral("CODIGO"), 1));
    ASSERT_TRUE(set.deleteRow());
    // Modification refused by the unique CPF.
    ASSERT_TRUE(set.locate(QStringLiteral("CODIGO"), 2));
    // CPF 33333333333 already belongs to agent 3, so UQ_AGENTE_CPF refuses it.
    set.setValue(QStringLiteral("CPF"), QStringLiteral("33333333333"));
    set.setValue(QStringLiteral("NOME"), QStringLiteral("BRUNO 2"));
    ASSERT_TRUE(set.post());
    // Insertion refused by the type check.
    ASSERT_TRUE(set.append());
    set.setValue(QStringLiteral("NOME"), QStringLiteral("ERRADO"));
    // TIPO 9 is outside '0'..'8', so CK_AGENTE_TIPO refuses the insert.
    set.setValue(QStringLiteral("TIPO"), QStringLiteral("9"));
    ASSERT_TRUE(set.post());
    // 3 loaded rows minus the deleted one plus the appended one gives 3.
    ASSERT_EQ(set.rowCount(), 3);

    // All three changes are tried and all three are refused. The messages arrive as delete,
    // update, insert.
    EXPECT_EQ(set.applyUpdates(), 3);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages.at(0).toUpper().contains(QStringLiteral("FK_GESTOR_AGENTE"))) << messages.at(0).toStdString();
    EXPECT_TRUE(messages.at(1).toUpper().contains(QStringLiteral("UQ_AGENTE_CPF"))) << messages.at(1).toStdString();
    EXPECT_TRUE(messages.at(2).toUpper().contains(QStringLiteral("CK_AGENTE_TIPO"))) << messages.at(2).toStdString();

    // The deleted row is back and no longer pending.
    EXPECT_EQ(set.rowCount(), 4);
    ASSERT_TRUE(set.locate(QStringLiteral("CODIGO"), 1));
    EXPECT_EQ(set.updateStatus(), RowSet::UpdateStatus::Unmodified);
    EXPECT_EQ(set.value(QStringLiteral("NOME")).toString(), QStringLiteral("ANA"));
    // The others stay pending with what the user typed.
    ASSERT_TRUE(set.locate(QStringLiteral("CODIGO"), 2));
    EXPECT_EQ(set.updateStatus(), RowSet::UpdateStatus::Modified);
    EXPECT_EQ(set.value(QStringLiteral("CPF")).toString(), QStringLiteral("33333333333"));
    ASSERT_TRUE(set.locate(QStringLiteral("NOME"), QStringLiteral("ERRADO")));
    EXPECT_EQ(set.updateStatus(), RowSet::UpdateStatus::Inserted);
    // The insert never went through, so CODIGO keeps the default 0 and the typed TIPO stays as it
    // was.
    EXPECT_EQ(set.value(QStringLiteral("CODIGO")).toInt(), 0);
    EXPECT_EQ(set.value(QStringLiteral("TIPO")).toString(), QStringLiteral("9"));
    // Only the refused update and insert remain pending. The refused delete is no longer counted.
    EXPECT_EQ(set.changeCount(), 2);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCEPI_AGENTEPOLITICO")).toInt(), 3);
    EXPECT_EQ(committed(QStringLiteral("SELECT CPF FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 2")),
              QVariant("22222222222"));
}

TEST_F(RowSetTest, MaxErrorsStopsThePassAndLeavesTheRestPending)
{
    struct Case {
        int maxErrors;
        int rejected;
        int pendingAfter;
    };
    // With maxErrors 0, the pass stops at the first refusal and leaves all three rows pending.
    // With -1, both 9999 rows are refused, the 0201 row is written, and two remain pending.
    for (const Case &c : {Case{0, 1, 3}, Case{-1, 2, 2}}) {
        SCOPED_TRACE(c.maxErrors);
        // Removes any gestors above the two seeded ones that an earlier case may have written, so
        // each case starts from the same table.
        runElsewhere(QStringLiteral("DELETE FROM TCEPI_GESTOR WHERE CODIGO > 2"));
        RowSet set = RegisterSets::makeAuxSet(m_db, QStringLiteral("SELECT * FROM TCEPI_GESTOR ORDER BY CODIGO"),
                                              QStringLiteral("TCEPI_GESTOR"), {QStringLiteral("CODIGO")});
        ASSERT_TRUE(set.open());
        // Unit 9999 raises E_UNIDADE_BLOQUEADA from the BEFORE INSERT OR UPDATE trigger. 0201 is
        // accepted.
        for (const char *unit : {"9999", "9999", "0201"}) {
            ASSERT_TRUE(set.append());
            // This set has no default for CODIGO, so 0 is set by hand to let the BI trigger number
            // the row.
            set.setValue(QStringLiteral("CODIGO"), 0);
            set.setValue(QStringLiteral("CODIGO_AG"), 1);
            set.setValue(QStringLiteral("UNIDADE"), QString::fromLatin1(unit));
            ASSERT_TRUE(set.post());
        }
        EXPECT_EQ(set.applyUpdates(c.maxErrors), c.rejected);
        EXPECT_EQ(set.changeCount(), c.pendingAfter);
    }
}

TEST_F(RowSetTest, RejectionRollsBackTheSaveWithoutLosingChanges)
{
    QStringList messages;
    RowSet set = agents(&messages);
    ASSERT_TRUE(set.open());
    ASSERT_TRUE(set.locate(QStringLiteral("CODIGO"), 3));
    ASSERT_TRUE(set.deleteRow());
    ASSERT_TRUE(set.locate(QStringLiteral("CODIGO"), 2));
    set.setValue(QStringLiteral("EMAIL"), QStringLiteral("b@novo"));
    ASSERT_TRUE(set.post());
    ASSERT_TRUE(set.append());
    set.setValue(QStringLiteral("CPF"), QStringLiteral("55555555555"));
    set.setValue(QStringLiteral("NOME"), QStringLiteral("EDU"));
    // TIPO 9 makes this insert the single refused change among the four.
    set.setValue(QStringLiteral("TIPO"), QStringLiteral("9"));
    ASSERT_TRUE(set.post());
    ASSERT_TRUE(set.append());
    set.setValue(QStringLiteral("CPF"), QStringLiteral("66666666666"));
    set.setValue(QStringLiteral("NOME"), QStringLiteral("FABI"));
    ASSERT_TRUE(set.post());

    // saveChanges opens its own transaction here. One refusal rolls back the whole save, including
    // the changes the database accepted.
    SaveResult r = saveChanges(set);
    EXPECT_TRUE(r.ownTransaction);
    EXPECT_FALSE(r.committed);
    EXPECT_EQ(r.rejected, 1);
    EXPECT_EQ(messages.size(), 1);
    // Nothing reached the database, and every change is still pending.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCEPI_AGENTEPOLITICO")).toInt(), 3);
    EXPECT_EQ(committed(QStringLiteral("SELECT EMAIL FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 2")),
              QVariant("bruno@x"));
    // Pending changes are the delete of 3, the update of 2 and the inserts of EDU and FABI.
    EXPECT_EQ(set.changeCount(), 4);
    EXPECT_EQ(set.pendingCount(RowSet::UpdateStatus::Deleted), 1);
    ASSERT_TRUE(set.locate(QStringLiteral("NOME"), QStringLiteral("FABI")));
    EXPECT_EQ(set.updateStatus(), RowSet::UpdateStatus::Inserted);
    // After the rollback, FABI keeps the default 0 and no generated number.
    EXPECT_EQ(set.value(QStringLiteral("CODIGO")).toInt(), 0);
    // Agent 3 is still hidden in the set, because its delete is still pending.
    EXPECT_FALSE(set.locate(QStringLiteral("CODIGO"), 3));

    // Fix the refused row and save again.
    ASSERT_TRUE(set.locate(QStringLiteral("NOME"), QStringLiteral("EDU")));
    // TIPO 4 is within the CHECK range, so the retried save can succeed.
    set.setValue(QStringLiteral("TIPO"), QStringLiteral("4"));
    ASSERT_TRUE(set.post());
    r = saveChanges(set);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.committed);
    EXPECT_EQ(set.changeCount(), 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCEPI_AGENTEPOLITICO")).toInt(), 4);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 3")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT EMAIL FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 2")), QVariant("b@novo"));
    // The codes are checked only as above 3, because generator values are not rolled back in
    // Firebird, and the first save may already have used some.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCEPI_AGENTEPOLITICO WHERE NOME IN ('EDU', 'FABI') "
                                       "AND CODIGO > 3")).toInt(),
              2);
}

TEST_F(RowSetTest, OuterTransactionIsLeftToItsOwner)
{
    RowSet set = agents();
    ASSERT_TRUE(set.open());
    ASSERT_TRUE(set.locate(QStringLiteral("CODIGO"), 1));
    set.setValue(QStringLiteral("NOME"), QStringLiteral("ANA B"));
    ASSERT_TRUE(set.post());

    // An outer transaction started here means neither the guard nor saveChanges below owns the
    // transaction.
    ASSERT_TRUE(m_db.transaction());
    {
        TransactionGuard inner(m_db);
        EXPECT_FALSE(inner.ownsTransaction());
        // The save applies inside the outer transaction but commits nothing. hasAppliedJournal
        // shows that the applied changes are kept, so they can be confirmed or reverted later.
        const SaveResult r = saveChanges(set);
        EXPECT_FALSE(r.ownTransaction);
        EXPECT_FALSE(r.committed);
        EXPECT_EQ(r.rejected, 0);
        EXPECT_TRUE(set.hasAppliedJournal());
    }
    // The inner guard ended nothing: the outer transaction is still ours to roll back.
    EXPECT_TRUE(m_db.rollback());
    // After the outer rollback, revertApplied makes the applied change pending again, so
    // changeCount is back to 1.
    set.revertApplied();
    EXPECT_EQ(set.changeCount(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT NOME FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 1")), QVariant("ANA"));

    {
        // With no transaction open, this guard starts its own. Leaving the scope without commit
        // rolls it back.
        TransactionGuard guard(m_db);
        EXPECT_TRUE(guard.ownsTransaction());
        EXPECT_EQ(set.applyUpdates(), 0);
    } // no commit: rolled back
    // The guard's rollback undid the write, so the applied change is made pending again before the
    // final save.
    set.revertApplied();
    EXPECT_EQ(committed(QStringLiteral("SELECT NOME FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 1")), QVariant("ANA"));
    EXPECT_TRUE(saveChanges(set).committed);
    EXPECT_EQ(committed(QStringLiteral("SELECT NOME FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 1")), QVariant("ANA B"));
}

TEST_F(RowSetTest, RequiredFieldMakesThePostFail)
{
    QStringList postErrors;
    RowSet set = RegisterSets::makeAgenteSet(m_db);
    set.setPostErrorHandler([&postErrors](const QString &m) { postErrors.append(m); });
    // Both CODIGO and NOME must hold a value when a row is posted.
    set.setRequiredFields({QStringLiteral("CODIGO"), QStringLiteral("NOME")});
    set.setParameter(QStringLiteral("CODIGO"), 0);
    ASSERT_TRUE(set.open());
    ASSERT_TRUE(set.append());
    // An empty text counts as no value for a required field, so the post is refused with the
    // message checked below.
    set.setValue(QStringLiteral("NOME"), QStringLiteral(""));
    EXPECT_FALSE(set.post());
    ASSERT_EQ(postErrors.size(), 1);
    EXPECT_EQ(postErrors.at(0), QStringLiteral("Field 'NOME' must have a value"));
    EXPECT_EQ(set.lastError(), postErrors.at(0));
    // The row stays in Insert so it can be corrected. While it is unposted, applyUpdates refuses
    // and returns -1 instead of a rejection count.
    EXPECT_EQ(set.state(), RowSet::State::Insert);
    EXPECT_EQ(set.applyUpdates(), -1);

    set.setValue(QStringLiteral("NOME"), QStringLiteral("GIL"));
    // A null QVariant for CODIGO is missing too, while 0 below counts as a value.
    set.setValue(QStringLiteral("CODIGO"), QVariant());
    EXPECT_FALSE(set.post());
    EXPECT_EQ(postErrors.last(), QStringLiteral("Field 'CODIGO' must have a value"));
    set.setValue(QStringLiteral("CODIGO"), 0);
    EXPECT_TRUE(set.post());
    EXPECT_EQ(set.changeCount(), 1);
    // abc cannot be stored in the integer CODIGO, so setValue refuses it.
    EXPECT_FALSE(set.setValue(QStringLiteral("CODIGO"), QStringLiteral("abc")));
}

TEST_F(RowSetTest, IndexesAndFiltersWorkInMemory)
{
    RowSet set = RegisterSets::makeAuxSet(
        m_db, QStringLiteral("SELECT CODIGO, TIPO, NOME FROM TCEPI_AGENTEPOLITICO ORDER BY CODIGO"),
        QStringLiteral("TCEPI_AGENTEPOLITICO"), {QStringLiteral("CODIGO")});
    ASSERT_TRUE(set.open());
    // Three rows are added in memory after agents ANA (TIPO 1), BRUNO (3) and CARLA (5). They are
    // never applied.
    for (const auto &[tipo, nome] : {std::pair{"3", "ana"}, std::pair{"1", "bia"}, std::pair{"3", "Caio"}}) {
        ASSERT_TRUE(set.append());
        set.setValue(QStringLiteral("TIPO"), QString::fromLatin1(tipo));
        set.setValue(QStringLiteral("NOME"), QString::fromLatin1(nome));
        ASSERT_TRUE(set.post());
    }
    auto names = [&set] {
        QStringList out;
        for (int r = 0; r < set.rowCount(); ++r)
            out << set.value(r, set.fieldIndex(QStringLiteral("NOME"))).toString();
        return out;
    };
    struct Case {
        QList<RowSet::SortField> index;
        QStringList expected;
    };
    const QString T = QStringLiteral("TIPO"), N = QStringLiteral("NOME");
    // As the expected lists show, the first flag reverses the order and the second ignores case.
    // In the last case, TIPO 1 gives bia, ANA, TIPO 3 gives Caio, BRUNO, ana, and TIPO 5 gives
    // CARLA.
    const Case cases[] = {
        {{{N, false, true}}, {"ANA", "ana", "bia", "BRUNO", "Caio", "CARLA"}},
        {{{N, true, false}}, {"bia", "ana", "Caio", "CARLA", "BRUNO", "ANA"}},
        // stable: rows of equal TIPO keep their natural order
        {{{T, true, false}}, {"CARLA", "BRUNO", "ana", "Caio", "ANA", "bia"}},
        {{{T, false, false}, {N, true, true}}, {"bia", "ANA", "Caio", "BRUNO", "ana", "CARLA"}},
    };
    for (const Case &c : cases) {
        set.setIndex(c.index);
        EXPECT_EQ(names(), c.expected);
    }
    set.clearIndex();
    // Without an index, rows return to their natural order: the loaded rows, then the appended
    // ones.
    EXPECT_EQ(names(), (QStringList{"ANA", "BRUNO", "CARLA", "ana", "bia", "Caio"}));

    // Only rows with TIPO 3 are shown: BRUNO, ana and Caio.
    set.setFilter(T, QStringLiteral("3"));
    EXPECT_EQ(names(), (QStringList{"BRUNO", "ana", "Caio"}));
    // locate searches only rows that pass the filter, so bia, with TIPO 1, is not found.
    EXPECT_FALSE(set.locate(N, QStringLiteral("bia")));
    // The predicate replaces the TIPO filter, because CARLA, with TIPO 5, shows up again.
    set.setFilter([](const QSqlRecord &r) {
        return r.value(QStringLiteral("NOME")).toString().startsWith(u'C', Qt::CaseInsensitive);
    });
    EXPECT_EQ(names(), (QStringList{"CARLA", "Caio"}));
    set.clearFilter();
    ASSERT_TRUE(set.locate(N, QStringLiteral("CARLA")));
    ASSERT_TRUE(set.deleteRow());
    EXPECT_EQ(names(), (QStringList{"ANA", "BRUNO", "ana", "bia", "Caio"}));
    // Three in-memory inserts plus the delete of the loaded CARLA row.
    EXPECT_EQ(set.changeCount(), 4);
    // Nothing of this went to the database until applied.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCEPI_AGENTEPOLITICO")).toInt(), 3);

    // cancelUpdates drops the inserts and brings CARLA back, leaving exactly the three loaded
    // rows.
    set.cancelUpdates();
    EXPECT_EQ(names(), (QStringList{"ANA", "BRUNO", "CARLA"}));
    EXPECT_EQ(set.changeCount(), 0);
}

TEST_F(RowSetTest, InsertGoesBeforeTheCurrentRowAndCancelRemovesIt)
{
    RowSet set = agents();
    ASSERT_TRUE(set.open());
    ASSERT_TRUE(set.locate(QStringLiteral("CODIGO"), 2));
    // The new row takes position 1, and agent 2 moves down to row 2.
    ASSERT_TRUE(set.insert());
    EXPECT_EQ(set.position(), 1);
    EXPECT_EQ(set.rowCount(), 4);
    EXPECT_EQ(set.value(2, 0).toInt(), 2);
    // Cancelling the unposted insert removes it and returns the cursor to agent 2, with nothing
    // pending.
    set.cancel();
    EXPECT_EQ(set.rowCount(), 3);
    EXPECT_EQ(set.value(QStringLiteral("CODIGO")).toInt(), 2);
    EXPECT_EQ(set.changeCount(), 0);

    ASSERT_TRUE(set.edit());
    set.setValue(QStringLiteral("NOME"), QStringLiteral("Z"));
    EXPECT_TRUE(set.next()); // moving posts the edit
    EXPECT_EQ(set.changeCount(), 1);
    ASSERT_TRUE(set.prior());
    EXPECT_EQ(set.value(QStringLiteral("NOME")).toString(), QStringLiteral("Z"));
    // cancelUpdates reverts the posted edit, so the row shows the value read from the database
    // again.
    set.cancelUpdates();
    EXPECT_EQ(set.value(QStringLiteral("NOME")).toString(), QStringLiteral("BRUNO"));
}

} // namespace
