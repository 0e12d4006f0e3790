#include "demo/DemoFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "config/IniFile.h"
#include "data/Connections.h"
#include "data/DbSettings.h"
#include "data/Sql.h"
#include "demo/DemoGenerator.h"

namespace DemoFaults {

namespace {

// Runs statements in one transaction; the first failure is the error.
bool apply(const QString &database, const QStringList &statements, QString *error)
{
    Connections::Scoped conn(QStringLiteral("demo-faults"), database, DbSettings::fromEnvironment());
    if (!conn.isOpen()) {
        *error = conn.error();
        return false;
    }
    QSqlDatabase db = conn.db();
    if (!db.transaction()) {
        *error = QStringLiteral("cannot start a transaction on ") + database;
        return false;
    }
    for (const QString &st : statements) {
        Sql::Query q(db);
        if (!q.exec(st)) {
            *error = st + QStringLiteral(": ") + q.lastError();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        *error = QStringLiteral("cannot commit on ") + database;
        return false;
    }
    return true;
}

bool copyFile(const QString &from, const QString &to, QString *error)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        *error = QStringLiteral("cannot copy ") + from + QStringLiteral(" to ") + to;
        return false;
    }
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                  QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    return true;
}

// A copy of the installation in folder/name whose INI points at the copy.
bool copyInstallation(const QString &folder, const QString &name, QString *copy, QString *error)
{
    *copy = QDir(folder).absoluteFilePath(name);
    const QString data = DemoGenerator::dataFolder(*copy);
    const QString tables = DemoGenerator::tablesFolder(*copy);
    for (const QString &dir : {data, tables})
        if (!QDir().mkpath(dir)) {
            *error = QStringLiteral("cannot create folder ") + dir;
            return false;
        }
    if (!copyFile(DemoGenerator::hostDatabasePath(folder), DemoGenerator::hostDatabasePath(*copy), error))
        return false;
    const QDir source(DemoGenerator::tablesFolder(folder));
    for (const QString &f : source.entryList(QDir::Files))
        if (!copyFile(source.filePath(f), tables + f, error))
            return false;
    const QString ini = QDir(*copy).filePath(QStringLiteral("ZELT.INI"));
    if (!copyFile(QDir(folder).filePath(QStringLiteral("ZELT.INI")), ini, error))
        return false;
    IniFile settings(ini);
    settings.setValue(QStringLiteral("ZELT"), QStringLiteral("Caminho_Base_Dados"), *copy + u'/');
    if (!settings.save()) {
        *error = QStringLiteral("cannot write ") + ini;
        return false;
    }
    return true;
}

// The faults of the main installation, each where only its month meets it
// or where it only asks or reports.
QStringList mainFaults()
{
    return {
        // C13 in March: one apportionment of a payment split over two accounts;
        // the total stays, so the apportionment still agrees with the payment.
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE ID INTEGER; DECLARE CONTA VARCHAR(12); DECLARE OUTRA VARCHAR(12); BEGIN "
            "SELECT FIRST 1 R.ID, R.CONTA FROM RATEIO_PAGAMENTO R INNER JOIN DESPES B ON B.PKEMP = R.PKEMP "
            "INNER JOIN DESFOR D ON D.CODIF = B.CODIF INNER JOIN DESDIS C ON C.FICHA = B.FICHA "
            "INNER JOIN DESCON E ON E.CONTA = R.CONTA INNER JOIN VINCODIGO G ON B.VINGRUPO = G.VINGRUPO AND "
            "B.VINCODIGO = G.VINCODIGO WHERE R.DTLAN BETWEEN '2014-03-01' AND '2014-03-31' AND B.VADEM > 0 AND "
            "R.CHEQN <> 'DESCONTO' AND R.VALOR > 1 AND C.EMPRESA = 1 AND R.ITEM <> '99999' ORDER BY R.ID "
            "INTO :ID, :CONTA; "
            "SELECT FIRST 1 CONTA FROM DESCON WHERE CONTA <> :CONTA AND EMPRESA = 1 AND CLASSPI = '1' ORDER BY CONTA "
            "INTO :OUTRA; "
            "UPDATE RATEIO_PAGAMENTO SET VALOR = VALOR - 1 WHERE ID = :ID; "
            "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, ITEM, CONTA, CHEQN, DTLAN, VALOR) "
            "SELECT (SELECT MAX(ID) + 1 FROM RATEIO_PAGAMENTO), ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, ITEM, :OUTRA, "
            "CHEQN || '-2', DTLAN, 1 FROM RATEIO_PAGAMENTO WHERE ID = :ID; END"),
        // C15: a carried-over payable dated in the exercise.
        QStringLiteral("UPDATE DESPES SET DATAE = '2014-01-15' WHERE PKEMP = (SELECT FIRST 1 P.PKEMP FROM DESPES P "
                       "INNER JOIN DESDIS D ON D.FICHA = P.FICHA WHERE D.BALCO LIKE '3211%' AND P.VADEM > 0 "
                       "ORDER BY P.PKEMP DESC)"),
        // C19: a bank account of the town hall without court classification.
        QStringLiteral(
            "UPDATE DESCON SET CLASSPI = NULL WHERE CONTA = (SELECT MAX(CONTA) FROM DESCON WHERE EMPRESA = 1 "
            "AND CLASSPI = '1')"),
        // C20: a card whose function and another whose appropriation differ from the budget.
        QStringLiteral("UPDATE DESORC SET FUNCAO = '99' WHERE FICHA = (SELECT MIN(FICHA) FROM DESORC)"),
        QStringLiteral("UPDATE DESORC SET DOTAC = DOTAC + 1000 WHERE FICHA = (SELECT MAX(FICHA) FROM DESORC)"),
        // C10 in April: a payment order with an apportionment row naming no commitment.
        QStringLiteral("INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, DTLAN, VALOR) SELECT FIRST 1 NULL, ORDPG, "
                       "EMPRESA, DTPAG, 0 FROM ORDPAG WHERE COMP = 'S' AND DTPAG BETWEEN '2014-04-01' AND '2014-04-30' "
                       "ORDER BY ORDPG"),
        // C11 in May: a payment order without apportionment.
        QStringLiteral("INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, COMP, DTPAG) VALUES ((SELECT MAX(ORDPG) + 1 FROM "
                       "ORDPAG), 9999, 1, 'S', '2014-05-20')"),
        // C12 in June: an apportionment 10,00 above what was paid.
        QStringLiteral("UPDATE RATEIO_PAGAMENTO SET VALOR = VALOR + 10 WHERE ID = (SELECT FIRST 1 R.ID FROM "
                       "RATEIO_PAGAMENTO R WHERE R.DTLAN BETWEEN '2014-06-01' AND '2014-06-30' AND R.ITEM <> '99999' "
                       "AND R.ID IS NOT NULL AND EXISTS (SELECT 1 FROM DESSUB A WHERE A.PKEMP = R.PKEMP AND A.DTPAG "
                       "BETWEEN '2014-06-01' AND '2014-06-30') ORDER BY R.ID)"),
        // C18 in July: a routine entry of the town hall without its SAGRES number.
        QStringLiteral("UPDATE CONDIA_TCE SET SEQ_SAGRES = NULL WHERE SEQ_SAGRES = (SELECT MIN(J.SEQ_SAGRES) FROM "
                       "CONDIA_TCE J INNER JOIN CONPLA_TCE P ON P.BALCO = J.BALCO WHERE J.DATAE BETWEEN '2014-07-01' "
                       "AND '2014-07-31' AND J.UG = 1 AND J.IE < 32)"),
        // C14 in December: the journal stops at November.
        QStringLiteral("DELETE FROM CONDIA_TCE WHERE DATAE >= '2014-12-01'"),
    };
}

