#pragma once

#include <QList>
#include <QString>

#include <utility>

#include "export/entries/ItemKinds.h"

struct RunState;

// How the host keeps the journal's amounts: a binary (floating) column or an
// exact one (NUMERIC or DECIMAL of any scale, an integer).
struct AmountTypes {
    bool floatingCredit = false;
    bool floatingDebit = false;
};

// The statements of "LancamentosContabeis.xml" for one month and entity
// condition. Every statement that is read in step with the entries is
// ordered by SEQ_SAGRES first.
class EntryStatements {
public:
    explicit EntryStatements(const RunState &state, const AmountTypes &amounts = {});

    // (COLUNA, TIPO): the system table's type of CONDIA_TCE.CREDI and DEBIT.
    static QString amountTypes();
    static AmountTypes amountTypesOf(const QList<std::pair<QString, int>> &rows);

    // " AND (A.IE < 32) " outside December: closing entries go in December only.
    const QString &classCondition() const { return m_ie; }

    // Entry number -> description, ordered by number and text.
    QString descriptions() const;
    // Entry numbers with a non-zero (date, account) net, cash accounts pooled per entity.
    QString nonZero() const;
    // One row per distinct header of an entry, ordered by number, then by the
    // header's columns; each row also holds HEADER_ROWS, how many there are,
    // and LAST_SEQ, the highest entry number.
    QString headers() const;
    // Distinct (entry, kind code) pairs, in the text order of the codes.
    QString pairs() const;

    // One row: HEADER_ROWS, how many distinct headers the month has, and
    // FIRST_SEQ and LAST_SEQ, the range of their numbers.
    QString headerRange() const;
    // Every line of the month under the entity condition, ordered by number
    // only (the index gives that order without a sort): the header columns,
    // DISCRI, the pooled account (BALCO) and the line's net as exact text
    // (VALOR), the kind code, and what tells which sets the line belongs to:
    // EMPRESA (null without a known entity), CONTA_PLANO (null without an
    // account of the chart) and NA_CLASSE ('S' within the class condition).
    QString monthLines() const;
    // The distinct kind codes of the chart, in the order the server gives
    // them (the order of the codes of an entry).
    static QString kindCodes();
    // Accounts of the chart whose kind code no writer knows.
    static QString unknownKindAccounts();
    // Month lines of such accounts: (entry, code, account).
    QString unknownKindLines() const;
    // Outside December, the month's lines the class condition leaves out
    // (entry, kind, account): of an entry that is sent, those of a kind its
    // other lines lack reach no item. Empty in December, which sends every class.
    QString outOfClassLines() const;

    // The items of one (entry, kind) pair.
    QString perEntryItems(const ItemKind &kind, const QString &select, const QString &group, qint64 seq) const;
    // The items of kinds that share shape and fragments, for every entry
    // numbered from first to last, ordered by entry, then by kind code and as
    // perEntryItems orders them.
    QString setItems(const QList<const ItemKind *> &kinds, const QString &select, const QString &group, qint64 first,
                     qint64 last) const;

    // Every line of the entries numbered first to last whose account is of a
    // known kind, in entry order: SEQ_ITEM, ESPECIFIC, COM_EMPRESA ('S' when
    // the line's entity is registered), CODLO_EMPRESA (the entity's unit),
    // CODLO_TCE (the unit that stands for the line), VALOR_LINHA (the line's
    // net as exact text, never null), then each expression as X0, X1, ...
    QString itemLines(const QStringList &expressions, qint64 first, qint64 last) const;

    // The kind code of an account of the chart table (alias) as the file reads it:
    // an empty or NULL ESPECIFIC is "(0)".
    static QString kindCode(const QString &table);

private:
    QString amount(const QString &table, const QString &column) const;
    QString lineNet(const QString &table) const;
    QString itemValue() const;
    QString headerFromWhere() const;
    QString headerSelect() const;

    QString m_dtIni;
    QString m_dtFim;
    QString m_ie;
    QString m_filtroD;
    QString m_filtroUg;
    QString m_filtroEmpresa;
    AmountTypes m_amounts;
};
