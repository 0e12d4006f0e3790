#include "export/entries/EntryStatements.h"

#include "export/RunState.h"

namespace {

// The columns of an entry header, over the line A and its entity E.
const char *const HeaderColumns =
    "   CASE WHEN A.ESTORNO = 'S' THEN '2' ELSE '1' END AS \"TIPOLANC\",\n"
    "   A.DATAE,\n"
    "   CASE WHEN (A.IE < 4) THEN '1' WHEN ((A.IE >=4) AND (A.IE < 32)) THEN '2' WHEN (A.IE >= 32) THEN '3' ELSE '0' "
    "END AS \"TIPO\",\n"
    "   CASE WHEN SUBSTRING(A.BALCO FROM 1 FOR 1) IN ('5','6') THEN COALESCE(A.CODLO, E.CODLO_TCE) ELSE E.CODLO_TCE "
    "END AS \"CODLO_TCE\"";

// The account of the line A as the non-zero test groups it: the cash
// accounts of one entity E are one.
const char *const PooledAccount =
    "   CASE WHEN (A.BALCO LIKE '111110100%') THEN\n"
    "     CAST('11111'||SUBSTRING(CAST(100 - CAST(SUBSTRING(LPAD(E.CODAUDESP,6,'0') FROM 5 FOR 2) AS "
    "INTEGER) AS VARCHAR(10)) FROM 1 for 2)||'0000000000000' AS VARCHAR(20))\n"
    "   ELSE A.BALCO END AS BALCO";

QString knownCodes()
{
    QString list;
    for (int i = 0; i <= 21; ++i)
        list += (i ? QStringLiteral(",'(") : QStringLiteral("'(")) + QString::number(i) + QStringLiteral(")'");
    return list;
}

// Select list, FROM and the kind condition shared by both item statements.
// Kinds that share shape and fragments may be read together: the kind code
// is then the first grouping and ordering column after the entry.
QString itemBody(const QList<const ItemKind *> &kinds, const QString &select, const QString &valor)
{
    const QString especific = EntryStatements::kindCode(QStringLiteral("CONPLA_TCE"));
    const ItemShape shape = kinds.first()->shape;
    QString sql = QStringLiteral("CASE WHEN ") + valor
                  + QStringLiteral(" >= 0 THEN '2' ELSE '1' END AS TIPONATULANCAMENTO,\n   ") + especific
                  + QStringLiteral(" AS ESPECIFIC,\n   ");
    if (shape == ItemShape::B)
        sql += QStringLiteral("CASE WHEN SUBSTRING(CONDIA_TCE.BALCO FROM 1 FOR 1) IN ('5','6') THEN "
                              "COALESCE(CONDIA_TCE.CODLO, TABEMPRESA.CODLO_TCE) ELSE TABEMPRESA.CODLO_TCE END AS "
                              "\"CODLO_TCE\",\n   ");
    // As text: the driver hands a scaled integer over as a double, which
    // cannot hold every amount of 16 digits and more.
    sql += QStringLiteral("CAST(") + valor + QStringLiteral(" AS VARCHAR(24)) AS VALOR, ") + select + QStringLiteral(" \n FROM CONDIA_TCE INNER JOIN CONPLA_TCE ON "
                                                                          "CONPLA_TCE.BALCO = CONDIA_TCE.BALCO\n");
    if (shape == ItemShape::B)
        sql += QStringLiteral("   INNER JOIN TABEMPRESA ON TABEMPRESA.EMPRESA = CONDIA_TCE.UG\n");
    // The kind code as the dispatch reads it, so that an account whose
    // ESPECIFIC is empty reaches the generic writer with its lines.
    sql += QStringLiteral(" WHERE (") + especific;
    if (kinds.size() == 1) {
        sql += QStringLiteral(" = '") + kinds.first()->codeText() + QStringLiteral("')");
    } else {
        QStringList codes;
        for (const ItemKind *k : kinds)
            codes << QLatin1Char('\'') + k->codeText() + QLatin1Char('\'');
        sql += QStringLiteral(" IN (") + codes.join(QLatin1Char(',')) + QStringLiteral("))");
    }
    return sql;
}

// The grouping after the entry, and the order of the items of a pair.
QString grouping(const ItemKind &kind, const QString &group)
{
    return EntryStatements::kindCode(QStringLiteral("CONPLA_TCE")) + QStringLiteral(", ")
           + (kind.shape == ItemShape::B ? QStringLiteral("TABEMPRESA.CODLO_TCE, ") : QString()) + group;
}

} // namespace

