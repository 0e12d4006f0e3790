/*
 * Tests the query window that other windows open to pick a row. The window is given a base SELECT
 * and a name condition, and it appends the text the user searched for to that condition. The tests
 * cover the listing shown on open, searches that ignore case or contain quotes, empty searches,
 * choosing a row with double click or Enter, cancelling with Esc, and column widths that fill the
 * grid.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "UtilitiesUiSupport.h"
#include "widgets/BackdropHost.h"
#include "utilities/ui/QueryWindow.h"

namespace {

// The doubled quote stores a name that contains an apostrophe, and 0003 has a NULL date.
const QString Seed = ClientRow + QStringLiteral(
    "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, DT_INSERIR) VALUES ('0001', 'GESTAO ADMINISTRATIVA', '2014-01-01');\n"
    "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, DT_INSERIR) VALUES ('0002', 'OLHO D''AGUA', '2014-03-01');\n"
    "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, DT_INSERIR) VALUES ('0003', 'SAUDE PARA TODOS', NULL);\n");

// The trailing space keeps the base statement apart from the condition appended to it.
const QString Base = QStringLiteral("SELECT PROGRAMA, NOME, DT_INSERIR FROM TABPROGRAMA ");
// Names are upper-cased before the LIKE comparison, so the case of the search text does not
// matter.
const QString ByName = QStringLiteral(" where UPPER(NOME) LIKE ");

class QueryWindowTest : public WindowTest<QueryWindow> {
protected:
    QueryWindowTest() : WindowTest(Seed) {}

    // The filter and the name condition must be set before the window shows, because it lists the
    // base statement on showing.
    void open()
    {
        WindowTest::open([](QueryWindow &q) {
            q.setFiltro(Base);
            q.setCampo(ByName);
        });
    }

    // The field is cleared first so that each search starts fresh. Return runs the search and the
    // PROGRAMA column is returned.
    QStringList search(const QString &text)
    {
        w->edtPesquisa()->clear();
        QTest::keyClicks(w->edtPesquisa(), text);
        QTest::keyClick(w->edtPesquisa(), Qt::Key_Return);
        return columnTexts(w->grid(), "PROGRAMA");
    }
};

} // namespace

TEST_F(QueryWindowTest, ListsTheBaseStatementOnShowAndSearchesIgnoringCase)
{
    open();
    EXPECT_EQ(w->windowTitle(), "Cosulta ...");
    EXPECT_EQ(columnTexts(w->grid(), "PROGRAMA"), (QStringList{"0001", "0002", "0003"}));
    EXPECT_EQ(columnTexts(w->grid(), "DT_INSERIR"), (QStringList{"01/01/2014", "01/03/2014", ""}));
    EXPECT_EQ(search("gestao"), QStringList{"0001"});
    EXPECT_EQ(search("para"), QStringList{"0003"});
    // The apostrophe is matched as a character in the name.
    EXPECT_EQ(search("d'agua"), QStringList{"0002"});
    // The quote-and-OR text matches no name, rather than widening the query.
    EXPECT_EQ(search("x' OR '1'='1"), QStringList{});
    // An empty search lists every row again.
    EXPECT_EQ(search(""), (QStringList{"0001", "0002", "0003"}));
    EXPECT_TRUE(db.dialogs.calls.isEmpty()) << db.dialogs.texts().join("\n").toStdString();
    EXPECT_TRUE(w->isVisible()); // Enter searches; it does not close the window
}

TEST_F(QueryWindowTest, DoubleClickChoosesTheRowAndEscCancels)
{
    open();
    // "a" matches all three names, so row 1 is programme 0002.
    search("a");
    const QModelIndex second = w->grid()->model()->index(1, 1);
    const QPoint at = w->grid()->visualRect(second).center();
    // A single click selects the cell before the double click chooses it.
    QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w->result(), kResultOk);
    EXPECT_EQ(w->resultado("PROGRAMA").toString(), "0002");
    EXPECT_EQ(w->resultado("NOME").toString(), "OLHO D'AGUA");

    // The second window gets no name condition and a title of its own. Showing it must not replace
    // that title.
    QueryWindow other(*db.dm);
    other.setFiltro(Base);
    other.setWindowTitle("Consulta - CATEC");
    whenShown<QueryWindow>([](QueryWindow *q) { QTest::keyClick(q, Qt::Key_Escape); });
    EXPECT_EQ(showBackdrop(&other), kResultCancel);
    EXPECT_EQ(other.windowTitle(), "Consulta - CATEC");
}

TEST_F(QueryWindowTest, EnterOnTheListChoosesTheRow)
{
    open();
    w->grid()->setFocus();
    w->grid()->selectRow(2);
    QTest::keyClick(w->grid(), Qt::Key_Return);
    EXPECT_EQ(w->result(), kResultOk);
    EXPECT_EQ(w->resultado("PROGRAMA").toString(), "0003");
}

TEST_F(QueryWindowTest, ColumnsFillTheGridAfterASearchAndAResize)
{
    open();
    const auto total = [this] {
        int sum = 0;
        for (int c = 0; c < w->grid()->model()->columnCount(); ++c)
            sum += w->grid()->columnWidth(c);
        return sum;
    };
    // Slack is the width of the viewport that the columns leave unused.
    const auto slack = [this, &total] { return w->grid()->viewport()->width() - total(); };
    // What is left is the column lines, the row indicator and the rounding.
    EXPECT_GE(slack(), 0);
    // The allowance is three pixels of lines, eleven of row indicator and three of rounding.
    EXPECT_LE(slack(), 3 + 11 + 3);
    // The name (120 characters) gets far more than the code (4).
    EXPECT_GT(w->grid()->columnWidth(1), 4 * w->grid()->columnWidth(0));
    // Widening the window by 200 pixels must spread the columns over the new width again.
    w->resize(w->width() + 200, w->height());
    QApplication::processEvents();
    EXPECT_GE(slack(), 0);
    EXPECT_LE(slack(), 3 + 11 + 3);
}
