/*
 * Keeps one table that ties each check's stable code to its kind and severity, and a lookup from
 * code to entry. The table is built once, on first use, as a function-local static, and ruleOf
 * builds its hash from that same table. The pointers ruleOf hands out therefore point into the
 * table and stay valid for the whole run. The kinds and severities are fixed here, so changing a
 * rule's severity means editing its entry, while its code must stay the same.
 */
#include "validate/FileScan.h"

namespace validate {

const QList<Rule> &rules()
{
    // The codes are what the pendências keep from one run to the next: a
    // text may be reworded, its code stays. Blocking: the court refuses the
    // file as it stands (its frame or structure); Error: a wrong value or a
    // reference that does not resolve; Warning: a look is enough.
    using S = Severity;
    // Built on the first call and kept for the program's life; C++ guarantees this first
    // initialization happens once even with several threads. Entries must never be added or
    // removed after that, since ruleOf keeps pointers to them.
    static const QList<Rule> list{
        {QStringLiteral("V-ARQUIVO-VAZIO"), R::EmptyFile, S::Blocking},
        {QStringLiteral("V-XML-MAL-FORMADO"), R::Malformed, S::Blocking},
        {QStringLiteral("V-MARCA-BOM"), R::ByteOrderMark, S::Error},
        {QStringLiteral("V-DECLARACAO-XML"), R::Declaration, S::Blocking},
        {QStringLiteral("V-RAIZ-INCORRETA"), R::Root, S::Blocking},
        {QStringLiteral("V-DECLARACOES-DA-RAIZ"), R::Declarations, S::Blocking},
        {QStringLiteral("V-ELEMENTO-INESPERADO"), R::Unexpected, S::Blocking},
        {QStringLiteral("V-ELEMENTO-FORA-DE-ORDEM"), R::OutOfOrder, S::Blocking},
        {QStringLiteral("V-ELEMENTO-AUSENTE"), R::Missing, S::Blocking},
        {QStringLiteral("V-ELEMENTO-REPETIDO"), R::Repeated, S::Blocking},
        {QStringLiteral("V-NAMESPACE-INCORRETO"), R::Namespace, S::Blocking},
        {QStringLiteral("V-PREFIXO-INCORRETO"), R::Prefix, S::Blocking},
        {QStringLiteral("V-TEXTO-FORA-DE-ELEMENTO"), R::StrayText, S::Blocking},
        {QStringLiteral("V-ATRIBUTO-NAO-PREVISTO"), R::Attribute, S::Blocking},
        {QStringLiteral("V-MES-DIFERENTE-DO-PEDIDO"), R::HeaderMonth, S::Blocking},
        {QStringLiteral("V-ANO-DIFERENTE-DO-PEDIDO"), R::HeaderYear, S::Blocking},
        {QStringLiteral("V-CABECALHO-DIFERENTE"), R::HeaderDiffers, S::Blocking},
        {QStringLiteral("V-ARQUIVO-DIFERENTE-DO-MANIFESTO"), R::ManifestDiffers, S::Error},
        {QStringLiteral("V-MANIFESTO-ILEGIVEL"), R::ManifestUnreadable, S::Warning},
        {QStringLiteral("V-VALOR-VAZIO"), R::Empty, S::Error},
        {QStringLiteral("V-LARGURA-INCORRETA"), R::Width, S::Error},
        {QStringLiteral("V-SO-DIGITOS"), R::DigitsOnly, S::Error},
        {QStringLiteral("V-INTEIRO-INVALIDO"), R::Integer, S::Error},
        {QStringLiteral("V-NUMERO-INVALIDO"), R::Decimal, S::Error},
        {QStringLiteral("V-VALOR-MONETARIO-INVALIDO"), R::Money, S::Error},
        {QStringLiteral("V-DATA-INVALIDA"), R::Date, S::Error},
        {QStringLiteral("V-DATA-NAO-INFORMADA"), R::NoDate, S::Error},
        {QStringLiteral("V-DATA-FORA-DO-MES"), R::DateMonth, S::Error},
        {QStringLiteral("V-ANO-INVALIDO"), R::Year, S::Error},
        {QStringLiteral("V-ANO-DIFERENTE-DO-EXERCICIO"), R::ExerciseYear, S::Error},
        {QStringLiteral("V-CPF-INVALIDO"), R::Cpf, S::Error},
        {QStringLiteral("V-CPF-CNPJ-INVALIDO"), R::CpfCnpj, S::Error},
        {QStringLiteral("V-VALOR-FORA-DA-LISTA"), R::Enum, S::Error},
        {QStringLiteral("V-VALOR-FIXO-DIFERENTE"), R::Constant, S::Error},
        {QStringLiteral("V-TEXTO-LONGO"), R::TooLong, S::Error},
        {QStringLiteral("V-TEXTO-CURTO"), R::TooShort, S::Error},
        {QStringLiteral("V-CARACTERE-NAO-ACEITO"), R::Unclean, S::Error},
        {QStringLiteral("V-CONTA-CONTABIL-INVALIDA"), R::Account, S::Error},
        {QStringLiteral("V-FONTE-FORA-DA-TABELA"), R::SourceNotInTable, S::Error},
        {QStringLiteral("V-APLICACAO-FORA-DA-TABELA"), R::ApplicationNotInTable, S::Error},
        {QStringLiteral("V-SUBELEMENTO-FORA-DA-TABELA"), R::SubElementNotInTable, S::Error},
        {QStringLiteral("V-TIPO-DO-CREDOR"), R::CreditorKind, S::Error},
        {QStringLiteral("V-CREDOR-SEM-CPF-CNPJ"), R::ZeroCreditor, S::Error},
        {QStringLiteral("V-ANO-DO-EMPENHO"), R::CommitmentYear, S::Error},
        {QStringLiteral("V-SUBELEMENTO-DE-OUTRO-ELEMENTO"), R::SubElement, S::Error},
        {QStringLiteral("V-LANCAMENTO-DESBALANCEADO"), R::Unbalanced, S::Error},
        {QStringLiteral("V-NUMERO-REPETIDO"), R::Duplicate, S::Error},
        {QStringLiteral("V-EMPENHO-DUPLICADO"), R::DuplicateCommitment, S::Error},
        // Two withheld revenues of one kind "5" on one payment order give two
        // rows in the host; written alike they need a look, not a fix.
        {QStringLiteral("V-RETENCAO-DUPLICADA"), R::DuplicateWithholding, S::Warning},
        {QStringLiteral("V-EMPENHO-NAO-ENVIADO"), R::CommitmentUnknown, S::Error},
        {QStringLiteral("V-CREDOR-NAO-CADASTRADO"), R::CreditorUnknown, S::Error},
        {QStringLiteral("V-UNIDADE-NAO-CADASTRADA"), R::UnitUnknown, S::Error},
        {QStringLiteral("V-PROGRAMA-NAO-CADASTRADO"), R::ProgrammeUnknown, S::Error},
        {QStringLiteral("V-ACAO-NAO-CADASTRADA"), R::ActionUnknown, S::Error},
        {QStringLiteral("V-RETENCAO-SEM-EMPENHO"), R::WithholdingOrphan, S::Error},
    };
    // Returns a reference to the static list, so callers share the one table and may take
    // addresses of its entries.
    return list;
}

// Maps a rule code, such as "V-TEXTO-LONGO", to its table entry in constant time instead of
// scanning the list.
const Rule *ruleOf(const QString &text)
{
    // The lambda runs only on the first call. It calls rules(), which builds the list first if
    // needed, so every stored pointer refers to an entry of that static list.
    static const QHash<QString, const Rule *> byText = [] {
        QHash<QString, const Rule *> h;
        // The code string is the key; if two entries shared a code, insert would replace the first
        // and the later entry would win.
        for (const Rule &r : rules())
            h.insert(r.text, &r);
        return h;
    }();
    // A code absent from the table yields nullptr, so callers must check the result before using
    // it.
    return byText.value(text, nullptr);
}

} // namespace validate