EntryStatements::EntryStatements(const RunState &state, const AmountTypes &amounts)
    : m_dtIni(state.dates.firstDayText), m_dtFim(state.dates.lastDayText),
      m_filtroD(state.filtroEmpresa(QStringLiteral("D.UG"))), m_filtroUg(state.filtroEmpresa(QStringLiteral("A.UG"))),
      m_filtroEmpresa(state.filtroEmpresa(QStringLiteral("E.EMPRESA"))), m_amounts(amounts)
{
    if (m_dtIni.mid(4, 2) != QLatin1String("12"))
        m_ie = QStringLiteral(" AND (A.IE < 32) ");
}

QString EntryStatements::amountTypes()
{
    return QStringLiteral("SELECT TRIM(R.RDB$FIELD_NAME) AS COLUNA, F.RDB$FIELD_TYPE AS TIPO FROM RDB$RELATION_FIELDS R "
                          "INNER JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE\n"
                          " WHERE R.RDB$RELATION_NAME = 'CONDIA_TCE' AND R.RDB$FIELD_NAME IN ('CREDI', 'DEBIT')");
}

AmountTypes EntryStatements::amountTypesOf(const QList<std::pair<QString, int>> &rows)
{
    // FLOAT, D_FLOAT and DOUBLE PRECISION; every other numeric type is exact.
    const auto floating = [](int type) { return type == 10 || type == 11 || type == 27; };
    AmountTypes t;
    for (const auto &[column, type] : rows) {
        if (column == QLatin1String("CREDI"))
            t.floatingCredit = floating(type);
        else if (column == QLatin1String("DEBIT"))
            t.floatingDebit = floating(type);
    }
    return t;
}

QString EntryStatements::amount(const QString &table, const QString &column) const
{
    // A binary amount is taken to the cent line by line, as the server's cast
    // rounds, before any arithmetic: sums are then exact on the server and on
    // the client alike. An exact type is left as the host keeps it.
    const bool floating = column == QLatin1String("CREDI") ? m_amounts.floatingCredit : m_amounts.floatingDebit;
    const QString c = table + QLatin1Char('.') + column;
    return floating ? QStringLiteral("CAST(") + c + QStringLiteral(" AS NUMERIC(18,2))") : c;
}

QString EntryStatements::lineNet(const QString &table) const
{
    return amount(table, QStringLiteral("CREDI")) + QLatin1Char('-') + amount(table, QStringLiteral("DEBIT"));
}

QString EntryStatements::itemValue() const
{
    return QStringLiteral("CAST(SUM(COALESCE(") + amount(QStringLiteral("CONDIA_TCE"), QStringLiteral("CREDI"))
           + QStringLiteral(",0)-COALESCE(") + amount(QStringLiteral("CONDIA_TCE"), QStringLiteral("DEBIT"))
           + QStringLiteral(",0)) AS NUMERIC(14,2))");
}

QString EntryStatements::kindCode(const QString &table)
{
    const QString e = table + QStringLiteral(".ESPECIFIC");
    return QStringLiteral("CASE WHEN ") + e + QStringLiteral(" = '' THEN '(0)' WHEN ") + e
           + QStringLiteral(" IS NULL THEN '(0)' ELSE TRIM(SUBSTRING(") + e + QStringLiteral(" FROM 1 FOR 4)) END");
}

