/*
 * Describes, as fixed trees of Node, the expected shape of the three XML files a month sends: each
 * element's namespace, name, form, width, allowed values and repetition, nested as the file nests
 * them. Small builders make leaves, texts and groups, and the three layouts are built once into a
 * static list that layoutOf searches by file name. Alongside sit the tables that turn a finding
 * into a correction: hostSources maps a record element to a host table, key column and text, while
 * unsentFix and fieldFix give texts for unsent registers and single fields. CPF and CNPJ check
 * digits are computed here as well.
 */
#include "validate/Layout.h"

namespace validate {

// Returns the first child with this namespace and local name, or null; the pointer is into
// children and stays valid while the node is unchanged.
const Node *Node::child(const QString &n, const QString &local) const
{
    for (const Node &c : children)
        if (c.ns == n && c.name == local)
            return &c;
    return nullptr;
}

namespace {

// The tables are written out in full here, from the court's layout, on
// purpose: they must not follow the writers when a writer goes wrong.

Node leaf(const QString &ns, const QString &name, Form form, int width = 0, QStringList values = {})
{
    // Sets the fields every leaf shares; text and freeText add minLength on top.
    Node n;
    n.ns = ns;
    n.name = name;
    n.form = form;
    n.width = width;
    n.values = std::move(values);
    return n;
}

Node text(const QString &ns, const QString &name, int maxLength, int minLength = 1)
{
    // The width doubles as the maximum length; minLength defaults to 1, so an empty text fails
    // with Empty, and a width of 0 sets no maximum.
    Node n = leaf(ns, name, Form::Text, maxLength);
    n.minLength = minLength;
    return n;
}

Node group(const QString &ns, const QString &name, std::vector<Node> children)
{
    // A group has no form of its own; only its leaves are checked against forms.
    Node n;
    n.ns = ns;
    n.name = name;
    n.children = std::move(children);
    return n;
}

Node many(Node n)
{
    // Marks a record both optional and repeating; the entry item in lancamentos sets repeats
    // alone.
    n.optional = true;
    n.repeats = true;
    return n;
}

// gen:numero and gen:ano of a law, decree or act.
Node numberYear(const QString &ns, const QString &name, Form numero, int width, Form ano, QStringList values = {})
{
    // The listed values apply to numero only; ano carries no list.
    return group(ns, name, {leaf(QStringLiteral("gen"), QStringLiteral("numero"), numero, width, std::move(values)),
                            leaf(QStringLiteral("gen"), QStringLiteral("ano"), ano)});
}

Node freeText(const QString &ns, const QString &name, int maxLength, int minLength = 1)
{
    // Like text, but leafRule gives free text no character check and treats blanks as empty.
    // nomeUnidGestora uses width 0 and minLength 0, so any value passes.
    Node n = leaf(ns, name, Form::FreeText, maxLength);
    n.minLength = minLength;
    return n;
}

// The header is in the root's namespace; its children in `ns`.
Node header(const QString &rootNs, const QString &ns)
{
    // The group is named PrestacaoContas in the root namespace, the same element name hostSources
    // keys its header correction on.
    return group(rootNs, QStringLiteral("PrestacaoContas"),
                 {leaf(ns, QStringLiteral("codigoUnidGestora"), Form::DigitsUpTo, 9),
                  freeText(ns, QStringLiteral("nomeUnidGestora"), 0, 0),
                  leaf(ns, QStringLiteral("cpfContador"), Form::Cpf),
                  leaf(ns, QStringLiteral("cpfGestor"), Form::Cpf),
                  leaf(ns, QStringLiteral("anoReferencia"), Form::Year),
                  leaf(ns, QStringLiteral("mesReferencia"), Form::Enum, 0,
                       {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"}),
                  leaf(ns, QStringLiteral("versaoXml"), Form::Constant, 0, {"0"})});
}

// Value lists shared by several leaves across the layouts.
const QStringList Isf{"F", "P"};
const QStringList OneTwo{"1", "2"};
const QStringList Withholding{"1", "2", "5"};
const QStringList Modality{"0", "1", "2", "3", "4", "5", "9"};
// Carried-over payables also know waiver (6) and non-requirement (8).
const QStringList CarriedOverModality{"0", "1", "2", "3", "4", "5", "6", "8", "9"};
const QStringList CommitmentKind{"1", "2", "3"};

FileLayout cadastros()
{
    const QString a = QStringLiteral("aux");
    const QString g = QStringLiteral("gen");
    FileLayout f;
    f.fileName = QStringLiteral("CadastrosAuxiliares.xml");
    f.rootNs = a;
    f.rootName = QStringLiteral("CadastrosAuxiliares");
    // Pairs of prefix and namespace: the empty prefix makes aux the file's default, while gen
    // keeps its own prefix.
    f.declarations = {{QString(), a}, {g, g}};
    // Each register is an optional, repeating group after the header. Fornecedor's cpfCnpjCredor
    // is only DigitsUpTo 14: whether it must be a CPF or a CNPJ is judged in endRecord against
    // tipoCredor. A unit's act number is the constant 000001 and its publication date must fall in
    // the reported month.
    f.root = group(a, f.rootName, {
        header(a, a),
        many(group(a, QStringLiteral("Orcamento"), {
            leaf(a, QStringLiteral("anoVigeLoa"), Form::ExerciseYear),
            leaf(a, QStringLiteral("dataPublLoa"), Form::Date),
            leaf(a, QStringLiteral("percentualAutoSuplLoa"), Form::Decimal),
            leaf(a, QStringLiteral("numeroLoa"), Form::Digits, 10),
            leaf(a, QStringLiteral("dataPublLdo"), Form::Date),
            numberYear(a, QStringLiteral("numeroLdo"), Form::Digits, 6, Form::ExerciseYear),
            numberYear(a, QStringLiteral("numeroLeiPpa"), Form::Digits, 6, Form::ExerciseYear),
            leaf(a, QStringLiteral("dataPublPpa"), Form::Date),
            numberYear(a, QStringLiteral("numeroLeiAltePpa"), Form::Digits, 6, Form::ExerciseYear),
            leaf(a, QStringLiteral("dataPublAltePpa"), Form::Date),
            leaf(a, QStringLiteral("valorRecePrevista"), Form::Money),
            leaf(a, QStringLiteral("valorDespFixada"), Form::Money)})),
        many(group(a, QStringLiteral("UnidadeOrcamentaria"), {
            leaf(a, QStringLiteral("codigoUnidOrcamentaria"), Form::Digits, 6),
            text(a, QStringLiteral("nomeUnidOrcamentaria"), 50),
            leaf(a, QStringLiteral("cpfGestor"), Form::Cpf),
            leaf(a, QStringLiteral("tipoAtoJuridico"), Form::Constant, 0, {"4"}),
            numberYear(a, QStringLiteral("numeroAtoQueNomeGestor"), Form::Constant, 0, Form::ExerciseYear, {"000001"}),
            leaf(a, QStringLiteral("dataPublAtoQueNomeGestor"), Form::DateInMonth)})),
        many(group(a, QStringLiteral("Programa"), {
            leaf(a, QStringLiteral("codigoPrograma"), Form::Digits, 4),
            text(a, QStringLiteral("denominacaoPrograma"), 69),
            text(a, QStringLiteral("descricaoObjePrograma"), 149)})),
        many(group(a, QStringLiteral("Acao"), {
            leaf(a, QStringLiteral("codigoAcao"), Form::Digits, 4),
            text(a, QStringLiteral("denominacaoAcao"), 69),
            leaf(a, QStringLiteral("tipoAcao"), Form::Enum, 0, {"0", "1", "2"})})),
        many(group(a, QStringLiteral("CadastroContaBancaria"), {
            leaf(a, QStringLiteral("codigoBanco"), Form::Digits, 3),
            leaf(a, QStringLiteral("codigoAgencia"), Form::Digits, 6),
            leaf(a, QStringLiteral("numeroContBancaria"), Form::BankAccount, 12),
            text(a, QStringLiteral("tipoContBancaria"), 10),
            text(a, QStringLiteral("descricaoContBancaria"), 0)})),
        many(group(a, QStringLiteral("Decreto"), {
            numberYear(a, QStringLiteral("numeroDecreto"), Form::Digits, 6, Form::ExerciseYear),
            numberYear(a, QStringLiteral("numeroLeiQueAutorizou"), Form::Digits, 6, Form::ExerciseYear),
            leaf(a, QStringLiteral("dataDecreto"), Form::Date),
            leaf(a, QStringLiteral("dataPublDecreto"), Form::Date),
            leaf(a, QStringLiteral("tipoPublicacao"), Form::Constant, 0, {"1"})})),
        many(group(a, QStringLiteral("ConciliacaoBancaria"), {
            leaf(a, QStringLiteral("codigoBanco"), Form::Digits, 3),
            leaf(a, QStringLiteral("codigoAgencia"), Form::Digits, 6),
            leaf(a, QStringLiteral("numeroContBancaria"), Form::BankAccount, 12),
            freeText(a, QStringLiteral("tipoContBancaria"), 10),
            leaf(a, QStringLiteral("numeroSequencial"), Form::Digits, 8),
            leaf(a, QStringLiteral("tipoConcBancaria"), Form::Enum, 0, {"1", "2", "3", "4", "5"}),
            text(a, QStringLiteral("descricaoSobrValoConciliado"), 80),
            leaf(a, QStringLiteral("dataFatoConciliado"), Form::Date),
            leaf(a, QStringLiteral("numeroChequedocumento"), Form::Digits, 6),
            leaf(a, QStringLiteral("numeroDocDebiAutomatico"), Form::Digits, 11),
            leaf(a, QStringLiteral("valorConciliado"), Form::Money)})),
        many(group(a, QStringLiteral("Fornecedor"), {
            leaf(a, QStringLiteral("cpfCnpjCredor"), Form::DigitsUpTo, 14),
            text(a, QStringLiteral("nomeDenoOuRazaJuridica"), 80, 10),
            text(a, QStringLiteral("endereco"), 120),
            leaf(a, QStringLiteral("numero"), Form::DigitsUpTo, 10),
            text(a, QStringLiteral("bairro"), 80),
            leaf(a, QStringLiteral("numeroCep"), Form::Digits, 8),
            text(a, QStringLiteral("telefone"), 20),
            leaf(a, QStringLiteral("tipoCredor"), Form::Enum, 0, {"1", "2", "3"}),
            text(a, QStringLiteral("siglaUf"), 2, 2),
            text(a, QStringLiteral("municipio"), 80)})),
        many(group(a, QStringLiteral("AgentePolitico"), {
            leaf(a, QStringLiteral("cpfAgenPolitico"), Form::Cpf),
            leaf(a, QStringLiteral("numeroRgAgenPolitico"), Form::Digits, 11),
            text(a, QStringLiteral("orgaoExpedidor"), 10),
            text(a, QStringLiteral("nome"), 60),
            text(a, QStringLiteral("email"), 50),
            leaf(a, QStringLiteral("tipoAgenPolitico"), Form::Enum, 0, {"1", "2", "3", "4", "5", "7", "8"})})),
        many(group(a, QStringLiteral("Ordenador"), {
            leaf(a, QStringLiteral("cpfAgenPolitico"), Form::Cpf),
            leaf(a, QStringLiteral("codigoUnidOrcamentaria"), Form::Digits, 6),
            leaf(a, QStringLiteral("dataInicOuFimVigencia"), Form::DateInMonth),
            leaf(a, QStringLiteral("tipoDataVigencia"), Form::Enum, 0, OneTwo)})),
        many(group(a, QStringLiteral("Gestor"), {
            leaf(a, QStringLiteral("cpfGestor"), Form::Cpf),
            leaf(a, QStringLiteral("dataInicOuFimVigencia"), Form::DateInMonth),
            leaf(a, QStringLiteral("tipoDataVigencia"), Form::Enum, 0, OneTwo)})),
    });
    return f;
}

// The budget classification of a commitment, shared by both commitment
// records up to the source of funds, whose place differs between them.
std::vector<Node> classification(const QString &e, bool sourceBeforeSubElement)
{
    // The nine codes both commitment records share, in file order, ending with the element of
    // expenditure.
    std::vector<Node> c{
        leaf(e, QStringLiteral("codigoUnidOrcamentaria"), Form::Digits, 6),
        leaf(e, QStringLiteral("codigoFuncao"), Form::Integer),
        leaf(e, QStringLiteral("codigoSubFuncao"), Form::Integer),
        leaf(e, QStringLiteral("codigoPrograma"), Form::Digits, 4),
        leaf(e, QStringLiteral("codigoAcao"), Form::Digits, 4),
        leaf(e, QStringLiteral("codigoCateEconomica"), Form::Digits, 1),
        leaf(e, QStringLiteral("codigoNatuDespesa"), Form::Digits, 1),
        leaf(e, QStringLiteral("codigoModaAplicacao"), Form::Digits, 2),
        leaf(e, QStringLiteral("codigoElemDespesa"), Form::Digits, 2)};
    // Made once and copied into whichever position the record needs.
    const Node source = leaf(e, QStringLiteral("tipoFontRecurso"), Form::Digits, 3);
    const Node sub = leaf(e, QStringLiteral("codigoSubeDespesa"), Form::Digits, 5);
    // Empenho places the source before the sub-element, RestosApagar after it.
    if (sourceBeforeSubElement) {
        c.push_back(source);
        c.push_back(sub);
    } else {
        c.push_back(sub);
        c.push_back(source);
    }
    return c;
}

FileLayout empenhos()
{
    const QString e = QStringLiteral("emp");
    const QString a = QStringLiteral("aux");
    const QString g = QStringLiteral("gen");
    FileLayout f;
    f.fileName = QStringLiteral("EmpenhoseRP.xml");
    f.rootNs = e;
    f.rootName = QStringLiteral("EmpenhoseRP");
    // emp is the default namespace; gen and aux keep their prefixes, aux carrying the header's
    // children.
    f.declarations = {{QString(), e}, {g, g}, {a, a}};

    std::vector<Node> empenho = classification(e, true);
    // Each node is copied out of the initializer list onto the end of the classification. The
    // emission date must fall in the reported month, and cpfCnpjCredor uses the Creditor form, so
    // fourteen zeros pass.
    for (Node n : {leaf(e, QStringLiteral("anoEmisEmpenho"), Form::Year),
                   leaf(e, QStringLiteral("numeroEmpenho"), Form::Digits, 7),
                   leaf(e, QStringLiteral("dataEmisEmpenho"), Form::DateInMonth),
                   leaf(e, QStringLiteral("tipoModaLicitacao"), Form::Enum, 0, Modality),
                   numberYear(e, QStringLiteral("naProcLicitatorio"), Form::Digits, 6, Form::Year),
                   text(e, QStringLiteral("historicoEmpenho"), 510, 50),
                   leaf(e, QStringLiteral("cpfOrdeDespesa"), Form::Cpf),
                   leaf(e, QStringLiteral("cpfCnpjCredor"), Form::Creditor),
                   leaf(e, QStringLiteral("codigoAplicacao"), Form::Digits, 3),
                   leaf(e, QStringLiteral("tipoEmpenho"), Form::Enum, 0, CommitmentKind),
                   leaf(e, QStringLiteral("valorEmpenho"), Form::Money)})
        empenho.push_back(n);

    // The same fields renamed for carried-over payables, with a plain Date for dataEmisRp, the
    // wider modality list, and tipoRestPagar appended last.
    std::vector<Node> restos = classification(e, false);
    for (Node n : {leaf(e, QStringLiteral("anoEmisEmpenho"), Form::Year),
                   leaf(e, QStringLiteral("numeroRp"), Form::Digits, 7),
                   leaf(e, QStringLiteral("dataEmisRp"), Form::Date),
                   leaf(e, QStringLiteral("tipoModaLicitacao"), Form::Enum, 0, CarriedOverModality),
                   numberYear(e, QStringLiteral("naProcLicitatorio"), Form::Digits, 6, Form::Year),
                   text(e, QStringLiteral("historicoRp"), 510, 50),
                   leaf(e, QStringLiteral("cpfOrdeDespesa"), Form::Cpf),
                   leaf(e, QStringLiteral("cpfCnpjCredor"), Form::Creditor),
                   leaf(e, QStringLiteral("codigoAplicacao"), Form::Digits, 3),
                   leaf(e, QStringLiteral("tipoEmpenho"), Form::Enum, 0, CommitmentKind),
                   leaf(e, QStringLiteral("valorEmpenho"), Form::Money),
                   leaf(e, QStringLiteral("tipoRestPagar"), Form::Enum, 0, {"1", "2", "3"})})
        restos.push_back(n);

    // Records follow the header as Empenho, Retencao, RestosApagar and RetencaoRP; RetencaoRP also
    // carries anoEmisRp beside the commitment number.
    f.root = group(e, f.rootName, {
        header(e, a),
        many(group(e, QStringLiteral("Empenho"), empenho)),
        many(group(e, QStringLiteral("Retencao"), {
            leaf(e, QStringLiteral("codigoUnidOrcamentaria"), Form::Digits, 6),
            leaf(e, QStringLiteral("numeroEmpenho"), Form::Digits, 7),
            leaf(e, QStringLiteral("numeroDocuPagamento"), Form::Digits, 6),
            leaf(e, QStringLiteral("tipoRetencao"), Form::Enum, 0, Withholding),
            leaf(e, QStringLiteral("valorRetencao"), Form::Money)})),
        many(group(e, QStringLiteral("RestosApagar"), restos)),
        many(group(e, QStringLiteral("RetencaoRP"), {
            leaf(e, QStringLiteral("codigoUnidOrcamentaria"), Form::Digits, 6),
            leaf(e, QStringLiteral("anoEmisRp"), Form::Year),
            leaf(e, QStringLiteral("numeroEmpenho"), Form::Digits, 7),
            leaf(e, QStringLiteral("naDocumento"), Form::Digits, 6),
            leaf(e, QStringLiteral("tipoRetencao"), Form::Enum, 0, Withholding),
            leaf(e, QStringLiteral("valorRetencao"), Form::Money)})),
    });
    return f;
}

FileLayout lancamentos()
{
    const QString l = QStringLiteral("lan");
    const QString a = QStringLiteral("aux");
    const QString c = QStringLiteral("cc");
    const QString g = QStringLiteral("gen");
    FileLayout f;
    f.fileName = QStringLiteral("LancamentosContabeis.xml");
    f.rootNs = l;
    f.rootName = QStringLiteral("LancamentosContabeis");
    // lan is the default namespace; aux, cc and gen are declared under their own prefixes.
    f.declarations = {{QString(), l}, {a, a}, {c, c}, {g, g}};

    // Children of the current-account elements carry no prefix: they are in
    // the file's default namespace.
    const auto unit = [&] { return leaf(l, QStringLiteral("codigoUnidOrcamentaria"), Form::Digits, 6); };
    // Each helper returns a fresh node on every call, so each kind gets its own copy; accounts are
    // up to 17 digits.
    const auto account = [&] { return leaf(l, QStringLiteral("codigoContContabil"), Form::Account, 17); };
    const auto isf = [&] { return leaf(l, QStringLiteral("atributoSupeFinanceiro"), Form::Enum, 0, Isf); };
    const auto source = [&] { return leaf(l, QStringLiteral("tipoFontRecurso"), Form::Digits, 3); };
    const auto commitment = [&] { return leaf(l, QStringLiteral("numeroEmpenho"), Form::Digits, 7); };
    const auto date = [&](const char *name) { return leaf(l, QString::fromLatin1(name), Form::Date); };
    const auto rpYear = [&] { return leaf(l, QStringLiteral("anoEmisRp"), Form::Year); };
    // Bank identification, reused by the bank domicile kind and by both payment kinds.
    const auto bank = [&] {
        return std::vector<Node>{leaf(l, QStringLiteral("codigoBanco"), Form::Digits, 3),
                                 leaf(l, QStringLiteral("codigoAgencia"), Form::Digits, 6),
                                 leaf(l, QStringLiteral("numeroContBancaria"), Form::BankAccount, 12),
                                 text(l, QStringLiteral("tipoContBancaria"), 10)};
    };
    // Credit-account fields accept only zeros: "000", "000000" and "0".
    const auto creditAccount = [&] {
        return std::vector<Node>{leaf(l, QStringLiteral("codigoBancCredConta"), Form::Constant, 0, {"000"}),
                                 leaf(l, QStringLiteral("codigoAgenCredConta"), Form::Constant, 0, {"000000"}),
                                 leaf(l, QStringLiteral("naContBancCredito"), Form::Constant, 0, {"0"})};
    };
    // Mirrors a commitment's classification up to the element of expenditure, then the source of
    // funds.
    const auto appropriation = [&] {
        return std::vector<Node>{unit(),
                                 leaf(l, QStringLiteral("codigoFuncao"), Form::Integer),
                                 leaf(l, QStringLiteral("codigoSubFuncao"), Form::Integer),
                                 leaf(l, QStringLiteral("codigoPrograma"), Form::Digits, 4),
                                 leaf(l, QStringLiteral("codigoAcao"), Form::Digits, 4),
                                 leaf(l, QStringLiteral("codigoCateEconomica"), Form::Digits, 1),
                                 leaf(l, QStringLiteral("codigoNatuDespesa"), Form::Digits, 1),
                                 leaf(l, QStringLiteral("codigoModaAplicacao"), Form::Digits, 2),
                                 leaf(l, QStringLiteral("codigoElemDespesa"), Form::Digits, 2),
                                 source()};
    };
    // Revenue codes of up to 21 digits.
    const auto revenue = [&] { return leaf(l, QStringLiteral("codigoReceOrcamentaria"), Form::DigitsUpTo, 21); };
    // Takes both vectors by value, moves a2's nodes onto the end of a1 and returns a1.
    const auto join = [](std::vector<Node> a1, std::vector<Node> a2) {
        for (Node &n : a2)
            a1.push_back(std::move(n));
        return a1;
    };

    // The alternatives of the current account; recordLeaf leaves the chosen kind's name out of the
    // key, so a leaf keeps the same key in every kind.
    std::vector<Node> kinds;
    kinds.push_back(group(c, QStringLiteral("ContaGenerica"), {isf(), account()}));
    kinds.push_back(group(c, QStringLiteral("DisponibilidadeFinanceira"), {source(), isf(), account()}));
    kinds.push_back(group(c, QStringLiteral("DomicilioBancario"), join(bank(), {isf(), account()})));
    kinds.push_back(group(c, QStringLiteral("CredorFornecedor"),
                          {leaf(l, QStringLiteral("cpfCnpjCredor"), Form::Creditor), isf(), account()}));
    kinds.push_back(group(c, QStringLiteral("IdentificadorReceitas"), {revenue(), isf(), source(), account()}));
    kinds.push_back(group(c, QStringLiteral("ReceitaArrecadar"), {revenue(), source(), account()}));
    kinds.push_back(group(c, QStringLiteral("PrevisaoReceitaOrcamentaria"), {revenue(), source(), account()}));
    kinds.push_back(group(c, QStringLiteral("DotacaoOrcamentaria"), join(appropriation(), {account()})));
    // Decree number first, then the appropriation, then tipoAlteOrcamentaria and the account.
    kinds.push_back(group(c, QStringLiteral("AltDotacaoOrcamentaria"),
                          join(join({numberYear(l, QStringLiteral("numeroDecreto"), Form::Digits, 6, Form::ExerciseYear)},
                                    appropriation()),
                               {leaf(l, QStringLiteral("tipoAlteOrcamentaria"), Form::DigitsUpTo, 2), account()})));
    kinds.push_back(group(c, QStringLiteral("EmissaoEmpenho"), {unit(), commitment(), account()}));
    kinds.push_back(group(c, QStringLiteral("AnulacaoEmpenho"),
                          {unit(), commitment(), leaf(l, QStringLiteral("numeroDocuAnulacao"), Form::Digits, 7),
                           date("dataEmisAnulacao"), account()}));
    kinds.push_back(group(c, QStringLiteral("LiquidacaoEmpenho"),
                          {unit(), commitment(), leaf(l, QStringLiteral("tipoDocumento"), Form::Constant, 0, {"9"}),
                           freeText(l, QStringLiteral("numeroDocuFiscal"), 20),
                           date("dataLiquidacao"),
                           leaf(l, QStringLiteral("serieDocuFiscal"), Form::Constant, 0, {"0"}), account()}));
    // Unit, commitment, document, source, application and date, then the bank fields, the zero
    // credit account and the account.
    kinds.push_back(group(c, QStringLiteral("PagamentoEmpenho"),
                          join(join({unit(), commitment(), leaf(l, QStringLiteral("numeroDocuPagamento"), Form::Digits, 6),
                                     source(), leaf(l, QStringLiteral("codigoAplicacao"), Form::DigitsUpTo, 3),
                                     date("dataPagamento")},
                                    bank()),
                               join(creditAccount(), {account()}))));
    kinds.push_back(group(c, QStringLiteral("InscricaoRP"),
                          {leaf(l, QStringLiteral("anoEmisEmpenho"), Form::Year), unit(), commitment(),
                           date("dataInscricao"), account()}));
    kinds.push_back(group(c, QStringLiteral("CancelamentoRP"),
                          {unit(), rpYear(), commitment(), date("dataCancelamento"), account()}));
    // Unlike PagamentoEmpenho, naDocuPagamento sits between the bank fields and the credit
    // account.
    kinds.push_back(group(c, QStringLiteral("PagamentoRP"),
                          join(join({unit(), rpYear(), commitment(), date("dataPagamento")}, bank()),
                               join({leaf(l, QStringLiteral("naDocuPagamento"), Form::DigitsUpTo, 10)},
                                    join(creditAccount(), {account()})))));
    kinds.push_back(group(c, QStringLiteral("LiquidacaoRP"),
                          {unit(), rpYear(), commitment(), date("dataLiquidacao"),
                           leaf(l, QStringLiteral("tipoDocumento"), Form::Constant, 0, {"9"}),
                           freeText(l, QStringLiteral("numeroDocuLiquidacao"), 20), account()}));
    kinds.push_back(group(c, QStringLiteral("CreditosAPagar"),
                          {unit(), commitment(), date("dataCredito"),
                           leaf(l, QStringLiteral("cpfCnpjCredor"), Form::Creditor), account()}));
    kinds.push_back(group(c, QStringLiteral("UnidOrcamentariaRecebedor"),
                          {leaf(l, QStringLiteral("codigoUnidOrcaRecebedora"), Form::Digits, 6), account()}));
    kinds.push_back(group(c, QStringLiteral("UnidOrcamentariaConcesso"),
                          {leaf(l, QStringLiteral("codigoUnidOrcaConcessora"), Form::Digits, 6), account()}));
    // The commitment number is fixed at seven zeros here.
    kinds.push_back(group(c, QStringLiteral("Competencia"),
                          {unit(), leaf(l, QStringLiteral("numeroEmpenho"), Form::Constant, 0, {"0000000"}), isf(),
                           account()}));

    Node contaCorrente = group(l, QStringLiteral("ContaCorrente"), kinds);
    // One kind appears under it, and its frame is left out of value keys.
    contaCorrente.choice = true;
    Node item = group(l, QStringLiteral("LancamentoContabilItem"),
                      {leaf(l, QStringLiteral("tipoNatuLancamento"), Form::Enum, 0, OneTwo),
                       leaf(l, QStringLiteral("valorLancado"), Form::Money), contaCorrente});
    // The item repeats but is not marked optional, unlike the records built with many.
    item.repeats = true;

    // An entry holds its own leaves, the unit directly under it, then its repeating items.
    f.root = group(l, f.rootName, {
        header(l, a),
        many(group(l, QStringLiteral("LancamentoContabil"), {
            leaf(l, QStringLiteral("numeroRegiOuLancamento"), Form::Digits, 8),
            leaf(l, QStringLiteral("dataRegiOuLancamento"), Form::DateInMonth),
            leaf(l, QStringLiteral("tipoLancContabil"), Form::Enum, 0, OneTwo),
            leaf(l, QStringLiteral("tipoMoviContabil"), Form::Enum, 0, {"1", "2", "3"}),
            // An entry without description carries the fixed text, accents and all.
            [&] {
                // At least 40 characters and at most 150; the listed text passes before the length
                // and character checks.
                Node h = text(l, QStringLiteral("historicoRegiContabil"), 150, 40);
                h.values = {QStringLiteral("HISTÓRICO NÃO INFORMADO COMPLEMENTO DE HISTORICO COMPLEMENTO DE HISTORICO")};
                return h;
            }(),
            unit(),
            item})),
    });
    return f;
}

} // namespace

const QList<FileLayout> &fileLayouts()
{
    // Built once on first call, in the order cadastros, lancamentos, empenhos; the pointers
    // layoutOf returns point into this list.
    static const QList<FileLayout> layouts{cadastros(), lancamentos(), empenhos()};
    return layouts;
}

const FileLayout *layoutOf(const QString &fileName)
{
    // Exact, case-sensitive file name match; an unknown name gives null.
    for (const FileLayout &f : fileLayouts())
        if (f.fileName == fileName)
            return &f;
    return nullptr;
}

const QList<HostSource> &hostSources()
{
    // Each entry reads element, host table, key child, key column, correction text and, where
    // given as true, a numeric key whose leading zeros hostKey strips. The key child is the
    // recordLeaf key, hence "numeroDecreto/numero". Orcamento and PrestacaoContas have no key
    // column, so their findings carry a table but no key. Empenho and the three records after it
    // share one table and column.
    static const QList<HostSource> sources{
        {"Orcamento", "PPA_CADASTRO", "", "", "INFORME NO MODULO PPA/LDO AS LEIS DO PPA, DA LDO E DA LOA E NO MODULO ORÇAMENTO MENU PARAMETROS"},
        {"UnidadeOrcamentaria", "TABUNIDADE", "codigoUnidOrcamentaria", "CODLO", "CORRIJA A UNIDADE NO MODULO CONTAS MENU CADASTRO AUXILIARES, TABELA DA DESPESA, E SEU GESTOR EM CADASTROS AUXILIARES > GESTORES"},
        {"Programa", "TABPROGRAMA", "codigoPrograma", "PROGRAMA", "CORRIJA O PROGRAMA NO MODULO PPA/LDO MENU CADASTRO, TABELA DE PROGRAMAS"},
        {"Acao", "TABPROJATIV", "codigoAcao", "PROJATIV", "CORRIJA A AÇÃO NO MODULO CONTAS MENU CADASTRO AUXILIARES, TABELA DA DESPESA"},
        {"CadastroContaBancaria", "DESCON", "numeroContBancaria", "CONTA", "CORRIJA A CONTA BANCÁRIA NO MODULO CONTAS MENU CADASTRO AUXILIARES, CONTAS BANCÁRIAS"},
        {"Decreto", "CADDECRETO", "numeroDecreto/numero", "DECRETO", "CORRIJA O DECRETO NO MODULO CONTAS MENU DESPESA, 5-MANUTENÇÃO DE DOTAÇÃO"},
        {"ConciliacaoBancaria", "SAGRES_CONCILIA", "numeroSequencial", "ID", "CORRIJA O LANÇAMENTO BANCÁRIO DA CONTA E GERE O MÊS NOVAMENTE", true},
        {"Fornecedor", "SAGRES_FORNECEDOR", "cpfCnpjCredor", "CPFCNPJ", "CORRIJA O FORNECEDOR NO MODULO CONTAS MENU CADASTROS AUXILIARES, 3-FORNECEDORES"},
        {"AgentePolitico", "TCEPI_AGENTEPOLITICO", "cpfAgenPolitico", "CPF", "CORRIJA O AGENTE EM CADASTROS > AGENTES POLÍTICOS"},
        {"Ordenador", "TCEPI_ORDENADOR", "codigoUnidOrcamentaria", "UNIDADE", "CORRIJA EM CADASTROS > ORDENADORES POR UNIDADE ORÇAMENTÁRIA"},
        {"Gestor", "TCEPI_GESTOR", "cpfGestor", "CPF", "CORRIJA EM CADASTROS > GESTORES POR UNIDADE ORÇAMENTÁRIA"},
        {"Empenho", "DESPES", "numeroEmpenho", "NEMPG", "CORRIJA O EMPENHO NO MODULO CONTAS MENU DESPESA, 1-EMPENHOS"},
        {"Retencao", "DESPES", "numeroEmpenho", "NEMPG", "CORRIJA A RETENÇÃO DO PAGAMENTO NO MODULO CONTAS MENU DESPESA"},
        {"RestosApagar", "DESPES", "numeroRp", "NEMPG", "CORRIJA O EMPENHO DE RESTOS A PAGAR NO MODULO CONTAS MENU DESPESA"},
        {"RetencaoRP", "DESPES", "numeroEmpenho", "NEMPG", "CORRIJA A RETENÇÃO DO PAGAMENTO DE RESTOS NO MODULO CONTAS MENU DESPESA"},
        {"LancamentoContabil", "CONDIA_TCE", "numeroRegiOuLancamento", "SEQ_SAGRES", "CORRIJA NO MODULO \"DIÁRIO RAZÃO\" E GERE O DIÁRIO NOVAMENTE", true},
        {"PrestacaoContas", "TABEMPRESA", "", "", "CONFIRA A ENTIDADE, A UNIDADE GESTORA E OS CPF INFORMADOS NA GERAÇÃO"},
    };
    return sources;
}

const HostSource *hostSourceOf(const QString &element)
{
    // First entry with this element name, or null; an empty name, passed when no record is open,
    // matches none.
    for (const HostSource &s : hostSources())
        if (s.element == element)
            return &s;
    return nullptr;
}

// Texts for a referenced code the month's register did not send, keyed by register element;
// unsentFixOf picks the element from the rule.
QString unsentFix(const QString &registerElement)
{
    struct UnsentFix {
        const char *element, *fix;
    };
    static const UnsentFix fixes[] = {
        {"UnidadeOrcamentaria",
         "A UNIDADE VAI NO MÊS EM QUE COMEÇA O SEU GESTOR: INFORME-O EM CADASTROS > GESTORES POR UNIDADE ORÇAMENTÁRIA E, FORA DE JANEIRO, TRAGA A UNIDADE PARA ESSE MÊS EM UTILITÁRIOS SAGRES > ACERTAR REFERÊNCIA DE ENVIO, (UNIDADE, PROGRAMA E AÇÃO); UNIDADE QUE NÃO EXISTE NO EXERCÍCIO: ALTERE O EMPENHO NO MODULO CONTAS MENU DESPESA. DEPOIS GERE O MÊS NOVAMENTE"},
        {"Programa",
         "CONFIRA O PROGRAMA NO MODULO PPA/LDO MENU CADASTRO, TABELA DE PROGRAMAS; FORA DE JANEIRO ELE VAI NO MÊS DA SUA INCLUSÃO: TRAGA-O PARA ESSE MÊS EM UTILITÁRIOS SAGRES > ACERTAR REFERÊNCIA DE ENVIO, (UNIDADE, PROGRAMA E AÇÃO) E GERE O MÊS NOVAMENTE"},
        {"Acao",
         "CONFIRA A AÇÃO NO MODULO CONTAS MENU CADASTRO AUXILIARES, TABELA DA DESPESA; FORA DE JANEIRO ELA VAI NO MÊS DA SUA INCLUSÃO: TRAGA-A PARA ESSE MÊS EM UTILITÁRIOS SAGRES > ACERTAR REFERÊNCIA DE ENVIO, (UNIDADE, PROGRAMA E AÇÃO) E GERE O MÊS NOVAMENTE"},
        {"Fornecedor",
         "CONFIRA O CPF/CNPJ DO CREDOR NO MODULO CONTAS MENU CADASTROS AUXILIARES, 3-FORNECEDORES (O MESMO NÚMERO NA INSCRIÇÃO E NA IDENTIFICAÇÃO DO TCE); SE ELE JÁ FOI REGISTRADO PARA OUTRO MÊS, TRAGA-O PARA ESSE EM UTILITÁRIOS SAGRES > ACERTAR REFERÊNCIA DE ENVIO DO FORNECEDOR. DEPOIS GERE O MÊS NOVAMENTE"},
        {"Empenho",
         "O EMPENHO VAI NO MÊS DA SUA EMISSÃO: CONFIRA NO MODULO CONTAS MENU DESPESA, 1-EMPENHOS, A DATA, O VALOR E O CÓDIGO DE APLICAÇÃO DELE, E NO MODULO \"DIÁRIO RAZÃO\" O NÚMERO DO EMPENHO NO LANÇAMENTO; DEPOIS GERE OS MESES NOVAMENTE"},
    };
    for (const UnsentFix &f : fixes)
        if (registerElement == QLatin1String(f.element))
            return QString::fromUtf8(f.fix);
    return {};
}

QString fieldFix(const QString &element, const QString &child)
{
    struct FieldFix {
        const char *element, *child, *fix;
    };
    // Texts keyed by host element and leaf name; flush puts them in place of the host's general
    // text.
    static const FieldFix fixes[] = {
        {"Empenho", "cpfCnpjCredor", "CORRIJA O CPF/CNPJ DO CREDOR NO MODULO CONTAS MENU CADASTROS AUXILIARES, 3-FORNECEDORES, E GERE O MÊS NOVAMENTE"},
        {"RestosApagar", "cpfCnpjCredor", "CORRIJA O CPF/CNPJ DO CREDOR NO MODULO CONTAS MENU CADASTROS AUXILIARES, 3-FORNECEDORES, E GERE O MÊS NOVAMENTE"},
        {"Empenho", "cpfOrdeDespesa", "INFORME O ORDENADOR DE DESPESA DA UNIDADE EM CADASTROS > ORDENADORES POR UNIDADE ORÇAMENTÁRIA (E O CPF DELE EM CADASTROS > AGENTES POLÍTICOS); UNIDADE QUE NÃO EXISTE NO EXERCÍCIO: ALTERE O EMPENHO NO MODULO CONTAS MENU DESPESA. DEPOIS GERE O MÊS NOVAMENTE"},
        {"RestosApagar", "cpfOrdeDespesa", "INFORME O ORDENADOR DE DESPESA DA UNIDADE EM CADASTROS > ORDENADORES POR UNIDADE ORÇAMENTÁRIA (E O CPF DELE EM CADASTROS > AGENTES POLÍTICOS); UNIDADE QUE NÃO EXISTE NO EXERCÍCIO: ALTERE O EMPENHO NO MODULO CONTAS MENU DESPESA. DEPOIS GERE O MÊS NOVAMENTE"},
        {"LancamentoContabil", "codigoReceOrcamentaria", "RELACIONE A RECEITA AO CÓDIGO DO TCE EM RELACIONAMENTOS SAGRES > RELACIONAMENTO RECEITA ORÇAMENTÁRIA (OU DAS RECEITAS DE DEDUÇÃO) E GERE O MÊS NOVAMENTE"},
    };
    for (const FieldFix &f : fixes)
        if (element == QLatin1String(f.element) && child == QLatin1String(f.child))
            return QString::fromUtf8(f.fix);
    // No match gives empty text, and the host's text stays.
    return {};
}

QString zeroCreditorFix()
{
    return QStringLiteral("GERE O MÊS DE JANEIRO DA ENTIDADE: O CADASTRO DE FORNECEDORES DE JANEIRO ENVIA O CREDOR "
                          "00000000000000 (FOLHA DE PAGAMENTO), A QUEM O TCE LIGA OS EMPENHOS E LANÇAMENTOS SEM CPF/CNPJ");
}

// The validator checks the written files on its own: it keeps its own
// check digits on purpose, so a fault in the program's is not shared.
bool cpfValid(const QString &d)
{
    // Exactly eleven characters, all digits.
    if (d.size() != 11)
        return false;
    for (QChar ch : d)
        if (!ch.isDigit())
            return false;
    // A number of one repeated digit is rejected before the check digits are computed.
    if (d.count(d.at(0)) == 11)
        return false;
    // n = 9 weights the first nine digits 10 down to 2 for the tenth; n = 10 weights the first ten
    // 11 down to 2 for the eleventh. A sum of 295 gives 2950 % 11 = 2, so the tenth digit must be
    // 2.
    for (int n = 9; n <= 10; ++n) {
        int sum = 0;
        for (int i = 0; i < n; ++i)
            sum += d.at(i).digitValue() * (n + 1 - i);
        int dv = (sum * 10) % 11;
        // A result of 10 becomes the digit 0.
        if (dv == 10)
            dv = 0;
        if (dv != d.at(n).digitValue())
            return false;
    }
    return true;
}

bool cnpjValid(const QString &d)
{
    // Exactly fourteen characters, all digits.
    if (d.size() != 14)
        return false;
    for (QChar ch : d)
        if (!ch.isDigit())
            return false;
    // A number of one repeated digit is rejected before the check digits.
    if (d.count(d.at(0)) == 14)
        return false;
    // w1 weights the first twelve digits for the thirteenth, w2 the first thirteen for the
    // fourteenth.
    static const int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    for (int n = 12; n <= 13; ++n) {
        const int *w = n == 12 ? w1 : w2;
        int sum = 0;
        for (int i = 0; i < n; ++i)
            sum += d.at(i).digitValue() * w[i];
        const int r = sum % 11;
        // Remainders 0 and 1 give 0, any other gives 11 minus it: remainder 7 gives 4.
        const int dv = r < 2 ? 0 : 11 - r;
        if (dv != d.at(n).digitValue())
            return false;
    }
    return true;
}

} // namespace validate
