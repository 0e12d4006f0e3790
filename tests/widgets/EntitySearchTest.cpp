/*
 * Tests EntitySearchWindow, a picker over the entity rows of a HostDatabase built on a test host.
 * The fixture seeds five entities with types 1, 2, 3, 1 and NULL. The list starts with only types
 * 1 and 2, and a check box toggles showing all five. OK, double-click and Return accept with
 * result 1 and expose the chosen row's fields, while Voltar and Escape give 2. Two more tests
 * check that the model lets go of its rows before the window dies, and that rows are coloured by
 * row number.
 */
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "widgets/EntitySearchWindow.h"
#include "data/RowSetModel.h"
#include "data/HostDatabase.h"

namespace {

class EntitySearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<TestHost>(dir, "2014", false);
        TestDatabase::exec(
            host->hostDb,
            "INSERT INTO CADCLI (MEXER, CLNT1) VALUES ('2014', 'PREFEITURA');\n"
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'PREFEITURA', 1, 101);\n"
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (2, 'CAMARA', 2, 102);\n"
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (3, 'FUNDO PREV', 3, 103);\n"
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (4, 'FUNDO SAUDE', 1, 104);\n"
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (5, 'AUTARQUIA', NULL, 105);");
        dm = std::make_unique<HostDatabase>(host->env, dialogs);
        // Failing here stops the test before any window is built.
        ASSERT_TRUE(dm->create());
    }

    // Reads column 0 of each row in the order the grid's model lists them.
    static QList<int> listed(EntitySearchWindow &w)
    {
        QList<int> r;
        QAbstractItemModel *m = w.grid()->model();
        for (int row = 0; row < m->rowCount(); ++row)
            r << m->data(m->index(row, 0)).toInt();
        return r;
    }

    TestDir dir;
    std::unique_ptr<TestHost> host;
    ScriptedDialogs dialogs;
    std::unique_ptr<HostDatabase> dm;
};

} // namespace

TEST_F(EntitySearch, TypeFilterAndShowAllToggle)
{
    EntitySearchWindow w(*dm);
    EXPECT_EQ(w.windowTitle(), "Pesquisa de Empresas");
    w.show();
    EXPECT_EQ(listed(w), (QList<int>{1, 2, 4}));
    w.mostrarTodas()->click();
    EXPECT_EQ(listed(w), (QList<int>{1, 2, 3, 4, 5}));
    w.mostrarTodas()->click();
    EXPECT_EQ(listed(w), (QList<int>{1, 2, 4}));
    EXPECT_EQ(w.grid()->model()->headerData(2, Qt::Horizontal).toString(), "SAGRES");
    EXPECT_EQ(w.grid()->columnWidth(1), 346);
    EXPECT_EQ(w.grid()->columnWidth(2), 71);
    // ScriptedDialogs records every message, so an empty list means the window showed none.
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

TEST_F(EntitySearch, OkVoltarAndDoubleClick)
{
    {
        EntitySearchWindow w(*dm);
        w.show();
        // Row 1 is the second listed entity, 2.
        w.grid()->selectRow(1);
        w.btnOk()->click();
        EXPECT_EQ(w.result(), 1);
        EXPECT_EQ(w.EMPRESA().toInt(), 2);
        EXPECT_EQ(w.NOME().toString().trimmed(), "CAMARA");
        EXPECT_EQ(w.CODAUDESP().toInt(), 102);
    }
    {
        EntitySearchWindow w(*dm);
        w.show();
        // Row 2 is entity 4, because entity 3 is filtered out by default.
        const QModelIndex third = w.grid()->model()->index(2, 1);
        w.grid()->setCurrentIndex(third);
        Q_EMIT w.grid()->doubleClicked(third);
        EXPECT_EQ(w.result(), 1);
        EXPECT_EQ(w.EMPRESA().toInt(), 4);
    }
    {
        EntitySearchWindow w(*dm);
        w.show();
        w.btnVoltar()->click();
        EXPECT_EQ(w.result(), 2);
    }
}

TEST_F(EntitySearch, EnterOnTheListIsOkAndEscIsVoltar)
{
    {
        EntitySearchWindow w(*dm);
        w.show();
        w.grid()->setFocus();
        w.grid()->selectRow(1);
        QTest::keyClick(w.grid(), Qt::Key_Return);
        EXPECT_EQ(w.result(), 1);
        EXPECT_EQ(w.EMPRESA().toInt(), 2);
    }
    {
        EntitySearchWindow w(*dm);
        w.show();
        // Escape gives 2 even with no row chosen.
        QTest::keyClick(w.grid(), Qt::Key_Escape);
        EXPECT_EQ(w.result(), 2);
    }
}

// The window's rows die with it; its list must let go of them first, while it
// can still be painted or asked for rows (a window destroyed while shown).
TEST_F(EntitySearch, TheListLetsGoOfTheRowsBeforeTheyGo)
{
    auto w = std::make_unique<EntitySearchWindow>(*dm);
    w->show();
    w->grid()->setFocus();
    w->grid()->selectRow(1);
    auto *model = qobject_cast<RowSetModel *>(w->grid()->model());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 3);
    bool detached = false;
    // detached becomes true only if the row set is already null when the reset is signalled.
    QObject::connect(model, &QAbstractItemModel::modelReset, [model, &detached] { detached = !model->rowSet(); });
    // Destroys the window while it is still shown.
    w.reset();
    EXPECT_TRUE(detached);
}

TEST_F(EntitySearch, RowsArePaintedByRowNumber)
{
    EntitySearchWindow w(*dm);
    w.show();
    // Selecting row 0 makes the first row show the selection colour, while the others keep their
    // row-number colours.
    w.grid()->selectRow(0);
    const QImage image = w.grid()->viewport()->grab().toImage();
    const auto colourOfRow = [&](int row) {
        const QRect r = w.grid()->visualRect(w.grid()->model()->index(row, 1));
        // Sampled 4 pixels in from the cell's right edge, away from the text.
        return QColor(image.pixel(r.right() - 4, r.center().y()));
    };
    EXPECT_EQ(colourOfRow(0), QColor(255, 182, 108)); // selected
    EXPECT_EQ(colourOfRow(1), QColor(249, 249, 247)); // row number 2
    EXPECT_EQ(colourOfRow(2), QColor(218, 218, 197)); // row number 3
}
