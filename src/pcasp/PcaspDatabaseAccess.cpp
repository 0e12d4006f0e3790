/*
 * Runs one SQL statement on the PCASP connection that the data module opens and copies every row
 * into a DataPacket. Each field is typed as "string". A guard object closes the connection when
 * the call leaves, whether by return or by throw.
 */
#include "pcasp/PcaspDatabaseAccess.h"

#include <QSqlError>
#include <QSqlRecord>

#include "data/Sql.h"
#include "data/HostDatabase.h"

namespace {

// Closes the PCASP connection however the statement ends.
struct PcaspSession {
    HostDatabase &dm;
    ~PcaspSession() { dm.closePcasp(); }
};

} // namespace

DataPacket PcaspDatabaseAccess::ExecutaConsulta(const QString &statement)
{
    QString name;
    if (!m_dm.openPcasp(&name))
        throw PcaspFailure{QString()};
    // The guard is declared only after a successful open, so a failed open never triggers the
    // close.
    PcaspSession session{m_dm};
    DataPacket packet;
    {
        Sql::Query q(QSqlDatabase::database(name, false));
        if (!q.exec(statement))
            throw PcaspFailure{q.lastError()};
        const QSqlRecord shape = q.record();
        for (int i = 0; i < shape.count(); ++i) {
            DataPacketField f;
            f.name = shape.fieldName(i);
            // Field types are not taken from the record; every column is declared as text whatever
            // its database type.
            f.type = QStringLiteral("string");
            packet.fields.append(f);
        }
        while (q.next()) {
            QList<QVariant> row;
            row.reserve(shape.count());
            for (int i = 0; i < shape.count(); ++i)
                row.append(q.value(i));
            packet.rows.append(row);
        }
        // Checked after the loop, so a fetch that ends on an error throws instead of answering the
        // rows read so far.
        if (q.raw().lastError().isValid())
            throw PcaspFailure{q.lastError()};
    }
    return packet;
}