QString EntryStatements::descriptions() const
{
    return QStringLiteral("SELECT DISTINCT  D.SEQ_SAGRES,  D.DISCRI FROM CONDIA_TCE D\n"
                          " WHERE (NOT D.SEQ_SAGRES IS NULL) AND (D.DATAE >= ")
           + m_dtIni + QStringLiteral(" AND D.DATAE <=  ") + m_dtFim + QStringLiteral(") ")
           + m_filtroD
           + QStringLiteral("\n ORDER BY D.SEQ_SAGRES, D.DISCRI");
}

QString EntryStatements::nonZero() const
{
    return QStringLiteral(
               "SELECT A.SEQ_SAGRES, A.DATAE,\n")
           + QLatin1String(PooledAccount)
           + QStringLiteral(",\n"
               "   SUM(") + lineNet(QStringLiteral("A")) + QStringLiteral(") AS VALOR\n"
               " FROM CONDIA_TCE A INNER JOIN TABEMPRESA E ON E.EMPRESA = A.UG\n"
               " WHERE (A.DATAE >= ")
           + m_dtIni + QStringLiteral(" AND A.DATAE <=  ") + m_dtFim + QStringLiteral(") AND (NOT A.SEQ_SAGRES IS NULL) ")
           + m_filtroUg
           + QStringLiteral("\n GROUP BY 1,2,3 HAVING CAST(SUM(") + lineNet(QStringLiteral("A"))
           + QStringLiteral(") AS NUMERIC(14,2)) <> 0\n ORDER BY 1");
}

QString EntryStatements::headerFromWhere() const
{
    return QStringLiteral(" FROM CONDIA_TCE A INNER JOIN CONPLA_TCE P ON P.BALCO = A.BALCO INNER JOIN TABEMPRESA E ON "
                          "E.EMPRESA = A.UG\n WHERE (A.DATAE >= ")
           + m_dtIni + QStringLiteral(" AND A.DATAE <= ") + m_dtFim
           + QStringLiteral(") AND (NOT A.BALCO IS NULL) AND (NOT A.SEQ_SAGRES IS NULL) ") + m_ie + m_filtroEmpresa;
}

QString EntryStatements::headerSelect() const
{
    return QStringLiteral("SELECT DISTINCT A.SEQ_SAGRES,\n") + QLatin1String(HeaderColumns) + QLatin1Char('\n')
           + headerFromWhere();
}

QString EntryStatements::headers() const
{
    // The number of header rows and the highest entry number come with every
    // row: the progress total, and the end of the range the items are read in.
    return QStringLiteral("SELECT H.SEQ_SAGRES, H.TIPOLANC, H.DATAE, H.TIPO, H.CODLO_TCE, COUNT(*) OVER () AS "
                          "HEADER_ROWS, MAX(H.SEQ_SAGRES) OVER () AS LAST_SEQ\n FROM (")
           + headerSelect()
           + QStringLiteral(") H\n ORDER BY H.SEQ_SAGRES, H.TIPOLANC, H.DATAE, H.TIPO, H.CODLO_TCE");
}

QString EntryStatements::headerRange() const
{
    return QStringLiteral("SELECT COUNT(*) AS HEADER_ROWS, MIN(H.SEQ_SAGRES) AS FIRST_SEQ, MAX(H.SEQ_SAGRES) AS "
                          "LAST_SEQ\n FROM (")
           + headerSelect() + QStringLiteral(") H");
}

