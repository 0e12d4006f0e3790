/*
 * Reads and writes the export choices kept between runs: output folder, unit code and two CPF
 * fields, all under one INI section. The file sits in the folder that resolvePath gives for "D".
 * saveChoices writes each CPF in its masked form, whatever was typed, while loadSavedChoices reads
 * every value back exactly as stored. Loading fails when choicesFile cannot resolve a path; saving
 * writes to the path its caller passes.
 */
#include "export/ExportRun.h"

#include "config/IniFile.h"
#include "config/PathResolver.h"
#include "court/ValueForms.h"
#include "data/HostDatabase.h"

// The choices kept from one export to the next in TCERRPARAM.ini.

namespace {

const QString Section = QStringLiteral("PCERR");

} // namespace

// Returns the CPF in the 14-character mask. Input already shaped like the mask keeps its slot
// characters, and a space stays as an underscore. Any other input has its digits poured into the
// slots from left to right: "12345678901" gives "123.456.789-01", and "1234" gives
// "123.4__.___-__". Digits beyond eleven are dropped.
QString cpfAsMaskShows(const QString &typed)
{
    static const QString mask = QStringLiteral("___.___.___-__");
    const auto isSlot = [](qsizetype i) { return i != 3 && i != 7 && i != 11; };
    bool shaped = typed.size() == mask.size();
    for (qsizetype i = 0; shaped && i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        // Slots accept only ASCII digits, underscores or spaces, and the separator positions must
        // match the mask exactly.
        shaped = isSlot(i) ? (c.isDigit() && c.unicode() < 128) || c == QLatin1Char('_') || c == QLatin1Char(' ')
                           : c == mask.at(i);
    }
    QString shown = mask;
    if (shaped) {
        for (qsizetype i = 0; i < typed.size(); ++i)
            if (isSlot(i) && typed.at(i) != QLatin1Char(' '))
                shown[i] = typed.at(i);
        return shown;
    }
    const QString digits = onlyDigits(typed);
    qsizetype next = 0;
    for (qsizetype i = 0; i < shown.size() && next < digits.size(); ++i)
        if (isSlot(i))
            shown[i] = digits.at(next++);
    return shown;
}

QString ExportRun::choicesFile(QString *error) const
{
    const PathResult d = resolvePath(m_dm->environment(), QStringLiteral("D"));
    // On failure the resolver's error is passed on only when the caller gave a place for it; the
    // empty path tells loadSavedChoices to stop.
    if (!d.ok()) {
        if (error)
            *error = d.error;
        return QString();
    }
    return d.path + findFileNoCase(d.path, paramFileName());
}

bool ExportRun::loadSavedChoices(ExportOptions *options, QString *error) const
{
    const QString path = choicesFile(error);
    if (path.isEmpty())
        return false;
    IniFile ini(path);
    options->outputFolder = ini.value(Section, QStringLiteral("XML_CAMINHO"));
    options->unitCode = ini.value(Section, QStringLiteral("XML_UNIDADE"));
    options->cpfContador = ini.value(Section, QStringLiteral("XML_CONTADOR"));
    options->cpfGestor = ini.value(Section, QStringLiteral("XML_GESTOR"));
    return true;
}

bool ExportRun::saveChoices(const QString &path, QString *error) const
{
    IniFile ini(path);
    ini.setValue(Section, QStringLiteral("XML_CAMINHO"), m_options.outputFolder);
    ini.setValue(Section, QStringLiteral("XML_UNIDADE"), m_options.unitCode);
    ini.setValue(Section, QStringLiteral("XML_CONTADOR"), cpfAsMaskShows(m_options.cpfContador));
    ini.setValue(Section, QStringLiteral("XML_GESTOR"), cpfAsMaskShows(m_options.cpfGestor));
    return ini.save(error);
}

