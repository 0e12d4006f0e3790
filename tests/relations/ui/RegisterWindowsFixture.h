/*
 * Sets up a gtest fixture that opens a host database seeded from an SQL script and drives Qt
 * widgets the way a user would. RegisterWindowsTest hands the script to ExportHost, stops each
 * test in SetUp if the host did not open, and builds one WindowContext on first use from the data
 * module, the scripted dialogs and the launch arguments. present, type and leave show a window,
 * type into a field and tab out of it. single, rows and run read and write the database directly,
 * and takeMessages drains the dialogs recorded so far. listedRows reads a table through its
 * delegate, so tests compare the text on screen rather than raw model values.
 */
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ExportTestSupport.h"
#include "ui/WindowTestSupport.h"
#include "widgets/DateField.h"
#include "widgets/WindowRegistry.h"
#include "data/Sql.h"

// Units in the unit list: 0101 and 0201 represent the entities, 0202 and 0203
// have ordinary expense cards; 0900 has only an extra-budget card and is not
// listed. Each unit's SAGRES code (CODAUDESP) differs from its host code.
inline const QString RegistersScript = ClientRow + QStringLiteral(
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) VALUES (1, 'PREFEITURA', 1, 101, '0201');\n"
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) VALUES (2, 'CAMARA', 2, 102, '0101');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('0101', 'CAMARA MUNICIPAL', '10102');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('0201', 'GABINETE DO PREFEITO', '20101');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('0202', 'SECRETARIA DE SAUDE', '20202');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('0203', 'SECRETARIA DE EDUCACAO', '30203');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('0900', 'UNIDADE EXTRA', '20900');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (1, 1, '0202', 'N');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (2, 1, '0203', 'N');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (3, 1, '0900', 'S');\n"
    "INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME, TIPO, DATA) VALUES (1, '529.982.247-25', 'ANA SILVA', '1', "
    "'2014-01-02');\n"
    "INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME, TIPO, DATA) VALUES (2, '111.444.777-35', 'BRUNO COSTA', '5', "
    "'2014-01-02');\n"
    "INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME, TIPO) VALUES (3, '000.000.001-91', 'CARLA CONTADORA', '0');\n"
    "INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME, TIPO) VALUES (4, '000.000.002-72', 'DAVI SEM TIPO', NULL);\n"
    "INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME, TIPO) VALUES (5, '000.000.003-53', 'EVA DO FUNDO', '6');\n"
    "INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME, TIPO) VALUES (6, '000.000.004-34', 'FABIO DIRETOR', '7');\n"
    "INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME, TIPO) VALUES (7, '000.000.005-15', 'GABI SUPER', '8');\n"
    "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI, DTFIM) VALUES (1, 1, '0201', '2014-01-01', NULL);\n"
    "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI, DTFIM) VALUES (2, 2, '0202', '2014-01-01', "
    "'2014-06-30');\n"
    "INSERT INTO TCEPI_ORDENADOR (CODIGO, CODIGO_AG, UNIDADE, DTINI, DTFIM) VALUES (1, 1, '0201', '2014-01-01', "
    "NULL);\n"
    "INSERT INTO TCEPI_ORDENADOR (CODIGO, CODIGO_AG, UNIDADE, DTINI, DTFIM) VALUES (2, 2, '0202', '2014-01-01', "
    "'2014-06-30');\n"
    "ALTER SEQUENCE GEN_TCEPI_AGENTEPOLITICO_ID RESTART WITH 7;\n"
    "ALTER SEQUENCE GEN_TCEPI_GESTOR_ID RESTART WITH 2;\n"
    "ALTER SEQUENCE GEN_TCEPI_ORDENADOR_ID RESTART WITH 2;\n");

// A host with the registers above, the data module open on it, and the
// context the main window gives its windows.
class RegisterWindowsTest : public ::testing::Test, protected ExportHost {
protected:
    // Derived fixtures pass their own script; it reaches ExportHost as a one-element list, so the
    // rows exist before SetUp runs.
    explicit RegisterWindowsTest(const QString &script = RegistersScript) : ExportHost({script})
    {
        // Set in the constructor so the values are in place before context() first builds the
        // WindowContext from launch.
        launch.accepted = true;
        launch.userName = QStringLiteral("maria");
    }

    // Every test stops here if the host failed to open, before any window or helper uses dm.
    void SetUp() override { ASSERT_TRUE(opened); }

