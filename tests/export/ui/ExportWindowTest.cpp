/*
 * Tests the export window end to end through its Qt widgets, against a test host seeded with a
 * client row, three entities and three expense cards. Each test opens the window through open(),
 * which keeps the window's WindowContext alive in contexts, clears the consistency checks and
 * usually swaps every element writer for one that writes nothing, so only the writers a test
 * registers produce files and rows. fill() then types what a user enters before "Gerar Arquivos",
 * and a click on that button runs the export. Assertions read the status list, the error log, the
 * ini settings, the files on disk and the dialog calls recorded by dialogs. The static helpers
 * read any item model by row and column, so tests locate rows by their text instead of assuming
 * positions.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

#include "ExportTestSupport.h"
#include "ui/WindowTestSupport.h"
#include "widgets/GuiDialogs.h"
#include "widgets/EntitySearchWindow.h"
#include "widgets/WindowRegistry.h"
#include "config/IniFile.h"
#include "data/Connections.h"
#include "data/HostDatabase.h"
#include "export/ReportHeadings.h"
#include "export/ui/ErrorLogModel.h"
#include "export/ui/PreviousExportDialog.h"
#include "export/ui/StatusListModel.h"
#include "export/ui/ExportWindow.h"
#include "export/ui/PendenciasPanel.h"
#include "export/checks/Checks.h"
#include "export/ExportValidation.h"
#include "app/ui/RegisteredWindows.h"

namespace {

// 249 'S' characters, an 'X' at position 250, then 50 'T' characters, 300 in all. A cut at 250
// characters therefore ends exactly on the 'X' and keeps no 'T', which the log test checks with
// endsWith("X"). The printed report must still carry all 300.
const QString LongSolution = QString(249, QLatin1Char('S')) + QStringLiteral("X") + QString(50, QLatin1Char('T'));

// A host with a client row, three entities and three expense cards.
class ExportWindowTest : public ::testing::Test, protected ExportHost {
protected:
    // Entities 1 and 2 share unit code 101, and entity 3 has a NULL unit code for the warning
    // test. DESDIS holds fichas 1 to 3, so the budget writer below sees three rows.
    ExportWindowTest()
        : ExportHost({ClientRow +
                      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'PREFEITURA', 1, 101);\n"
                      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (2, 'FUNDO', 2, 101);\n"
                      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (3, 'SEM UG', 2, NULL);\n"
                      "INSERT INTO DESDIS (FICHA) VALUES (1);\n"
                      "INSERT INTO DESDIS (FICHA) VALUES (2);\n"
                      "INSERT INTO DESDIS (FICHA) VALUES (3);\n"})
    {
    }

    // An ASSERT in SetUp skips the test body when the host could not be opened, instead of letting
    // every test fail on its own.
    void SetUp() override { ASSERT_TRUE(opened); }

    // The saved choices (path, unit, CPFs, divider position) are read from and written to this ini
    // file, as the tests that set or read PCERR keys show.
    QString paramIni() const { return host.baseFolder + "ARQ2014/TCERRPARAM.ini"; }

    // Most tests replace the program's element writers by silent ones, so
    // that only the writers a test registers speak.
    std::unique_ptr<ExportWindow> open(bool diagnostic = false, bool realWriters = false)
    {
        // The diagnostic flag and user name are what give a window its help button, as the first
        // test checks; any other user name gets the ordinary window.
        LaunchContract::LaunchArguments launch;
        launch.accepted = true;
        launch.userName = diagnostic ? QString::fromLatin1(LaunchContract::kDiagnosticUser) : QStringLiteral("maria");
        launch.diagnostic = diagnostic;
        // Each context sits behind its own unique_ptr, so its address stays fixed when the vector
        // grows, as it does when a test opens a second window.
        contexts.push_back(std::make_unique<WindowContext>(
            WindowContext{*dm, dialogs, launch, QStringLiteral("1.0.0.0"), ExternalPrograms::Settings::defaults()}));
        auto w = std::make_unique<ExportWindow>(*contexts.back());
        // These tests are about the window; the consistency checks have their own.
        w->run().setChecks({});
        // Every name in both writer orders gets a writer that returns false. A test that later
        // registers the same name replaces it, and the no-errors test relies on this to silence
        // "Orcamento" between two runs.
        if (!realWriters)
            for (const QString &name : ExportRun::auxiliaryWriterOrder() + ExportRun::commitmentWriterOrder())
                w->run().registerWriter(name, [](RunContext &) { return false; });
        // The window must be shown for the isVisible checks, focus checks, layout checks and
        // grab() to mean anything.
        w->show();
        return w;
    }

    // What the user types before "Gerar Arquivos".
    void fill(ExportWindow &w, int month = 3)
    {
        // The combo's index is zero-based, so month 3 selects index 2, "03 - Março".
        w.cbMes()->setCurrentIndex(month - 1);
        // The trailing slash matters: the input-check test shows the same folder without it is
        // rejected as a missing path.
        w.edCaminho()->setText(out + "/");
        // The name given here is what the entity label shows ("FUNDO MUNICIPAL"), not the host's
        // 'FUNDO'. The unit code is 101.
        w.applyEntity(2, "FUNDO MUNICIPAL", 101);
        // Both CPFs are typed in the mask's own format, so displayText and the saved ini values
        // match them character for character.
        w.edCpfContador()->setText("111.444.777-35");
        w.edCpfGestor()->setText("529.982.247-25");
    }

    // An element that logs a problem for expense cards 2 and 3.
    static void registerBudgetWithErrors(ExportRun &run)
    {
        // This budget is no court element: the tests of the log's rows read
        // only what the writers log. Reading the files back has its own test
        // (WrittenFilesAreReadBackIntoTheStatusListAndTheLog).
        run.setWrittenFilesCheck({});
        // Registered under "Orcamento", this writer replaces the silent one that open() installed.
        run.registerWriter("Orcamento", [](RunContext &r) {
            // Descriptor as the tests read it: the element name, the file it goes into
            // (CadastrosAuxiliares.xml in the status list) and the caption of the step.
            ElementWriter w(r, {"Orcamento", "CadastrosAuxiliares", "1. ORCAMENTO"});
            // The rows come in ficha order 1, 2, 3, and each one writes an element, so the status
            // list shows 3 records for the budget.
            w.run("SELECT FICHA FROM DESDIS ORDER BY FICHA", [&](const QSqlRecord &row) {
                const QString ficha = row.value(0).toString();
                // Fichas 2 and 3 each log one problem with SEQ 1, type ORCAMENTO and the ficha as
                // key. The log therefore gets exactly two rows, ficha 2 before ficha 3.
                if (ficha != "1")
                    w.error(1, "ORCAMENTO", ficha, "FICHA " + ficha + " INVÁLIDA", LongSolution);
                w.xml().startElement("Orcamento");
                w.xml().textElement("ficha", ficha);
                w.xml().endElement();
            });
            // finish() closes the element before wroteAnything() reports whether any row was
            // written, and that answer becomes the writer's result.
            w.finish();
            return w.wroteAnything();
        });
        // The commitments are registered as empty, so their "Empenhos" status row appears with no
        // record count and no file.
        registerEmptyCommitments(run);
    }

    // Prints every row with its cells joined by " | ", one row per line. It serves as the failure
    // message when a row lookup fails.
    static std::string dump(QAbstractItemModel *m)
    {
        QStringList lines;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->data(m->index(r, c)).toString();
            lines << cells.join(" | ");
        }
        return lines.join("\n").toStdString();
    }

    // Returns the first row whose cell in the given column shows exactly the text, or -1 when none
    // does. Callers ASSERT_GE before using the row.
    static int findRow(QAbstractItemModel *m, int column, const QString &text)
    {
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->data(m->index(r, column)).toString() == text)
                return r;
        return -1;
    }

    // The role defaults to the display text. Tests pass Qt::UserRole to read the value a row
    // carries behind its picture.
    static QString cell(QAbstractItemModel *m, int row, int column, int role = Qt::DisplayRole)
    {
        return m->data(m->index(row, column), role).toString();
    }

    // Holds every context created by open() until the fixture ends, so no window outlives the
    // context it was built from.
    std::vector<std::unique_ptr<WindowContext>> contexts;
};

} // namespace

TEST_F(ExportWindowTest, OpensWithTheYearTheSavedChoicesAndJanuary)
{
    IniFile ini(paramIni());
    ini.setValue("PCERR", "XML_CAMINHO", out + "/");
    ini.setValue("PCERR", "XML_UNIDADE", "101");
    ini.setValue("PCERR", "XML_CONTADOR", "111.444.777-35");
    ini.setValue("PCERR", "XML_GESTOR", "529.982.247-25");
    ASSERT_TRUE(ini.save());

    // The ini was saved before the window opens, so the fields below must show the stored path,
    // unit and CPFs.
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "Gera Arquivo XML");
    EXPECT_EQ(w->size(), QSize(822, 686));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->lblTitulo()->text(), "S A G R E S  -  2014");
    ASSERT_EQ(w->cbMes()->count(), 12);
    EXPECT_EQ(w->cbMes()->itemText(0), "01 - Janeiro");
    EXPECT_EQ(w->cbMes()->itemText(2), "03 - Março");
    EXPECT_EQ(w->cbMes()->itemText(11), "12 - Dezembro");
    EXPECT_EQ(w->cbMes()->maxVisibleItems(), 12);
    EXPECT_EQ(w->cbMes()->placeholderText(), " <Escolha o Mês>");
    EXPECT_EQ(w->cbMes()->currentIndex(), 0);
    // January's range starts on 2 January while its text form reads 01.01.2014. February, checked
    // below, starts on the 1st; the test pins both forms.
    EXPECT_EQ(w->dates().firstDay, QDate(2014, 1, 2));
    EXPECT_EQ(w->dates().firstDayText, "'01.01.2014'");

    EXPECT_EQ(w->edCaminho()->text(), out + "/");
    EXPECT_EQ(w->edUnidade()->text(), "101");
    EXPECT_EQ(w->edCpfContador()->text(), "111.444.777-35");
    EXPECT_EQ(w->edCpfGestor()->text(), "529.982.247-25");
    EXPECT_EQ(w->edCpfGestor()->inputMask(), "000.000.000-00;_");
    EXPECT_TRUE(w->chkConsolidado()->isChecked());
    EXPECT_EQ(w->chkConsolidado()->text(), "Exportar Dados Consolidados");
    EXPECT_FALSE(w->btnImprimir()->isVisible());
    EXPECT_FALSE(w->btnAjuda()->isVisible());
    // With no run yet, the divider stands at 100 and the error log is hidden.
    EXPECT_EQ(w->errorLogPercent(), 100);
    EXPECT_TRUE(dialogs.calls.isEmpty());

    // Changing the month recomputes the dates: February 2014 ends on the 28th.
    w->cbMes()->setCurrentIndex(1);
    EXPECT_EQ(w->dates().firstDay, QDate(2014, 2, 1));
    EXPECT_EQ(w->dates().lastDayText, "'28.02.2014'");

    // The diagnostic user gets the help button, which shows the accounts written.
    auto diag = open(true);
    EXPECT_TRUE(diag->btnAjuda()->isVisible());
    EXPECT_FALSE(diag->memoContas()->isVisible());
    diag->btnAjuda()->click();
    EXPECT_TRUE(diag->memoContas()->isVisible());
}

TEST_F(ExportWindowTest, RunWritesTheFilesAndShowsStatusListAndErrorLog)
{
    // The program's real writers stay in place; only Orcamento and Retencao are replaced below.
    auto w = open(false, true);
    registerBudgetWithErrors(w->run());
    // Retencao writes fichas 2 and 3, so its status row should show 2 records in EmpenhoseRP.xml.
    w->run().registerWriter("Retencao", [](RunContext &r) {
        ElementWriter ew(r, {"Retencao", "EmpenhoseRP", "13. RETENCAO"});
        ew.run("SELECT FICHA FROM DESDIS WHERE FICHA > 1", [&](const QSqlRecord &row) {
            ew.xml().startElement("Retencao");
            ew.xml().textElement("ficha", row.value(0).toString());
            ew.xml().endElement();
        });
        ew.finish();
        return ew.wroteAnything();
    });
    fill(*w);
    // The click returns only after the run has ended, so the assertions below read a finished run.
    // The lock test near the end relies on the same behaviour.
    w->btnGerar()->click();

    // The two log rows from the budget writer make this a run written with errors, not a clean
    // one.
    EXPECT_EQ(w->lastOutcome(), RunOutcome::WrittenWithErrors);
    EXPECT_EQ(dialogs.texts().last(), "Arquivos Gerados Com Erro, Clique em Visualizar Erros para Conferir!");
    for (const char *name : {"CadastrosAuxiliares.xml", "EmpenhoseRP.xml"})
        EXPECT_TRUE(QFile::exists(out + "/3/" + name)) << name;
    // A month without journal entries has no accounting-entries file.
    EXPECT_FALSE(QFile::exists(out + "/3/LancamentosContabeis.xml"));

    // Status list: the model shows the run's rows, with their pictures.
    QAbstractItemModel *sm = w->gridStatus()->model();
    EXPECT_EQ(sm->headerData(0, Qt::Horizontal).toString(), "Nome do Elemento");
    EXPECT_EQ(sm->headerData(1, Qt::Horizontal).toString(), "Registros");
    EXPECT_EQ(sm->headerData(2, Qt::Horizontal).toString(), "Arquivo");
    EXPECT_EQ(w->gridStatus()->columnWidth(0), 300);
    EXPECT_EQ(w->gridStatus()->columnWidth(1), 100);
    EXPECT_EQ(w->gridStatus()->columnWidth(2), 220);
    // The grid has no rows beyond the run's own status rows.
    ASSERT_EQ(sm->rowCount(), w->run().status().rows().size());
    const int budget = findRow(sm, 0, "Orcamento");
    const int commitments = findRow(sm, 0, "Empenhos");
    ASSERT_GE(budget, 0) << dump(sm);
    ASSERT_GE(commitments, 0) << dump(sm);
    EXPECT_EQ(cell(sm, budget, 1), "3");
    EXPECT_EQ(cell(sm, budget, 2), "CadastrosAuxiliares.xml");
    // The UserRole value of column 0 is pinned per row: "0" for the budget, "3" for the
    // commitments, "1" for the withholdings. The DecorationRole must give a real pixmap.
    EXPECT_EQ(cell(sm, budget, 0, Qt::UserRole), "0");
    EXPECT_EQ(cell(sm, commitments, 1), "");
    EXPECT_EQ(cell(sm, commitments, 0, Qt::UserRole), "3");
    const int withholdings = findRow(sm, 0, "Retencao");
    ASSERT_GE(withholdings, 0);
    EXPECT_EQ(cell(sm, withholdings, 1), "2");
    EXPECT_EQ(cell(sm, withholdings, 2), "EmpenhoseRP.xml");
    EXPECT_EQ(cell(sm, withholdings, 0, Qt::UserRole), "1");
    EXPECT_FALSE(sm->data(sm->index(budget, 0), Qt::DecorationRole).value<QPixmap>().isNull());
    // The last row added is the current one, scrolled into view.
    EXPECT_EQ(w->gridStatus()->currentIndex().row(), sm->rowCount() - 1);
    EXPECT_TRUE(w->gridStatus()->viewport()->rect().intersects(
        w->gridStatus()->visualRect(sm->index(sm->rowCount() - 1, 0))));

    // Error log: one row per problem, the solution cut at 250 characters.
    QAbstractItemModel *lm = w->gridErros()->model();
    ASSERT_EQ(lm->rowCount(), w->run().errorLog().rows().size());
    // Six columns. The first, titled "...", holds the entry's kind ("E" below), and the widths are
    // pinned together with the titles.
    const QStringList titles = {"...", "SEQ", "TIPO", "CHAVE", "ERRO", "SOLUÇÃO"};
    const QList<int> widths = {20, 23, 163, 84, 294, 195};
    for (int c = 0; c < titles.size(); ++c) {
        EXPECT_EQ(lm->headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_EQ(w->gridErros()->columnWidth(c), widths[c]);
    }
    const int second = findRow(lm, 4, "FICHA 2 INVÁLIDA");
    const int third = findRow(lm, 4, "FICHA 3 INVÁLIDA");
    ASSERT_GE(second, 0) << dump(lm);
    // The two problems sit in adjacent rows in the order they were logged, ficha 2 before ficha 3.
    ASSERT_EQ(third, second + 1) << dump(lm);
    EXPECT_EQ(cell(lm, second, 0), "E");
    EXPECT_EQ(cell(lm, second, 1), "1");
    EXPECT_EQ(cell(lm, second, 2), "ORCAMENTO");
    EXPECT_EQ(cell(lm, second, 3), "2");
    // The solution column shows 250 characters ending on the 'X' of LongSolution, so it is cut and
    // not wrapped.
    EXPECT_EQ(cell(lm, second, 5).size(), 250);
    EXPECT_TRUE(cell(lm, second, 5).endsWith("X"));

    EXPECT_TRUE(w->btnImprimir()->isVisible());
    EXPECT_TRUE(w->btnGerar()->isEnabled());
    EXPECT_TRUE(w->btnImprimir()->isEnabled());
    // After a run with errors, the divider moves from 100 to 70 and uncovers the log.
    EXPECT_EQ(w->errorLogPercent(), 70);
    // Both progress bars and the status label are reset once the run ends.
    EXPECT_EQ(w->GParte()->value(), 0);
    EXPECT_EQ(w->GTodos()->value(), 0);
    EXPECT_EQ(w->lblStatus()->text(), "");
    EXPECT_EQ(w->lblNomeEmpresa()->text(), "FUNDO MUNICIPAL");

    // The finished run as the user sees it: every control inside the window,
    // every caption whole.
    w->gridErros()->selectRow(third);
    // A log row is selected before the layout check, so the screenshot shows the finished window
    // as a user would see it.
    expectUsableLayout(*w);
    saveScreenshot(w->grab(), "export-window");
}

TEST_F(ExportWindowTest, ARunWithoutErrorsHidesTheLogAndThePrintButton)
{
    auto w = open();
    registerBudgetWithErrors(w->run());
    fill(*w);
    w->btnGerar()->click();
    ASSERT_EQ(w->lastOutcome(), RunOutcome::WrittenWithErrors);
    // The first run gives the two budget problems and makes the print button appear.
    EXPECT_EQ(w->gridErros()->model()->rowCount(), 2);
    EXPECT_TRUE(w->btnImprimir()->isVisible());

    // A silent Orcamento writer leaves no element with data, so the second run has nothing to
    // export.
    w->run().registerWriter("Orcamento", [](RunContext &) { return false; });
    w->btnGerar()->click();
    EXPECT_EQ(w->lastOutcome(), RunOutcome::NothingToExport);
    EXPECT_EQ(dialogs.texts().last(), "Nenhum Arquivo para Ser Exportado!");
    // The new run clears the log left by the earlier one.
    EXPECT_EQ(w->gridErros()->model()->rowCount(), 0);
    // The accounting-entries file's two rows, with nothing to send, then the commitments.
    ASSERT_EQ(w->gridStatus()->model()->rowCount(), 3);
    EXPECT_EQ(cell(w->gridStatus()->model(), 0, 0), "LancamentoContabil");
    EXPECT_EQ(cell(w->gridStatus()->model(), 1, 0), "LancamentoContabilItem");
    EXPECT_EQ(cell(w->gridStatus()->model(), 1, 0, Qt::UserRole), "3");
    EXPECT_EQ(cell(w->gridStatus()->model(), 2, 0), "Empenhos");
    // With no errors, the print button is hidden again and the divider returns to 100.
    EXPECT_FALSE(w->btnImprimir()->isVisible());
    EXPECT_EQ(w->errorLogPercent(), 100);
}

// A month exported again into the same folder keeps the set it replaced in
// anterior/ and offers the comparison with it, which lists what changed.
TEST_F(ExportWindowTest, ASecondRunOffersTheComparisonWithThePreviousSet)
{
    auto w = open();
    registerBudgetWithErrors(w->run());
    fill(*w);
    w->btnGerar()->click();
    ASSERT_EQ(w->lastOutcome(), RunOutcome::WrittenWithErrors);
    // The first export of a month has no earlier set, so there is nothing to compare with.
    EXPECT_FALSE(w->btnComparar()->isVisible());

    // A fourth card raises the budget count from 3 to 4, which becomes the one "incluído"
    // difference.
    exec("INSERT INTO DESDIS (FICHA) VALUES (4);\n");
    w->btnGerar()->click();
    ASSERT_EQ(w->lastOutcome(), RunOutcome::WrittenWithErrors);
    // The files replaced by the second run are kept under anterior/ in the month folder.
    EXPECT_TRUE(QFile::exists(out + "/3/anterior/CadastrosAuxiliares.xml"));
    ASSERT_TRUE(w->btnComparar()->isVisible());
    expectUsableLayout(*w);
    w->btnComparar()->click();
    // The comparison dialog is created as a child of the window, so findChild locates it without a
    // handle.
    auto *shown = w->findChild<PreviousExportDialog *>();
    ASSERT_NE(shown, nullptr);
    const QString text = shown->texto()->toPlainText();
    EXPECT_TRUE(shown->texto()->isReadOnly());
    EXPECT_TRUE(text.contains("CadastrosAuxiliares.xml: 3 registros antes, 4 agora\n  + incluído Orcamento"))
        << text.toStdString();
    // Only the budget changed: one included, none removed, none altered.
    EXPECT_TRUE(text.endsWith("Diferenças: 1 incluídos, 0 removidos, 0 alterados\n")) << text.toStdString();
    shown->close();

    // A run ended by a check places nothing: there is nothing to compare.
    w->edEmpresa()->clear();
    // Clearing the entity ends the run at the input check, which also hides the compare button.
    w->btnGerar()->click();
    ASSERT_EQ(w->lastOutcome(), RunOutcome::EndedByCheck);
    EXPECT_FALSE(w->btnComparar()->isVisible());
}

// The run reads back the files it wrote: each file gets its status row, and
// each finding is a row of the log under SEQ 30, keyed by file and line.
TEST_F(ExportWindowTest, WrittenFilesAreReadBackIntoTheStatusListAndTheLog)
{
    auto w = open();
    registerBudgetWithErrors(w->run());
    // The budget helper switched the read-back off; this test switches the real validator back on.
    w->run().setWrittenFilesCheck(validate::checkWrittenFiles);
    fill(*w);
    w->btnGerar()->click();
    ASSERT_EQ(w->lastOutcome(), RunOutcome::WrittenWithErrors);
    QAbstractItemModel *sm = w->gridStatus()->model();
    // Each file read back gets its own status row, captioned "VALIDAÇÃO DO ARQUIVO" followed by
    // the file name.
    const int faulty = findRow(sm, 0, QStringLiteral("VALIDAÇÃO DO ARQUIVO CadastrosAuxiliares.xml"));
    ASSERT_GE(faulty, 0) << dump(sm);
    EXPECT_EQ(cell(sm, faulty, 0, Qt::UserRole), "0");
    EXPECT_EQ(cell(sm, faulty, 2), "CadastrosAuxiliares.xml");
    QAbstractItemModel *lm = w->gridErros()->model();
    // The budget writes a "ficha" element that the validator does not expect, and that finding is
    // the row searched for here.
    const int finding =
        findRow(lm, 4, QStringLiteral("ELEMENTO INESPERADO: /CadastrosAuxiliares/Orcamento[1]/ficha = \"ficha\""));
    ASSERT_GE(finding, 0) << dump(lm);
    // Read-back findings carry SEQ 30 and have the status caption as their type.
    EXPECT_EQ(cell(lm, finding, 1), "30");
    EXPECT_EQ(cell(lm, finding, 2), QStringLiteral("VALIDAÇÃO DO ARQUIVO CadastrosAuxiliares.xml"));
    // The key starts with the file name and a colon, followed by the place in the file.
    EXPECT_TRUE(cell(lm, finding, 3).startsWith("CadastrosAuxiliares.xml:")) << cell(lm, finding, 3).toStdString();
    // The writer's own rows are there too.
    EXPECT_GE(findRow(lm, 4, "FICHA 2 INVÁLIDA"), 0) << dump(lm);
}

TEST_F(ExportWindowTest, LogRowsAlternateColoursByRecordNumber)
{
    // Each case is a row number, a selected flag and the colour expected. Rows 0 and 2 share the
    // light colour, row 1 gets the darker one, and a selected row gets the salmon colour whatever
    // its number.
    const QList<std::tuple<int, bool, QColor>> cases = {
        {0, false, QColor(226, 241, 241)},
        {1, false, QColor(184, 220, 220)},
        {2, false, QColor(226, 241, 241)},
        {1, true, QColor(255, 184, 149)},
    };
    for (const auto &[row, selected, colour] : cases)
        EXPECT_EQ(ErrorLogModel::rowColour(row, selected), colour) << row << selected;

    auto w = open();
    registerBudgetWithErrors(w->run());
    fill(*w);
    w->btnGerar()->click();
    QAbstractItemModel *lm = w->gridErros()->model();
    ASSERT_EQ(lm->rowCount(), 2);
    // The colour follows the row and not the column: column 2 of row 0 and column 4 of row 1 both
    // take their row's colour.
    EXPECT_EQ(lm->data(lm->index(0, 2), Qt::BackgroundRole).value<QColor>(), QColor(226, 241, 241));
    EXPECT_EQ(lm->data(lm->index(1, 4), Qt::BackgroundRole).value<QColor>(), QColor(184, 220, 220));
    EXPECT_EQ(lm->data(lm->index(1, 4), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    // The selection colour stays the same when the grid has no focus, with black text in both
    // states.
    EXPECT_EQ(w->gridErros()->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(255, 184, 149));
    EXPECT_EQ(w->gridErros()->palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::black));
}

TEST_F(ExportWindowTest, DividerAfterARunWithErrorsAndOnClosing)
{
    // Each pair is a stored value and the divider percent it should give after errors. 45, " 30 "
    // (trimmed) and 0 are kept as they are, while empty, 99, 100, 120, -5 and non-numbers all fall
    // back to 70.
    const QList<std::pair<QString, int>> kept = {
        {"", 70}, {"99", 70}, {"100", 70}, {"120", 70}, {"-5", 70}, {"abc", 70}, {"45", 45}, {" 30 ", 30}, {"0", 0},
    };
    for (const auto &[stored, percent] : kept)
        EXPECT_EQ(errorLogPositionAfterErrors(stored), percent) << stored.toStdString();

    const QList<std::pair<QString, int>> cases = {{"", 70}, {"99", 70}, {"40", 40}, {"85", 85}};
    // For each stored value, the ini is written before a fresh window opens. That window starts at
    // 100 and moves to the stored percent only after a run with errors.
    for (const auto &[stored, expected] : cases) {
        IniFile ini(paramIni());
        ini.setValue("PCERR", "PNLERRO", stored);
        ASSERT_TRUE(ini.save());
        auto w = open();
        EXPECT_EQ(w->errorLogPercent(), 100);
        registerBudgetWithErrors(w->run());
        fill(*w);
        w->btnGerar()->click();
        EXPECT_EQ(w->errorLogPercent(), expected) << stored.toStdString();
    }

    // The window shows 55 to within one, so the saved value is compared with what the window shows
    // rather than with 55.
    auto w = open();
    w->setErrorLogPercent(55);
    const int shown = w->errorLogPercent();
    EXPECT_NEAR(shown, 55, 1);
    // Closing the window writes the divider's current percent to PNLERRO.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(IniFile::read(paramIni(), "PCERR", "PNLERRO"), QString::number(shown));
}

// The window closed with the log hidden keeps 100; the next run with errors
// must show the log all the same.
TEST_F(ExportWindowTest, ALogHiddenWhenTheWindowClosedShowsAfterTheNextRunWithErrors)
{
    {
        // The inner scope destroys the window after it closes, before the stored value is read
        // back.
        auto w = open();
        EXPECT_EQ(w->errorLogPercent(), 100);
        EXPECT_TRUE(w->close());
    }
    // 100 is one of the values that fall back to 70, so the next run with errors must still
    // uncover the log.
    EXPECT_EQ(IniFile::read(paramIni(), "PCERR", "PNLERRO"), "100");
    auto w = open();
    registerBudgetWithErrors(w->run());
    fill(*w);
    w->btnGerar()->click();
    EXPECT_EQ(w->lastOutcome(), RunOutcome::WrittenWithErrors);
    EXPECT_EQ(w->errorLogPercent(), 70);
    // A height above 50 pixels shows the log is really visible, not only that the percent changed.
    EXPECT_GT(w->gridErros()->height(), 50);
}

// The CPF fields are kept as their mask shows them, blanks included, and come
// back as they were.
TEST_F(ExportWindowTest, CpfFieldsAreKeptAsTheMaskShowsThem)
{
    {
        // The window lives only in this block; the values written by the click are read back after
        // it is gone.
        auto w = open();
        fill(*w);
        w->edCpfContador()->clear();
        w->edCpfGestor()->setText("529.98");
        // The click saves the choices before its input checks, so the masked CPFs reach the ini
        // whatever the run's outcome.
        w->btnGerar()->click();
    }
    // A cleared field is saved with the mask's blanks, not as an empty string.
    EXPECT_EQ(IniFile::read(paramIni(), "PCERR", "XML_CONTADOR"), "___.___.___-__");
    EXPECT_EQ(IniFile::read(paramIni(), "PCERR", "XML_GESTOR"), "529.98_.___-__");
    auto w = open();
    EXPECT_EQ(w->edCpfContador()->displayText(), "___.___.___-__");
    EXPECT_EQ(w->edCpfGestor()->displayText(), "529.98_.___-__");
    // The reopened window's options carry the partial CPF with its blanks, exactly as it was
    // saved.
    EXPECT_EQ(w->options().cpfGestor, "529.98_.___-__");
}

TEST_F(ExportWindowTest, CancelarStopsTheRunBeforeAndDuringWriting)
{
    // During writing: the click arrives while the element walks its rows.
    {
        auto w = open();
        QPushButton *cancel = w->btnCancelar();
        // The writer captures the button, not the window, so it can post clicks while it walks the
        // rows.
        w->run().registerWriter("Orcamento", [cancel](RunContext &r) {
            ElementWriter ew(r, {"Orcamento", "CadastrosAuxiliares", "1. ORCAMENTO"});
            ew.run("SELECT FICHA FROM DESDIS ORDER BY FICHA", [&](const QSqlRecord &row) {
                ew.xml().startElement("Orcamento");
                ew.xml().textElement("ficha", row.value(0).toString());
                ew.xml().endElement();
                // A queued click waits for the next pass of the event loop. It is delivered while
                // the run keeps serving events, so the stop arrives during writing.
                QMetaObject::invokeMethod(cancel, &QAbstractButton::click, Qt::QueuedConnection);
            });
            ew.finish();
            return ew.wroteAnything();
        });
        fill(*w);
        w->btnGerar()->click();
        EXPECT_EQ(w->lastOutcome(), RunOutcome::Stopped);
        EXPECT_EQ(dialogs.calls.last().caption, "Gerando Arquivo");
        EXPECT_EQ(dialogs.texts().last(), "Operação Cancelada pelo Usuário!");
        // The budget element was already being written, yet no file is left behind after the stop.
        EXPECT_FALSE(QFile::exists(out + "/3/CadastrosAuxiliares.xml"));
        EXPECT_FALSE(QFile::exists(out + "/3/EmpenhoseRP.xml"));
        // Both buttons are usable again once the stop has been handled.
        EXPECT_TRUE(w->btnGerar()->isEnabled());
        EXPECT_TRUE(w->btnCancelar()->isEnabled());
    }
    // Before writing: pressed while the run was being prepared.
    {
        auto w = open();
        fill(*w, 4);
        // The queued click is posted before Gerar, so it is delivered while the run is still being
        // prepared. That earlier stop has its own message.
        QMetaObject::invokeMethod(w->btnCancelar(), &QAbstractButton::click, Qt::QueuedConnection);
        w->btnGerar()->click();
        EXPECT_EQ(w->lastOutcome(), RunOutcome::Stopped);
        EXPECT_EQ(dialogs.texts().last(), "Operação Cancelada!!");
        // Month 4 is used here so the folder checked cannot hold files from the first block.
        EXPECT_TRUE(QDir(out + "/4").entryList(QDir::Files).isEmpty());
    }
}

TEST_F(ExportWindowTest, InputCheckEndsTheRunAndKeepsThePrintButton)
{
    auto w = open();
    registerBudgetWithErrors(w->run());
    fill(*w);
    // An errored run first makes the print button appear, so the test can show that a failed input
    // check does not hide it.
    w->btnGerar()->click();
    ASSERT_TRUE(w->btnImprimir()->isVisible());

    w->edEmpresa()->clear();
    // The cleared entity fails the input check, which ends the run before any writer runs.
    w->btnGerar()->click();
    EXPECT_EQ(w->lastOutcome(), RunOutcome::EndedByCheck);
    EXPECT_EQ(dialogs.calls.last().caption, "Atenção");
    EXPECT_EQ(dialogs.texts().last(), "Entidade Contábil, Não Pode Ficar Vázio!");
    EXPECT_TRUE(w->btnImprimir()->isVisible());
    // Both grids are cleared even though the run ended at the check.
    EXPECT_EQ(w->gridErros()->model()->rowCount(), 0);
    EXPECT_EQ(w->gridStatus()->model()->rowCount(), 0);
    // The choices were saved before the checks.
    EXPECT_EQ(IniFile::read(paramIni(), "PCERR", "XML_CONTADOR"), "111.444.777-35");
    EXPECT_EQ(IniFile::read(paramIni(), "PCERR", "XML_CAMINHO"), out + "/");
}

TEST_F(ExportWindowTest, InputChecksPutTheFocusOnTheirField)
{
    auto w = open();
    fill(*w);
    struct Case {
        std::function<void()> spoil;
        QString message;
        QWidget *field;
    };
    // Each case spoils one field and names the message and the widget that should take the focus.
    // The folder without its trailing slash counts as missing.
    const QList<Case> cases = {
        {[&] { w->cbMes()->setCurrentIndex(-1); }, "Escolha o Mês de Referência !", w->cbMes()},
        {[&] { w->edEmpresa()->clear(); }, "Entidade Contábil, Não Pode Ficar Vázio!", w->edEmpresa()},
        {[&] { w->edCaminho()->setText(out); }, "Caminho Onde Serão Salvos o Arquivos Não Existe ou Está Inacessível!",
         w->edCaminho()},
    };
    for (const Case &c : cases) {
        // Refilling first undoes the damage of the previous case, so each case fails on one field
        // only.
        fill(*w);
        c.spoil();
        // The focus is moved away first, so finding it back on the field proves that the check put
        // it there.
        w->btnCancelar()->setFocus();
        w->btnGerar()->click();
        EXPECT_EQ(dialogs.texts().last(), c.message);
        EXPECT_EQ(w->focusWidget(), c.field) << c.message.toStdString();
    }
}

TEST_F(ExportWindowTest, DoubleClickOpensTheFileWithTheEditor)
{
    // An empty file is enough, because the process starter below is replaced and nothing is
    // launched.
    const QString editor = dir.file("editor.sh");
    {
        QFile f(editor);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The editor's path is read from this ini's TCEPI section when a status row is double-clicked.
    IniFile zelt(zeltIniPath(host.env));
    zelt.setValue("TCEPI", "BLOCO_NOTAS", editor);
    ASSERT_TRUE(zelt.save());

    auto w = open();
    QList<std::pair<QString, QStringList>> started;
    // Starts are recorded instead of launched. Each entry is the program and its argument list.
    w->setProcessStarter([&started](const QString &program, const QStringList &arguments) {
        started.append({program, arguments});
        return true;
    });
    registerBudgetWithErrors(w->run());
    fill(*w);
    w->btnGerar()->click();

    QAbstractItemModel *sm = w->gridStatus()->model();
    const int budget = findRow(sm, 0, "Orcamento");
    const int commitments = findRow(sm, 0, "Empenhos");
    ASSERT_GE(budget, 0);
    ASSERT_GE(commitments, 0);

    // The commitments row has no file, so double-clicking it starts nothing.
    Q_EMIT w->gridStatus()->doubleClicked(sm->index(commitments, 0)); // no file: nothing
    EXPECT_TRUE(started.isEmpty());
    Q_EMIT w->gridStatus()->doubleClicked(sm->index(budget, 1));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].first, editor);
    // Any column of the row opens its file. The editor gets a single argument: the absolute path
    // with native separators.
    EXPECT_EQ(started[0].second,
              QStringList{QDir::toNativeSeparators(QDir(out).absoluteFilePath("3/CadastrosAuxiliares.xml"))});

    // A missing file or a missing editor: nothing happens.
    QFile::remove(out + "/3/CadastrosAuxiliares.xml");
    // With the file gone, nothing is started.
    Q_EMIT w->gridStatus()->doubleClicked(sm->index(budget, 0));
    // The file is restored by copying another one, and the editor removed instead, so this second
    // attempt fails only on the missing editor.
    ASSERT_TRUE(QFile::copy(out + "/3/EmpenhoseRP.xml", out + "/3/CadastrosAuxiliares.xml"));
    QFile::remove(editor);
    Q_EMIT w->gridStatus()->doubleClicked(sm->index(budget, 0));
    EXPECT_EQ(started.size(), 1);
}

TEST_F(ExportWindowTest, EntitySearchFillsTheEntityAndWarnsWithoutUnitCode)
{
    auto w = open();
    w->edUnidade()->setText("999");
    // A null unit code keeps the unit field as typed ("999") and raises one warning about the
    // entity relationships.
    w->applyEntity(3, "SEM UG", QVariant());
    EXPECT_EQ(w->edEmpresa()->text(), "3");
    EXPECT_EQ(w->lblNomeEmpresa()->text(), "SEM UG");
    EXPECT_EQ(w->edUnidade()->text(), "999");
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].icon, UserDialogs::Icon::Warning);
    EXPECT_EQ(dialogs.calls[0].text,
              "Antes de Gerar os Arquivos Certifique-se que os Relacionamentos da \"Unidade Gestora\"\r"
              "Estão Corretos e de Acordo Com os Códigos do S A G R E S!\r\r"
              "Para isso Utilize o Menu:\r   >Relacionamentos\r   >    >Relacionamento das Entidades (UG./UO.)");

    // Through the search window over its backdrop: the second listed entity.
    QTimer picker;
    // The click on btnPesquisa below does not return until the search window closes, so a polling
    // timer finds that window among the top levels and picks a row from inside its loop.
    QObject::connect(&picker, &QTimer::timeout, [&picker] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *search = qobject_cast<EntitySearchWindow *>(top);
            if (search && search->isVisible()) {
                picker.stop();
                // Row 1 is the second listed entity. The result expected below is entity 2,
                // "FUNDO", with unit 101.
                search->grid()->selectRow(1);
                search->btnOk()->click();
            }
        }
    });
    picker.start(10);
    w->btnPesquisa()->click();
    EXPECT_EQ(w->edEmpresa()->text(), "2");
    EXPECT_EQ(w->lblNomeEmpresa()->text(), "FUNDO");
    EXPECT_EQ(w->edUnidade()->text(), "101");
    // That entity has a unit code, so no second warning is raised.
    EXPECT_EQ(dialogs.calls.size(), 1);
}

TEST_F(ExportWindowTest, ImprimirErrosShowsTheReportOfTheSavedLog)
{
    auto w = open();
    registerBudgetWithErrors(w->run());
    fill(*w);
    w->btnGerar()->click();
    ASSERT_TRUE(w->btnImprimir()->isVisible());
    // The report is built from the log saved by the run, not from the grid.
    w->btnImprimir()->click();
    ASSERT_EQ(dialogs.reports.size(), 1);
    const Report &report = dialogs.reports[0];
    EXPECT_EQ(report.title, "RELATORIO DE ERROS EXPORTAÇÃO SAGRES");
    // The client's name comes from the client row of the host.
    EXPECT_EQ(report.clientName, "PREFEITURA DE TESTE");
    ASSERT_EQ(report.blocks.size(), 2);
    EXPECT_EQ(report.blocks[0].bandRightValue, "2");
    // The printed solution is the whole 300-character text; only the grid cuts it at 250.
    EXPECT_EQ(report.blocks[1].lines.last().second, LongSolution);

    // The file is gone: the load error is shown, no report.
    QFile::remove(host.programFolder + "/LOG_ERROS.XML");
    const int before = int(dialogs.calls.size());
    w->btnImprimir()->click();
    EXPECT_EQ(dialogs.reports.size(), 1);
    ASSERT_EQ(dialogs.calls.size(), before + 1);
    // One error dialog is shown and no new report is produced.
    EXPECT_EQ(dialogs.calls.last().icon, UserDialogs::Icon::Error);
}

TEST_F(ExportWindowTest, RegisteredAsTheEmbeddedExportWindow)
{
    WindowRegistry registry;
    registerProgramWindows(registry);
    ASSERT_TRUE(registry.contains(QLatin1String(Commands::GerarArquivos)));
    LaunchContract::LaunchArguments launch;
    WindowContext ctx{*dm, dialogs, launch, QStringLiteral("1.0.0.0"), ExternalPrograms::Settings::defaults()};
    QWidget parent;
    // The parent QWidget owns the embedded child and deletes it at the end of the test.
    QWidget *child = registry.createEmbedded(QLatin1String(Commands::GerarArquivos), ctx, &parent);
    EXPECT_NE(qobject_cast<ExportWindow *>(child), nullptr);
}

TEST_F(ExportWindowTest, GuiPreviewOfTheErrorReportIsMaximizedAtFullSize)
{
    ErrorLog log;
    log.logError(1, "ORCAMENTO", "2", "FICHA 2 INVÁLIDA", LongSolution);
    GuiDialogs gui;
    struct Seen {
        bool maximized = false;
        qreal zoom = 0;
        int pages = 0;
    } seen;
    QTimer watcher;
    // showReport does not return while its preview is open, so this timer records the dialog's
    // state and then rejects it to let the call return.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(top);
            if (!preview || !preview->isVisible())
                continue;
            watcher.stop();
            auto *view = preview->findChild<QPrintPreviewWidget *>();
            // Either the widget's own check or the window state flag counts as maximized.
            seen.maximized = preview->isMaximized() || (preview->windowState() & Qt::WindowMaximized);
            seen.zoom = view ? view->zoomFactor() : 0;
            seen.pages = view ? view->pageCount() : 0;
            preview->reject();
        }
    });
    watcher.start(10);
    // One logged error must fit on a single page at 100% zoom.
    gui.showReport(errorReport(log, *dm));
    EXPECT_TRUE(seen.maximized);
    EXPECT_DOUBLE_EQ(seen.zoom, 1.0);
    EXPECT_EQ(seen.pages, 1);
}

// The run works on a thread of its own. While its statement waits on a row
// another connection holds, the window keeps serving its events (a timer's
// ticks go on), and "Cancelar" or closing the window stops the run at once,
// with no file written and nothing changed in the host.
TEST_F(ExportWindowTest, TheWindowLivesWhileTheRunWaitsOnALockAndStopsAtOnce)
{
    const DbSettings settings = DbSettings::fromEnvironment();
    // Two extra connections: one holds the row lock, the other watches for the run's statement
    // waiting on it.
    Connections::Scoped holder("window-lock", host.hostDb, settings);
    Connections::Scoped monitor("window-monitor", host.hostDb, settings);
    ASSERT_TRUE(holder.isOpen() && monitor.isOpen());
    // Reports whether an "UPDATE DESDIS" statement is currently waiting, as seen from the monitor
    // connection.
    const auto waiting = [&monitor] { return statementWaiting(monitor.db(), "UPDATE DESDIS"); };
    // The same scenario runs twice, stopped once by "Cancelar" and once by closing the window.
    for (const QString how : {"Cancelar", "fechar"}) {
        SCOPED_TRACE(how.toStdString());
        auto w = open();
        w->run().registerWriter("Orcamento", [](RunContext &r) {
            ElementWriter ew(r, {"Orcamento", "CadastrosAuxiliares", "1. ORCAMENTO"});
            // This update touches every row, including ficha 2, so it blocks on the lock that the
            // holder takes below.
            r.execute("UPDATE DESDIS SET DT_INSERIR = '2014-03-31'");
            ew.finish();
            return ew.wroteAnything();
        });
        fill(*w);
        QSqlDatabase lockDb = holder.db();
        // The holder's transaction stays open until after the click returns, so the run's update
        // has to wait on ficha 2.
        ASSERT_TRUE(lockDb.transaction());
        QSqlQuery lock(lockDb);
        ASSERT_TRUE(lock.exec("UPDATE DESDIS SET DT_INSERIR = '2014-12-01' WHERE FICHA = 2"));

        int ticks = 0;
        QElapsedTimer sinceStop;
        QTimer timer;
        timer.setInterval(20);
        // Each tick is counted. Only the first tick that sees the statement waiting asks for the
        // stop; the started timer keeps later ticks from asking again.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            if (sinceStop.isValid() || !waiting())
                return;
            sinceStop.start();
            if (how == "Cancelar")
                w->btnCancelar()->click();
            else
                w->close();
        });
        timer.start();
        w->btnGerar()->click();
        // The elapsed time is taken as soon as the click returns, before the lock is released, so
        // it measures how fast the stop was honoured. -1 means the stop was never asked for.
        const qint64 stoppedMs = sinceStop.isValid() ? sinceStop.elapsed() : -1;
        timer.stop();
        // The lock is released only after the run is over, so the run cannot have finished by
        // getting the lock.
        ASSERT_TRUE(lockDb.rollback());

        // More than one tick proves that the window served its events while the run waited.
        EXPECT_GT(ticks, 1);
        EXPECT_GE(stoppedMs, 0) << "the run never waited on the lock";
        // A stop the run would only see after the lock's 30 s limit would be far later.
        EXPECT_LT(stoppedMs, 3000);
        std::printf("%s: stopped %lld ms after the request, %d timer ticks served\n", qPrintable(how), stoppedMs,
                    ticks);
        EXPECT_EQ(w->lastOutcome(), RunOutcome::Stopped);
        EXPECT_EQ(dialogs.texts().last(), "Operação Cancelada pelo Usuário!");
        EXPECT_TRUE(filesUnder(out).isEmpty()) << filesUnder(out).join(",").toStdString();
        // No DT_INSERIR value is set on any row: neither the run's update nor the holder's
        // rolled-back one remains.
        EXPECT_EQ(tableRows(*dm, "SELECT FICHA, DT_INSERIR FROM DESDIS ORDER BY FICHA"),
                  QStringList({"1|", "2|", "3|"}));
        // Closing leaves the window hidden, while Cancelar keeps it open.
        EXPECT_EQ(w->isVisible(), how == "Cancelar");
        EXPECT_TRUE(w->btnGerar()->isEnabled());
    }
}

// The "Pendências" tab after a run: findings grouped by rule with their count
// and severity, then by record with the fix; the filter; a double-click asks
// for the module's window of the record; a justification leaves the count.
TEST_F(ExportWindowTest, PendenciasTabGroupsTheRunsFindings)
{
    // Ficha 1 is marked N and given a commitment whose category is set up here. Check 9 reports
    // that category as a C09 finding.
    exec("UPDATE DESDIS SET EXTRA = 'N' WHERE FICHA = 1;\n"
         "INSERT INTO TABCATEC (CATEC, ELEMENTO, NOME) VALUES ('3.3.90.30', '30', 'MATERIAL DE CONSUMO');\n"
         "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CATEC) VALUES (1, '1', 1, '3.3.90.30');\n");
    auto w = open();
    QStringList opened;
    // Record openings are recorded as "table key" strings instead of opening a module window.
    contexts.back()->openRecord = [&opened](const QString &table, const QString &key) {
        opened << table + " " + key;
        return true;
    };
    // Only check 9 is kept. If no check carried that number, the list would stay empty from
    // open().
    for (const ConsistencyCheck &c : consistencyChecks())
        if (c.number == 9)
            w->run().setChecks({c});
    registerBudgetWithErrors(w->run());
    fill(*w);
    w->btnGerar()->click();
    ASSERT_EQ(w->lastOutcome(), RunOutcome::WrittenWithErrors) << dialogs.texts().join("|").toStdString();

    PendenciasPanel *panel = w->pendencias();
    // Three pending findings in total: one for C09 and the two E01 rows that come from the budget
    // writer's problems.
    EXPECT_EQ(w->abasErros()->tabText(w->abasErros()->indexOf(panel)), "Pendências (3)");
    QTreeWidget *tree = panel->tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem *c09 = tree->topLevelItem(0);
    EXPECT_EQ(c09->text(0), "C09 (1)");
    EXPECT_EQ(c09->text(1), "erro");
    ASSERT_EQ(c09->childCount(), 1);
    EXPECT_EQ(c09->child(0)->text(0), "TABCATEC CATEC = '3.3.90.30'");
    EXPECT_EQ(c09->child(0)->text(2), "nova");
    EXPECT_TRUE(c09->child(0)->text(4).contains("Relacionamento das Categorias Econômicas"));
    QTreeWidgetItem *e01 = tree->topLevelItem(1);
    EXPECT_EQ(e01->text(0), "E01 (2)");
    EXPECT_EQ(e01->childCount(), 2);

    // A rule's row opens nothing; the category's row asks for its window.
    EXPECT_FALSE(panel->openItem(c09));
    Q_EMIT tree->itemDoubleClicked(c09->child(0), 0);
    EXPECT_EQ(opened, QStringList({"TABCATEC 3.3.90.30"}));

    // Justified, the category leaves the count and the open list.
    w->setNoteAsker([](const PendenciaEntry &) { return QStringLiteral("CATEGORIA EM REVISÃO PELO TCE"); });
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    ASSERT_TRUE(panel->btnJustificar()->isEnabled());
    panel->btnJustificar()->click();
    // The justified finding leaves the open count, and the default filter drops its group, leaving
    // only E01.
    EXPECT_EQ(w->abasErros()->tabText(w->abasErros()->indexOf(panel)), "Pendências (2)");
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    // The Justificadas filter shows the C09 group again, with its record marked "nova,
    // justificada".
    panel->setFilter(PendenciasPanel::Filter::Justificadas);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(2), "nova, justificada");

    // The next run reads the justification from the host.
    w->btnGerar()->click();
    // The justification is read back from the host on the next run, so the open count stays at 2.
    EXPECT_EQ(openCount(w->run().pendencias()), 2);
}
