/*
 * Keeps the rows of the export's status list and tells the observer, when one is set, which row
 * was added or changed. A status "2" from the host opens a new row and makes it current. The next
 * call with any other status completes that current row, so calls come in open-then-close pairs.
 */
#include "export/StatusList.h"

#include "export/ExportObserver.h"

void StatusList::clear()
{
    m_rows.clear();
    m_current = -1;
}

void StatusList::writeStatus(const QString &element, const QString &fileBase, int count,
                             const QString &status)
{
    if (status == QLatin1String("2")) {
        m_rows.append({element, QString(), QString(), status});
        m_current = int(m_rows.size()) - 1;
        if (m_observer) {
            m_observer->statusRowChanged(m_current, true);
            // Events are processed only when a row opens, which lets the screen show the new row
            // before the run goes on.
            m_observer->processEvents();
        }
        return;
    }
    // A closing call with no row opened since clear() is ignored.
    if (m_current < 0)
        return;
    StatusRow &row = m_rows[m_current];
    // A zero or negative count is shown as nothing to send: count 0 with status "1" yields "3" and
    // leaves registros and arquivo empty.
    if (status == QLatin1String("3") || count <= 0) {
        row.status = QStringLiteral("3");
    } else {
        row.registros = QString::number(count);
        row.arquivo = fileBase + QStringLiteral(".xml");
        row.status = status;
    }
    if (m_observer)
        m_observer->statusRowChanged(m_current, false);
}

void StatusList::addComplete(const QString &element, const QString &arquivo, const QString &status)
{
    m_rows.append({element, QString(), arquivo, status});
    m_current = int(m_rows.size()) - 1;
    if (m_observer) {
        // Both notices are sent, so the observer sees the row added and then filled in, as with an
        // open-and-close pair.
        m_observer->statusRowChanged(m_current, true);
        m_observer->statusRowChanged(m_current, false);
    }
}

QString StatusList::pictureCaption(const QString &status)
{
    if (status == QLatin1String("1"))
        return QStringLiteral("Gerado com Sucesso");
    if (status == QLatin1String("0"))
        return QStringLiteral("Dados incorretos no arquivo");
    if (status == QLatin1String("2"))
        return QStringLiteral("Sendo Preenchido");
    if (status == QLatin1String("3"))
        return QStringLiteral("Nenhuma Informação Encontrada");
    // An unknown status gets no caption.
    return QString();
}
