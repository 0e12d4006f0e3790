/*
 * Tests for the entity codes window, whose grid lists each TABEMPRESA row as entity, name,
 * CODAUDESP and CODLO_TCE. The tests cover typed codes, checking a typed unit code against the
 * unit list, and saving while the CADCLI locks are cleared and then restored. They also check that
 * a failed save is rolled back with the edits kept, that a row changed by someone else is not
 * overwritten, and that the unit search window fills the unit code. Host triggers created with
 * run() make the database refuse updates under the conditions each test needs.
 */
#include <QPushButton>
#include <QRadioButton>

#include "RelationWindowsFixture.h"
#include "widgets/BackdropHost.h"
#include "widgets/ListGrid.h"
#include "relations/EntityCodes.h"
#include "relations/ui/EntityCodesWindow.h"
#include "relations/ui/BudgetUnitSearchWindow.h"

namespace {

class EntityCodesWindowTest : public RelationWindowsTest {
protected:
    // The TRAVA and TRAVADIARIO of each CADCLI row, as "TRAVA|TRAVADIARIO" joined by ";". The
    // single fixture row gives "2014-03-31|" before any change.
    QString locks() { return rows("SELECT TRAVA, TRAVADIARIO FROM CADCLI").join(";"); }
    QStringList entities() { return rows("SELECT EMPRESA, CODAUDESP, CODLO_TCE FROM TABEMPRESA ORDER BY EMPRESA"); }
};

} // namespace

TEST_F(EntityCodesWindowTest, TypedCodesAreSavedWithTheLocksSuspendedAndRestored)
{
    EntityCodesWindow w(context());
    present(w);
    EXPECT_EQ(w.windowTitle(), "Relacionamento das Entidades Contábeis (ZELT - SAGRES)");
    EXPECT_EQ(listedRows(w.grid()), (QStringList{"1|PREFEITURA|101|020100", "3|FUNDO DE SAUDE|103|",
                                                 "100|CONSORCIO||"}));
    EXPECT_EQ(w.rows().position(), 0);
    // A host trigger that refuses entity changes while posting is locked.
    run("CREATE EXCEPTION E_TRAVADO 'Periodo travado'");
    // The trigger raises whenever TRAVA is set, so a save that passes proves the lock was cleared
    // while the rows were updated.
    run("CREATE TRIGGER TABEMPRESA_TRAVA FOR TABEMPRESA BEFORE UPDATE AS BEGIN "
        "IF ((SELECT TRAVA FROM CADCLI) IS NOT NULL) THEN EXCEPTION E_TRAVADO; END");

    typeInCell(w.grid(), 2, 2, "1000");
    // Hostile text typed into the unit code is looked up as a value, found in
    // no unit, and refused.
    typeInCell(w.grid(), 2, 3, "0';--x");
    EXPECT_EQ(takeMessages(),
              QStringList{"message|TCE-RR [SAGRES 2014]|" + EntityCodes::unknownUnitMessage("0';--x")});
    QTest::keyClick(w.grid(), Qt::Key_Insert);
    w.grid()->setCurrentIndex(w.grid()->model()->index(2, 0));
    // Insert and Down on the last row add no row: the grid keeps its three entities.
    QTest::keyClick(w.grid(), Qt::Key_Down);
    EXPECT_EQ(w.grid()->model()->rowCount(), 3);
    w.btnOk()->click();
    EXPECT_EQ(takeMessages(), QStringList{"message|TCE-RR [SAGRES 2014]|Informações Salvas com Sucesso!"});
    EXPECT_EQ(entities(), (QStringList{"1|101|020100", "3|103|", "100|1000|"}));
    // TRAVA is back to its fixture value and TRAVADIARIO stays empty.
    EXPECT_EQ(locks(), "2014-03-31|");

    // Both locks set: both come back; a save with nothing pending still succeeds.
    run("UPDATE CADCLI SET TRAVA = '2014-02-28', TRAVADIARIO = '2014-01-31'");
    w.btnOk()->click();
    EXPECT_EQ(takeMessages(), QStringList{"message|TCE-RR [SAGRES 2014]|Informações Salvas com Sucesso!"});
    EXPECT_EQ(locks(), "2014-02-28|2014-01-31");
}