QString EntryStatements::monthLines() const
{
    // Outer joins: the descriptions count every line of the entity
    // condition, the non-zero test those of a known entity, the headers and
    // kinds those of an account of the chart in the class condition.
    return QStringLiteral("SELECT A.SEQ_SAGRES,\n") + QLatin1String(HeaderColumns)
           + QStringLiteral(",\n   A.DISCRI,\n") + QLatin1String(PooledAccount)
           + QStringLiteral(",\n   CAST(") + lineNet(QStringLiteral("A")) + QStringLiteral(" AS VARCHAR(40)) AS VALOR,\n   ")
           + kindCode(QStringLiteral("P"))
           + QStringLiteral(" AS ESPECIFIC,\n   E.EMPRESA, P.BALCO AS CONTA_PLANO,\n   CASE WHEN (1 = 1) ") + m_ie
           + QStringLiteral(" THEN 'S' ELSE 'N' END AS NA_CLASSE\n"
                            " FROM CONDIA_TCE A LEFT JOIN TABEMPRESA E ON E.EMPRESA = A.UG LEFT JOIN CONPLA_TCE P ON "
                            "P.BALCO = A.BALCO\n WHERE (A.DATAE >= ")
           + m_dtIni + QStringLiteral(" AND A.DATAE <= ") + m_dtFim + QStringLiteral(") AND (NOT A.SEQ_SAGRES IS NULL) ")
           + m_filtroUg + QStringLiteral("\n ORDER BY A.SEQ_SAGRES");
}

QString EntryStatements::kindCodes()
{
    return QStringLiteral("SELECT DISTINCT ") + kindCode(QStringLiteral("P"))
           + QStringLiteral(" AS ESPECIFIC FROM CONPLA_TCE P ORDER BY 1");
}

QString EntryStatements::pairs() const
{
    return QStringLiteral("SELECT DISTINCT A.SEQ_SAGRES,\n   ") + kindCode(QStringLiteral("P"))
           + QStringLiteral(" AS ESPECIFIC\n FROM CONDIA_TCE A INNER JOIN CONPLA_TCE P ON P.BALCO = A.BALCO INNER JOIN "
                            "TABEMPRESA E ON E.EMPRESA = A.UG\n WHERE (A.DATAE >= ")
           + m_dtIni + QStringLiteral(" AND A.DATAE <= ") + m_dtFim + QStringLiteral(") AND (NOT A.SEQ_SAGRES IS NULL) ")
           + m_ie + m_filtroEmpresa + QStringLiteral("\n ORDER by 1, 2");
}

QString EntryStatements::unknownKindAccounts()
{
    return QStringLiteral("SELECT P.BALCO FROM CONPLA_TCE P WHERE ") + kindCode(QStringLiteral("P"))
           + QStringLiteral(" NOT IN (") + knownCodes() + QStringLiteral(")");
}

QString EntryStatements::unknownKindLines() const
{
    return QStringLiteral("SELECT DISTINCT A.SEQ_SAGRES, ") + kindCode(QStringLiteral("P"))
           + QStringLiteral(" AS ESPECIFIC, A.BALCO\n FROM CONDIA_TCE A INNER JOIN CONPLA_TCE P ON P.BALCO = A.BALCO "
                            "INNER JOIN TABEMPRESA E ON E.EMPRESA = A.UG\n WHERE (A.DATAE >= ")
           + m_dtIni + QStringLiteral(" AND A.DATAE <= ") + m_dtFim + QStringLiteral(") AND (NOT A.SEQ_SAGRES IS NULL) ")
           + m_ie + m_filtroEmpresa + QStringLiteral(" AND ") + kindCode(QStringLiteral("P"))
           + QStringLiteral(" NOT IN (") + knownCodes() + QStringLiteral(")\n ORDER BY 1, 2, 3");
}

QString EntryStatements::outOfClassLines() const
{
    if (m_ie.isEmpty())
        return QString();
    return QStringLiteral("SELECT DISTINCT A.SEQ_SAGRES, ") + kindCode(QStringLiteral("P"))
           + QStringLiteral(" AS ESPECIFIC, A.BALCO\n FROM CONDIA_TCE A INNER JOIN CONPLA_TCE P ON P.BALCO = A.BALCO "
                            "INNER JOIN TABEMPRESA E ON E.EMPRESA = A.UG\n WHERE (A.DATAE >= ")
           + m_dtIni + QStringLiteral(" AND A.DATAE <= ") + m_dtFim + QStringLiteral(") AND (NOT A.SEQ_SAGRES IS NULL) ")
           + QStringLiteral(" AND (A.IE >= 32) ") + m_filtroEmpresa + QStringLiteral("\n ORDER BY 1, 2, 3");
}

