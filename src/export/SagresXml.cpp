/*
 * Builds the three SAGRES file frames and writes one document at a time, either to a CheckedFile
 * under the frame's file name or into a caller's byte array. begin() or beginBuffer() writes the
 * declaration, the root with its namespace attributes and the PrestacaoContas header. The caller
 * then nests startElement, attribute, textElement and endElement calls. commit() closes every open
 * element and, for a file, hands over to CheckedFile's commit. Each begin and the destructor first
 * call cancel(), so a document left open is dropped rather than finished, and only one of m_file
 * and m_buffer is set at a time.
 */
#include "export/SagresXml.h"

#include <QBuffer>
#include <QDir>

#include "base/XmlText.h"

namespace {

// The writer itself starts the root on a new line.
const char *const Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

} // namespace

// Auxiliary registers declare only gen and have no header prefix, so their header children stay in
// the default namespace.
SagresFileFrame SagresFileFrame::cadastrosAuxiliares()
{
    return {QStringLiteral("CadastrosAuxiliares.xml"),
            QStringLiteral("CadastrosAuxiliares"),
            QStringLiteral("aux"),
            {{QStringLiteral("gen"), QStringLiteral("gen")}},
            QString(),
            QStringLiteral("CADASTROS AUXILIARES")};
}

// LancamentosContabeis has an empty status text, and its header children take the aux: prefix
// declared among its three further namespaces.
SagresFileFrame SagresFileFrame::lancamentosContabeis()
{
    return {QStringLiteral("LancamentosContabeis.xml"),
            QStringLiteral("LancamentosContabeis"),
            QStringLiteral("lan"),
            {{QStringLiteral("aux"), QStringLiteral("aux")},
             {QStringLiteral("cc"), QStringLiteral("cc")},
             {QStringLiteral("gen"), QStringLiteral("gen")}},
            QStringLiteral("aux:"),
            QString()};
}

SagresFileFrame SagresFileFrame::empenhosERP()
{
    return {QStringLiteral("EmpenhoseRP.xml"),
            QStringLiteral("EmpenhoseRP"),
            QStringLiteral("emp"),
            {{QStringLiteral("gen"), QStringLiteral("gen")}, {QStringLiteral("aux"), QStringLiteral("aux")}},
            QStringLiteral("aux:"),
            QStringLiteral("CADASTROS DE EMPENHOS E RESTOS")};
}

SagresXmlWriter::~SagresXmlWriter()
{
    cancel();
}

bool SagresXmlWriter::begin(const QString &folder, const SagresFileFrame &frame, const PrestacaoContas &header,
                            QString *error)
{
    // Drops any document still open, so a second begin() without commit() discards the first
    // file's temporary content.
    cancel();
    m_frame = frame;
    m_file = std::make_unique<CheckedFile>(QDir(folder).filePath(frame.fileName));
    if (!m_file->open()) {
        if (error)
            *error = m_file->errorMessage();
        // Reset so that failed() and errorMessage() see no file, and commit() refuses because no
        // writer was made.
        m_file.reset();
        return false;
    }
    // The declaration goes to the device by hand before the writer exists; writeStartDocument is
    // never called, so the writer adds none of its own.
    m_file->write(Declaration);
    m_writer = std::make_unique<QXmlStreamWriter>(m_file.get());
    writeFrame(header);
    return true;
}

void SagresXmlWriter::beginBuffer(QByteArray *buffer, const SagresFileFrame &frame, const PrestacaoContas &header)
{
    cancel();
    m_frame = frame;
    // The QBuffer wraps the caller's array without owning it; it is deleted in commit() or
    // cancel(), and the array keeps what was written.
    m_buffer = new QBuffer(buffer);
    m_buffer->open(QIODevice::WriteOnly);
    m_buffer->write(Declaration);
    m_writer = std::make_unique<QXmlStreamWriter>(m_buffer);
    writeFrame(header);
}