// A unit code typed in the grid must be one of the unit list; one that is
// not is refused with its reason and never saved.
TEST_F(EntityCodesWindowTest, ATypedUnitMustBeInTheUnitList)
{
    EntityCodesWindow w(context());
    present(w);
    takeMessages();
    const struct {
        QString typed;
        bool taken;
    } cases[] = {{"XYZ1234", false}, {"0201", false}, {"020100", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeInCell(w.grid(), 1, 3, c.typed);
        EXPECT_EQ(takeMessages(), c.taken ? QStringList()
                                          : QStringList{"message|TCE-RR [SAGRES 2014]|"
                                                        + EntityCodes::unknownUnitMessage(c.typed)});
        EXPECT_EQ(cell(w.grid(), 1, 3), c.taken ? c.typed : QString());
    }
    w.btnOk()->click();
    EXPECT_EQ(takeMessages(), QStringList{"message|TCE-RR [SAGRES 2014]|Informações Salvas com Sucesso!"});
    // The row-2 edits are kept until OK, which writes 020100 for entity 3.
    EXPECT_EQ(entities(), (QStringList{"1|101|020100", "3|103|020100", "100||"}));
}

TEST_F(EntityCodesWindowTest, AFailedSaveKeepsTheLocksAndTheEdits)
{
    run("CREATE EXCEPTION E_RECUSA 'Codigo recusado'");
    // This trigger fails only row 1's update (999), after row 0's update (555) has been sent, so
    // the test checks that row 0's change is undone too.
    run("CREATE TRIGGER TABEMPRESA_RECUSA FOR TABEMPRESA BEFORE UPDATE AS BEGIN "
        "IF (NEW.CODAUDESP = 999) THEN EXCEPTION E_RECUSA; END");
    run("UPDATE CADCLI SET TRAVA = '2014-02-28', TRAVADIARIO = '2014-01-31'");
    EntityCodesWindow w(context());
    present(w);
    typeInCell(w.grid(), 0, 2, "555");
    typeInCell(w.grid(), 1, 2, "999");
    w.btnOk()->click();
    const QStringList shown = takeMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith("message|TCE-RR [SAGRES 2014]|Não Foi Possivel Salvar o Relacionamento:\r\n"));
    EXPECT_TRUE(shown.first().contains("Codigo recusado")) << shown.first().toStdString();
    // Nothing of the pass is kept, the locks were never left cleared.
    EXPECT_EQ(entities(), (QStringList{"1|101|020100", "3|103|", "100||"}));
    EXPECT_EQ(locks(), "2014-02-28|2014-01-31");
    EXPECT_TRUE(w.isVisible());
    // The grid still shows every typed audit code, so the user can correct them and save again.
    EXPECT_EQ(column(w.grid(), 2), (QStringList{"555", "999", ""}));

    // Corrected, the same edits are saved.
    typeInCell(w.grid(), 1, 2, "103");
    w.btnOk()->click();
    EXPECT_EQ(takeMessages(), QStringList{"message|TCE-RR [SAGRES 2014]|Informações Salvas com Sucesso!"});
    EXPECT_EQ(entities(), (QStringList{"1|555|020100", "3|103|", "100||"}));
    EXPECT_EQ(locks(), "2014-02-28|2014-01-31");
}

TEST_F(EntityCodesWindowTest, AnEntityChangedMeanwhileIsNotOverwritten)
{
    EntityCodesWindow w(context());
    present(w);
    typeInCell(w.grid(), 0, 2, "555");
    // Changes entity 1 in the database after the window has loaded it. The save must then refuse
    // rather than write 555 over 777.
    run("UPDATE TABEMPRESA SET CODAUDESP = 777 WHERE EMPRESA = 1");
    w.btnOk()->click();
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_TRUE(dialogs.calls.first().text.startsWith("Não Foi Possivel Salvar o Relacionamento:"));
    EXPECT_EQ(single("SELECT CODAUDESP FROM TABEMPRESA WHERE EMPRESA = 1").toInt(), 777);
}

TEST_F(EntityCodesWindowTest, TheUnitSearchFillsOrEmptiesTheUnitCode)
{
    EntityCodesWindow w(context());
    present(w);
    // The search lists units, selects the row whose code is 020200 and confirms.
    // pesquisarUnidade(1) makes this apply to grid row 1.
    whenShown<BudgetUnitSearchWindow>([](BudgetUnitSearchWindow *search) {
        search->btnPesquisar()->click();
        const QStringList listed = listedRows(search->grid());
        for (int r = 0; r < listed.size(); ++r)
            if (listed.at(r).startsWith("020200|"))
                search->grid()->selectRow(r);
        search->btnOk()->click();
    });
    w.pesquisarUnidade(1);
    // Leaving the search with Voltar for row 0 empties that row's unit code, which was 020100.
    whenShown<BudgetUnitSearchWindow>([](BudgetUnitSearchWindow *search) { search->btnVoltar()->click(); });
    w.pesquisarUnidade(0);
    EXPECT_EQ(column(w.grid(), 3), (QStringList{"", "020200", ""}));
    w.btnOk()->click();
    EXPECT_EQ(entities(), (QStringList{"1|101|", "3|103|020200", "100||"}));

    // Voltar drops unsaved edits.
    typeInCell(w.grid(), 0, 2, "42");
    w.btnVoltar()->click();
    EXPECT_EQ(single("SELECT CODAUDESP FROM TABEMPRESA WHERE EMPRESA = 1").toInt(), 101);
}
