/*
 * Exercises the bank account reference window against three entities and five DESCON accounts. It
 * checks the listing, the text and entity filters, the bulk date button, dates typed into single
 * cells, saving and discarding. Each test opens the fixture's window and acts through mouse and
 * key events or button clicks. It then compares grid column texts with the rows read back through
 * the Dates query. Edits stay pending in the window's row set until Salvar, so comparing the table
 * before and after tells pending changes from written ones. Recorded dialog calls are cleared
 * before each case that counts them.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "UtilitiesUiSupport.h"
#include "widgets/BackdropHost.h"
#include "widgets/RowSetGrid.h"
#include "data/RowSetModel.h"
#include "utilities/ui/BankAccountReferenceWindow.h"

namespace {

// Entity 12 shares its first digit with entity 1, so the entity filter must match the whole code.
// Account 1001 has a NULL date, so the grid, ordered by account, starts with an empty DATA cell.
const QString Seed = ClientRow + QStringLiteral(
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (1, 'PREFEITURA', 1);\n"
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (2, 'CAMARA', 2);\n"
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (12, 'FUNDO DE SAUDE', 1);\n"
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, RECUR, BALCO, EMPRESA, DT_INSERIR) "
    "VALUES ('3001', '001', '1234', 'FPM', '111', 1, '2014-01-01');\n"
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, RECUR, BALCO, EMPRESA, DT_INSERIR) "
    "VALUES ('1001', '104', '0001', 'MOVIMENTO', '112', 1, NULL);\n"
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, RECUR, BALCO, EMPRESA, DT_INSERIR) "
    "VALUES ('2001', '001', '1234', 'DUODECIMO', '113', 2, '2014-01-01');\n"
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, RECUR, BALCO, EMPRESA, DT_INSERIR) "
    "VALUES ('2120', '001', '1234', 'CAMARA 2', '114', 2, '2014-02-01');\n"
    "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, RECUR, BALCO, EMPRESA, DT_INSERIR) "
    "VALUES ('1200', '237', '55', 'SUS', '115', 12, '2014-01-01');\n");

// Read back as "CONTA|DT_INSERIR" strings, with nothing after the bar for a NULL date (1001 gives
// "1001|"), so a test can compare the whole stored state in one list.
const QString Dates = QStringLiteral("SELECT CONTA, DT_INSERIR FROM DESCON ORDER BY CONTA");

// Seeds each test with Seed and adds helpers to read the account column and to type dates the way
// a user does.
class CurrentAccountsWindow : public WindowTest<BankAccountReferenceWindow> {
protected:
    CurrentAccountsWindow() : WindowTest(Seed) {}

    QStringList accounts() const { return columnTexts(w->grid(), "CONTA"); }

    void typeDate(const QString &digits)
    {
        // As the user does: a click into the field, right of the empty mask.
        MaskedDateEdit *field = w->edtData();
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 4, field->height() / 2));
        // Only digits are sent and the mask adds the separators, so "01032014" ends up shown as
        // 01/03/2014.
        QTest::keyClicks(field, digits);
    }

    // Rows follow grid order, which is account order, so row 0 is account 1001 and row 2 is
    // account 2001.
    void typeInDataCell(int row, const QString &digits) { typeIntoCell(w->grid(), row, "DATA", digits); }
};

} // namespace

TEST_F(CurrentAccountsWindow, ShowsEveryAccountWithItsEntity)
{
    open();
    // The title's double space is part of the expected text, so the comparison must keep it.
    EXPECT_EQ(w->windowTitle(), "Acerta Conta Corrente para Exportar para o  SAGRES");
    QStringList items;
    for (int i = 0; i < w->cbEntidade()->count(); ++i)
        items << w->cbEntidade()->itemText(i);
    // The consolidated item comes first, followed by each entity as a two-digit code and its name.
    // Index 0 is the default, which lists every account.
    EXPECT_EQ(items, (QStringList{"00 - CONSOLIDADO", "01 - PREFEITURA", "02 - CAMARA", "12 - FUNDO DE SAUDE"}));
    EXPECT_EQ(w->cbEntidade()->currentIndex(), 0);
    EXPECT_TRUE(w->edtData()->isBlank());

    EXPECT_EQ(shownTitles(w->grid()), (QStringList{"DATA", "CONTA", "BC", "AG", "TITULO", "PLANO", "EP", "ENTIDADE"}));
    EXPECT_EQ(accounts(), (QStringList{"1001", "1200", "2001", "2120", "3001"}));
    // Stored ISO dates are shown as dd/mm/yyyy, and the NULL date of 1001 is shown as an empty
    // text.
    EXPECT_EQ(columnTexts(w->grid(), "DATA"), (QStringList{"", "01/01/2014", "01/01/2014", "01/02/2014", "01/01/2014"}));
    EXPECT_EQ(columnTexts(w->grid(), "ENTIDADE"),
              (QStringList{"PREFEITURA", "FUNDO DE SAUDE", "CAMARA", "CAMARA", "PREFEITURA"}));
    // Only the date can be typed in.
    QAbstractItemModel *m = w->grid()->model();
    // Row 0 is checked for every visible column, and only the DATA column may report itself
    // editable.
    for (const QString &title : shownTitles(w->grid()))
        EXPECT_EQ(bool(m->flags(m->index(0, columnTitled(w->grid(), title))) & Qt::ItemIsEditable), title == "DATA")
            << title.toStdString();

    // An empty date is painted light red; a filled one is not.
    w->grid()->setCurrentIndex(m->index(4, columnTitled(w->grid(), "CONTA")));
    // The current cell is moved to row 4 so that rows 0 and 1, whose colours are sampled, are not
    // the current row. Pending events are then handled before the viewport is grabbed.
    QApplication::processEvents();
    const QImage shot = w->grid()->viewport()->grab().toImage();
    const int data = columnTitled(w->grid(), "DATA");
    const QRect empty = w->grid()->visualRect(m->index(0, data));
    const QRect filled = w->grid()->visualRect(m->index(1, data));
    // The empty cell has no text, so its centre pixel shows the delegate's background colour.
    EXPECT_EQ(QColor(shot.pixel(empty.center())), RowSetDelegate::emptyCell());
    EXPECT_NE(QColor(shot.pixel(filled.right() - 3, filled.center().y())), RowSetDelegate::emptyCell());
}

TEST_F(CurrentAccountsWindow, FiltersByAccountTextAndEntity)
{
    open();
    // "20" matches anywhere in the account, so 1200, 2001 and 2120 are kept. Return applies the
    // filter without the button.
    QTest::keyClicks(w->edtConta(), "20");
    QTest::keyClick(w->edtConta(), Qt::Key_Return);
    EXPECT_EQ(accounts(), (QStringList{"1200", "2001", "2120"}));

    w->edtConta()->clear();
    // Index 2 is entity 02, whose accounts are 2001 and 2120. The account text was cleared first,
    // so only the entity filters.
    w->cbEntidade()->setCurrentIndex(2);
    w->btnFiltrar()->click();
    EXPECT_EQ(accounts(), (QStringList{"2001", "2120"}));

    // Entity 12 is told from entity 1 although both items begin with "1".
    w->cbEntidade()->setCurrentIndex(3);
    w->btnFiltrar()->click();
    EXPECT_EQ(accounts(), (QStringList{"1200"}));

    // Index 0 takes the entity filter away, and with the text empty all five accounts return.
    w->cbEntidade()->setCurrentIndex(0);
    w->btnFiltrar()->click();
    EXPECT_EQ(accounts(), (QStringList{"1001", "1200", "2001", "2120", "3001"}));

    // A typed apostrophe is searched for, never read as SQL.
    QTest::keyClicks(w->edtConta(), "1' OR '1'='1");
    w->btnFiltrar()->click();
    EXPECT_TRUE(accounts().isEmpty());
    // No dialog means the typed text ran as a plain search and raised no database error.
    EXPECT_TRUE(db.dialogs.calls.isEmpty()) << db.dialogs.texts().join("\n").toStdString();
}

TEST_F(CurrentAccountsWindow, AlterarTodasAfterAnEntityFilterSavesOnlyThatEntity)
{
    open();
    w->cbEntidade()->setCurrentIndex(2);
    w->btnFiltrar()->click();
    // The date goes into the field above the grid, and Alterar Todas copies it to the rows the
    // filter left visible.
    typeDate("01032014");
    w->btnAlterarTodas()->click();
    EXPECT_EQ(columnTexts(w->grid(), "DATA"), (QStringList{"01/03/2014", "01/03/2014"}));
    EXPECT_EQ(w->grid()->currentIndex().row(), 1); // left on the last row
    // Exactly the two filtered rows are pending, and the table still holds their old dates.
    EXPECT_EQ(w->list().rows().changeCount(), 2);
    const QStringList before = tableRows(*db.dm, Dates);
    // Index 2 of the ordered dump is account 2001.
    EXPECT_EQ(before[2], "2001|2014-01-01"); // nothing written yet

    w->btnSalvar()->click();
    // A successful save shows exactly one information dialog. The trace prints every recorded text
    // if the count is wrong.
    ASSERT_EQ(db.dialogs.calls.size(), 1) << db.dialogs.texts().join("\n").toStdString();
    EXPECT_EQ(db.dialogs.calls[0].caption, "Atenção");
    EXPECT_EQ(db.dialogs.calls[0].text, "Informações Salvas Com Sucesso!");
    EXPECT_EQ(db.dialogs.calls[0].icon, UserDialogs::Icon::Information);
    // Only the CAMARA accounts got the new date. 1001 keeps its NULL and the other accounts keep
    // their dates.
    EXPECT_EQ(tableRows(*db.dm, Dates), (QStringList{"1001|", "1200|2014-01-01", "2001|2014-03-01",
                                                     "2120|2014-03-01", "3001|2014-01-01"}));
    // The row set has no pending changes after the save.
    EXPECT_EQ(w->list().rows().changeCount(), 0);
}

TEST_F(CurrentAccountsWindow, AlterarTodasRefusesAnEmptyOrImpossibleDate)
{
    open();
    // Each case covers one kind of refusal: an empty field, 31 February, and a date missing its
    // year.
    for (const QString &digits : {QString(), QStringLiteral("31022014"), QStringLiteral("0103")}) {
        SCOPED_TRACE(digits.toStdString());
        db.dialogs.calls.clear();
        w->edtData()->clear();
        typeDate(digits);
        // Focus is moved away first, so the check below proves the refusal puts focus back on the
        // date field.
        w->edtConta()->setFocus();
        w->btnAlterarTodas()->click();
        ASSERT_EQ(db.dialogs.calls.size(), 1);
        EXPECT_EQ(db.dialogs.calls[0].text, "Data Inválida!");
        EXPECT_EQ(db.dialogs.calls[0].icon, UserDialogs::Icon::Warning);
        EXPECT_EQ(w->focusWidget(), w->edtData());
        // A refused date queues no change.
        EXPECT_EQ(w->list().rows().changeCount(), 0);
    }
}

TEST_F(CurrentAccountsWindow, VoltarAfterAlterarTodasLeavesTheTableAsItWas)
{
    open();
    const QStringList before = tableRows(*db.dm, Dates);
    typeDate("01052014");
    w->btnAlterarTodas()->click();
    // A cell edit is added on top of the bulk change, so Voltar has to discard both kinds.
    typeInDataCell(0, "01062014");
    w->btnVoltar()->click();
    EXPECT_EQ(w->result(), kResultCancel);
    EXPECT_FALSE(w->isVisible());
    // After Voltar the window is hidden, its row set is closed and the table is unchanged. No
    // confirmation dialog is asked for.
    EXPECT_FALSE(w->list().rows().isOpen());
    EXPECT_EQ(tableRows(*db.dm, Dates), before);
    EXPECT_TRUE(db.dialogs.calls.isEmpty());
}

TEST_F(CurrentAccountsWindow, EscDiscardsLikeVoltar)
{
    open();
    const QStringList before = tableRows(*db.dm, Dates);
    typeDate("01052014");
    w->btnAlterarTodas()->click();
    // Esc goes to the window itself, not to a field, and ends it with the same cancel result.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_EQ(w->result(), kResultCancel);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(tableRows(*db.dm, Dates), before);
}

TEST_F(CurrentAccountsWindow, ADateTypedInTheGridIsSavedForThatAccountOnly)
{
    open();
    // Row 0 is account 1001, whose date was NULL.
    typeInDataCell(0, "15042014");
    EXPECT_EQ(columnTexts(w->grid(), "DATA")[0], "15/04/2014");
    // A half-typed date keeps the cell as it was, and says why.
    typeInDataCell(1, "3102");
    EXPECT_EQ(columnTexts(w->grid(), "DATA")[1], "01/01/2014");
    w->btnSalvar()->click();
    // The half-typed date is reported once, with the unfilled mask places shown as underscores,
    // and the save report follows. Only 1001 is written.
    EXPECT_EQ(db.dialogs.texts(), (QStringList{refusedDateMessage("31/02/____"), "Informações Salvas Com Sucesso!"}));
    EXPECT_EQ(tableRows(*db.dm, Dates), (QStringList{"1001|2014-04-15", "1200|2014-01-01", "2001|2014-01-01",
                                                     "2120|2014-02-01", "3001|2014-01-01"}));
}

// A date that does not exist, typed in the grid, is refused with its reason
// and the cell keeps its date.
TEST_F(CurrentAccountsWindow, AnImpossibleDateInTheGridIsRefusedWithItsReason)
{
    open();
    const QString before = columnTexts(w->grid(), "DATA")[0];
    // The cases are a day past February's end, 29 February in a year that is not a leap year, and
    // month 13.
    for (const QString &digits : {QStringLiteral("31022014"), QStringLiteral("29022014"), QStringLiteral("00132014")}) {
        SCOPED_TRACE(digits.toStdString());
        db.dialogs.calls.clear();
        typeInDataCell(0, digits);
        // The message quotes the date as it was shown, for example "31022014" becomes
        // "31/02/2014".
        const QString shown = digits.left(2) + '/' + digits.mid(2, 2) + '/' + digits.mid(4);
        ASSERT_EQ(db.dialogs.calls.size(), 1);
        EXPECT_EQ(db.dialogs.calls[0].caption, "TCE-RR [SAGRES 2014]");
        EXPECT_EQ(db.dialogs.calls[0].text, refusedDateMessage(shown));
        EXPECT_EQ(columnTexts(w->grid(), "DATA")[0], before);
    }

    // A date half typed and left by a click on another row says so too.
    db.dialogs.calls.clear();
    // The editor is opened by hand so that leaving the cell, rather than a helper, ends the edit.
    // Its text is cleared, the cursor is set to the start, and then a partial date is typed.
    const QModelIndex cell = w->grid()->model()->index(0, columnTitled(w->grid(), "DATA"));
    w->grid()->setCurrentIndex(cell);
    w->grid()->edit(cell);
    auto *editor = w->grid()->viewport()->findChild<MaskedDateEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    editor->setCursorPosition(0);
    QTest::keyClicks(editor, "3102");
    QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {},
                      w->grid()->visualRect(w->grid()->model()->index(2, cell.column())).center());
    QApplication::processEvents();
    QApplication::processEvents();
    // The click still moves the current row to 2 although the date in row 0 was refused.
    EXPECT_EQ(w->grid()->currentIndex().row(), 2);
    EXPECT_EQ(db.dialogs.texts(), QStringList{refusedDateMessage("31/02/____")});
    EXPECT_EQ(columnTexts(w->grid(), "DATA")[0], before);
}

TEST_F(CurrentAccountsWindow, ARefusedSaveKeepsEveryEditForTheNextSave)
{
    // The host refuses dates outside the exercise for one account.
    db.exec("CREATE EXCEPTION E_FORA_EXERCICIO 'Data fora do exercicio';\n");
    // The trigger rejects any date after the end of 2014 on update, so one edit can fail while
    // another succeeds on its own.
    db.exec("CREATE TRIGGER DESCON_BU FOR DESCON BEFORE UPDATE AS BEGIN "
            "IF (NEW.DT_INSERIR > '2014-12-31') THEN EXCEPTION E_FORA_EXERCICIO; END;\n");
    open();
    const QStringList before = tableRows(*db.dm, Dates);
    typeInDataCell(0, "01012015");  // refused
    typeInDataCell(2, "01052014");  // accepted, then rolled back with the other
    // The save is all or nothing. One refused row leaves the table as it was and keeps both edits
    // pending and shown, and the window stays open.
    w->btnSalvar()->click();
    ASSERT_EQ(db.dialogs.calls.size(), 1);
    EXPECT_EQ(db.dialogs.calls[0].caption, "Erro");
    // The error text only has to contain the trigger's message, so the trace prints the full text.
    EXPECT_TRUE(db.dialogs.calls[0].text.contains("Data fora do exercicio")) << db.dialogs.calls[0].text.toStdString();
    EXPECT_EQ(tableRows(*db.dm, Dates), before);
    EXPECT_EQ(w->list().rows().changeCount(), 2);
    EXPECT_EQ(columnTexts(w->grid(), "DATA")[0], "01/01/2015");
    EXPECT_EQ(columnTexts(w->grid(), "DATA")[2], "01/05/2014");
    EXPECT_TRUE(w->isVisible());

    // Corrected, the same save goes through with both changes.
    db.dialogs.calls.clear();
    // Only the refused row is corrected. The second save writes it together with the kept edit of
    // row 2.
    typeInDataCell(0, "01122014");
    w->btnSalvar()->click();
    EXPECT_EQ(db.dialogs.texts(), QStringList{"Informações Salvas Com Sucesso!"});
    EXPECT_EQ(tableRows(*db.dm, Dates).mid(0, 3),
              (QStringList{"1001|2014-12-01", "1200|2014-01-01", "2001|2014-05-01"}));

    // Nothing pending: the save still commits and says so.
    db.dialogs.calls.clear();
    w->btnSalvar()->click();
    // Saving with no pending change still reports success.
    EXPECT_EQ(db.dialogs.texts(), QStringList{"Informações Salvas Com Sucesso!"});
}

TEST_F(CurrentAccountsWindow, OpensOverTheBackdropAndEndsWithVoltar)
{
    ASSERT_TRUE(db.opened);
    // The window is built directly from the database and dialogs, without the fixture, so that it
    // can go through the backdrop.
    BankAccountReferenceWindow window(*db.dm, db.dialogs);
    QStringList seen;
    // The callback runs once the window is shown over the backdrop. It records the listed accounts
    // and then leaves with Voltar.
    whenShown<BankAccountReferenceWindow>([&seen](BankAccountReferenceWindow *shown) {
        seen = columnTexts(shown->grid(), "CONTA");
        shown->btnVoltar()->click();
    });
    // showBackdrop returns the window's result, so Voltar comes back as cancel.
    EXPECT_EQ(showBackdrop(&window), kResultCancel);
    EXPECT_EQ(seen.size(), 5);
}
