/*
 * Streams one written XML file with QXmlStreamReader and checks it against the FileLayout's node
 * tree, appending Findings to the shared list. run reads the tokens and hands start and end tags
 * to start and end, which keep a stack of Frames, one per open element, tracking which layout
 * child comes next, repeats and choices; leaf text collects in the top frame for checkLeaf.
 * Children of the root open m_record, and LancamentoContabilItem elements open m_item; findings
 * made inside either are held on that record until endRecord or endItem takes them. readHeader and
 * xmlErrorText stand apart: one reads only a file's header, the other puts the reader's messages
 * in Portuguese.
 */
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
    // A stack of root "X", record "Rec[2]" and leaf "Valor" gives "/X/Rec[2]/Valor"; an empty
    // stack gives an empty string, which run turns into "/".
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
    // Inside an entry item the finding waits on the item, inside a child of the root it waits on
    // the record, and otherwise it goes straight to the output list.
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
    // The root must carry the layout's name and namespace with no prefix; the finding shows what
    // was found as {namespace}name.
    if (xml.name() != expected || xml.namespaceUri() != m_layout.rootNs || !xml.prefix().isEmpty())
        report(xml.lineNumber(), QLatin1Char('/') + xml.qualifiedName().toString(), R::Root,
               QStringLiteral("{%1}%2").arg(xml.namespaceUri().toString(), xml.qualifiedName().toString()));
    // The declarations are compared as ordered lists of "xmlns=uri" or "xmlns:p=uri", so a
    // reordered, extra or missing declaration is reported, with what was found joined by spaces.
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
    // The root is pushed even when it is wrong, so its children are still matched against the
    // layout's root node.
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
    // A leaf may hold no element: the whole stray subtree is read past, no frame is pushed and its
    // end tag never reaches end().
    if (def->isLeaf()) {
        skip(R::Unexpected);
        return;
    }
    // Picks the first child of that name at or after next, and only when there is none, the first
    // one before next; e.g. children [A, B, A] with next = 2 match A at 2, with next = 3 at 0.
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
    // A choice takes exactly one child; the second and later are Repeated, and next never moves.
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
        // There after all, only out of its place: not missing as well.
        parent.passed.removeIf([index](const std::pair<int, qint64> &p) { return p.first == index; });
        skip(R::OutOfOrder);
        return;
    } else {
        // Required children jumped over are kept with this line; e.g. next = 1, a match at 3,
        // child 1 required and 2 optional: passed gains (1, line), next becomes 4 and last 3.
        for (int k = parent.next; k < index; ++k)
            if (!def->children[k].optional && !(k == parent.last))
                parent.passed.append({k, line});
        parent.next = index + 1;
        parent.last = index;
    }
    const Node &child = def->children[index];
    Frame f;
    f.def = &child;
    f.line = line;
    f.segment = xml.qualifiedName().toString();
    // Each repeating child is numbered from 1 per parent, so the third one gets "[3]" in its
    // segment.
    if (child.repeats)
        f.segment += QStringLiteral("[%1]").arg(++parent.counts[&child]);
    m_stack.push_back(f);

    // The layout carries every value as element text.
    for (const QXmlStreamAttribute &a : xml.attributes())
        report(line, path(), R::Attribute, a.qualifiedName().toString() + QLatin1Char('=') + a.value().toString());
    const QString wantedPrefix = child.ns == m_layout.rootNs ? QString() : child.ns;
    // The namespace is checked first and the prefix only when it matches, so an element gets at
    // most one of the two findings.
    if (xml.namespaceUri() != child.ns)
        report(line, path(), R::Namespace, xml.namespaceUri().toString());
    else if (xml.prefix() != wantedPrefix)
        report(line, path(), R::Prefix, xml.prefix().toString());

    // A stack of two after the push means a child of the root, which starts a new record; an item
    // starts at any depth, and a child of a choice inside an item names the item's kind.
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
    // Without an open frame there is nothing to close.
    if (m_stack.empty())
        return;
    // The frame stays on the stack while it is checked: a finding builds its
    // path from the stack only when there is one.
    Frame &top = m_stack.back();
    const Node *def = top.def;
    // A leaf is checked on its collected text; a choice must have matched one child; a sequence
    // reports what it passed over and what it never reached.
    if (def->isLeaf()) {
        checkLeaf(top);
    } else if (def->choice) {
        if (top.chosen == 0)
            report(top.line, path(), R::Missing, QStringLiteral("conta corrente"));
    } else {
        for (const auto &[k, at] : std::as_const(top.passed))
            report(at, path() + QLatin1Char('/') + def->children[k].name, R::Missing, def->children[k].name);
        // Required children from next to the end were never reached and are told at the element's
        // own start line.
        for (int k = top.next; k < int(def->children.size()); ++k)
            if (!def->children[k].optional && k != top.last)
                report(top.line, path() + QLatin1Char('/') + def->children[k].name, R::Missing,
                       def->children[k].name);
    }
    // After the pop, the item ends first when this was its element; the record ends only when the
    // stack is back to the root alone.
    m_stack.pop_back();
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
    // The output size before this file, so that alone can drop only this file's findings.
    const qsizetype before = m_out->size();
    // A file that breaks off is told first and alone: what was read before
    // the break would only bury it.
    const auto alone = [&](qint64 line, const QString &where, const QString &rule, const QString &value) {
        m_out->resize(before);
        m_record = Record();
        m_item = Record();
        m_inItem = false;
        // The file is named as unfinished, so the month is known not to be whole.
        m_month.unfinished.insert(m_layout.fileName);
        Finding f;
        f.file = m_layout.fileName;
        f.line = line;
        f.path = where;
        f.rule = rule;
        f.value = value;
        m_out->append(f);
    };
    // A device with no byte at all gives only the empty-file finding.
    if (device->peek(1).isEmpty()) {
        alone(1, QStringLiteral("/"), R::EmptyFile, QString());
        return;
    }
    // The files are declared UTF-8 without a byte-order mark.
    if (device->peek(3) == QByteArrayLiteral("\xEF\xBB\xBF"))
        report(1, QStringLiteral("/"), R::ByteOrderMark, QStringLiteral("EF BB BF"));

    QXmlStreamReader xml(device);
    bool declarationSeen = false;
    unsigned tokens = 0;
    while (!xml.atEnd()) {
        // The poll callback runs once every 4096 tokens, only when one was given.
        if (m_poll && ++tokens % 4096 == 0)
            m_poll();
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            declarationSeen = true;
            // Version must be 1.0 and encoding UTF-8 in any case; a declaration without encoding
            // gives an empty name and is reported.
            if (xml.documentVersion() != QLatin1String("1.0")
                || xml.documentEncoding().compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0)
                report(xml.lineNumber(), QStringLiteral("/"), R::Declaration,
                       QStringLiteral("version=%1 encoding=%2")
                           .arg(xml.documentVersion().toString(), xml.documentEncoding().toString()));
            break;
        case QXmlStreamReader::StartElement:
            // An element reached with no StartDocument token before it is reported once as a
            // missing declaration.
            if (!declarationSeen) {
                report(xml.lineNumber(), QStringLiteral("/"), R::Declaration, QString());
                declarationSeen = true;
            }
            start(xml);
            break;
        case QXmlStreamReader::EndElement:
            end(xml);
            break;
        // Leaf text may come in several tokens, so it is appended; non-blank text in an element
        // with children is reported, trimmed, at most 60 characters.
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
    // A reader error ends the loop; alone then replaces this file's findings with the one for the
    // break, placed at the path still open.
    if (xml.hasError())
        alone(xml.lineNumber(), path().isEmpty() ? QStringLiteral("/") : path(), R::Malformed,
              xmlErrorText(xml.errorString()));
}

