#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "court/ValueForms.h"
#include "validate/Validator.h"

namespace {

// What the text rule makes of one character inside a text, as the layout
// wants it: word separators and the characters the host's cleaning refuses
// become a space, what XML cannot carry and the other controls go, hyphens
// and accents marks go, letters are capitals without accents.
QString ruleOf(char32_t c)
{
    if (c == '\t' || c == '\n' || c == '\r' || c == '\'' || c == '"' || c == '\\' || c == '/')
        return QStringLiteral(" ");
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '-' || c == '`' || c == 0xB4)
        return QString();
    if (c >= 'a' && c <= 'z')
        return QString(QChar(char16_t(c - 'a' + 'A')));
    return QString::fromUcs4(&c, 1);
}

struct Odd {
    QString character;
    QString rule; // what the text rule makes of it
};

// Beyond 0x00-0x9F: the Latin-1 letters the cleaning folds, the WIN1252
// punctuation it keeps, and UTF-16 that XML cannot carry.
const QList<Odd> Others = {
    {QString::fromUtf8("\u00A0"), QString::fromUtf8("\u00A0")},
    {QString::fromUtf8("´"), QString()},
    {QString::fromUtf8("ç"), QStringLiteral("C")},
    {QString::fromUtf8("Ã"), QStringLiteral("A")},
    {QString::fromUtf8("ê"), QStringLiteral("E")},
    {QString::fromUtf8("º"), QString::fromUtf8("º")},
    {QString::fromUtf8("€"), QString::fromUtf8("€")},
    {QString::fromUtf8("‘"), QString::fromUtf8("‘")},
    {QString::fromUtf8("”"), QString::fromUtf8("”")},
    {QString::fromUtf8("–"), QString::fromUtf8("–")},
    {QString(QChar(0xD800)), QString()},
    {QString(QChar(0xDC00)), QString()},
    {QString(QChar(0xFFFE)), QString()},
    {QString::fromUtf8("😀"), QString::fromUtf8("😀")},
};

// Text for an XML file, every character as itself, through a reference or
// an entity where the reader would otherwise change it.
QString xmlEscaped(const QString &s)
{
    QString out;
    for (const QChar c : s) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            out += QStringLiteral("&#%1;").arg(c.unicode());
        else
            out += c;
    }
    return out;
}

// The n-th of a run of valid CPFs: the read-back refuses a creditor twice.
QString cpf(int n)
{
    QString d = QString::number(100000000 + n);
    for (int len : {9, 10}) {
        int sum = 0;
        for (int i = 0; i < len; ++i)
            sum += (d.at(i).unicode() - '0') * (len + 1 - i);
        d += QChar(u'0' + (sum % 11 < 2 ? 0 : 11 - sum % 11));
    }
    return d;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

} // namespace

// Every character 0x00-0x9F and a few others, inside a supplier's name: the
// writers' text rule turns it into what the layout accepts, and the read-back
// of a file accepts the cleaned name always and the raw one exactly when the
// rule leaves it as it is.
TEST(TextRule, WriterAndValidatorAgreeOnEveryCharacter)
{
    QList<Odd> cases;
    for (char32_t c = 0; c <= 0x9F; ++c)
        cases.append({QString::fromUcs4(&c, 1), ruleOf(c)});
    cases += Others;

    const QString head = QStringLiteral("FORNECEDOR");
    const QString tail = QStringLiteral("TESTE");
    QString added;
    QList<bool> rawChanges; // per element added, in order; cleaned ones never change
    for (const Odd &o : cases) {
        const QString raw = head + o.character + tail;
        const QString cleaned = sagresText(raw);
        EXPECT_EQ(cleaned, head + o.rule + tail) << "U+" << std::hex << unsigned(o.character.at(0).unicode());
        EXPECT_TRUE(isSagresText(cleaned));
        QStringList names{cleaned};
        // XML 1.0 carries every character but C0 controls other than tab, line
        // feed and carriage return, lone surrogates and U+FFFE/U+FFFF.
        const char16_t u = o.character.at(0).unicode();
        const bool carriable = !((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || (u >= 0xD800 && u <= 0xDFFF
                                                                                          && o.character.size() == 1)
                                 || u >= 0xFFFE);
        if (carriable)
            names << raw;
        for (const QString &name : names) {
            added += QStringLiteral("  <Fornecedor>\n    <cpfCnpjCredor>") + cpf(int(rawChanges.size()))
                     + QStringLiteral("</cpfCnpjCredor>\n    <nomeDenoOuRazaJuridica>") + xmlEscaped(name)
                     + QStringLiteral("</nomeDenoOuRazaJuridica>\n"
                                      "    <endereco>RUA DAS FLORES</endereco>\n"
                                      "    <numero>100</numero>\n"
                                      "    <bairro>CENTRO</bairro>\n"
                                      "    <numeroCep>69300000</numeroCep>\n"
                                      "    <telefone>95 36230000</telefone>\n"
                                      "    <tipoCredor>1</tipoCredor>\n"
                                      "    <siglaUf>RR</siglaUf>\n"
                                      "    <municipio>BOA VISTA</municipio>\n"
                                      "  </Fornecedor>\n");
            rawChanges << (name == raw && cleaned != raw);
        }
    }

    // The clean January month, with these suppliers after its own three.
    TestDir dir;
    const QString month = dir.file(QStringLiteral("1"));
    QDir().mkpath(month);
    const QString fixtures = QStringLiteral(SAGRES_TEST_DATA_DIR) + QStringLiteral("/validate/1/");
    for (const QString name : {"CadastrosAuxiliares.xml", "LancamentosContabeis.xml", "EmpenhoseRP.xml"}) {
        QByteArray bytes = readFile(fixtures + name);
        if (name == QLatin1String("CadastrosAuxiliares.xml")) {
            const qsizetype at = bytes.indexOf("  <AgentePolitico>");
            ASSERT_GE(at, 0);
            bytes.insert(at, added.toUtf8());
        }
        QFile f(month + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    validate::Validator v;
    QList<validate::Finding> findings;
    QString error;
    ASSERT_NE(v.validateFolder(month, &findings, &error), validate::Outcome::Unreadable) << error.toStdString();

    QList<bool> flagged(rawChanges.size(), false);
    for (const validate::Finding &f : std::as_const(findings)) {
        // The fixture's own suppliers are the first three.
        static const QRegularExpression name(
            QStringLiteral("^/CadastrosAuxiliares/Fornecedor\\[(\\d+)\\]/nomeDenoOuRazaJuridica$"));
        const QRegularExpressionMatch m = name.match(f.path);
        ASSERT_TRUE(m.hasMatch() && f.rule == QStringLiteral("CARACTERE NÃO ACEITO NO TEXTO"))
            << f.textLine().toStdString();
        flagged[m.captured(1).toInt() - 4] = true;
    }
    EXPECT_EQ(flagged, rawChanges);
}
