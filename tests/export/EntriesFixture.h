#pragma once

#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "export/entries/LancamentosContabeis.h"

// One line of the court journal for a fixture: entry, date (DD.MM.YYYY),
// account, credit and debit; the other columns by name, as SQL literals.
class JournalLine {
public:
    JournalLine(int seq, const QString &date, const QString &balco, const QString &credi, const QString &debit)
    {
        m_values["SEQ_SAGRES"] = QString::number(seq);
        m_values["DATAE"] = "'" + date + "'";
        m_values["BALCO"] = "'" + balco + "'";
        m_values["CREDI"] = credi;
        m_values["DEBIT"] = debit;
        m_values["ESTORNO"] = "'N'";
        m_values["IE"] = "10";
        m_values["UG"] = "1";
        m_values["DISCRI"] = "'LANCAMENTO DE TESTE COM HISTORICO DE QUARENTA CARACTERES'";
    }
    // A value as SQL: a text goes between apostrophes, NULL as is.
    JournalLine &set(const QString &column, const QString &sql)
    {
        m_values[column] = sql;
        return *this;
    }
    JournalLine &text(const QString &column, const QString &value)
    {
        QString v = value;
        return set(column, "'" + v.replace("'", "''") + "'");
    }
    operator QString() const
    {
        return "INSERT INTO CONDIA_TCE (" + m_values.keys().join(", ") + ") VALUES (" + m_values.values().join(", ")
               + ");\n";
    }

private:
    QMap<QString, QString> m_values;
};

// The chart the fixtures use: one account (at least) per kind code, and the
// odd ones: empty kinds, an unknown kind, cash sub-accounts.
inline const QString EntriesChart = QStringLiteral(
    "INSERT INTO CONPLA_TCE VALUES ('111110100', 'CAIXA', '(2) DOMICILIO', 'F');\n"
    "INSERT INTO CONPLA_TCE VALUES ('11111010002', 'CAIXA 2', '(2)', 'F');\n"
    "INSERT INTO CONPLA_TCE VALUES ('111110200', 'BANCOS', '(2)', 'F');\n"
    "INSERT INTO CONPLA_TCE VALUES ('121110100', 'CREDITOS', '(0)', 'P');\n"
    "INSERT INTO CONPLA_TCE VALUES ('123110100', 'BENS', '(21)', 'P');\n"
    "INSERT INTO CONPLA_TCE VALUES ('821110100', 'DISPONIBILIDADE', '(1)', 'X');\n"
    "INSERT INTO CONPLA_TCE VALUES ('213110100', 'FORNECEDORES', '(3)', 'F');\n"
    "INSERT INTO CONPLA_TCE VALUES ('421110100', 'IMPOSTOS', '(4)', 'P');\n"
    "INSERT INTO CONPLA_TCE VALUES ('621100000', 'A REALIZAR', '(5)', 'X');\n"
    "INSERT INTO CONPLA_TCE VALUES ('621200000', 'REALIZADA', '(6)', 'X');\n"
    "INSERT INTO CONPLA_TCE VALUES ('622110000', 'DISPONIVEL', '(7)', 'X');\n"
    "INSERT INTO CONPLA_TCE VALUES ('522120100', 'SUPLEMENTAR', '(8)', 'X');\n"
    "INSERT INTO CONPLA_TCE VALUES ('622130100', 'EMPENHADO', '(9)', 'X');\n"
    "INSERT INTO CONPLA_TCE VALUES ('622130150', 'ANULADO', '(10)', 'X');\n"
    "INSERT INTO CONPLA_TCE VALUES ('622130300', 'LIQUIDADO', '(11)', 'X');\n"
    "INSERT INTO CONPLA_TCE VALUES ('622130400', 'PAGO', '(12)', 'X');\n"
    "INSERT INTO CONPLA_TCE VALUES ('631100000', 'RP A LIQUIDAR', '(13)', 'X');\n"
    "INSERT INTO CONPLA_TCE VALUES ('631900000', 'RP CANCELADO', '(14)', 'X');\n"
    "INSERT INTO CONPLA_TCE VALUES ('632200000', 'RP PAGO', '(15)', 'X');\n"
    "INSERT INTO CONPLA_TCE VALUES ('631300000', 'RP LIQUIDADO', '(16)', 'X');\n"
    "INSERT INTO CONPLA_TCE VALUES ('218810100', 'CONSIGNACOES', '(17)', 'F');\n"
    "INSERT INTO CONPLA_TCE VALUES ('351120100', 'CONCEDIDAS', '(18)', 'P');\n"
    "INSERT INTO CONPLA_TCE VALUES ('451120100', 'RECEBIDAS', '(19)', 'P');\n"
    "INSERT INTO CONPLA_TCE VALUES ('331110100', 'CONSUMO', '(20)', 'P');\n"
    "INSERT INTO CONPLA_TCE VALUES ('399900000', 'SEM TIPO', NULL, 'P');\n"
    "INSERT INTO CONPLA_TCE VALUES ('399900001', 'TIPO VAZIO', '', 'P');\n"
    "INSERT INTO CONPLA_TCE VALUES ('399900002', 'TIPO DESCONHECIDO', '(22) NOVO', 'P');\n"
    "INSERT INTO CONPLA_TCE VALUES ('399900003', 'TIPO EM TEXTO', 'GENERICA', 'P');\n");

