#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QXmlStreamWriter>

#include <memory>

#include "base/CheckedFile.h"

// The frame of one SAGRES file: root element, namespace declarations and the
// PrestacaoContas header.
struct SagresFileFrame {
    QString fileName;    // "CadastrosAuxiliares.xml"
    QString root;        // "CadastrosAuxiliares"
    QString ns;          // default namespace of the root, "aux"
    QList<QPair<QString, QString>> declarations; // further xmlns:prefix = name, in order
    QString headerPrefix; // "" or "aux:"
    QString statusText;   // status line while the frame is built

    static SagresFileFrame cadastrosAuxiliares();
    static SagresFileFrame lancamentosContabeis();
    static SagresFileFrame empenhosERP();
};

// Values of the PrestacaoContas header, in their order.
struct PrestacaoContas {
    QString codigoUnidGestora;
    QString nomeUnidGestora;
    QString cpfContador; // digits only
    QString cpfGestor;   // digits only
    QString anoReferencia;
    QString mesReferencia; // "01" to "12"
};

// Streams one SAGRES document to a temporary file beside its final name; the
// file appears under that name only when commit() succeeds, so a stop or a
// failure (a full disk included) never leaves a truncated file behind. Two
// spaces per level, one element per line, UTF-8. Text and attribute values
// lose what XML cannot carry on their way in, so host text never stops a file.
class SagresXmlWriter {
public:
    SagresXmlWriter() = default;
    ~SagresXmlWriter();
    SagresXmlWriter(const SagresXmlWriter &) = delete;
    SagresXmlWriter &operator=(const SagresXmlWriter &) = delete;

    // Opens folder + frame.fileName and writes declaration, root and header.
    bool begin(const QString &folder, const SagresFileFrame &frame, const PrestacaoContas &header,
               QString *error);
    // As begin(), into a buffer (tests, previews).
    void beginBuffer(QByteArray *buffer, const SagresFileFrame &frame, const PrestacaoContas &header);

    void startElement(const QString &qualifiedName);
    void endElement();
    // A child holding text; empty text gives an empty element.
    void textElement(const QString &qualifiedName, const QString &text);
    void attribute(const QString &qualifiedName, const QString &value);

    // Closes the root and moves the file to its final name; *error names the
    // file and the cause when that cannot be done.
    bool commit(QString *error);
    // A write to the file failed already; commit() will refuse.
    bool failed() const;
    QString errorMessage() const;
    // Drops the temporary file; the final name is left as it was.
    void cancel();

    bool isOpen() const { return m_writer != nullptr; }
    const SagresFileFrame &frame() const { return m_frame; }

private:
    void writeFrame(const PrestacaoContas &header);

    SagresFileFrame m_frame;
    std::unique_ptr<CheckedFile> m_file;
    std::unique_ptr<QXmlStreamWriter> m_writer;
    class QBuffer *m_buffer = nullptr;
};
