/*
 * Drives the supplier reference window over a seeded SAGRES_FORNECEDOR table of four suppliers in
 * three references. The tests cover the listing and its sort, filtering by name and CPF/CNPJ,
 * changing every listed reference at once, saving, refusing bad references and over-long text,
 * discarding with Voltar, and the unsaved-edits question on close. Each test gets a fresh host
 * from WindowTest, shows the window with open(), and works its widgets. It then compares the
 * grid's shown texts and the rows read back through Refs. The scripted dialogs record every
 * message and supply the Yes/No answers.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "UtilitiesUiSupport.h"
#include "widgets/BackdropHost.h"
#include "widgets/UnsavedEditsGuard.h"
#include "utilities/ReferenceRepair.h"
#include "utilities/SendReferenceList.h"
#include "utilities/ui/SupplierReferenceWindow.h"

namespace {

// The doubled quote in 'JOSE D''AVILA' is SQL escaping, so the stored name holds a single
// apostrophe, which the filter test looks for.
const QString Seed = ClientRow + QStringLiteral(
    "INSERT INTO SAGRES_FORNECEDOR (CPFCNPJ, REF, NOME, CIDADE) VALUES ('11122233344', '02.2014', 'JOSE D''AVILA', "
    "'BOA VISTA');\n"
    "INSERT INTO SAGRES_FORNECEDOR (CPFCNPJ, REF, NOME, CIDADE) VALUES ('04056789000170', '01.2014', 'CONSTRUTORA "
    "NORTE LTDA', 'MUCAJAI');\n"
    "INSERT INTO SAGRES_FORNECEDOR (CPFCNPJ, REF, NOME, CIDADE) VALUES ('99988877766', '01.2014', 'ANA SOUZA', "
    "'BOA VISTA');\n"
    "INSERT INTO SAGRES_FORNECEDOR (CPFCNPJ, REF, NOME, CIDADE) VALUES ('12345678000199', '03.2014', 'NORTE "
    "PAPELARIA', 'CARACARAI');\n");

// Ordering by CPFCNPJ gives a fixed row order, so saved rows can be compared independently of the
// grid's order; tableRows joins each row's fields with '|'.
const QString Refs = QStringLiteral("SELECT CPFCNPJ, REF, NOME FROM SAGRES_FORNECEDOR ORDER BY CPFCNPJ");

class SupplierWindow : public WindowTest<SupplierReferenceWindow> {
protected:
    SupplierWindow() : WindowTest(Seed) {}

    QStringList names() const { return columnTexts(w->grid(), "NOME"); }

    void typeInCell(int row, const QString &title, const QString &text)
    {
        typeIntoCell(w->grid(), row, title, text);
    }
};

} // namespace

TEST_F(SupplierWindow, ListsTheSentSuppliersByReferenceAndName)
{
    open();
    EXPECT_EQ(w->windowTitle(), "Acerta de Forncedores para o  SAGRES");
    EXPECT_EQ(shownTitles(w->grid()), (QStringList{"REF", "CPFCNPJ", "NOME", "CIDADE"}));
    // The grid is sorted by REF and then by NOME: the two 01.2014 rows come first, with ANA before
    // CONSTRUTORA, followed by 02.2014 and 03.2014.
    EXPECT_EQ(names(), (QStringList{"ANA SOUZA", "CONSTRUTORA NORTE LTDA", "JOSE D'AVILA", "NORTE PAPELARIA"}));
    EXPECT_EQ(columnTexts(w->grid(), "REF"), (QStringList{"01.2014", "01.2014", "02.2014", "03.2014"}));
    QAbstractItemModel *m = w->grid()->model();
    // Only row 0 is checked. Every shown column must be editable there except CIDADE.
    for (const QString &title : shownTitles(w->grid()))
        EXPECT_EQ(bool(m->flags(m->index(0, columnTitled(w->grid(), title))) & Qt::ItemIsEditable), title != "CIDADE")
            << title.toStdString();
    QStringList references;
    for (int i = 0; i < w->cbReferencia()->count(); ++i)
        references << w->cbReferencia()->itemText(i);
    EXPECT_EQ(references, referenceList("2014"));
    // The reference combo starts with no selection, which is why the first AlterarTodas click
    // below is refused.
    EXPECT_EQ(w->cbReferencia()->currentIndex(), -1);
}

TEST_F(SupplierWindow, FiltersByNameAndCpfAsTyped)
{
    open();
    QTest::keyClicks(w->edtNome(), "NORTE");
    QTest::keyClick(w->edtNome(), Qt::Key_Return);
    EXPECT_EQ(names(), (QStringList{"CONSTRUTORA NORTE LTDA", "NORTE PAPELARIA"}));

    // The name filter typed before stays in force. Both NORTE CNPJs contain "0001", so the list is
    // unchanged until "000170" narrows it to one supplier.
    QTest::keyClicks(w->edtCpfCnpj(), "0001");
    QTest::keyClick(w->edtCpfCnpj(), Qt::Key_Return);
    EXPECT_EQ(names(), (QStringList{"CONSTRUTORA NORTE LTDA", "NORTE PAPELARIA"}));

    w->edtCpfCnpj()->setText("000170");
    // The Filtrar button applies the same filter as pressing Return in a field.
    w->btnFiltrar()->click();
    EXPECT_EQ(names(), (QStringList{"CONSTRUTORA NORTE LTDA"}));

    // An apostrophe in a name is found, not read as SQL.
    w->edtCpfCnpj()->clear();
    w->edtNome()->setText("D'AVILA");
    w->btnFiltrar()->click();
    EXPECT_EQ(names(), (QStringList{"JOSE D'AVILA"}));
    EXPECT_TRUE(db.dialogs.calls.isEmpty()) << db.dialogs.texts().join("\n").toStdString();
}

TEST_F(SupplierWindow, AlterarTodasAfterANameFilterChangesOnlyTheListedSuppliers)
{
    open();
    // With no reference chosen, AlterarTodas shows the refusal and moves focus to the reference
    // combo.
    w->btnAlterarTodas()->click();
    EXPECT_EQ(db.dialogs.texts(), QStringList{"Referência Inválida!"});
    EXPECT_EQ(w->focusWidget(), w->cbReferencia());
    db.dialogs.calls.clear();

    w->edtNome()->setText("NORTE");
    w->btnFiltrar()->click();
    // Index 4 is the fifth month of referenceList("2014"), which is 05.2014. Only the two
    // suppliers left by the NORTE filter get it, and the save leaves JOSE and ANA as they were.
    w->cbReferencia()->setCurrentIndex(4);
    w->btnAlterarTodas()->click();
    EXPECT_EQ(columnTexts(w->grid(), "REF"), (QStringList{"05.2014", "05.2014"}));
    w->btnSalvar()->click();
    EXPECT_EQ(db.dialogs.texts(), QStringList{"Informações Salvas Com Sucesso!"});
    EXPECT_EQ(tableRows(*db.dm, Refs),
              (QStringList{"04056789000170|05.2014|CONSTRUTORA NORTE LTDA", "11122233344|02.2014|JOSE D'AVILA",
                           "12345678000199|05.2014|NORTE PAPELARIA", "99988877766|01.2014|ANA SOUZA"}));
}

TEST_F(SupplierWindow, SalvarWithNothingChangedSaysSaved)
{
    open();
    const QStringList before = tableRows(*db.dm, Refs);
    w->btnSalvar()->click();
    EXPECT_EQ(db.dialogs.texts(), QStringList{"Informações Salvas Com Sucesso!"});
    // A save with nothing changed still reports success, under the caption "Atenção".
    EXPECT_EQ(db.dialogs.calls[0].caption, "Atenção");
    EXPECT_EQ(tableRows(*db.dm, Refs), before);
}

TEST_F(SupplierWindow, AnEmptyReferenceIsRefusedAndStaysToCorrect)
{
    open();
    const QStringList before = tableRows(*db.dm, Refs);
    // Row 0 (ANA) gets an empty REF and row 1 a new name. The save is refused as a whole: one
    // error dialog, an unchanged table, and both edits kept (changeCount 2).
    typeInCell(0, "REF", "");
    typeInCell(1, "NOME", "CONSTRUTORA NORTE S.A.");
    w->btnSalvar()->click();
    ASSERT_EQ(db.dialogs.calls.size(), 1);
    EXPECT_EQ(db.dialogs.calls[0].caption, "Erro");
    EXPECT_EQ(tableRows(*db.dm, Refs), before);
    EXPECT_EQ(w->list().rows().changeCount(), 2);

    db.dialogs.calls.clear();
    // Once the REF is corrected, both pending edits are written in the same save.
    typeInCell(0, "REF", "04.2014");
    w->btnSalvar()->click();
    EXPECT_EQ(db.dialogs.texts(), QStringList{"Informações Salvas Com Sucesso!"});
    EXPECT_EQ(tableRows(*db.dm, Refs),
              (QStringList{"04056789000170|01.2014|CONSTRUTORA NORTE S.A.", "11122233344|02.2014|JOSE D'AVILA",
                           "12345678000199|03.2014|NORTE PAPELARIA", "99988877766|04.2014|ANA SOUZA"}));
}

TEST_F(SupplierWindow, VoltarDiscardsEveryChange)
{
    open();
    const QStringList before = tableRows(*db.dm, Refs);
    // Index 11 is 12.2014. Voltar returns the cancel result, and even the bulk change never
    // reaches the table.
    w->cbReferencia()->setCurrentIndex(11);
    w->btnAlterarTodas()->click();
    w->btnVoltar()->click();
    EXPECT_EQ(w->result(), kResultCancel);
    EXPECT_EQ(tableRows(*db.dm, Refs), before);
}

// A REF typed in the grid is a month as MM.YYYY; anything else is refused
// with its reason and the cell keeps its REF.
TEST_F(SupplierWindow, ATypedReferenceMustBeAMonth)
{
    open();
    const struct {
        QString typed;
        bool taken;
    } cases[] = {{"banana", false}, {"13.2014", false}, {"4.2014", false}, {"04/2014", false}, {"04.2014", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        db.dialogs.calls.clear();
        typeInCell(0, "REF", c.typed);
        EXPECT_EQ(db.dialogs.texts(),
                  c.taken ? QStringList() : QStringList{SentSuppliers::referenceRefusal(c.typed)});
        EXPECT_EQ(columnTexts(w->grid(), "REF")[0], c.taken ? c.typed : "01.2014");
    }
    EXPECT_TRUE(SentSuppliers::referenceRefusal("04.2014").isEmpty());
    db.dialogs.calls.clear();
    w->btnSalvar()->click();
    EXPECT_EQ(db.dialogs.texts(), QStringList{"Informações Salvas Com Sucesso!"});
    EXPECT_EQ(tableRows(*db.dm, "SELECT REF FROM SAGRES_FORNECEDOR WHERE CPFCNPJ = '99988877766'"),
              QStringList{"04.2014"});
}

// A text cell takes no more characters than its column holds (NOME is
// VARCHAR(80)): the save never meets the database's truncation error.
TEST_F(SupplierWindow, TextCellsTakeNoMoreThanTheirColumnHolds)
{
    open();
    // 81 characters are typed, and the editor keeps 80, as NOME holds.
    typeInCell(0, "NOME", QString(81, 'N'));
    EXPECT_EQ(columnTexts(w->grid(), "NOME")[0], QString(80, 'N'));
    db.dialogs.calls.clear();
    w->btnSalvar()->click();
    EXPECT_EQ(db.dialogs.texts(), QStringList{"Informações Salvas Com Sucesso!"});
    // The row is found by its name prefix, and its NOME comes back at the full 80 characters.
    EXPECT_EQ(tableRows(*db.dm, "SELECT CPFCNPJ, NOME FROM SAGRES_FORNECEDOR WHERE NOME STARTING WITH 'NNN'"),
              QStringList{"99988877766|" + QString(80, 'N')});
}

// Closing from the title bar with edits not saved asks first.
TEST_F(SupplierWindow, ClosingWithUnsavedEditsAsksFirst)
{
    open();
    typeInCell(0, "REF", "04.2014");
    db.dialogs.calls.clear();
    // Answering No keeps the window open with the edit in its cell. Answering Yes lets it close,
    // and the REF in the table stays 01.2014 because nothing was saved.
    db.dialogs.answers = {UserDialogs::Answer::No};
    EXPECT_FALSE(w->close());
    EXPECT_EQ(db.dialogs.texts(), QStringList{unsavedEditsQuestion()});
    EXPECT_EQ(columnTexts(w->grid(), "REF")[0], "04.2014");
    db.dialogs.answers = {UserDialogs::Answer::Yes};
    EXPECT_TRUE(w->close());
    EXPECT_EQ(tableRows(*db.dm, "SELECT REF FROM SAGRES_FORNECEDOR WHERE CPFCNPJ = '99988877766'"),
              QStringList{"01.2014"});
}