QString EntryStatements::perEntryItems(const ItemKind &kind, const QString &select, const QString &group,
                                       qint64 seq) const
{
    return QStringLiteral("SELECT ") + itemBody({&kind}, select, itemValue()) + QStringLiteral(" AND (CONDIA_TCE.SEQ_SAGRES = ")
           + QString::number(seq) + QStringLiteral(")\n GROUP BY ") + grouping(kind, group)
           + QStringLiteral("\n ORDER BY ") + grouping(kind, group);
}

QString EntryStatements::itemLines(const QStringList &expressions, qint64 first, qint64 last) const
{
    const QString especific = kindCode(QStringLiteral("CONPLA_TCE"));
    QString sql = QStringLiteral("SELECT CONDIA_TCE.SEQ_SAGRES AS SEQ_ITEM,\n   ") + especific
                  + QStringLiteral(" AS ESPECIFIC,\n   CASE WHEN TABEMPRESA.EMPRESA IS NULL THEN 'N' ELSE 'S' END AS "
                                   "COM_EMPRESA,\n   TABEMPRESA.CODLO_TCE AS CODLO_EMPRESA,\n"
                                   "   CASE WHEN SUBSTRING(CONDIA_TCE.BALCO FROM 1 FOR 1) IN ('5','6') THEN "
                                   "COALESCE(CONDIA_TCE.CODLO, TABEMPRESA.CODLO_TCE) ELSE TABEMPRESA.CODLO_TCE END AS "
                                   "\"CODLO_TCE\",\n   CAST(COALESCE(")
                  + amount(QStringLiteral("CONDIA_TCE"), QStringLiteral("CREDI")) + QStringLiteral(",0)-COALESCE(")
                  + amount(QStringLiteral("CONDIA_TCE"), QStringLiteral("DEBIT"))
                  + QStringLiteral(",0) AS VARCHAR(40)) AS VALOR_LINHA");
    for (qsizetype i = 0; i < expressions.size(); ++i)
        sql += QStringLiteral(",\n   ") + expressions.at(i) + QStringLiteral(" AS X") + QString::number(i);
    // The entity is joined outward: the kinds of one shape group the lines of
    // an unregistered entity, those of the other leave them out.
    return sql
           + QStringLiteral("\n FROM CONDIA_TCE INNER JOIN CONPLA_TCE ON CONPLA_TCE.BALCO = CONDIA_TCE.BALCO\n"
                            "   LEFT JOIN TABEMPRESA ON TABEMPRESA.EMPRESA = CONDIA_TCE.UG\n WHERE (")
           + especific + QStringLiteral(" IN (") + knownCodes() + QStringLiteral(")) AND (CONDIA_TCE.SEQ_SAGRES BETWEEN ")
           + QString::number(first) + QStringLiteral(" AND ") + QString::number(last)
           + QStringLiteral(")\n ORDER BY CONDIA_TCE.SEQ_SAGRES");
}

QString EntryStatements::setItems(const QList<const ItemKind *> &kinds, const QString &select, const QString &group,
                                  qint64 first, qint64 last) const
{
    // The range lets the server walk the entry-number index; entries in it
    // without a header this month are passed over by the merge.
    const QString g = grouping(*kinds.first(), group);
    return QStringLiteral("SELECT CONDIA_TCE.SEQ_SAGRES AS SEQ_ITEM, ") + itemBody(kinds, select, itemValue())
           + QStringLiteral(" AND (CONDIA_TCE.SEQ_SAGRES BETWEEN ") + QString::number(first) + QStringLiteral(" AND ")
           + QString::number(last) + QStringLiteral(")\n GROUP BY CONDIA_TCE.SEQ_SAGRES, ") + g
           + QStringLiteral("\n ORDER BY CONDIA_TCE.SEQ_SAGRES, ") + g;
}
