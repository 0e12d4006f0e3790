/*
 * Tests the revenue relations window in its Receita and Deducao modes, the revenue code picker it
 * opens with F2, and the main window commands that open the relationship windows. Each test builds
 * a window on the fixture's context, presents it, and checks grid rows, labels, the stored RECDIS
 * or RECORC_DEDUCOES values and the messages recorded by the scripted dialogs. Inside a modal
 * picker, the test acts through a whenShown callback, which must be registered before the key that
 * opens the picker. Without a written revenue list the window shows no classification button and
 * reports missing or damaged files as messages.
 */
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "RelationWindowsFixture.h"
#include "widgets/BackdropHost.h"
#include "widgets/ListGrid.h"
#include "app/ui/MainWindow.h"
#include "relations/ui/CodePicker.h"
#include "relations/ui/RevenueRelationsWindow.h"
#include "relations/ui/EntityCodesWindow.h"
#include "relations/ui/CategoryRelationsWindow.h"
#include "app/ui/RegisteredWindows.h"

namespace {

class RevenueWindow : public RelationWindowsTest {
protected:
    // Each row reads "FICHA|COD_TCE|EXP_TCE", with NULL and empty codes both shown as empty, as
    // the expected lists below rely on.
    QStringList cards() { return rows("SELECT FICHA, COD_TCE, EXP_TCE FROM RECDIS ORDER BY FICHA"); }
    // Each save, including the one the window makes on opening, records this message.
    const QString Saved = "message|TCE-RR [SAGRES 2014]|Informações Salvas Com Sucesso!";
    // FICHA of the grid's rows.
    static QStringList fichas(RevenueRelationsWindow &w) { return column(w.grid(), 3); }
    // The window shown, on the row of card 104 (revenue 1721.01.02).
    void presentAtCard104(RevenueRelationsWindow &w)
    {
        present(w);
        // Drops the save message from opening so the test sees only messages that come later.
        takeMessages();
        // Row 3 of the listed cards 101, 102, 103, 104 and 106 is card 104; reload makes the grid
        // show the moved current row.
        w.editor().rows().seek(3);
        w.grid()->reload();
    }
};

} // namespace

TEST_F(RevenueWindow, OpeningFillsAndCutsCodesAndSavesAtOnce)
{
    writeRevenueList();
    RevenueRelationsWindow w(context(), RevenueRelationsWindow::Mode::Receita);
    present(w);
    EXPECT_EQ(w.windowTitle(), "Relacionamento da Receita Orçamentária");
    EXPECT_EQ(w.pages()->count(), 1);
    // The combo holds the consolidated entry plus entities 1, 3 and 100, which makes four items.
    EXPECT_EQ(w.cbEntidade()->itemText(0), "00 - CONSOLIDADO");
    EXPECT_EQ(w.cbEntidade()->count(), 4);
    EXPECT_EQ(w.cbEntidade()->itemText(3), "100 - CONSORCIO");
    EXPECT_EQ(takeMessages(), QStringList{Saved});
    EXPECT_TRUE(w.lblAviso()->isVisible());
    EXPECT_EQ(w.lblAviso()->text(), "Algumas Receitas foram Corrigidas Automáticamente, Clique em \"Salvar\"");
    // A NULL code takes eight digits of the revenue code, a dotted one its own
    // first eight digits; an empty one is left for the classification.
    EXPECT_EQ(cards(), (QStringList{"101|11120200|S", "102||N", "103|17213300|S", "104|17210102|S", "105||N",
                                    "106|13250100|S", "107||N"}));
    // Five of the seven cards in the script appear as rows.
    EXPECT_EQ(listedRows(w.grid()).size(), 5);
    EXPECT_TRUE(w.btnClassificacao()->isVisible());
    // The status line shows the current first row, card 101, with the list's description of its
    // code.
    EXPECT_EQ(w.lblStatus()->text(), "TCE-PI:                  11120200  IMPOSTO PREDIAL");
    // Highlights: empty, and a code whose digits the list does not hold.
    const int c = 1;
    QStringList missing;
    for (int r = 0; r < w.grid()->model()->rowCount(); ++r)
        if (w.grid()->model()->data(w.grid()->model()->index(r, c), Qt::BackgroundRole).value<QColor>()
                == RelationGrid::missingCell()
            || w.grid()->model()->data(w.grid()->model()->index(r, c), Qt::BackgroundRole).value<QColor>()
                   == RelationGrid::missingCurrentCell())
            missing << cell(w.grid(), r, 3);
    // 102 has no code, and 103's "17213300" is missing from the list, which holds that code only
    // in the dotted form "1721.33.00".
    EXPECT_EQ(missing, (QStringList{"102", "103"}));

    // Classification fills 102 from its revenue 1325.01.00 as "13250100", which the list holds,
    // and the click on Salvar stores it.
    w.btnClassificacao()->click();
    w.btnSalvar()->click();
    EXPECT_EQ(takeMessages(), QStringList{Saved});
    EXPECT_EQ(single("SELECT COD_TCE FROM RECDIS WHERE FICHA = 102").toString(), "13250100");
}

