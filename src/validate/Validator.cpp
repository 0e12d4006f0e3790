#include "validate/Validator.h"

#include "validate/FileScan.h"
#include "validate/Layout.h"

#include "court/ValueForms.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <tuple>
#include <vector>

namespace validate {

using namespace detail;

QString Finding::textLine() const
{
    return file + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") + path + QStringLiteral(": ") + rule
           + QStringLiteral(": ") + value;
}

void SentBefore::merge(const SentBefore &o)
{
    creditorsKnown = creditorsKnown || o.creditorsKnown;
    commitments.unite(o.commitments);
    creditors.unite(o.creditors);
    units.unite(o.units);
    programmes.unite(o.programmes);
    actions.unite(o.actions);
}


namespace {

// Registers of earlier months: read only the keys the rules need.
void collectKeys(QIODevice *device, SentBefore *into)
{
    QXmlStreamReader xml(device);
    QString record;
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2)
                record = xml.name().toString();
            else if (depth == 3) {
                const QString child = xml.name().toString();
                QSet<QString> *set = nullptr;
                if ((record == QLatin1String("Empenho") && child == QLatin1String("numeroEmpenho"))
                    || (record == QLatin1String("RestosApagar") && child == QLatin1String("numeroRp")))
                    set = &into->commitments;
                else if (record == QLatin1String("Fornecedor") && child == QLatin1String("cpfCnpjCredor"))
                    set = &into->creditors;
                else if (record == QLatin1String("UnidadeOrcamentaria") && child == QLatin1String("codigoUnidOrcamentaria"))
                    set = &into->units;
                else if (record == QLatin1String("Programa") && child == QLatin1String("codigoPrograma"))
                    set = &into->programmes;
                else if (record == QLatin1String("Acao") && child == QLatin1String("codigoAcao"))
                    set = &into->actions;
                if (set) {
                    set->insert(xml.readElementText());
                    --depth;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
}

} // namespace

bool Validator::collectSent(const QString &folder, SentBefore *into, QString *error)
{
    for (const QString &name : {QStringLiteral("CadastrosAuxiliares.xml"), QStringLiteral("EmpenhoseRP.xml")}) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
        collectKeys(&file, into);
    }
    return true;
}

SentBefore Validator::sentInEarlierFolders(const QString &folder, int month)
{
    SentBefore sent;
    sent.known = true;
    QDir parent(QFileInfo(QDir::cleanPath(folder)).dir());
    for (int m = 1; m < month; ++m) {
        QString ignored;
        if (!collectSent(parent.filePath(QString::number(m)), &sent, &ignored)) {
            sent.known = false;
            break;
        }
    }
    return sent;
}

Outcome Validator::validateFolder(const QString &folder, QList<Finding> *findings, QString *error,
                                  const SentBefore &given)
{
    Month month;
    month.month = m_options.month;
    month.year = m_options.year;
    const QDir dir(folder);
    QList<Finding> found;
    for (const FileLayout &layout : fileLayouts()) {
        QFile file(dir.filePath(layout.fileName));
        if (!file.exists()) {
            // A month without entries has no entries file; the other two
            // are always written.
            if (layout.fileName == QLatin1String("LancamentosContabeis.xml"))
                continue;
            if (error)
                *error = QStringLiteral("%1: arquivo não encontrado").arg(file.fileName());
            return Outcome::Unreadable;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
            return Outcome::Unreadable;
        }
        FileScan scan(layout, month, &found, m_options.poll);
        scan.run(&file);
        // A device that fails under the reader is no finding of the file.
        if (file.error() != QFileDevice::NoError) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
            return Outcome::Unreadable;
        }
    }
    m_month = month.month;
    m_year = month.year;

    // Rules across the files of the month and the months before.
    SentBefore before = given;
    if (month.month > 0) {
        const SentBefore folders = sentInEarlierFolders(folder, month.month);
        before.known = before.known || folders.known;
        before.merge(folders);
    }
    const auto unresolved = [&](const QHash<QString, Finding> &refs, const QSet<QString> &here,
                                const QSet<QString> &earlier, bool known) {
        QList<Finding> out;
        if (!known)
            return out;
        for (auto it = refs.constBegin(); it != refs.constEnd(); ++it)
            if (!here.contains(it.key()) && !earlier.contains(it.key()))
                out.append(it.value());
        return out;
    };
    QSet<QString> declaredCommitments = month.commitments;
    declaredCommitments.unite(month.carriedOver);
    QList<Finding> cross;
    cross << unresolved(month.commitmentRefs, declaredCommitments, before.commitments, before.known)
          << unresolved(month.creditorRefs, month.creditors, before.creditors, before.known || before.creditorsKnown)
          << unresolved(month.unitRefs, month.units, before.units, before.known)
          << unresolved(month.programmeRefs, month.programmes, before.programmes, before.known)
          << unresolved(month.actionRefs, month.actions, before.actions, before.known);
    // A tax withheld this month may be on a commitment sent in an earlier
    // month: like the other rules on earlier months, applied when they are known.
    const auto orphans = [&](const QList<Located> &withholdings, const QSet<QString> &here) {
        if (!before.known)
            return;
        for (const Located &w : withholdings)
            if (!w.value.isEmpty() && !here.contains(w.value) && !before.commitments.contains(w.value))
                cross << w.where;
    };
    orphans(month.withholdings, month.commitments);
    orphans(month.rpWithholdings, month.carriedOver);
    for (Finding &f : cross)
        if (f.hostTable.isEmpty())
            if (const HostSource *s = hostSourceOf(f.path.section(QLatin1Char('/'), 2, 2).section(QLatin1Char('['), 0, 0))) {
                f.hostTable = s->table;
                f.fix = s->fix;
            }
    found << cross;
    std::stable_sort(found.begin(), found.end(), [](const Finding &a, const Finding &b) {
        static const QStringList order{QStringLiteral("CadastrosAuxiliares.xml"),
                                       QStringLiteral("LancamentosContabeis.xml"), QStringLiteral("EmpenhoseRP.xml")};
        if (a.file != b.file)
            return order.indexOf(a.file) < order.indexOf(b.file);
        return a.line < b.line;
    });
    if (findings)
        *findings = found;
    return found.isEmpty() ? Outcome::Clean : Outcome::Findings;
}

} // namespace validate