    WindowContext &context()
    {
        // The context is built on the first call and kept for the fixture's life, so each window
        // opened in one test gets the same context, with a fixed version string and the default
        // external program settings.
        if (!m_context)
            m_context = std::make_unique<WindowContext>(WindowContext{
                *dm, dialogs, launch, QStringLiteral("1.0.0.0"), ExternalPrograms::Settings::defaults()});
        return *m_context;
    }

    // The window on the screen and active, as the user sees it.
    static void present(QWidget &w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        // Lets the show and activation events run so later focus and visibility checks see the
        // settled state.
        QApplication::processEvents();
    }

    // The user clicks into a field near its right end, selects with Ctrl+A
    // what it holds, if anything, and types over it.
    static void type(QWidget *field, const QString &text)
    {
        QWidget *target = field;
        bool filled = false;
        // A DateField receives keys through its inner editor, but whether it is filled is judged
        // from the field's own text.
        if (auto *date = qobject_cast<DateField *>(field)) {
            target = date->editor();
            filled = !date->text().isEmpty();
        } else if (auto *edit = qobject_cast<QLineEdit *>(field)) {
            filled = !edit->text().isEmpty();
        }
        // Clicking 4 pixels from the right edge puts the caret at the end of the text; widgets
        // that are not line edits just take mouse-reason focus.
        if (qobject_cast<QLineEdit *>(target))
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() - 4, target->height() / 2));
        else
            target->setFocus(Qt::MouseFocusReason);
        // Ctrl+A runs only on a filled field, so the typed text replaces the old value instead of
        // being inserted into it.
        if (filled)
            QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        // An empty text sends no keys, so Delete clears the selection instead; for example, a
        // field holding "0101" typed with "" ends up empty, while an empty field typed with ""
        // only receives focus.
        if (filled && text.isEmpty())
            QTest::keyClick(target, Qt::Key_Delete);
        QTest::keyClicks(target, text);
    }

    // The user leaves a field with Tab.
    static void leave(QWidget *field)
    {
        QWidget *target = field;
        // Tab goes to a DateField's editor so the field's own focus-out handling runs;
        // processEvents lets that handling finish before the caller checks results.
        if (auto *date = qobject_cast<DateField *>(field))
            target = date->editor();
        QTest::keyClick(target, Qt::Key_Tab);
        QApplication::processEvents();
    }

    QVariant single(const QString &sql) const
    {
        Sql::Query q(dm->connection());
        // On a failed query or an empty result, a non-fatal failure is recorded and an invalid
        // QVariant is returned, so a caller's toInt() reads 0 and the test goes on.
        if (!q.exec(sql) || !q.next()) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().toStdString();
            return QVariant();
        }
        return q.value(0);
    }

    QStringList rows(const QString &sql) const { return tableRows(*dm, sql); }

    void run(const QString &statement) const
    {
        QString error;
        // A failed ASSERT here returns only from run, not from the calling test, which keeps
        // running after the failure is recorded.
        ASSERT_TRUE(dm->runCommand(statement, &error)) << error.toStdString();
    }

    // Messages shown since the last call, as "caption|text".
    QStringList takeMessages()
    {
        QStringList out;
        // Each entry joins the dialog's kind, caption and text with "|", for example
        // "message|TCE-RR [SAGRES 2014]|Informações Salvas Com Sucesso!".
        for (const auto &c : dialogs.calls)
            out << c.kind + QLatin1Char('|') + c.caption + QLatin1Char('|') + c.text;
        // Clearing the recorded calls means the next call returns only messages shown after this
        // one.
        dialogs.calls.clear();
        return out;
    }

    // Derived fixtures can change these before the first context() call.
    LaunchContract::LaunchArguments launch;

private:
    // Stays null until context() is first called.
    std::unique_ptr<WindowContext> m_context;
};

// The rows of a list as the user reads them: "cell|cell|..." over the shown
// columns, dates as dd/mm/yyyy, blanks trimmed.
inline QStringList listedRows(QTableView *grid)
{
    QStringList out;
    QAbstractItemModel *m = grid->model();
    // The cast assumes the view's delegate is a QStyledItemDelegate; its displayText formats
    // values with the default locale as the grid would.
    auto *delegate = static_cast<QStyledItemDelegate *>(grid->itemDelegate());
    // Every model row is read, and only the columns the view hides are skipped.
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                cells << delegate->displayText(m->data(m->index(r, c)), QLocale()).trimmed();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
