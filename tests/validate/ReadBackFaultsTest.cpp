/*
 * Checks the validator's read-back on a hand-made January month, copied into a fresh temporary
 * folder per case and broken in one place. The tests cover the rule table's codes, broken or empty
 * files that must be told first and alone, and the Portuguese wording of parser messages. They
 * also cover codes checked against code tables saved per case and the folder's agreement with the
 * MANIFEST.json written for it. Every case builds its own folder and validator, so cases share no
 * state.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "MonthFixture.h"
#include "court/CourtTables.h"
#include "runs/Manifest.h"
#include "validate/FileScan.h"

namespace {

// Every rule the scan names has its code and weight, and the codes are
// stable identifiers: one per rule, upper-case ASCII joined by hyphens.
TEST(ValidatorRules, EveryRuleHasOneCode)
{
    // For example, "V-FONTE-FORA-DA-TABELA" fits, while a bare "V", lower case or a trailing
    // hyphen does not.
    static const QRegularExpression form(QStringLiteral("^V(-[A-Z0-9]+)+$"));
    QSet<QString> codes, texts;
    for (const validate::Rule &r : validate::rules()) {
        EXPECT_TRUE(form.match(r.code).hasMatch()) << r.code.toStdString();
        // Checked before inserting, so a duplicate code or text fails on its second appearance.
        EXPECT_FALSE(codes.contains(r.code)) << r.code.toStdString();
        EXPECT_FALSE(texts.contains(r.text)) << r.text.toStdString();
        codes.insert(r.code);
        texts.insert(r.text);
    }
    // The rules the scan defines, read from where they are defined.
    const QByteArray header = read(QStringLiteral(SAGRES_SOURCE_DIR) + "/src/validate/FileScan.h");
    // The rule texts are read from the header's source as text, between the namespace R marker and
    // its closing comment; each QStringLiteral there is one rule.
    const qsizetype begin = header.indexOf("namespace R {"), end = header.indexOf("} // namespace R");
    // Both markers must be found, the opening one not at the very start, and the closing after it.
    ASSERT_TRUE(begin > 0 && end > begin);
    static const QRegularExpression defined(QStringLiteral("QStringLiteral\\(\"([^\"]+)\"\\)"));
    int count = 0;
    // count grows once per QStringLiteral found between the markers.
    for (auto it = defined.globalMatch(QString::fromUtf8(header.mid(begin, end - begin))); it.hasNext(); ++count) {
        const QString text = it.next().captured(1);
        EXPECT_NE(validate::ruleOf(text), nullptr) << "no code for " << text.toStdString();
    }
    // Equal counts, together with a code found for each defined text, tie the defined rules and
    // the rule table one to one.
    EXPECT_EQ(count, validate::rules().size());
}

// A file that breaks off, or holds nothing, is told first and alone: what
// was read of it before, and the rules across files it would mislead, wait.
TEST(ValidatorKnockOn, ABrokenFileIsToldFirstAndAlone)
{
    struct Case {
        const char *name;
        QString file;
        std::function<QByteArray(QByteArray)> breakIt;
        QString rule;
        QString message; // in Portuguese, whatever the parser said
    };
    // A value fault early in the file, which the break must not leave behind it.
    const auto withFault = [](QByteArray b) {
        // Plants value faults early in each file, so a scan that kept what it read before the
        // break would report them.
        return b.replace("<valorRetencao>0000000000015.00", "<valorRetencao>15.00")
            .replace("<percentualAutoSuplLoa>12,5", "<percentualAutoSuplLoa>12.5")
            .replace("<valorLancado>0000000001500.00", "<valorLancado>1500");
    };
    // The cut keeps 40 bytes past the first RestosApagar tag. For the raw ampersand only the start
    // "esperado" is checked, since the rest of the parser's message names the characters. An empty
    // file gives ARQUIVO VAZIO with an empty value.
    const QList<Case> cases{
        {"cut short", Emp, [&](QByteArray b) { b = withFault(b); return b.left(b.indexOf("<RestosApagar>") + 40); },
         "XML MAL FORMADO", "o arquivo termina antes de fechar os elementos abertos"},
        {"tags that do not match", Lan,
         [&](QByteArray b) { return withFault(b).replace("</cc:PagamentoEmpenho>", "</cc:Pagamento>"); },
         "XML MAL FORMADO", "a marca de fechamento não corresponde à de abertura"},
        {"content after the root", Emp, [&](QByteArray b) { return withFault(b) + "<Empenho/>\n"; }, "XML MAL FORMADO",
         "há conteúdo depois do fim do elemento raiz"},
        {"a raw ampersand", Cad, [&](QByteArray b) { return withFault(b).replace("GESTAO ADMINISTRATIVA", "A & B"); },
         "XML MAL FORMADO", "esperado"},
        {"empty", Cad, [](QByteArray) { return QByteArray(); }, "ARQUIVO VAZIO", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        const QString month = copyMonth(dir.path());
        write(month + "/" + c.file, c.breakIt(read(month + "/" + c.file)));
        validate::Validator v;
        QList<Finding> findings;
        QString error;
        // A broken file is a finding, not an unreadable folder.
        ASSERT_EQ(v.validateFolder(month, &findings, &error), validate::Outcome::Findings) << error.toStdString();
        ASSERT_FALSE(findings.isEmpty());
        EXPECT_EQ(findings.first().file, c.file) << describe(findings).toStdString();
        EXPECT_EQ(findings.first().rule, c.rule) << describe(findings).toStdString();
        // A broken file blocks the month.
        EXPECT_EQ(findings.first().severity, Severity::Blocking);
        if (c.message.isEmpty())
            EXPECT_TRUE(findings.first().value.isEmpty()) << findings.first().value.toStdString();
        else
            EXPECT_TRUE(findings.first().value.startsWith(c.message)) << findings.first().value.toStdString();
        // Known parser messages are translated, so the fallback wording that quotes the reader's
        // own message must not appear.
        EXPECT_FALSE(findings.first().value.contains("mensagem do leitor")) << findings.first().value.toStdString();
        // Exactly one finding for the broken file: nothing read from it before the break is
        // reported.
        EXPECT_EQ(std::count_if(findings.begin(), findings.end(), [&](const Finding &f) { return f.file == c.file; }), 1)
            << describe(findings).toStdString();
        // Nothing across files is told of a month not read whole, and that is said.
        for (const Finding &f : findings)
            EXPECT_FALSE(f.rule.contains("NESTE MÊS NEM ANTES") || f.rule.startsWith("RETENÇÃO DE EMPENHO"))
                << f.textLine().toStdString();
    }
}

// Each known parser message maps to its fixed Portuguese text; an unknown one is kept inside the
// fallback wording.
TEST(ValidatorKnockOn, ParserMessagesAreSaidInPortuguese)
{
    const QList<std::pair<QString, QString>> cases{
        {"Premature end of document.", "o arquivo termina antes de fechar os elementos abertos"},
        {"Opening and ending tag mismatch.", "a marca de fechamento não corresponde à de abertura"},
        {"Expected '>', but got '<'.", "esperado '>', encontrado '<'"},
        {"Unexpected '<'.", "'<' inesperado"},
        {"Entity 'nbsp' not declared.", "entidade 'nbsp' não declarada"},
        {"Encountered incorrectly encoded content.", "conteúdo que não está codificado como declarado (UTF-8)"},
        {"Namespace prefix 'x' not declared", "prefixo de namespace 'x' não declarado"},
        // A message not known yet is kept, said as the reader's own.
        {"Something new.", "erro de leitura do XML (mensagem do leitor: Something new.)"},
    };
    for (const auto &[english, portuguese] : cases)
        EXPECT_EQ(validate::detail::xmlErrorText(english), portuguese);
}

// Codes the court's tables define are checked against the tables loaded,
// each table only when its file is in the folder.
TEST(ValidatorTables, CodesAreCheckedAgainstTheCourtTables)
{
    struct Case {
        const char *name;
        // Rows of each code table; an empty list means the table's file is never saved.
        QList<QList<QVariant>> subs, sources, applications; // an empty list leaves the file out
        QStringList found; // "code:value" of each finding
    };
    // Sub-element rows are element, sub and description. A sub-element finding's value joins
    // element and sub, so row "39", "001" is matched by value 39001.
    const QList<QList<QVariant>> allSubs{{"30", "001", "S"}, {"11", "001", "S"}, {"39", "001", "S"}};
    const QList<QList<QVariant>> allSources{{"001", "F"}}, allApplications{{"100", "A"}};
    // One finding is expected per occurrence in the month: source 001 five times and application
    // 100 four times, in the order the validator reports them.
    const QList<Case> cases{
        {"every code in its table", allSubs, allSources, allApplications, {}},
        {"no table files: nothing checked", {}, {}, {}, {}},
        {"a source the table lacks, wherever it is written", allSubs, {{"002", "F"}}, allApplications,
         QStringList(5, "V-FONTE-FORA-DA-TABELA:001")},
        {"an application code the table lacks", allSubs, allSources, {{"200", "A"}},
         QStringList(4, "V-APLICACAO-FORA-DA-TABELA:100")},
        {"a sub-element of another element", {{"30", "001", "S"}, {"11", "001", "S"}, {"39", "002", "S"}}, allSources,
         allApplications, {"V-SUBELEMENTO-FORA-DA-TABELA:39001"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        const QString month = copyMonth(dir.path());
        const QString tables = dir.file("TABDEF");
        QDir().mkpath(tables);
        QString error;
        // Saves a table only when it has rows, so an empty case leaves that file out of the
        // folder.
        const auto save = [&](CourtTables::Table t, const QStringList &fields, const QList<QList<QVariant>> &rows) {
            if (!rows.isEmpty())
                ASSERT_TRUE(saveCodeTable(QDir(tables).filePath(CourtTables::fileName(t)), fields, rows, &error))
                    << error.toStdString();
        };
        save(CourtTables::Sub, {"ELEMENTO", "SUB", "DESCRICAO"}, c.subs);
        save(CourtTables::Fonte, {"CODIGO", "DESCRICAO"}, c.sources);
        save(CourtTables::Aplicacao, {"CODIGO", "DESCRICAO"}, c.applications);
        CourtTables loaded;
        // Loading must succeed with any of the tables missing, including none at all in the second
        // case.
        ASSERT_TRUE(loaded.loadAll(tables, &error)) << error.toStdString();
        validate::Options o;
        o.tables = &loaded;
        validate::Validator v(o);
        QList<Finding> findings;
        // The findings are compared as an ordered list of code and value.
        ASSERT_NE(v.validateFolder(month, &findings, &error), validate::Outcome::Unreadable) << error.toStdString();
        QStringList found;
        for (const Finding &f : findings)
            found << f.code + ":" + f.value;
        EXPECT_EQ(found, c.found) << describe(findings).toStdString();
    }
}

// The three files against the MANIFEST.json of the run that wrote them.
TEST(ValidatorManifest, AFileNotTheRunsIsNamed)
{
    struct Case {
        const char *name;
        std::function<void(const QString &month)> change;
        QString file; // of the finding; empty: none
        QString rule;
    };
    const QList<Case> cases{
        {"the run's own files", [](const QString &) {}, "", ""},
        {"a file of another run", [](const QString &m) {
             // Changing the file's content after the manifest was written makes it differ from
             // what the manifest recorded.
             replaceIn(m + "/" + Emp, "MATERIAL DE EXPEDIENTE", "MATERIAL DE LIMPEZA E");
         }, Emp, "ARQUIVO DIFERENTE DO REGISTRADO NO MANIFEST.JSON"},
        {"a file the run did not write", [](const QString &m) {
             RunManifest r;
             QString error;
             // Rewrites the manifest over only two files, so the third one in the folder was not
             // written by that run.
             ASSERT_TRUE(r.summarizeFolder(m, {Cad, Emp}, &error) && r.write(m, &error)) << error.toStdString();
         }, Lan, "ARQUIVO DIFERENTE DO REGISTRADO NO MANIFEST.JSON"},
        {"a file the run wrote, gone", [](const QString &m) { ASSERT_TRUE(QFile::remove(m + "/" + Lan)); }, Lan,
         "ARQUIVO DIFERENTE DO REGISTRADO NO MANIFEST.JSON"},
        {"a manifest that is none", [](const QString &m) { write(m + "/MANIFEST.json", "{\"files\": 3"); },
         "MANIFEST.json", "MANIFEST.JSON ILEGÍVEL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        const QString month = copyMonth(dir.path());
        RunManifest m;
        QString error;
        // The manifest is written from the untouched folder first, so each case's change is what
        // makes it disagree.
        ASSERT_TRUE(m.summarizeFolder(month, {Cad, Lan, Emp}, &error)) << error.toStdString();
        ASSERT_TRUE(m.write(month, &error)) << error.toStdString();
        c.change(month);
        validate::Validator v;
        QList<Finding> findings;
        ASSERT_NE(v.validateFolder(month, &findings, &error), validate::Outcome::Unreadable) << error.toStdString();
        if (c.file.isEmpty()) {
            EXPECT_TRUE(findings.isEmpty()) << describe(findings).toStdString();
            continue;
        }
        // Each broken case expects exactly one finding, naming the file or the manifest itself.
        ASSERT_EQ(findings.size(), 1) << describe(findings).toStdString();
        EXPECT_EQ(findings.first().file, c.file);
        EXPECT_EQ(findings.first().rule, c.rule);
    }
}

} // namespace