// Entities 1 (the town hall, unit 020100, SAGRES code 101) and 2 (another
// entity of unit 101, unit 030100, SAGRES code 102), the chart, and the
// journal lines a test seeds.
struct EntriesFixture : ExportHost {
    struct Result {
        RunOutcome outcome = RunOutcome::Failed;
        bool written = false;
        QByteArray file;
        QString body; // what follows the PrestacaoContas header, up to the root's end
        QList<StatusRow> status;
        QList<ErrorRow> errors;
        QList<TraceRow> trace;
        QStringList messages;

        StatusRow statusOf(const QString &element) const
        {
            for (const StatusRow &r : status)
                if (r.element == element)
                    return r;
            return StatusRow{};
        }
        // The numbers of the LancamentoContabil elements, in file order.
        QStringList entries() const
        {
            QStringList n;
            static const QRegularExpression re("<numeroRegiOuLancamento>(\\d+)</numeroRegiOuLancamento>");
            for (auto it = re.globalMatch(body); it.hasNext();)
                n << it.next().captured(1);
            return n;
        }
        // The first LancamentoContabil numbered seq (eight digits), whole.
        QString entry(const QString &seq) const
        {
            const qsizetype at = body.indexOf("<numeroRegiOuLancamento>" + seq + "<");
            if (at < 0)
                return QString();
            const qsizetype from = body.lastIndexOf("  <LancamentoContabil>\n", at);
            const QString close = "  </LancamentoContabil>\n";
            const qsizetype to = body.indexOf(close, at);
            return body.mid(from, to + close.size() - from);
        }
        // The items of that element, whole.
        QString items(const QString &seq) const
        {
            const QString e = entry(seq);
            const qsizetype from = e.indexOf("    <LancamentoContabilItem>");
            if (from < 0)
                return QString();
            return e.mid(from, e.lastIndexOf("  </LancamentoContabil>") - from);
        }
    };

    // retype: scripts that change the host's tables before the journal is seeded.
    explicit EntriesFixture(const QString &journal, const QString &more = QString(), const QStringList &retype = {})
        : ExportHost(QStringList{ClientRow
                                     + "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) VALUES (1, "
                                       "'PREFEITURA', 2, 101, '020100');\n"
                                       "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CODLO_TCE) VALUES (2, "
                                       "'FUNDO', 2, 102, '030100');\n"
                                     + EntriesChart,
                                 more}
                     + retype + QStringList{journal})
    {
    }

    Result run(int month, StatementPlan plan = StatementPlan::Set, const QString &entity = QStringLiteral("1"))
    {
        ExportRun run(*dm, dialogs);
        run.setAccountingEntriesWriter(writeLancamentosContabeis);
        ExportOptions o = options(month, entity, QStringLiteral("PREFEITURA"));
        o.statementPlan = plan;
        o.diagnostic = true;
        const qsizetype before = dialogs.calls.size();
        Result r;
        r.outcome = run.run(o);
        const QString path = outputPath(month, QStringLiteral("LancamentosContabeis.xml"));
        r.written = QFile::exists(path);
        r.file = readAll(path);
        r.body = bodyAfterHeader(r.file, QStringLiteral("LancamentosContabeis"));
        r.status = run.status().rows();
        r.errors = run.errorLog().rows();
        r.trace = run.trace().rows();
        for (qsizetype i = before; i < dialogs.calls.size(); ++i)
            r.messages << dialogs.calls.at(i).text;
        // A file left behind by this run is not the next run's.
        QFile::remove(path);
        return r;
    }
};

// One LancamentoContabilItem as the file holds it (inside a LancamentoContabil).
inline QString itemXml(const QString &natureza, const QString &valor, const QString &element,
                       const QList<std::pair<QString, QString>> &children)
{
    QString s = "    <LancamentoContabilItem>\n      <tipoNatuLancamento>" + natureza
                + "</tipoNatuLancamento>\n      <valorLancado>" + valor
                + "</valorLancado>\n      <ContaCorrente>\n        <cc:" + element + ">\n";
    for (const auto &[name, value] : children) {
        if (value.startsWith('\n')) // already laid out children of a child
            s += "          <" + name + ">" + value + "          </" + name + ">\n";
        else if (value.isEmpty())
            s += "          <" + name + "/>\n";
        else
            s += "          <" + name + ">" + value + "</" + name + ">\n";
    }
    return s + "        </cc:" + element + ">\n      </ContaCorrente>\n    </LancamentoContabilItem>\n";
}
