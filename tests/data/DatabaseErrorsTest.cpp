/*
 * Tests handleDatabaseError, which turns a database error text into the dialogs a user sees,
 * recorded by ScriptedDialogs with each call's text, caption, icon and kind. Each rule matches a
 * marker in the message and shows a fixed Portuguese text with part of the message; unmatched text
 * gets a general message. A deadlock also ends the program, and a locked database consults a
 * LockCheck that reads the lock row from the database. noLockCheck is passed wherever the lock
 * rule must stay silent.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/DatabaseErrors.h"
#include "data/DbSettings.h"

namespace {

// Line-break pieces as the messages use them: a lone CR, a double CR, and the warning prefix that
// opens most rule messages.
const QString CR = "\r";
const QString CR2 = "\r\r";
const QString Att = QString("Atenção!!! ") + "\r\r";

// A LockCheck that reports no lock, so the lock rule adds nothing.
std::optional<DatabaseLock> noLockCheck()
{
    return std::nullopt;
}

// One scenario: the raw database message and the dialog texts expected from it.
struct Case {
    const char *name;
    QString message;
    QStringList expected; // texts, in order
};

} // namespace

// Every rule here shows one error dialog, returns true and does not end the program.
TEST(HandleDatabaseError, EachRuleShowsItsMessage)
{
    const QString fkMsg = "violation of FOREIGN KEY constraint \"FK_GESTOR_AGENTE\" on table \"TCEPI_GESTOR\"";
    const QString pkMsg = "violation of PRIMARY or UNIQUE KEY constraint \"pk_tabela\" on table \"X\"";
    const QString valMsg = "exception 3\nvalor_menor_anulado\nValor \"X\" menor";
    const QString colMsg = "Dynamic SQL Error\nColumn unknown\nFOO";
    const QString nullMsg = "validation error for column \"NOME\", value \"*** null ***\" must have a value";
    const QString other = "something else went wrong";

    // The expectations show how details are cut: the foreign key detail runs from FK_ through the
    // next quote, the annulled-value detail from its marker, found in either case, through the
    // next quote or to the end, keeping the received case, while the primary key and unknown
    // column rules append the whole message in ASCII capitals.
    const QList<Case> cases = {
        {"foreign key", fkMsg,
         {Att + "Existem Registros que dependem do Registro que você está tentando alterar ou excluir..." + CR
          + "A Operação será cancelada." + CR2 + " Erro de chave estrangeira:" + "\n"
          + "FK_GESTOR_AGENTE\""}},
        {"primary key in capitals", pkMsg,
         {Att + "Violação de Chave Primária! Registro já Existe..." + CR2 + "A Operação será cancelada." + CR
          + "VIOLATION OF PRIMARY OR UNIQUE KEY CONSTRAINT \"PK_TABELA\" ON TABLE \"X\""}},
        {"annulled value, detail to the end when no quote follows", "erro VALOR_MENOR_ANULADO sem aspas",
         {Att + "Erro de checagem! Com essa alteração o valor poderá ficar negativo devido já existir uma anulação! "
          + CR + "A Operação será cancelada." + CR2 + " Checagem:" + "\n" + "VALOR_MENOR_ANULADO sem aspas"}},
        {"annulled value, detail from the received text", valMsg,
         {Att + "Erro de checagem! Com essa alteração o valor poderá ficar negativo devido já existir uma anulação! "
          + CR + "A Operação será cancelada." + CR2 + " Checagem:" + "\n" + "valor_menor_anulado\nValor \""}},
        {"required column", nullMsg,
         {Att + "Campo de Preencimento Obrigatório!!!" + CR2 + "Favor Informar um Valor"}},
        {"column unknown in mixed case", colMsg,
         {Att + "Campo não encontrado na Tabela do Banco de Dados..." + CR + "Efetuar Atualização do TABDEF..."
          + CR2 + "Pode ser Necessário Atualizar o Banco do Exercicio Anterior" + CR2
          + "Erro Campo Não Encontrado:" + "DYNAMIC SQL ERROR\nCOLUMN UNKNOWN\nFOO"}},
        {"no rule", other, {"Ocorreram Problemas..." + CR + other}},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs d;
        EXPECT_TRUE(handleDatabaseError(c.message, d, noLockCheck));
        EXPECT_EQ(d.texts(), c.expected);
        // Every dialog from these rules uses the error caption and icon.
        for (const auto &call : d.calls) {
            EXPECT_EQ(call.caption, "Erro");
            EXPECT_EQ(call.icon, UserDialogs::Icon::Error);
        }
        EXPECT_FALSE(d.ended);
    }
}

// The deadlock warning carries the whole raw message; a rule matching the same text still shows
// its dialog, the program is ended last, and event processing is called at least once.
TEST(HandleDatabaseError, DeadlockShowsEveryMessageThenEndsTheProgram)
{
    // The message matches both the deadlock and the foreign key rules, so three calls are
    // expected: the warning, the foreign key error, then the end.
    const QString msg = "deadlock\nupdate conflicts with concurrent update\nFK_X\"";
    ScriptedDialogs d;
    EXPECT_TRUE(handleDatabaseError(msg, d, noLockCheck));
    ASSERT_EQ(d.calls.size(), 3);
    EXPECT_EQ(d.calls[0].caption, "Atenção");
    EXPECT_EQ(d.calls[0].icon, UserDialogs::Icon::Warning);
    EXPECT_EQ(d.calls[0].text, "Ocorreram Problemas e o sistema será finalizado!" + CR2
                                   + "Tente novamente! Se persistir o problema entre em contato com seu representante "
                                     "ou suporte técnico, informando o problema abaixo."
                                   + CR2 + "Descrição do problema: " + CR + msg);
    EXPECT_TRUE(d.calls[1].text.contains("Erro de chave estrangeira:\nFK_X\""));
    EXPECT_EQ(d.calls[2].kind, "end");
    EXPECT_GE(d.processEventsCount, 1);
}

// Creates a real database with a CADCLI lock row; the check built by hostLockCheck reads it, so
// changing the row between calls changes the outcome.
TEST(HandleDatabaseError, LockRuleReadsTheClientRowThroughItsOwnConnection)
{
    TestDir dir;
    const QString db = TestDatabase::createWith(dir.file("lock.fdb"),
                                                "CREATE TABLE CADCLI (BLOQBANCO CHAR(1), BLOQNOME VARCHAR(40), "
                                                "BLOQMSG VARCHAR(200));\n"
                                                "INSERT INTO CADCLI VALUES ('S', 'MARIA', 'Fechamento do mês');\n");
    ASSERT_FALSE(db.isEmpty());
    const LockCheck check = hostLockCheck([db] { return db; }, DbSettings::fromEnvironment());
    const QString locked = "Operação não permitida, banco de dados bloqueado!";

    {
        ScriptedDialogs d;
        // With BLOQBANCO 'S', the message names who locked the database and their note, followed
        // by the raw error.
        handleDatabaseError(locked, d, check);
        ASSERT_EQ(d.texts().size(), 1);
        EXPECT_EQ(d.texts()[0], Att + "Operação não permitida, banco de dados bloqueado para manutenção!" + CR2
                                    + "A Operação será cancelada." + CR2 + "Usuário responsável pelo bloqueio: MARIA"
                                    + CR + "Mensagem do usuário: Fechamento do mês" + CR2 + "Erro:" + locked);
    }
    // With the lock cleared and a working check, an unmatched message is expected as its bare
    // text, unlike the general message seen with noLockCheck.
    TestDatabase::exec(db, "UPDATE CADCLI SET BLOQBANCO = 'N';");
    {
        ScriptedDialogs d;
        handleDatabaseError("Falha catastrófica no banco", d, check);
        EXPECT_EQ(d.texts(), QStringList{"Falha catastrófica no banco"});
    }
    {
        // The check cannot connect: nothing from rule 7, the general message instead.
        ScriptedDialogs d;
        const LockCheck broken = hostLockCheck([&] { return dir.file("missing.fdb"); }, DbSettings::fromEnvironment());
        handleDatabaseError(locked, d, broken);
        EXPECT_EQ(d.texts(), QStringList{"Ocorreram Problemas..." + CR + locked});
    }
}

TEST(HandleDatabaseError, AccentedLettersAreNotCapitalised)
{
    // upperAscii changes only ASCII letters; ç, ã and é keep their case, which the capitalised
    // messages above rely on.
    EXPECT_EQ(upperAscii("operação é"), QString("OPERAçãO é"));
}

// Lost-connection texts get a Portuguese explanation before the raw message, but a rule that
// matches the same message takes precedence.
TEST(HandleDatabaseError, ALostServerConnectionIsToldInPortuguese)
{
    // The explanation ends with a CR, after which the raw message follows unchanged.
    const QString lost = "A conexão com o servidor do banco de dados foi perdida.\r"
                         "Verifique se o servidor está ligado e acessível pela rede e abra o sistema novamente."
                         "\r\rMensagem do banco de dados:\r";
    const QList<Case> cases = {
        {"read from a dead server", "Error reading data from the connection.",
         {lost + "Error reading data from the connection."}},
        {"write to a dead server, with the network line",
         "Unable to complete network request to host \"srv\". - Error writing data to the connection.",
         {lost + "Unable to complete network request to host \"srv\". - Error writing data to the connection."}},
        {"server unreachable under an open connection",
         "Unable to complete network request to host \"srv\". - Failed to establish a connection.",
         {lost + "Unable to complete network request to host \"srv\". - Failed to establish a connection."}},
        {"a rule that matches keeps its own message", "Error reading data from the connection. FK_X\"",
         {Att + "Existem Registros que dependem do Registro que você está tentando alterar ou excluir..." + CR
          + "A Operação será cancelada." + CR2 + " Erro de chave estrangeira:" + "\n" + "FK_X\""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs d;
        EXPECT_TRUE(handleDatabaseError(c.message, d, noLockCheck));
        EXPECT_EQ(d.texts(), c.expected);
        for (const auto &call : d.calls) {
            EXPECT_EQ(call.caption, "Erro");
            EXPECT_EQ(call.icon, UserDialogs::Icon::Error);
        }
        EXPECT_FALSE(d.ended);
    }
}