TEST_F(RevenueWindow, FilterSelectsTheEntityByItsNumber)
{
    writeRevenueList();
    RevenueRelationsWindow w(context(), RevenueRelationsWindow::Mode::Receita);
    present(w);
    takeMessages();
    // Combo index 2 is entity 3, whose only card is 103; index 3 is entity 100 with card 106;
    // index 0 lists all five cards again.
    w.cbEntidade()->setCurrentIndex(2);
    w.btnFiltrar()->click();
    EXPECT_EQ(fichas(w), QStringList{"103"});
    w.cbEntidade()->setCurrentIndex(3);
    w.btnFiltrar()->click();
    EXPECT_EQ(fichas(w), QStringList{"106"});
    w.cbEntidade()->setCurrentIndex(0);
    w.btnFiltrar()->click();
    EXPECT_EQ(fichas(w).size(), 5);
    // Each filter run records one save message, which makes three for three clicks.
    EXPECT_EQ(takeMessages(), (QStringList{Saved, Saved, Saved}));
}

TEST_F(RevenueWindow, MarkingAllAndTypedCodes)
{
    RevenueRelationsWindow w(context(), RevenueRelationsWindow::Mode::Receita);
    present(w);
    // Without the list nothing is classified and only empty codes are missing.
    EXPECT_FALSE(w.btnClassificacao()->isVisible());
    EXPECT_EQ(w.lblStatus()->text(), "TCE-PI: ");
    takeMessages();
    w.btnDesmarcarTodos()->click();
    // Unmarking all leaves the current row at the last of the five rows.
    EXPECT_EQ(w.editor().rows().position(), 4);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(w.grid()->model()->data(w.grid()->model()->index(r, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // The four cards with EXP_TCE 'S' are still 'S' in the table after unmarking.
    EXPECT_EQ(single("SELECT COUNT(*) FROM RECDIS WHERE EXP_TCE = 'S'").toInt(), 4);
    w.marcarTodosItens(true);
    // Marking all saves, which records one message, and returns to the first row; all five listed
    // cards then hold 'S'.
    EXPECT_EQ(w.editor().rows().position(), 0);
    EXPECT_EQ(takeMessages(), QStringList{Saved});
    EXPECT_EQ(single("SELECT COUNT(*) FROM RECDIS WHERE EXP_TCE = 'S' AND EXTRA = 'N' AND FICHA <> 107").toInt(), 5);

    // A typed code with SQL metacharacters is stored as typed.
    typeInCell(w.grid(), 0, 1, "1'); DELETE --");
    w.btnSalvar()->click();
    EXPECT_EQ(takeMessages(), QStringList{Saved});
    EXPECT_EQ(single("SELECT COD_TCE FROM RECDIS WHERE FICHA = 101").toString(), "1'); DELETE --");
    // The count still being 7 shows that the typed text was stored as data and did not run as a
    // statement.
    EXPECT_EQ(single("SELECT COUNT(*) FROM RECDIS").toInt(), 7);
}

TEST_F(RevenueWindow, F2PicksACodeStartingWithTheRevenueCode)
{
    writeRevenueList();
    RevenueRelationsWindow w(context(), RevenueRelationsWindow::Mode::Receita);
    presentAtCard104(w);
    QStringList listed;
    QString preset, status, title;
    // The callback runs while the modal picker is open, so it is registered before the F2 that
    // opens the picker.
    whenShown<RevenueCodePicker>([&](RevenueCodePicker *p) {
        preset = p->edCodigo()->text();
        title = p->lblTitulo()->text();
        status = p->lblStatus()->text();
        listed = listedRows(p->grid());
        p->edDescricao()->setText("pontos");
        p->btnPesquisa()->click();
        // The description search for "pontos" narrows the list to the dotted entry, and Return
        // accepts it.
        EXPECT_EQ(listedRows(p->grid()), QStringList{"1721.33.00|CODIGO COM PONTOS"});
        QTest::keyClick(p->grid(), Qt::Key_Return);
    });
    QTest::keyClick(w.grid(), Qt::Key_F2);
    // The preset is the first four digits of card 104's revenue code 1721.01.02, and the list
    // shows only the entries that start with them.
    EXPECT_EQ(preset, "1721");
    EXPECT_EQ(title, "Código da Receita Orçamentária");
    EXPECT_EQ(status, "1721.01.02 - COTA-PARTE DO FPM");
    EXPECT_EQ(listed, (QStringList{"17210102|COTA-PARTE DO FPM", "1721.33.00|CODIGO COM PONTOS"}));
    // The picked code reaches row 3, column 1 of the grid; leaving with Voltar then leaves the
    // stored code "17210102" unchanged.
    EXPECT_EQ(cell(w.grid(), 3, 1), "1721.33.00");
    w.btnVoltar()->click();
    EXPECT_EQ(single("SELECT COD_TCE FROM RECDIS WHERE FICHA = 104").toString(), "17210102");
}

// The caret sits after the preset code: what the user types goes on from it.
TEST_F(RevenueWindow, TypingInThePickerGoesOnFromThePresetCode)
{
    writeRevenueList();
    RevenueRelationsWindow w(context(), RevenueRelationsWindow::Mode::Receita);
    presentAtCard104(w);
    QString typed;
    QStringList listed;
    whenShown<RevenueCodePicker>([&](RevenueCodePicker *p) {
        QWidget *focused = QApplication::focusWidget();
        // The code field has focus when the picker opens, so the keys typed here go on from the
        // preset "1721".
        EXPECT_EQ(focused, p->edCodigo());
        QTest::keyClicks(focused ? focused : p->edCodigo(), ".33");
        typed = p->edCodigo()->text();
        // Space on the focused search button runs the search for "1721.33", which leaves only the
        // dotted entry.
        QTest::keyClick(p->btnPesquisa(), Qt::Key_Space);
        listed = listedRows(p->grid());
        p->btnVoltar()->click();
    });
    QTest::keyClick(w.grid(), Qt::Key_F2);
    EXPECT_EQ(typed, "1721.33");
    EXPECT_EQ(listed, QStringList{"1721.33.00|CODIGO COM PONTOS"});
}

TEST_F(RevenueWindow, DeductionsPickFromCodesBeginningWithNine)
{
    writeRevenueList();
    RevenueRelationsWindow w(context(), RevenueRelationsWindow::Mode::Deducao);
    present(w);
    // In deduction mode, opening records no save message.
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(w.windowTitle(), "Relacionamento das Receitas de Dedução");
    EXPECT_EQ(w.pages()->tabText(0), "RECEITA DE DEDUÇÃO");
    // Each row reads code, revenue code shown with a leading 9 in place of its first digit, FICHA
    // and name; card 104 has no code yet.
    EXPECT_EQ(listedRows(w.grid()), (QStringList{"|9721.01.02|104|COTA-PARTE DO FPM",
                                                 "917213300|9721.33.00|103|TRANSFERENCIAS DO SUS"}));
    bool codeEnabled = true;
    QStringList listed;
    whenShown<RevenueCodePicker>([&](RevenueCodePicker *p) {
        // The code field is disabled in this mode, and the list holds only the codes beginning
        // with nine.
        codeEnabled = p->edCodigo()->isEnabled();
        listed = listedRows(p->grid());
        // Row 1, "917220101", becomes card 104's code when saved.
        p->grid()->selectRow(1);
        p->btnOk()->click();
    });
    QTest::keyClick(w.grid(), Qt::Key_F2);
    EXPECT_FALSE(codeEnabled);
    EXPECT_EQ(listed, (QStringList{"917210102|DEDUCAO DO FPM", "917220101|DEDUCAO DO ICMS"}));
    w.btnSalvar()->click();
    EXPECT_EQ(takeMessages(), QStringList{"message|TCE-RR [SAGRES 2014]|Informações Salvas Com Sucesso!"});
    EXPECT_EQ(rows("SELECT FICHA, COD_TCE FROM RECORC_DEDUCOES ORDER BY FICHA"),
              (QStringList{"103|917213300", "104|917220101"}));
    // Entity 3 at combo index 2 leaves one row, card 103, and the title then reads "Deduções".
    w.cbEntidade()->setCurrentIndex(2);
    w.btnFiltrar()->click();
    EXPECT_EQ(w.windowTitle(), "Relacionamento das Receitas de Deduções");
    EXPECT_EQ(listedRows(w.grid()).size(), 1);
}

TEST_F(RevenueWindow, AMissingListInThePickerAndADamagedOneInTheWindow)
{
    RevenueRelationsWindow w(context(), RevenueRelationsWindow::Mode::Deducao);
    present(w);
    // No list was written, so the picker opens empty and a message about the missing file is
    // recorded.
    whenShown<RevenueCodePicker>([&](RevenueCodePicker *p) {
        EXPECT_EQ(p->grid()->model()->rowCount(), 0);
        p->btnVoltar()->click();
    });
    QTest::keyClick(w.grid(), Qt::Key_F2);
    EXPECT_EQ(takeMessages(), QStringList{"message|ATENÇÃO|Arquivo XML não encontrado, faça o Download do "
                                          "Módulo:\r\rArquivos Auxiliares (Tabdef)\r\rInstale a Atualização "});

    QFile damaged(QDir(tablesFolder()).filePath("VUVUD_RECEITAORC_2014.XML"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // A truncated packet that DataPacket cannot read.
    damaged.write("<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS>");
    damaged.close();
    RevenueRelationsWindow again(context(), RevenueRelationsWindow::Mode::Receita);
    present(again);
    const QStringList shown = takeMessages();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().startsWith("message|ATENÇÃO|O arquivo XML não pôde ser lido:"));
    EXPECT_TRUE(shown.first().contains("VUVUD_RECEITAORC_2014.XML")) << shown.first().toStdString();
    // The read error names the file, and the classification button stays hidden as if no list
    // existed.
    EXPECT_FALSE(again.btnClassificacao()->isVisible());
}

TEST_F(RevenueWindow, TheMainWindowsCommandsOpenTheRelationshipWindows)
{
    WindowRegistry registry;
    registerProgramWindows(registry);
    // The main window gets a registry filled with the program's windows and launch arguments
    // parsed from the launch marker and a user name.
    MainWindow main(*dm, dialogs, registry,
                             LaunchContract::parse({"x", QLatin1String(LaunchContract::kLaunchMarker), "maria"}));
    main.show();
    QApplication::processEvents();
    // Finds a relationship menu action by its text, or returns null when no action has that text.
    auto entry = [&](const QString &text) {
        for (QAction *a : main.relacionamentosMenu()->actions())
            if (a->text() == text)
                return a;
        return static_cast<QAction *>(nullptr);
    };
    QStringList seen;
    // The dummy pointer only selects T; each window's title is recorded, with " (fundo)" when
    // backdrop slot 1 is in use, and the window is then rejected so the next command can run.
    auto expectOpened = [&]<typename T>(T *, const std::function<void()> &open) {
        whenShown<T>([&](T *w) {
            seen << w->windowTitle() + (backdropInSlot(1) ? " (fundo)" : "");
            static_cast<QDialog *>(w)->reject();
        });
        open();
        QApplication::processEvents();
    };
    expectOpened(static_cast<EntityCodesWindow *>(nullptr), [&] { main.panelButton("btnEntidades")->click(); });
    expectOpened(static_cast<RevenueRelationsWindow *>(nullptr), [&] { entry("Relacionamento Receita Orçamentária")->trigger(); });
    expectOpened(static_cast<RevenueRelationsWindow *>(nullptr), [&] { entry("Relacionamento das Receitas de Dedução")->trigger(); });
    expectOpened(static_cast<CategoryRelationsWindow *>(nullptr),
                 [&] { entry("Relacionamento das Categorias Econômicas")->trigger(); });
    // The entity and category windows open over the backdrop, and both revenue windows open
    // without it.
    EXPECT_EQ(seen, (QStringList{"Relacionamento das Entidades Contábeis (ZELT - SAGRES) (fundo)",
                                 "Relacionamento da Receita Orçamentária", "Relacionamento das Receitas de Dedução",
                                 "Relacionamento das Categorias Econômicas - SAGRES (fundo)"}));
}