void SagresXmlWriter::writeFrame(const PrestacaoContas &header)
{
    // Formatting is set before the first element, so the root and everything after it are indented
    // two spaces per level.
    m_writer->setAutoFormatting(true);
    m_writer->setAutoFormattingIndent(2);
    m_writer->writeStartElement(m_frame.root);
    // Written as plain attributes: the short names are the namespace names
    // themselves, and the order is part of the layout.
    m_writer->writeAttribute(QStringLiteral("xmlns"), m_frame.ns);
    for (const auto &d : m_frame.declarations)
        m_writer->writeAttribute(QStringLiteral("xmlns:") + d.first, d.second);
    const QString p = m_frame.headerPrefix;
    // The header itself belongs to the root's default namespace; only its
    // children carry the prefix.
    startElement(QStringLiteral("PrestacaoContas"));
    textElement(p + QStringLiteral("codigoUnidGestora"), header.codigoUnidGestora);
    textElement(p + QStringLiteral("nomeUnidGestora"), header.nomeUnidGestora);
    textElement(p + QStringLiteral("cpfContador"), header.cpfContador);
    textElement(p + QStringLiteral("cpfGestor"), header.cpfGestor);
    textElement(p + QStringLiteral("anoReferencia"), header.anoReferencia);
    textElement(p + QStringLiteral("mesReferencia"), header.mesReferencia);
    // The layout version is always written as "0", whatever the header holds.
    textElement(p + QStringLiteral("versaoXml"), QStringLiteral("0"));
    endElement();
}

void SagresXmlWriter::startElement(const QString &qualifiedName)
{
    m_writer->writeStartElement(qualifiedName);
}

void SagresXmlWriter::endElement()
{
    m_writer->writeEndElement();
}

void SagresXmlWriter::textElement(const QString &qualifiedName, const QString &text)
{
    // Cleaning can empty a value made only of characters XML cannot carry, and such a value then
    // also yields an empty element.
    const QString clean = xmlCarriableText(text);
    if (clean.isEmpty())
        m_writer->writeEmptyElement(qualifiedName);
    else
        m_writer->writeTextElement(qualifiedName, clean);
}

void SagresXmlWriter::attribute(const QString &qualifiedName, const QString &value)
{
    m_writer->writeAttribute(qualifiedName, xmlCarriableText(value));
}

bool SagresXmlWriter::failed() const
{
    return m_file && m_file->failed();
}

QString SagresXmlWriter::errorMessage() const
{
    return m_file ? m_file->errorMessage() : QString();
}

bool SagresXmlWriter::commit(QString *error)
{
    if (!m_writer)
        return false;
    // writeEndDocument closes every element still open, the root included, so callers need not
    // balance their last endElement calls.
    m_writer->writeEndDocument();
    const bool writerOk = !m_writer->hasError();
    m_writer.reset();
    // A buffered document has no file to move and sets no error text; only the writer's state
    // decides the result.
    if (m_buffer) {
        m_buffer->close();
        delete m_buffer;
        m_buffer = nullptr;
        return writerOk;
    }
    // The file's own message names the cause of a failed write; a writer
    // error without one can only be text the stream refused.
    if (!writerOk && !m_file->failed()) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar o arquivo %1: texto inválido para XML")
                         .arg(QDir::toNativeSeparators(m_file->path()));
        // Resetting the file drops its temporary copy, so the final name keeps its previous
        // content.
        m_file.reset();
        return false;
    }
    // When the file already recorded a write failure, the decision is left to CheckedFile's
    // commit, and its message names the cause.
    const bool ok = m_file->commit();
    if (!ok && error)
        *error = m_file->errorMessage();
    m_file.reset();
    return ok;
}

void SagresXmlWriter::cancel()
{
    // The writer is released before its device is deleted, because it holds a pointer to the
    // buffer or file.
    m_writer.reset();
    if (m_buffer) {
        delete m_buffer;
        m_buffer = nullptr;
    }
    m_file.reset(); // drops the temporary file
}
