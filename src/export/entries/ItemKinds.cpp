/*
 * Builds, once, the table of twenty-two item kinds that the item writer walks for each
 * accounting-entry item, and finds a kind by its "(N)" code. Each kind pairs a writer name, engine
 * kind, query shape and caption with a list of ItemChild values and a list of ItemCheck values.
 * The children's lambdas turn a row's columns into element text, and the checks' lambdas log data
 * problems through ItemContext::error. The helpers in the anonymous namespace build those children
 * and checks from column names, so most of buildKinds reads as data. A kind's position in the
 * table equals its code, and itemKindOf depends on that.
 */
#include "export/entries/ItemKinds.h"

#include "export/ElementWriter.h"
#include "court/FieldConversions.h"
#include "court/ValueForms.h"
#include "export/entries/ItemWriter.h"

namespace {

using Value = std::function<QString(const Item &, const ItemContext &)>;

// Every leaf child is built here with an empty child list. That is what makes
// ItemContext::writeChildren write its value as text instead of opening a nested element.
ItemChild child(const char *element, Value value)
{
    return {QString::fromLatin1(element), std::move(value), {}};
}

// A column as read.
ItemChild raw(const char *element, const char *column)
{
    // The column name is converted once, when the table is built, and the lambda captures the
    // QString by value, so no conversion happens per row.
    const QString c = QString::fromLatin1(column);
    return child(element, [c](const Item &i, const ItemContext &) { return i.text(c); });
}

// A column as a code of width digits.
ItemChild code(const char *element, const char *column, int width)
{
    const QString c = QString::fromLatin1(column);
    // A missing or NULL column reads as an empty string before codeForm formats it to width. fonte
    // and unidade use widths 3 and 6.
    return child(element, [c, width](const Item &i, const ItemContext &) { return codeForm(i.text(c), width); });
}

ItemChild date(const char *element, const char *column)
{
    const QString c = QString::fromLatin1(column);
    // Passes the QVariant rather than its text, so dateForm receives the column's value as read.
    return child(element, [c](const Item &i, const ItemContext &) { return dateForm(i.value(c)); });
}

ItemChild constant(const char *element, const char *text)
{
    const QString t = QString::fromLatin1(text);
    // The text is fixed when the table is built and the row is ignored. creditAccount, the
    // document types and the competence commitment number rely on this.
    return child(element, [t](const Item &, const ItemContext &) { return t; });
}

// A code the court reads as a number: a value that is none ends the run. The
// codes are text columns, so a NULL one reads as "", no number either.
ItemChild integer(const char *element, const char *column)
{
    const QString c = QString::fromLatin1(column);
    return child(element, [c](const Item &i, const ItemContext &) {
        bool ok = false;
        const QVariant v = i.value(c);
        // A NULL value is swapped for an empty string so integerText rejects it. The ok flag, not
        // the returned text, decides whether the row may go on.
        const QString t = integerText(v.isNull() ? QVariant(QString(QLatin1String(""))) : v, &ok);
        // Unlike the checks, this does not log through ItemContext::error and go on. It throws
        // RunFailure naming the entry number, the BALCO account and the column.
        if (!ok)
            // The message of the conversion, then where the journal must be corrected.
            throw RunFailure{QLatin1Char('\'') + i.text(c) + QStringLiteral("' não é um valor inteiro válido")
                             + QStringLiteral("\nLançamento %1, conta %2, campo %3.")
                                   .arg(i.sequencia, i.text(QStringLiteral("BALCO")), c)};
        return t;
    });
}

// Characters of the dotted economic class (3.1.90.11): from, count.
ItemChild catec(const char *element, int from, int count)
{
    return child(element,
                 [from, count](const Item &i, const ItemContext &) { return i.text(QStringLiteral("CDCATEC")).mid(from, count); });
}

ItemChild isf()
{
    return child("atributoSupeFinanceiro", [](const Item &i, const ItemContext &) {
        const QString v = i.text(QStringLiteral("ISF"));
        const QString t = v.trimmed();
        // Empty, blank or exactly "X" after trimming becomes "F". Any other value is written as
        // read, spaces included, because v and not t is returned: " P " stays " P ".
        return t.isEmpty() || t == QLatin1String("X") ? QStringLiteral("F") : v;
    });
}

ItemChild fonte()
{
    // Same column and width that fonteCheck codes before asking the court table, so the value
    // checked is the value written.
    return code("tipoFontRecurso", "FONGRUPO", 3);
}

ItemChild unidade()
{
    // Every shape B kind in the table writes this child.
    return code("codigoUnidOrcamentaria", "CODLO_TCE", 6);
}

ItemChild empenho(const char *element = "numeroEmpenho")
{
    // Reads Item::empenho. ItemContext::write fills it only for Commitment kinds; for the others
    // it stays an empty string.
    return child(element, [](const Item &i, const ItemContext &) { return i.empenho; });
}

ItemChild receita()
{
    // Reads Item::courtRevenue, which ItemContext::write fills only for ItemExtra::Revenue kinds.
    // Kinds 4, 5 and 6 are the ones that use it.
    return child("codigoReceOrcamentaria", [](const Item &i, const ItemContext &) { return i.courtRevenue; });
}

ItemChild cpfCnpj()
{
    // A blank FORN_IDENT still goes to taxpayerOrZeros and the item is written. creditorCheck logs
    // the blank separately.
    return child("cpfCnpjCredor",
                 [](const Item &i, const ItemContext &) { return taxpayerOrZeros(i.text(QStringLiteral("FORN_IDENT"))); });
}

// The bank, agency, account and account type of a bank line.
QList<ItemChild> bankAccount()
{
    // Account number and check digit are joined before coding to 12: CONTA_XML "1234" with
    // DVCONTA_XML "5" gives codeForm("12345", 12).
    return {code("codigoBanco", "BANCO", 3), code("codigoAgencia", "AGENCIA", 6),
            child("numeroContBancaria",
                  [](const Item &i, const ItemContext &) {
                      return codeForm(i.text(QStringLiteral("CONTA_XML")) + i.text(QStringLiteral("DVCONTA_XML")),
                                      12);
                  }),
            child("tipoContBancaria",
                  [](const Item &i, const ItemContext &) { return sagresText(i.text(QStringLiteral("CONTA_TIPO"))); })};
}

// The account that receives a payment is never known to the journal.
QList<ItemChild> creditAccount()
{
    // Fixed texts of 3 and 6 characters, the same widths as the coded bank and agency.
    return {constant("codigoBancCredConta", "000"), constant("codigoAgenCredConta", "000000"),
            constant("naContBancCredito", "0")};
}

// Function, subfunction, programme, action and the four class levels.
QList<ItemChild> classification()
{
    // Function and subfunction go through integer, so a non-numeric value throws. Programme and
    // action are copied as read.
    return {integer("codigoFuncao", "CDFUNCAO"),       integer("codigoSubFuncao", "CDSUBFUNCAO"),
            raw("codigoPrograma", "CDPROGRAMA"),       raw("codigoAcao", "CDPROJATIV"),
            catec("codigoCateEconomica", 0, 1),        catec("codigoNatuDespesa", 2, 1),
            catec("codigoModaAplicacao", 4, 2),        catec("codigoElemDespesa", 7, 2)};
}

ItemChild decree()
{
    // A parent child: its value function stays empty, and only its two nested children are written
    // inside numeroDecreto.
    ItemChild d{QStringLiteral("numeroDecreto"), {}, {}};
    d.children << child("gen:numero", [](const Item &i, const ItemContext &) {
        // Up to and including the first "/": the number before it, or nothing.
        const QString ato = i.text(QStringLiteral("NUMEROATO"));
        const qsizetype slash = ato.indexOf(QLatin1Char('/'));
        // For NUMEROATO "15/ABC" the slash is at index 2, so left(3) gives "15/", which codeForm
        // sizes to 6. With no slash, an empty string is coded.
        return codeForm(slash < 0 ? QString() : ato.left(slash + 1), 6);
    });
    // The year comes from the run's exercise, not from the act text.
    d.children << child("gen:ano", [](const Item &, const ItemContext &c) { return c.year(); });
    return d;
}

// A check that logs when a column, trimmed, is empty.
ItemCheck whenEmpty(const char *column, std::function<void(const Item &, ItemContext &)> log)
{
    const QString c = QString::fromLatin1(column);
    // beforeZeroRule is false, so these checks run only for rows that pass the zero-value rule.
    return {false, [c, log](const Item &i, ItemContext &ctx) {
                if (i.text(c).trimmed().isEmpty())
                    log(i, ctx);
            }};
}

const QString DiarioRazao = QStringLiteral("CORRIJA NO MODULO \"DIÁRIO RAZÃO\", Nº SAGRES = ");

ItemCheck fonteCheck()
{
    return {false, [](const Item &i, ItemContext &ctx) {
                // When the court has no source table, every code counts as known (see fonteKnown).
                // Only a present table that lacks the code logs seq 1.
                if (ctx.fonteKnown(codeForm(i.text(QStringLiteral("FONGRUPO")), 3)))
                    return;
                ctx.error(1, QStringLiteral("DISPONIBILIDADE FINANCEIRA"), i.sequencia,
                          QStringLiteral("FONTE DE RECURSO INVÁLIDO"),
                          DiarioRazao + i.sequencia + QStringLiteral(" CONTA = ") + i.text(QStringLiteral("BALCO")));
            }};
}

QList<ItemCheck> bankChecks()
{
    const QString tipo = QStringLiteral("DOMICÍLIO BANCÁRIO");
    const QString solucao = QStringLiteral("INFORME NO MÓDULO \"CONTAS\" EM \"MANUTENÇÃO DAS CONTAS CORRENTES\", "
                                           "ATENÇÃO SERÁ NECESSÁRIO RE-GERAR O DIÁRIO!");
    QList<ItemCheck> checks;
    // The cash box has no bank, agency nor account number, only a type.
    const QList<QPair<const char *, const char *>> fields = {{"BANCO", "BANCO DA CONTA INESISTENTE, Nº SAGRES = "},
                                                             {"AGENCIA", "AGENCIA DA CONTA INESISTENTE, Nº SAGRES = "},
                                                             {"CONTA_XML", "NÚMERO DA CONTA INESISTENTE, Nº SAGRES = "}};
    // Each loop turn captures its own column and message by value, giving three independent checks
    // for BANCO, AGENCIA and CONTA_XML.
    for (const auto &[column, erro] : fields) {
        const QString c = QString::fromLatin1(column);
        const QString e = QString::fromUtf8(erro);
        checks << ItemCheck{false, [=](const Item &i, ItemContext &ctx) {
                                // Lines of this one BALCO account skip the three column checks,
                                // but not the CONTA_TIPO check added after the loop.
                                if (i.text(QStringLiteral("BALCO")).trimmed() == QLatin1String("111110100"))
                                    return;
                                if (i.text(c).trimmed().isEmpty())
                                    ctx.error(2, tipo, i.text(QStringLiteral("CONTA_XML")), e + i.sequencia, solucao);
                            }};
    }
    checks << whenEmpty("CONTA_TIPO", [=](const Item &i, ItemContext &ctx) {
        ctx.error(2, tipo, i.text(QStringLiteral("CONTA_XML")),
                  QStringLiteral("CLASSIFICAÇÃO DA CONTA TCE-PI INESISTENTE, Nº SAGRES = ") + i.sequencia, solucao);
    });
    return checks;
}

ItemCheck creditorCheck()
{
    return whenEmpty("FORN_IDENT", [](const Item &i, ItemContext &ctx) {
        // Seq 8 is the same number ItemContext::write uses for an invalid amount.
        ctx.error(8, QStringLiteral("LANÇAMENTO CONTÁBIL"), i.sequencia,
                  QStringLiteral("CNPJ/CPF DO CREDOR/FORNECEDOR INVÁLIDO"),
                  DiarioRazao + i.sequencia + QStringLiteral(" CONTA = ") + i.text(QStringLiteral("BALCO"))
                      + QStringLiteral(" TAG = (3)"));
    });
}

ItemCheck revenueCheck(int seq, const char *tipo)
{
    const QString t = QString::fromUtf8(tipo);
    return {false, [seq, t](const Item &i, ItemContext &ctx) {
                // This runs after ItemContext::write has looked up the court code, so a blank here
                // means CODRE had no mapping. The CODRE text is logged as the id.
                if (!i.courtRevenue.trimmed().isEmpty())
                    return;
                ctx.error(seq, t, i.text(QStringLiteral("CODRE")),
                          QStringLiteral("RELACIONAMENTO DA TABELA VÁZIO OU INCONSISTENTE, Nº SAGRES = ") + i.sequencia,
                          QStringLiteral("INFORME NO MENU LATERAL RELACIONAMENTO DAS TABELAS"));
            }};
}

ItemCheck elementCheck()
{
    return {true, [](const Item &i, ItemContext &ctx) {
                const QString cdcatec = i.text(QStringLiteral("CDCATEC"));
                // mid(7, 2) is the same piece that classification writes as codigoElemDespesa.
                if (cdcatec.mid(7, 2).trimmed() != QLatin1String("00"))
                    return;
                ctx.error(7, QStringLiteral("DOTAÇÃO ORÇAMENTÁRIA"), cdcatec,
                          QStringLiteral("CATEGORIA ECONOMICA INVÁLIDA, O ELEMENTO NÃO PODE SER \"00\""),
                          QStringLiteral("CONTATE O SUPORTE PARA CORRIGIR ESSE PROBLEMA, E GERE NOVAMENTE O DIÁRIO/RAZÃO"));
            }};
}

ItemCheck transferCheck(const char *column, const char *tipo, const char *erro)
{
    const QString t = QString::fromUtf8(tipo);
    const QString e = QString::fromUtf8(erro);
    return whenEmpty(column, [t, e](const Item &i, ItemContext &ctx) {
        // Both transfer kinds log under seq 18, with the entry number as the id.
        ctx.error(18, t, i.sequencia, e,
                  QStringLiteral("INFORME NO MENU LATERAL \"RELACIONAMENTOS\" DAS TABELAS\" ITEM \"RELACIONAMENTO DAS "
                                 "ENTIDADES (UG./UO.)\""));
    });
}

QList<ItemKind> buildKinds()
{
    // The element is set equal to the writer name, so each kind's "cc:" element shares its
    // writer's name. checks defaults to none.
    const auto kind = [](int code, const char *writer, int engineKind, ItemShape shape, const char *caption,
                         ItemExtra extra, QList<ItemChild> children, QList<ItemCheck> checks = {}) {
        ItemKind k;
        k.code = code;
        k.writer = QString::fromLatin1(writer);
        k.element = k.writer;
        k.engineKind = engineKind;
        k.shape = shape;
        k.caption = QString::fromUtf8(caption);
        k.extra = extra;
        k.children = std::move(children);
        k.checks = std::move(checks);
        return k;
    };
    using S = ItemShape;
    using X = ItemExtra;
    const QList<ItemChild> generic = {isf()};
    const QList<ItemChild> revenue = {receita(), fonte()};
    // Unit, then the eight classification children, then the source: the order in which the budget
    // kinds write their elements.
    const QList<ItemChild> orcamento = QList<ItemChild>{unidade()} + classification() + QList<ItemChild>{fonte()};

    QList<ItemKind> k;
    // Codes 0 and 21 are built identically. The list must hold one kind per code from 0 to 21, in
    // order, because itemKindOf indexes it by code.
    k << kind(0, "ContaGenerica", 21, S::A, "21. CONTA GENÉRICA", X::None, generic);
    k << kind(1, "DisponibilidadeFinanceira", 1, S::A, "1. DISPONIBILIDADE FINANCEIRA", X::None, {fonte(), isf()},
              {fonteCheck()});
    k << kind(2, "DomicilioBancario", 2, S::A, "2. DOMICÍLIO BANCÁRIO", X::None,
              bankAccount() + QList<ItemChild>{isf()}, bankChecks());
    k << kind(3, "CredorFornecedor", 3, S::A, "3. CREDOR/FORNECEDOR", X::None, {cpfCnpj(), isf()}, {creditorCheck()});
    k << kind(4, "IdentificadorReceitas", 4, S::A, "4. IDENTIFICADOR DE RECEITAS", X::Revenue,
              {receita(), isf(), fonte()}, {revenueCheck(4, "IDENTIFICADOR DE RECEITAS")});
    k << kind(5, "ReceitaArrecadar", 5, S::A, "5. RECEITA A ARRECADAR", X::Revenue, revenue,
              {revenueCheck(5, "RECEITA A ARRECADAR")});
    k << kind(6, "PrevisaoReceitaOrcamentaria", 6, S::A, "6. PREVISÃO/ARRECADAÇÃO DA RECEITA ORÇAMENTÁRIA",
              X::Revenue, revenue, {revenueCheck(6, "PREVISÃO/ARRECADAÇÃO DA RECEITA ORÇAMENTÁRIA")});
    k << kind(7, "DotacaoOrcamentaria", 7, S::B, "7. DOTAÇÃO ORÇAMENTÁRIA", X::None, orcamento, {elementCheck()});
    k << kind(8, "AltDotacaoOrcamentaria", 8, S::B, "8. ALTERAÇÃO DA DOTAÇÃO ORÇAMENTÁRIA", X::None,
              QList<ItemChild>{decree()} + orcamento + QList<ItemChild>{raw("tipoAlteOrcamentaria", "DECRETO_TIPOALT")});
    // Commitment kinds have Item::empenho filled before their children run.
    k << kind(9, "EmissaoEmpenho", 9, S::B, "9. EMISSÃO DE EMPENHO", X::Commitment, {unidade(), empenho()});
    k << kind(10, "AnulacaoEmpenho", 10, S::B, "10. ANULAÇÃO DE EMPENHO", X::Commitment,
              {unidade(), empenho(), empenho("numeroDocuAnulacao"), date("dataEmisAnulacao", "DATA_XML")});
    k << kind(11, "LiquidacaoEmpenho", 11, S::B, "11. LIQUIDAÇÃO DE EMPENHO", X::Commitment,
              {unidade(), empenho(), constant("tipoDocumento", "9"), raw("numeroDocuFiscal", "NDOC"),
               date("dataLiquidacao", "DATA_XML"), constant("serieDocuFiscal", "0")});
    // Payment items write the bank account and then the fixed credit account after the payment
    // data.
    k << kind(12, "PagamentoEmpenho", 12, S::B, "12. PAGAMENTO DE EMPENHO", X::Commitment,
              QList<ItemChild>{unidade(), empenho(), code("numeroDocuPagamento", "ORDPGSEQ", 6), fonte(),
                               raw("codigoAplicacao", "VINGRUPO"), date("dataPagamento", "DATA_XML")}
                  + bankAccount() + creditAccount());
    k << kind(13, "InscricaoRP", 13, S::B, "13. INSCRIÇÃO DE RP", X::Commitment,
              {raw("anoEmisEmpenho", "ANO_DOC"), unidade(), empenho(), date("dataInscricao", "DTREF")});
    k << kind(14, "CancelamentoRP", 14, S::B, "14. CANCELAMENTO DE RP", X::Commitment,
              {unidade(), raw("anoEmisRp", "ANO_DOC"), empenho(), date("dataCancelamento", "DATA_XML")});
    k << kind(15, "PagamentoRP", 15, S::B, "15. PAGAMENTO DE RP", X::Commitment,
              QList<ItemChild>{unidade(), raw("anoEmisRp", "ANO_DOC"), empenho(), date("dataPagamento", "DATA_XML")}
                  + bankAccount() + QList<ItemChild>{raw("naDocuPagamento", "ORDPGSEQ")} + creditAccount());
    k << kind(16, "LiquidacaoRP", 16, S::B, "16. LIQUIDAÇÃO DE RP", X::Commitment,
              {unidade(), raw("anoEmisRp", "ANO_DOC"), empenho(), date("dataLiquidacao", "DATA_XML"),
               constant("tipoDocumento", "9"), raw("numeroDocuLiquidacao", "NDOC")});
    k << kind(17, "CreditosAPagar", 17, S::B, "17. CREDITOS A PAGAR", X::Commitment,
              {unidade(), empenho(), date("dataCredito", "DATA_XML"), cpfCnpj()});
    k << kind(18, "UnidOrcamentariaRecebedor", 18, S::A, "18. ORGAO RECEBEDOR", X::None,
              {code("codigoUnidOrcaRecebedora", "ORGAORECEBEDOR", 6)},
              {transferCheck("ORGAORECEBEDOR", "ORGÃO RECEBEDOR", "UNIDADE ORÇAMENTÁRIA DO RECEBEDOR INVÁLIDA")});
    k << kind(19, "UnidOrcamentariaConcesso", 19, S::A, "19. ORGAO CONCESSOR", X::None,
              {code("codigoUnidOrcaConcessora", "ORGAOCONCESSOR", 6)},
              {transferCheck("ORGAOCONCESSOR", "ORGÃO CONCESSOR", "UNIDADE ORÇAMENTÁRIA DO CONCESSOR INVÁLIDA")});
    // A fixed commitment number of seven zeros, the width ItemContext::write passes to codeForm
    // for real commitment numbers.
    k << kind(20, "Competencia", 20, S::B, "20. COMPETENCIA", X::None,
              {unidade(), constant("numeroEmpenho", "0000000"), isf()});
    k << kind(21, "ContaGenerica", 21, S::A, "21. CONTA GENÉRICA", X::None, generic);
    return k;
}

} // namespace

const QList<ItemKind> &itemKinds()
{
    // Built on the first call, and C++ guarantees a single initialisation even when calls run
    // concurrently. References and pointers into the table stay valid for the rest of the program.
    static const QList<ItemKind> kinds = buildKinds();
    return kinds;
}

const ItemKind *itemKindOf(const QString &code)
{
    // Exactly "(" + a number from 0 to 21 without leading zeros + ")".
    if (code.size() < 3 || code.size() > 4 || !code.startsWith(QLatin1Char('(')) || !code.endsWith(QLatin1Char(')')))
        return nullptr;
    const QString digits = code.mid(1, code.size() - 2);
    bool ok = false;
    const int n = digits.toInt(&ok);
    // "(7)" gives 7. "(07)" fails because QString::number(7) is "7", not "07". "(22)" and "(-1)"
    // fail the range test, and "(100)" already failed the size test.
    if (!ok || n < 0 || n > 21 || QString::number(n) != digits)
        return nullptr;
    // Position equals code, so at(n) is the kind whose code is n.
    return &itemKinds().at(n);
}
