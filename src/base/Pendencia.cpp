/*
 * Turns the Severity and FindingSource values into their Portuguese words and back through one
 * word table each, and builds the text and identity keys of a finding. Reading a word back falls
 * to the default passed to enumOf (Error, Run) when no word matches.
 */
#include "base/Pendencia.h"

#include <QRegularExpression>

#include "base/EnumText.h"

namespace {

const EnumWords<Severity> SeverityWords[] = {
    {Severity::Blocking, "impede o envio"},
    {Severity::Error, "erro"},
    {Severity::Warning, "aviso"},
};

const EnumWords<FindingSource> SourceWords[] = {
    {FindingSource::Run, "exportação"},
    {FindingSource::Check, "verificação"},
    {FindingSource::ReadBack, "releitura"},
};

} // namespace

QString severityText(Severity severity)
{
    return enumText(SeverityWords, severity);
}

Severity severityOf(const QString &text)
{
    return enumOf(SeverityWords, text, Severity::Error);
}

QString HostRecord::text() const
{
    // A record without a table counts as empty, so its text is empty whatever columns it holds.
    if (table.isEmpty())
        return QString();
    QStringList pairs;
    // Columns drive the loop, and values.value(i) gives an empty string past the end of values, so
    // every column prints even when values is shorter.
    for (qsizetype i = 0; i < columns.size(); ++i)
        pairs << columns.at(i) + QStringLiteral(" = ") + values.value(i);
    // With no columns the table name stands alone, for example "DESPES" rather than "DESPES NEMPG
    // = '14'".
    return pairs.isEmpty() ? table : table + QLatin1Char(' ') + pairs.join(QStringLiteral(", "));
}

QString findingSourceText(FindingSource source)
{
    return enumText(SourceWords, source);
}

FindingSource findingSourceOf(const QString &text)
{
    return enumOf(SourceWords, text, FindingSource::Run);
}

QString Pendencia::identity() const
{
    // Positions move when a record is added before; the element's name and
    // value do not.
    static const QRegularExpression position(QStringLiteral("\\[\\d+\\]"));
    // Every bracketed index is removed from the path, so "item[3]/valor[1]" becomes "item/valor".
    QString where = path;
    where.remove(position);
    // With a record, its key stands in for file and value. Without one, the file and the faulty
    // value narrow the finding down instead.
    if (!record.isEmpty())
        return code + QLatin1Char('|') + record.text() + QLatin1Char('|') + where;
    return code + QLatin1Char('|') + file + QLatin1Char('|') + where + QLatin1Char('|') + value;
}
