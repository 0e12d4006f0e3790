#include "validate/FileScan.h"

#include <QDate>
#include <QIODevice>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "court/ValueForms.h"

namespace validate {
namespace detail {

QString FileScan::path() const
{
    QString p;
    for (const Frame &f : m_stack)
        p += QLatin1Char('/') + f.segment;
    return p;
}

void FileScan::report(qint64 line, const QString &p, const QString &rule, const QString &value)
{
    Finding f;
    f.file = m_layout.fileName;
    f.line = line;
    f.path = p;
    f.rule = rule;
    f.value = value;
    if (m_inItem)
        m_item.findings.append(f);
    else if (m_stack.size() >= 2 && m_record.def)
        m_record.findings.append(f);
    else
        m_out->append(f);
}

void FileScan::checkFrame(QXmlStreamReader &xml)
{
    // The root: its name, namespace and declarations in their order.
    const QString expected = m_layout.rootName;
    if (xml.name() != expected || xml.namespaceUri() != m_layout.rootNs || !xml.prefix().isEmpty())
        report(xml.lineNumber(), QLatin1Char('/') + xml.qualifiedName().toString(), R::Root,
               QStringLiteral("{%1}%2").arg(xml.namespaceUri().toString(), xml.qualifiedName().toString()));
    QStringList found, wanted;
    for (const QXmlStreamNamespaceDeclaration &d : xml.namespaceDeclarations())
        found << (d.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + d.prefix().toString())
                     + QLatin1Char('=') + d.namespaceUri().toString();
    for (const auto &d : m_layout.declarations)
        wanted << (d.first.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + d.first) + QLatin1Char('=')
                      + d.second;
    if (found != wanted)
        report(xml.lineNumber(), QLatin1Char('/') + expected, R::Declarations, found.join(QLatin1Char(' ')));
}

void FileScan::start(QXmlStreamReader &xml)
{
    const qint64 line = xml.lineNumber();
    if (m_stack.empty()) {
        checkFrame(xml);
        Frame f;
        f.def = &m_layout.root;
        f.segment = m_layout.rootName;
        f.line = line;
        m_stack.push_back(f);
        return;
    }
    Frame &parent = m_stack.back();
    const QString name = xml.name().toString();
    const Node *def = parent.def;
    const auto skip = [&](const QString &rule) {
        report(line, path() + QLatin1Char('/') + xml.qualifiedName().toString(), rule, xml.qualifiedName().toString());
        xml.skipCurrentElement();
    };
    if (parent.skipped) {
        xml.skipCurrentElement();
        return;
    }
    if (def->isLeaf()) {
        skip(R::Unexpected);
        return;
    }
    int index = -1;
    for (int i = 0; i < int(def->children.size()); ++i)
        if (def->children[i].name == name) {
            if (index < 0 || i >= parent.next)
                index = i;
            if (i >= parent.next)
                break;
        }
    if (index < 0) {
        skip(R::Unexpected);
        return;
    }
    if (def->choice) {
        if (++parent.chosen > 1) {
            skip(R::Repeated);
            return;
        }
    } else if (index == parent.last) {
        if (!def->children[index].repeats) {
            skip(R::Repeated);
            return;
        }
    } else if (index < parent.next) {
        skip(R::OutOfOrder);
        return;
    } else {
        for (int k = parent.next; k < index; ++k)
            if (!def->children[k].optional && !(k == parent.last))
                report(line, path() + QLatin1Char('/') + def->children[k].name, R::Missing, def->children[k].name);
        parent.next = index + 1;
        parent.last = index;
    }
    const Node &child = def->children[index];
    Frame f;
    f.def = &child;
    f.line = line;
    f.segment = xml.qualifiedName().toString();
    if (child.repeats)
        f.segment += QStringLiteral("[%1]").arg(++parent.counts[&child]);
    m_stack.push_back(f);

    // The layout carries every value as element text.
    for (const QXmlStreamAttribute &a : xml.attributes())
        report(line, path(), R::Attribute, a.qualifiedName().toString() + QLatin1Char('=') + a.value().toString());
    const QString wantedPrefix = child.ns == m_layout.rootNs ? QString() : child.ns;
    if (xml.namespaceUri() != child.ns)
        report(line, path(), R::Namespace, xml.namespaceUri().toString());
    else if (xml.prefix() != wantedPrefix)
        report(line, path(), R::Prefix, xml.prefix().toString());

    if (m_stack.size() == 2) {
        m_record = Record();
        m_record.def = &child;
        m_record.path = path();
        m_record.line = line;
    } else if (child.name == QLatin1String("LancamentoContabilItem")) {
        m_item = Record();
        m_item.def = &child;
        m_item.path = path();
        m_item.line = line;
        m_inItem = true;
    } else if (m_inItem && m_stack.size() >= 2 && m_stack[m_stack.size() - 2].def->choice) {
        m_item.kind = child.name;
    }
}

void FileScan::end(QXmlStreamReader &xml)
{
    Q_UNUSED(xml);
    if (m_stack.empty())
        return;
    // The frame stays on the stack while it is checked: a finding builds its
    // path from the stack only when there is one.
    Frame &top = m_stack.back();
    const Node *def = top.def;
    if (def->isLeaf()) {
        checkLeaf(top);
        if (m_stack.size() == 3 && m_stack[1].def->name == QLatin1String("PrestacaoContas"))
            m_header << top.text;
    } else if (def->choice) {
        if (top.chosen == 0)
            report(top.line, path(), R::Missing, QStringLiteral("conta corrente"));
    } else {
        for (int k = top.next; k < int(def->children.size()); ++k)
            if (!def->children[k].optional && k != top.last)
                report(top.line, path() + QLatin1Char('/') + def->children[k].name, R::Missing,
                       def->children[k].name);
    }
    const Frame f = std::move(top);
    m_stack.pop_back();
    if (def->name == QLatin1String("PrestacaoContas") && m_stack.size() == 1)
        endHeader(f);
    if (m_inItem && def == m_item.def) {
        m_inItem = false;
        endItem(m_item);
        m_item = Record();
    } else if (m_stack.size() == 1 && m_record.def == def) {
        endRecord(m_record);
        m_record = Record();
    }
}

void FileScan::run(QIODevice *device)
{
    QXmlStreamReader xml(device);
    bool declarationSeen = false;
    unsigned tokens = 0;
    while (!xml.atEnd()) {
        if (m_poll && ++tokens % 4096 == 0)
            m_poll();
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            declarationSeen = true;
            if (xml.documentVersion() != QLatin1String("1.0")
                || xml.documentEncoding().compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0)
                report(xml.lineNumber(), QStringLiteral("/"), R::Declaration,
                       QStringLiteral("version=%1 encoding=%2")
                           .arg(xml.documentVersion().toString(), xml.documentEncoding().toString()));
            break;
        case QXmlStreamReader::StartElement:
            if (!declarationSeen) {
                report(xml.lineNumber(), QStringLiteral("/"), R::Declaration, QString());
                declarationSeen = true;
            }
            start(xml);
            break;
        case QXmlStreamReader::EndElement:
            end(xml);
            break;
        case QXmlStreamReader::Characters:
            if (!m_stack.empty()) {
                Frame &f = m_stack.back();
                if (f.def->isLeaf())
                    f.text += xml.text();
                else if (!xml.isWhitespace())
                    report(xml.lineNumber(), path(), R::StrayText, xml.text().toString().trimmed().left(60));
            }
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        if (m_record.def)
            flush(m_record);
        m_inItem = false;
        Finding f;
        f.file = m_layout.fileName;
        f.line = xml.lineNumber();
        f.path = path().isEmpty() ? QStringLiteral("/") : path();
        f.rule = R::Malformed;
        f.value = xml.errorString();
        m_out->append(f);
    }
}

} // namespace detail
} // namespace validate
