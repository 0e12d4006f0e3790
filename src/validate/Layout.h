#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace validate {

// What the text of a leaf element must look like.
enum class Form {
    None,        // an element with children only
    Text,        // a text the writers' text rule leaves unchanged (sagresText)
    FreeText,    // any text within its width (values stored by earlier runs)
    Digits,      // exactly `width` digits
    DigitsUpTo,  // 1 to `width` digits
    Integer,     // decimal integer without leading zeros
    Decimal,     // number with a comma as decimal separator
    Money,       // 13 digits, a dot, 2 digits
    Date,        // YYYY-MM-DD, a real date, not the empty date
    DateInMonth, // the same, inside the reference month
    Year,        // four digits
    ExerciseYear,// the year of the header
    Cpf,         // 11 digits with valid check digits
    CpfCnpj,     // a valid CPF or CNPJ
    Creditor,    // a valid CPF or CNPJ, or fourteen zeros: the payroll pseudo-creditor
    Enum,        // one of `values`
    Constant,    // exactly values[0]
    Account,     // an account code of the chart: digits only
    BankAccount, // exactly `width` characters: digits, the last one may be the check digit X
};

struct Node {
    QString ns;     // namespace URI: "aux", "gen", "emp", "lan", "cc"
    QString name;   // local name
    Form form = Form::None;
    int width = 0;  // digits for the code forms, maximum length for the texts
    int minLength = 0;
    QStringList values;
    bool optional = false; // may be absent
    bool repeats = false;  // may occur more than once in a row
    bool choice = false;   // exactly one of the children, in any order
    std::vector<Node> children;

    bool isLeaf() const { return form != Form::None; }
    const Node *child(const QString &ns, const QString &name) const;
};

// Where a record of the file comes from in the host, and what to do about it.
struct HostSource {
    QString element;  // record element name
    QString table;    // host table
    QString keyChild; // child whose text is the key ("" when the record has none)
    QString keyColumn;
    QString fix;      // what the user corrects
    bool numericKey = false; // the host keeps the key as a number
};

struct FileLayout {
    QString fileName;
    QString rootNs;
    QString rootName;
    // Namespace declarations of the root, in order: (prefix, uri); the
    // default namespace has an empty prefix.
    QList<QPair<QString, QString>> declarations;
    Node root;
};

// The three files, built from the court's layout, independent of the writers.
const QList<FileLayout> &fileLayouts();
const FileLayout *layoutOf(const QString &fileName);
const QList<HostSource> &hostSources();
const HostSource *hostSourceOf(const QString &element);
// What the user does when a record names one of a register's records
// (element "Fornecedor", "UnidadeOrcamentaria", ...) that no month sent: the
// fix is made in the register, not in the record naming it. Empty for none.
QString unsentFix(const QString &registerElement);
// The fix of a value that is corrected in another register than its
// record's (an Empenho's creditor in the supplier register); empty for none.
QString fieldFix(const QString &element, const QString &child);
// The fix when no month registered the creditor of fourteen zeros.
QString zeroCreditorFix();

// Taxpayer numbers, from the published modulus-11 rules.
bool cpfValid(const QString &digits);
bool cnpjValid(const QString &digits);

} // namespace validate
