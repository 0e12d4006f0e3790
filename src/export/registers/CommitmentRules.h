#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <memory>

class CourtTables;
class ElementWriter;
class SagresXmlWriter;

// The rules the commitments of the month (Empenho) and the carried-over
// payables (RestosApagar) share when they turn a host row into an element.
namespace CommitmentRules {

// Which of the two element kinds a rule serves where they differ.
enum class Kind { Commitment, CarriedOver };

// Process number and year of the procurement, from the host's text (PROCLIC):
// "123/14" gives ("123", "2014"), "77" gives ("000077", the exercise year),
// an empty text ("000000", the exercise year).
struct Process {
    QString number;
    QString year;
};
Process processNumberAndYear(const QString &numlic, const QString &exercicio);

// The procurement modality of a LICIT text, "0" to "9". The commitments of the
// month send waivers and unenforceability as 9, the carried-over payables as 6
// and 8.
QString modality(const QString &licit, Kind kind);
// Whether the modality leaves the process number out of the element.
bool modalityDropsProcess(const QString &modality, Kind kind);
// The process number as sent in gen:numero, "000000" when dropped. A number
// whose digits do not fit a 32-bit integer cannot be sent: it also gives
// "000000", with *fits false so that the writer can log it.
QString processNumberText(const QString &number, bool dropped, bool *fits);

// "1" ordinary, "2" estimated, "3" global, or empty; "EX" counts as ordinary
// only for carried-over payables.
QString commitmentKind(const QString &tpem, Kind kind);

// Personnel (3.1, elements 01 03 04 05 10 11 16 92) and allowances to persons
// (3.3, elements 18 46 48): sent without creditor.
bool withoutCreditor(const QString &categoria, const QString &grupo, const QString &elemento);
// The creditor number of an ordinary commitment: AUDESP_NUMERO when its type
// is 1 or 2, otherwise fourteen zeros.
QString creditorNumber(const QString &audespNumero, const QString &audespTipo);
QString fourteenZeros();

// The description sent: cleaned, on one line, at most 510 characters, never
// empty and never shorter than 50.
QString description(const QString &produ);

// "1" ISS (1113.05), "2" income tax (1112.04), "5" any other revenue.
QString withholdingType(const QString &codre);

// The sub-element of a commitment: the court code's characters 11 to 13 when
// they are filled, otherwise "0" + DESDOBRO, replaced by "999" when the court
// table lacks it but has the element's "999".
struct SubElement {
    QString code;        // the three digits sent after the element
    QString tried;       // "0" + DESDOBRO, as named in the log
    bool invalid = false; // neither the code nor the element's 999 is in the table
};
SubElement subElement(const CourtTables &tables, const QString &elemento, const QString &desdobroTce,
                      const QString &desdobro);
// The court-table checks of the resource source and the application code;
// true when the table is absent or holds the code.
bool sourceAccepted(const CourtTables &tables, const QString &fongrupo);
bool applicationAccepted(const CourtTables &tables, const QString &vingrupo);

// An "integer" child from a code text; false when the text is missing or not a
// number, and then the child carries "0" so that the element keeps its form.
bool integerCode(const QVariant &value, QString *text);

// The values of an Empenho or RestosApagar element.
struct Element {
    QString unidade, funcao, subfuncao, programa, acao, categoria, natureza, modalidadeAplicacao, elemento;
    QString subElemento, fonte, ano, numero, data, modalidadeLicitacao, processoNumero, processoAno;
    QString historico, cpfOrdenador, credor, aplicacao, tipoEmpenho, valor;
    QString tipoRestPagar; // carried-over payables only
};
// Writes the element with its children in the kind's order and names.
void writeElement(SagresXmlWriter &xml, const Element &e, Kind kind);

// One Empenho or RestosApagar prepared from its row (columns named as in both
// selections): every value both elements take alike, and the outcome of the
// checks both make, which each writer logs with its own words and order.
struct PreparedRow {
    PreparedRow(const QSqlRecord &row, Kind kind, const QString &exercicio, const QString &tipoNEMPG,
                const CourtTables &tables);
    QString text(const char *field) const;

    const QSqlRecord &row;
    QString nempg, empresa, numlic;
    QString nature;            // CATEGORIA.GRUPO.MODALIDADE.ELEMENTO, for the messages
    QString creditor;          // the number an ordinary creditor is sent with
    bool creditorExempt;       // personnel and allowances: no creditor, no check
    bool taxpayerMissing;      // INSMF blank
    SubElement sub;
    bool sourceOk, applicationOk;
    bool functionsOk;          // function and subfunction are numbers
    bool processFits;          // the process number fits the court's integer
    Element element;           // all but the ordainer, the creditor and the kind of payable

    // The three court-table checks, logged in their order; the messages differ
    // between the two files only in how the bracket closes and what follows.
    void logCodes(ElementWriter &w, int seq, const QString &tipo, const QString &close, const QString &tail) const;
};

// Firebird compares texts as if padded with spaces; keys of the lookups below
// are compared the same way.
QString comparable(QString s);

// The first row of each key, in the statement's order: the value the host
// reads with a "first row" look-up per key.
QHash<QString, QVariant> firstByKey(const QList<QSqlRecord> &rows);

} // namespace CommitmentRules

// How the writers of the commitments file read the values they need for each
// row: one statement per writer into a lookup (what runs), or the host's
// statement per row with the key bound (kept as the reference the lookups
// are proven against).
enum class LookupPlan { Set, PerRow };

// A statement with one bound key, prepared once and run per row; the first
// row's first column is the answer. A database error ends the run.
class PerRowLookup {
public:
    PerRowLookup(const QSqlDatabase &db, const QString &statement);
    ~PerRowLookup();
    PerRowLookup(const PerRowLookup &) = delete;
    PerRowLookup &operator=(const PerRowLookup &) = delete;

    // found is false when no row came back (a row holding null is found).
    QVariant first(const QVariant &key, bool *found = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
