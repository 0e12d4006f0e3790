#include "base/Pendencia.h"

#include <QRegularExpression>

QString severityText(Severity severity)
{
    switch (severity) {
    case Severity::Blocking:
        return QStringLiteral("impede o envio");
    case Severity::Warning:
        return QStringLiteral("aviso");
    case Severity::Error:
        break;
    }
    return QStringLiteral("erro");
}

Severity severityOf(const QString &text)
{
    for (const Severity s : {Severity::Blocking, Severity::Error, Severity::Warning})
        if (text == severityText(s))
            return s;
    return Severity::Error;
}

QString HostRecord::text() const
{
    if (table.isEmpty())
        return QString();
    QStringList pairs;
    for (qsizetype i = 0; i < columns.size(); ++i)
        pairs << columns.at(i) + QStringLiteral(" = ") + values.value(i);
    return pairs.isEmpty() ? table : table + QLatin1Char(' ') + pairs.join(QStringLiteral(", "));
}

QString findingSourceText(FindingSource source)
{
    switch (source) {
    case FindingSource::Check:
        return QStringLiteral("verificação");
    case FindingSource::ReadBack:
        return QStringLiteral("releitura");
    case FindingSource::Run:
        break;
    }
    return QStringLiteral("exportação");
}

QString Pendencia::identity() const
{
    // Positions move when a record is added before; the element's name and
    // value do not.
    static const QRegularExpression position(QStringLiteral("\\[\\d+\\]"));
    QString where = path;
    where.remove(position);
    if (!record.isEmpty())
        return code + QLatin1Char('|') + record.text() + QLatin1Char('|') + where;
    return code + QLatin1Char('|') + file + QLatin1Char('|') + where + QLatin1Char('|') + value;
}
