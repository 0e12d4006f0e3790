/*
 * Writes the court code tables that the export checks against: expense sub-elements, resource
 * sources, application codes and budget revenue codes, one XML file each, named with the year Y.
 * Each table is built as a DataPacket by codePacket and saved under dir, and the path of every
 * saved file is appended to files. The lists leave out the codes the planted data uses to provoke
 * errors, such as sub-element 077 of element 30, source 998 and application code 777.
 */
#include "demo/DemoBuilder.h"

#include "data/DataPacket.h"

namespace Demo {

// Pairs names[i] with widths[i], so widths must be at least as long as names. Every field gets the
// same type, and the rows are left for the caller to add.
static DataPacket codePacket(const QStringList &names, const QList<int> &widths, const QString &type)
{
    DataPacket p;
    for (int i = 0; i < names.size(); ++i) {
        DataPacketField f;
        f.name = names.at(i);
        f.type = type;
        f.width = widths.at(i);
        p.fields << f;
    }
    return p;
}

// Stops at the first failed save, with error as set by DataPacket::save and files holding only the
// paths already written. dir is joined to the file name as it stands, so it must end with a path
// separator.
bool writeCodeTables(const QString &dir, QStringList *files, QString *error)
{
    const QString y = QString::number(Y);
    {
        DataPacket p = codePacket({QStringLiteral("ELEMENTO"), QStringLiteral("SUB"), QStringLiteral("DESCRICAO")},
                                  {256, 256, 256}, QStringLiteral("string"));
        struct Sub {
            const char *element;
            QList<int> subs;
            bool other;
        };
        // Element 30 has no "999": an unknown sub-element of it is an error.
        const QList<Sub> subs = {{"01", {1}, false},          {"11", {1, 2}, true},
                                 {"13", {1, 2}, true},        {"14", {1, 2}, true},
                                 {"30", {1, 7, 16, 22}, false}, {"36", {6, 15}, true},
                                 {"39", {5, 16, 17, 58}, true}, {"48", {1}, true},
                                 {"51", {1, 2}, true},        {"52", {35, 42}, true},
                                 {"91", {1}, true}};
        for (const Sub &s : subs) {
            QList<int> all = s.subs;
            // Elements flagged other get the catch-all 999 (OUTROS), while 01 and 30 do not. An
            // unlisted sub-element of 30 such as 077 therefore has no fallback, while 088 of
            // element 39 can fall back to 999.
            if (s.other)
                all << 999;
            for (int n : all) {
                // Zero-padded to three digits: 7 becomes 007 and 58 becomes 058, so 999 is the
                // only code above 99.
                const QString code = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
                p.rows << QList<QVariant>{QString::fromLatin1(s.element), code,
                                          n == 999 ? QStringLiteral("OUTROS")
                                                   : QStringLiteral("SUBELEMENTO ") + code + QStringLiteral(" DO ELEMENTO ")
                                                  + QString::fromLatin1(s.element)};
            }
        }
        const QString path = dir + QStringLiteral("VUVUD_SUBELEMDESP_") + y + QStringLiteral(".XML");
        if (!p.save(path, error))
            return false;
        *files << path;
    }
    {
        // The source and application tables use the fixed type with 25-wide codes. The other two
        // tables are all string fields of width 256.
        DataPacket p = codePacket({QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")}, {25, 256},
                                  QStringLiteral("fixed"));
        // Source 998, which a planted card uses, is not in this list.
        const QList<QPair<const char *, const char *>> sources = {
            {"001", "RECURSOS ORDINÁRIOS"},        {"002", "RECURSOS DO SUS"},
            {"015", "SALÁRIO-EDUCAÇÃO"},           {"016", "OUTROS RECURSOS DO ENSINO"},
            {"019", "FUNDEB"},                     {"029", "RECURSOS DO FNAS"},
            {"050", "RECURSOS DO RPPS"},           {"100", "OUTRAS FONTES"}};
        // Descriptions are decoded as UTF-8 because of their accented letters. The codes are plain
        // ASCII and go through fromLatin1.
        for (const auto &s : sources)
            p.rows << QList<QVariant>{QString::fromLatin1(s.first), QString::fromUtf8(s.second)};
        const QString path = dir + QStringLiteral("VUVUD_FONTE_RECURSO_") + y + QStringLiteral(".XML");
        if (!p.save(path, error))
            return false;
        *files << path;
    }
    {
        DataPacket p = codePacket({QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")}, {25, 256},
                                  QStringLiteral("fixed"));
        const QList<QPair<const char *, const char *>> codes = {
            {"100", "GERAL"}, {"110", "MDE"}, {"120", "ASPS"}, {"130", "ASSISTÊNCIA SOCIAL"}, {"140", "RPPS"}};
        for (const auto &s : codes)
            p.rows << QList<QVariant>{QString::fromLatin1(s.first), QString::fromUtf8(s.second)};
        const QString path = dir + QStringLiteral("VUVUD_CODIGO_APLICACAO_") + y + QStringLiteral(".XML");
        if (!p.save(path, error))
            return false;
        *files << path;
    }
    {
        DataPacket p = codePacket({QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")}, {256, 256},
                                  QStringLiteral("string"));
        // Codes are written without dots: eight digits each, or nine for the two FUNDEB
        // deductions.
        const QList<QPair<const char *, const char *>> codes = {
            {"11120200", "IMPOSTO PREDIAL E TERRITORIAL URBANO"}, {"11120431", "IRRF SOBRE RENDIMENTOS DO TRABALHO"},
            {"11130501", "IMPOSTO SOBRE SERVIÇOS DE QUALQUER NATUREZA"}, {"12102901", "CONTRIBUIÇÃO DO SERVIDOR"},
            {"13250100", "REMUNERAÇÃO DE DEPÓSITOS BANCÁRIOS"},      {"17210102", "COTA-PARTE DO FPM"},
            {"17210105", "COTA-PARTE DO ITR"},                       {"17213300", "TRANSFERÊNCIAS DO SUS"},
            {"17213400", "TRANSFERÊNCIAS DO FNAS"},                  {"17220101", "COTA-PARTE DO ICMS"},
            {"17240100", "TRANSFERÊNCIAS DO FUNDEB"},                {"917210102", "DEDUÇÃO DO FPM PARA O FUNDEB"},
            {"917220101", "DEDUÇÃO DO ICMS PARA O FUNDEB"}};
        for (const auto &s : codes)
            p.rows << QList<QVariant>{QString::fromLatin1(s.first), QString::fromUtf8(s.second)};
        const QString path = dir + QStringLiteral("VUVUD_RECEITAORC_") + y + QStringLiteral(".XML");
        if (!p.save(path, error))
            return false;
        *files << path;
    }
    return true;
}

} // namespace Demo
