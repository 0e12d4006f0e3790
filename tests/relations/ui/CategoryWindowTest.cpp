/*
 * Tests for the category relations window, run against a fixture database. Each test writes the
 * sub-element list, or leaves it out, then builds the window and drives its grid with keys, typed
 * cells and the grid menu. It then checks the grid cells, the messages taken from the dialog
 * recorder, and TABCATEC after Salvar or Cancelar. Pickers are driven by a whenShown callback that
 * is registered before the F2 press that opens them, so the callback runs while the picker is up.
 */
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "RelationWindowsFixture.h"
#include "widgets/ListGrid.h"
#include "relations/ui/CodePicker.h"
#include "relations/ui/RelationGrid.h"
#include "relations/ui/CategoryRelationsWindow.h"

namespace {

class CategoryWindow : public RelationWindowsTest {
protected:
    // Each TABCATEC row comes back as "CATEC|COD_TCE", ordered by category, so a category with no
    // code ends in a bare "|".
    QStringList categories() { return rows("SELECT CATEC, COD_TCE FROM TABCATEC ORDER BY CATEC"); }
    // The recorder entry left by a successful Salvar, in the recorder's "kind|title|text" form.
    const QString Saved = "message|TCE-RR [SAGRES 2014]|Arquivos alterados com sucesso!";
};

} // namespace

TEST_F(CategoryWindow, PickingGivesTheCodeToTheWholeElementAndSubElement)
{
    // The list is written before the window is built. The last test shows that a window opened
    // without it leaves descriptions empty.
    writeSubList();
    CategoryRelationsWindow w(context());
    present(w);
    EXPECT_EQ(w.windowTitle(), "Relacionamento das Categorias Econômicas - SAGRES");
    // Used by commitments on budget cards, or as the previous year's category.
    EXPECT_EQ(listedRows(w.grid()),
              (QStringList{"3.3.90.30.01|30|01|COMBUSTIVEIS||", "3.3.90.30.91|30|01|COMBUSTIVEL DE AVIACAO|3.3.90.30.001|COMBUSTIVEIS E LUBRIFICANTES",
                           "3.3.90.77.01|77|01|SEM ELEMENTO NA LISTA||"}));
    QStringList listed;
    QString status;
    int current = -1;
    // Records what the picker opened with, then searches by code "02". That search narrows element
    // 30's two entries down to 022, which Return then picks.
    whenShown<SubElementPicker>([&](SubElementPicker *p) {
        listed = listedRows(p->grid());
        status = p->lblStatus()->text();
        current = p->list().rows().position();
        p->edCodigo()->setText("02");
        p->btnPesquisa()->click();
        EXPECT_EQ(listedRows(p->grid()), QStringList{"30|022|MATERIAL DE LIMPEZA"});
        QTest::keyClick(p->grid(), Qt::Key_Return);
    });
    // Row 0 is still current, so F2 opens the picker for 3.3.90.30.01.
    QTest::keyClick(w.grid(), Qt::Key_F2);
    EXPECT_EQ(listed, (QStringList{"30|001|COMBUSTIVEIS E LUBRIFICANTES", "30|022|MATERIAL DE LIMPEZA"}));
    EXPECT_EQ(status, "3.3.90.30.01 - ELEMENTO (30)  COMBUSTIVEIS");
    EXPECT_EQ(current, 0); // the host's sub-element 01 is the list's 001
    EXPECT_EQ(cell(w.grid(), 0, 4), "3.3.90.30.022");
    EXPECT_EQ(cell(w.grid(), 0, 5), "MATERIAL DE LIMPEZA");
    w.btnSalvar()->click();
    EXPECT_EQ(takeMessages(), QStringList{Saved});
    // The later row of the pair wins, and an unlisted category of the pair follows.
    EXPECT_EQ(categories(), (QStringList{"3.3.90.30.01|3.3.90.30.001", "3.3.90.30.91|3.3.90.30.001",
                                         "3.3.90.39.05|", "3.3.90.77.01|", "3.3.91.30.01|3.3.90.30.001"}));
}

TEST_F(CategoryWindow, TypedCodesClearingAndCancelling)
{
    writeSubList();
    CategoryRelationsWindow w(context());
    present(w);
    // The nine digits are masked into 3.3.90.77.009. That code is not in the list, so a warning is
    // raised, but the cell still keeps the typed code.
    typeInCell(w.grid(), 2, 4, "339077009");
    EXPECT_EQ(takeMessages(),
              QStringList{"message|Atenção|Categorias Econômicas não encontrada na tabela do TCE-PI!"});
    EXPECT_EQ(cell(w.grid(), 2, 4), "3.3.90.77.009");
    // 3.3.90.30.022 is in the list, so no message appears and the description column fills in.
    typeInCell(w.grid(), 1, 4, "339030022");
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(cell(w.grid(), 1, 5), "MATERIAL DE LIMPEZA");
    w.grid()->setCurrentIndex(w.grid()->model()->index(1, 0));
    // The first action of the grid menu clears both the code and the description of the current
    // row.
    w.menuGrid()->actions().first()->trigger();
    EXPECT_EQ(cell(w.grid(), 1, 4), "");
    EXPECT_EQ(cell(w.grid(), 1, 5), "");
    // Nothing reaches the table until "&Salvar".
    EXPECT_EQ(single("SELECT COD_TCE FROM TABCATEC WHERE CATEC = '3.3.90.30.91'").toString(), "3.3.90.30.001");
    w.btnCancelar()->click();
    // After Cancelar the table is back to the fixture's own values, and only 3.3.90.30.91 holds a
    // code.
    EXPECT_EQ(categories(), (QStringList{"3.3.90.30.01|", "3.3.90.30.91|3.3.90.30.001", "3.3.90.39.05|",
                                         "3.3.90.77.01|", "3.3.91.30.01|"}));
}