struct Variant {
    const char *name;
    const char *checks;
    const char *what;
    int month;
    QStringList statements;
    const char *removeTable; // court table file to remove, or null
};

QList<Variant> variants()
{
    return {
        {"C01",
         "C1",
         "tabelas do sistema desatualizadas (VERSAO 7210)",
         3,
         {QStringLiteral("UPDATE VERSAO SET NROSCRIPT = 7210")},
         nullptr},
        {"C02-C06",
         "C2 e C6",
         "unidade orçamentária 020200 em duas entidades",
         1,
         {QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA, BALCO, DOTAC) "
                         "VALUES (99901, 2, '020200', 'N', '33903000', 0)")},
         nullptr},
        {"C07", "C7", "nenhum gestor cadastrado", 3, {QStringLiteral("DELETE FROM TCEPI_GESTOR")}, nullptr},
        {"C08", "C8", "falta o arquivo VUVUD_CODIGO_APLICACAO_2014.XML", 3, {}, "VUVUD_CODIGO_APLICACAO_2014.XML"},
        {"C16",
         "C16",
         "nenhuma entidade relacionada às unidades orçamentárias",
         3,
         {QStringLiteral("UPDATE TABEMPRESA SET CODLO_TCE = NULL")},
         nullptr},
    };
}

} // namespace

QList<Installation> monthsOfMainInstallation(const QString &folder)
{
    const QString f = QDir(folder).absolutePath();
    return {
        {f, QStringLiteral("C5, C9, C13, C15, C17, C19 e C20"),
         QStringLiteral("relatórios e perguntas; com --on-question continue os arquivos são gerados"), 3},
        {f, QStringLiteral("C10"), QStringLiteral("pagamento sem especificação do empenho"), 4},
        {f, QStringLiteral("C11"), QStringLiteral("ordem de pagamento sem rateio"), 5},
        {f, QStringLiteral("C12"), QStringLiteral("rateio diferente do valor pago"), 6},
        {f, QStringLiteral("C18"), QStringLiteral("lançamento de rotina sem sequência do SAGRES"), 7},
        {f, QStringLiteral("C14"), QStringLiteral("diário sem lançamentos de dezembro"), 12},
        {f, QStringLiteral("C3 e C4"), QStringLiteral("sem --cpf-contador ou sem --cpf-gestor"), 3},
    };
}

bool plant(const QString &folder, QList<Installation> *made, QString *error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    const QString main = QDir(folder).absolutePath();
    QList<Installation> out = monthsOfMainInstallation(main);
    // The copies take the main data before its month faults, so that each
    // shows its own fault whatever month is exported.
    for (const Variant &v : variants()) {
        QString copy;
        if (!copyInstallation(main, QString::fromLatin1(v.name), &copy, error))
            return false;
        if (!v.statements.isEmpty() && !apply(DemoGenerator::hostDatabasePath(copy), v.statements, error))
            return false;
        if (v.removeTable && !QFile::remove(DemoGenerator::tablesFolder(copy) + QString::fromLatin1(v.removeTable))) {
            *error = QStringLiteral("cannot remove ") + QString::fromLatin1(v.removeTable);
            return false;
        }
        out << Installation{copy, QString::fromLatin1(v.checks), QString::fromUtf8(v.what), v.month};
    }
    if (!apply(DemoGenerator::hostDatabasePath(main), mainFaults(), error))
        return false;
    if (made)
        *made = out;
    return true;
}

} // namespace DemoFaults