// depth counts open elements, so 1 is the root, 2 its children and 3 the header's fields.
bool readHeader(QIODevice *device, const FileLayout &layout, Header *header)
{
    QXmlStreamReader xml(device);
    int depth = 0;
    bool inHeader = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2 && xml.name() == QLatin1String("PrestacaoContas")) {
                inHeader = true;
                header->file = layout.fileName;
                header->line = xml.lineNumber();
                header->path = QLatin1Char('/') + layout.rootName + QLatin1Char('/') + xml.qualifiedName().toString();
            } else if (depth == 3 && inHeader) {
                header->names << xml.qualifiedName().toString();
                // readElementText reads through the field's end tag, so depth drops back at once
                // and no EndElement arrives for it.
                header->values << xml.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            } else if (depth == 2) {
                return false; // the header comes first or not at all
            }
            break;
        case QXmlStreamReader::EndElement:
            // The end of PrestacaoContas closes the header with what was read.
            if (depth == 2 && inHeader)
                return true;
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

// Patterns are tried in order and the first match wins; its captures fill %1 and %2, e.g. "Entity
// 'x' not declared." gives "entidade 'x' não declarada".
QString xmlErrorText(const QString &english)
{
    // The messages QXmlStreamReader gives (Qt 6), as a reader of the files says them.
    static const QList<std::pair<QRegularExpression, QString>> known{
        {QRegularExpression(QStringLiteral("^Premature end of document\\.$")),
         QStringLiteral("o arquivo termina antes de fechar os elementos abertos")},
        {QRegularExpression(QStringLiteral("^Opening and ending tag mismatch\\.$")),
         QStringLiteral("a marca de fechamento não corresponde à de abertura")},
        {QRegularExpression(QStringLiteral("^Extra content at end of document\\.$")),
         QStringLiteral("há conteúdo depois do fim do elemento raiz")},
        {QRegularExpression(QStringLiteral("^Invalid document\\.$")), QStringLiteral("documento inválido")},
        {QRegularExpression(QStringLiteral("^Start tag expected\\.$")),
         QStringLiteral("era esperada a marca de abertura de um elemento")},
        {QRegularExpression(QStringLiteral("^Invalid XML character\\.$")),
         QStringLiteral("caractere não permitido em XML")},
        {QRegularExpression(QStringLiteral("^Invalid XML name\\.$")), QStringLiteral("nome XML inválido")},
        {QRegularExpression(QStringLiteral("^Invalid XML version string\\.$")),
         QStringLiteral("versão do XML inválida na declaração")},
        {QRegularExpression(QStringLiteral("^Unsupported XML version\\.$")),
         QStringLiteral("versão do XML não suportada")},
        {QRegularExpression(QStringLiteral("^Invalid character reference\\.$")),
         QStringLiteral("referência de caractere inválida")},
        {QRegularExpression(QStringLiteral("^Invalid entity value\\.$")), QStringLiteral("valor de entidade inválido")},
        {QRegularExpression(QStringLiteral("^Entity '(.*)' not declared\\.$")),
         QStringLiteral("entidade '%1' não declarada")},
        {QRegularExpression(QStringLiteral("^Reference to unparsed entity '(.*)'\\.$")),
         QStringLiteral("referência à entidade não analisável '%1'")},
        {QRegularExpression(QStringLiteral("^Reference to external entity '(.*)' in attribute value\\.$")),
         QStringLiteral("referência à entidade externa '%1' em valor de atributo")},
        {QRegularExpression(QStringLiteral("^Self-referencing entity detected\\.$")),
         QStringLiteral("entidade que se refere a si mesma")},
        {QRegularExpression(QStringLiteral("^Entity expands to more characters than the entity expansion limit\\.$")),
         QStringLiteral("entidade que se expande além do limite")},
        {QRegularExpression(QStringLiteral("^Attribute '(.*)' redefined\\.$")),
         QStringLiteral("atributo '%1' repetido no mesmo elemento")},
        {QRegularExpression(QStringLiteral("^Expected (.*), but got '(.*)'\\.$")),
         QStringLiteral("esperado %1, encontrado '%2'")},
        {QRegularExpression(QStringLiteral("^Unexpected '(.*)'\\.$")), QStringLiteral("'%1' inesperado")},
        {QRegularExpression(QStringLiteral("^Expected character data\\.$")), QStringLiteral("era esperado texto")},
        {QRegularExpression(QStringLiteral("^Encoding (.*) is unsupported$")),
         QStringLiteral("codificação %1 não suportada")},
        {QRegularExpression(QStringLiteral("^(.*) is an invalid encoding name\\.$")),
         QStringLiteral("%1 não é um nome de codificação válido")},
        {QRegularExpression(QStringLiteral("^Encountered incorrectly encoded content\\.$")),
         QStringLiteral("conteúdo que não está codificado como declarado (UTF-8)")},
        {QRegularExpression(QStringLiteral("^Namespace prefix '(.*)' not declared$")),
         QStringLiteral("prefixo de namespace '%1' não declarado")},
        {QRegularExpression(QStringLiteral("^Illegal namespace declaration\\.$")),
         QStringLiteral("declaração de namespace inválida")},
        {QRegularExpression(QStringLiteral("^XML declaration not at start of document\\.$")),
         QStringLiteral("a declaração XML não está no início do arquivo")},
        {QRegularExpression(QStringLiteral("^Invalid attribute in XML declaration\\.$")),
         QStringLiteral("atributo inválido na declaração XML")},
        {QRegularExpression(QStringLiteral("^The standalone pseudo attribute must appear after the encoding\\.$")),
         QStringLiteral("na declaração XML, standalone deve vir depois de encoding")},
        {QRegularExpression(QStringLiteral("^Standalone accepts only yes or no\\.$")),
         QStringLiteral("na declaração XML, standalone aceita só yes ou no")},
        {QRegularExpression(QStringLiteral("^Sequence '\\]\\]>' not allowed in content\\.$")),
         QStringLiteral("a sequência ']]>' não é permitida no texto")},
        {QRegularExpression(QStringLiteral("^(.*) is an invalid processing instruction name\\.$")),
         QStringLiteral("%1 não é um nome válido de instrução de processamento")},
        {QRegularExpression(QStringLiteral("^Invalid processing instruction name\\.$")),
         QStringLiteral("nome de instrução de processamento inválido")},
        {QRegularExpression(QStringLiteral("^Unexpected character '(.*)' in public id literal\\.$")),
         QStringLiteral("caractere '%1' inesperado no identificador público")},
        {QRegularExpression(QStringLiteral("^NDATA in parameter entity declaration\\.$")),
         QStringLiteral("NDATA numa declaração de entidade de parâmetro")},
    };
    for (const auto &[re, text] : known) {
        const QRegularExpressionMatch m = re.match(english);
        if (!m.hasMatch())
            continue;
        QString t = text;
        // Each arg call fills the lowest marker left, so the captures go in order.
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            t = t.arg(m.captured(i));
        return t;
    }
    // An unknown message keeps the English text inside a Portuguese sentence.
    return QStringLiteral("erro de leitura do XML (mensagem do leitor: %1)").arg(english);
}

} // namespace detail
} // namespace validate