// A code not typed to its end is refused with its reason when the user
// clicks another row, and the cell keeps its code.
TEST_F(CategoryWindow, AnIncompleteCodeIsRefusedWithItsReason)
{
    writeSubList();
    CategoryRelationsWindow w(context());
    present(w);
    // Drops any messages raised while opening, so only the refusal is checked below.
    takeMessages();
    const QModelIndex at = w.grid()->model()->index(1, 4);
    const QString before = cell(w.grid(), 1, 4);
    w.grid()->setFocus(Qt::OtherFocusReason);
    w.grid()->setCurrentIndex(at);
    // Row 1 is made current and its cell is opened for editing. Processing events lets the
    // delegate's line editor appear as the cell's index widget.
    w.grid()->edit(at);
    QApplication::processEvents();
    auto *editor = qobject_cast<QLineEdit *>(w.grid()->indexWidget(at));
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    editor->home(false);
    // Clears the cell, then types four digits from the start, so the mask leaves the rest as
    // underscores (3.3.90.__.___).
    QTest::keyClicks(editor, "3390");
    const QString typed = editor->displayText();
    // Clicking row 2 is what commits the editor and triggers the check of the incomplete code.
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {},
                      w.grid()->visualRect(w.grid()->model()->index(2, 4)).center());
    QApplication::processEvents();
    QApplication::processEvents();
    // The refusal does not stop the move to the clicked row.
    EXPECT_EQ(w.grid()->currentIndex().row(), 2);
    EXPECT_EQ(typed, "3.3.90.__.___");
    EXPECT_EQ(takeMessages(),
              QStringList{"message|TCE-RR [SAGRES 2014]|" + TextCellDelegate::incompleteCodeMessage(typed)});
    EXPECT_EQ(cell(w.grid(), 1, 4), before);
}

TEST_F(CategoryWindow, AnElementOutsideTheListOpensTheWholeList)
{
    writeSubList();
    CategoryRelationsWindow w(context());
    present(w);
    // Moves the window's rows to row 2, 3.3.90.77.01, whose element 77 has no entries in the list,
    // and reloads the grid to match.
    w.editor().rows().seek(2);
    w.grid()->reload();
    QStringList whole, searched;
    // With no entries for element 77, the picker shows all 3 list rows. Searching "servicos" finds
    // nothing, and Voltar leaves the code cell empty.
    whenShown<SubElementPicker>([&](SubElementPicker *p) {
        whole = listedRows(p->grid());
        p->edDescricao()->setText("servicos");
        p->btnPesquisa()->click();
        searched = listedRows(p->grid());
        p->btnVoltar()->click();
    });
    QTest::keyClick(w.grid(), Qt::Key_F2);
    EXPECT_EQ(whole.size(), 3);
    EXPECT_TRUE(searched.isEmpty());
    EXPECT_EQ(cell(w.grid(), 2, 4), "");
    // The save rewrites every listed row, changed or not.
    run("UPDATE TABCATEC SET COD_TCE = '3.3.91.30.999' WHERE CATEC = '3.3.91.30.01'");
    w.btnSalvar()->click();
    EXPECT_EQ(takeMessages(), QStringList{Saved});
    // The value changed behind the window is replaced by the code the window loaded for that row.
    EXPECT_EQ(single("SELECT COD_TCE FROM TABCATEC WHERE CATEC = '3.3.91.30.01'").toString(), "3.3.90.30.001");
}

TEST_F(CategoryWindow, WithoutTheListDescriptionsStayEmptyAndThePickerSaysSo)
{
    CategoryRelationsWindow w(context());
    present(w);
    EXPECT_EQ(cell(w.grid(), 1, 5), "");
    // With no list there is nothing to check the typed code against, so no warning is raised.
    typeInCell(w.grid(), 0, 4, "339030099");
    EXPECT_TRUE(takeMessages().isEmpty());
    // The picker opens with no rows. Ajuda and Ok are clicked, after which the recorder holds the
    // two ATENÇÃO messages checked below.
    whenShown<SubElementPicker>([&](SubElementPicker *p) {
        EXPECT_EQ(p->grid()->model()->rowCount(), 0);
        p->btnAjuda()->click();
        p->btnOk()->click();
    });
    QTest::keyClick(w.grid(), Qt::Key_F2);
    EXPECT_EQ(takeMessages(),
              (QStringList{"message|ATENÇÃO|Arquivo XML não encontrado, faça o Download do Módulo:\r\rArquivos "
                           "Auxiliares (Tabdef)\r\rInstale a Atualização ",
                           "message|ATENÇÃO|Atulize o Arquivo XML, faça o Download do Módulo:\r\rArquivos Auxiliares "
                           "(Tabdef)\r\rInstale o Aplicativo "}));
    // OK on an empty list changes nothing.
    EXPECT_EQ(cell(w.grid(), 0, 4), "3.3.90.30.099");
}
