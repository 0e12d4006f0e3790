/*
 * Four fuzz targets each take raw input bytes and return an empty string when every property
 * holds, or a message naming the first one broken; byName picks a target by name. dataPacket reads
 * the bytes as a packet, writes it, reads that back and checks that a second writing gives the
 * same bytes. iniAndPaths writes the input as ZELT.INI and checks two things: IniFile keeps
 * unchanged keys across a save, and path resolution never gives both a path and an error.
 * courtTables writes the input under each table's file name and compares what CourtTables loads
 * with what DataPacket reads. xmlText decodes the input three ways and checks the cleaning and
 * text rules and a round trip through SagresXmlWriter, and the file-based targets share one
 * scratch folder per process, emptied for each input.
 */
#include "FuzzEntries.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "config/HostEnvironment.h"
#include "config/IniFile.h"
#include "config/PathResolver.h"
#include "data/DataPacket.h"
#include "base/XmlText.h"
#include "court/CourtTables.h"
#include "export/SagresXml.h"
#include "court/ValueForms.h"

namespace fuzzentry {

namespace {

QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// One scratch folder per process, emptied for each input: the readers under
// test take paths, and a file left by one input must not feed the next.
QString scratchFolder()
{
    // Static: created on the first call with the XXXXXX part made unique, and removed with its
    // contents at process exit.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/sagres-fuzz-XXXXXX"));
    return dir.path();
}

QString freshFolder(const QString &name)
{
    // Removed and made again, so nothing written for an earlier input remains.
    QDir folder(scratchFolder() + QLatin1Char('/') + name);
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    return folder.path();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when every byte is written; an empty input counts as written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Where two writings part, with some bytes of each.
QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    // i stops at the first differing byte, or at the shorter length when one input is a prefix of
    // the other. The window starts up to 60 bytes before it: for abcx and abcy, i is 3 and from is
    // 0. Percent-encoding leaves the listed characters readable and escapes the rest, so the
    // message stays printable.
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    const qsizetype from = qMax<qsizetype>(0, i - 60);
    return QStringLiteral("at byte %1: \"%2\" / \"%3\"")
        .arg(i)
        .arg(QString::fromLatin1(a.mid(from, 120).toPercentEncoding(" <>=\"/:.,-_")),
             QString::fromLatin1(b.mid(from, 120).toPercentEncoding(" <>=\"/:.,-_")));
}

QString describe(const DataPacket &p)
{
    return QStringLiteral("%1 fields, %2 rows").arg(p.fields.size()).arg(p.rows.size());
}

} // namespace

QString dataPacket(const uint8_t *data, size_t size)
{
    const QByteArray input = bytesOf(data, size);
    DataPacket packet;
    QString error;
    // A refused input must come with a message and must leave the packet with no fields and no
    // rows.
    if (!packet.loadFromData(input, &error)) {
        if (error.isEmpty())
            return QStringLiteral("a refused packet gave no message");
        if (!packet.fields.isEmpty() || !packet.rows.isEmpty())
            return QStringLiteral("a refused packet changed the packet");
        return QString();
    }
    for (const auto &row : packet.rows)
        if (row.size() != packet.fields.size())
            return QStringLiteral("a row has %1 values for %2 fields").arg(row.size()).arg(packet.fields.size());
    for (const auto &field : packet.fields)
        if (packet.fieldIndex(field.name) < 0)
            return QStringLiteral("field %1 is not found by its own name").arg(field.name);

    // What was read is written again, and what is written reads back to the
    // same bytes.
    const QByteArray written = packet.toXml();
    // toXml takes no error argument, so save is called on a fresh file only to get error text for
    // the message.
    if (written.isEmpty()) {
        packet.save(freshFolder(QStringLiteral("packet")) + QStringLiteral("/p.xml"), &error);
        return QStringLiteral("a packet that was read cannot be written (%1): %2").arg(describe(packet), error);
    }
    DataPacket again;
    if (!again.loadFromData(written, &error))
        return QStringLiteral("the packet written does not read back: ") + error;
    if (again.fields.size() != packet.fields.size() || again.rows.size() != packet.rows.size())
        return QStringLiteral("read back as %1 instead of %2").arg(describe(again), describe(packet));
    const QByteArray rewritten = again.toXml();
    // The property is a fixed point: the second writing must equal the first, not the input, which
    // may be laid out differently.
    if (rewritten != written)
        return QStringLiteral("written twice, the bytes differ ") + firstDifference(written, rewritten);
    return QString();
}

QString iniAndPaths(const uint8_t *data, size_t size)
{
    const QByteArray input = bytesOf(data, size);
    const QString program = freshFolder(QStringLiteral("program"));
    const QString appData = freshFolder(QStringLiteral("appdata"));
    // A failed write counts as passing.
    if (!writeAll(program + QStringLiteral("/ZELT.INI"), input))
        return QString(); // nothing to test without the file

    static const QStringList keys = {
        QStringLiteral("Ano"), QStringLiteral("Servidor"), QStringLiteral("ServidorTABDEF"),
        QStringLiteral("SO_Servidor"), QStringLiteral("Caminho_Base_Dados"), QStringLiteral("Diretorio_Servidor"),
        QStringLiteral("Caminho_Base_Dados_TABDEF"), QStringLiteral("Diretorio_Servidor_TABDEF"),
        QStringLiteral("TERMINAL_SERVICES"), QStringLiteral("FILETESTE2014")};
    static const QStringList sections = {QStringLiteral("ZELT"), QStringLiteral("PATH")};

    // The same values after a save that changed one other key.
    {
        IniFile ini(program + QStringLiteral("/ZELT.INI"));
        QStringList before;
        for (const QString &s : sections)
            for (const QString &k : keys)
                before << ini.value(s, k, QStringLiteral("<none>"));
        // The change goes to a copy, which leaves the input's ZELT.INI in place for the path
        // checks below; only PATH/FILETESTE2014 may differ afterwards.
        const QString set = QStringLiteral("C:\\Validador\\Coletor.bat");
        const QString copy = program + QStringLiteral("/COPY.INI");
        QFile::copy(program + QStringLiteral("/ZELT.INI"), copy);
        IniFile saved(copy);
        saved.setValue(QStringLiteral("PATH"), QStringLiteral("FILETESTE2014"), set);
        QString error;
        // A failed save is not a finding; values are compared only after a successful save.
        if (saved.save(&error)) {
            IniFile reread(copy);
            // i walks the before list in the same nested order that filled it.
            int i = 0;
            for (const QString &s : sections)
                for (const QString &k : keys) {
                    const QString now = reread.value(s, k, QStringLiteral("<none>"));
                    const QString expected = s == QLatin1String("PATH") && k == QLatin1String("FILETESTE2014")
                                                 ? set
                                                 : before.at(i);
                    if (now != expected)
                        return QStringLiteral("[%1] %2 was \"%3\", reads \"%4\" after a save")
                            .arg(s, k, expected, now);
                    ++i;
                }
        }
        // Removed whether or not the save worked.
        QFile::remove(copy);
    }

    static const QStringList codes = {
        QStringLiteral("D"),   QStringLiteral("B"),    QStringLiteral("TD"),   QStringLiteral("TB"),
        QStringLiteral("BK"),  QStringLiteral("BKA"),  QStringLiteral("BKT"),  QStringLiteral("AP"),
        QStringLiteral("EXE"), QStringLiteral("DA"),   QStringLiteral("DA3"),  QStringLiteral("BA"),
        QStringLiteral("BA2"), QStringLiteral("B2A"),  QStringLiteral("B4A"),  QStringLiteral("DA99999999999"),
        QStringLiteral("ba7"), QStringLiteral("XYZ"),  QStringLiteral("BKAD"), QStringLiteral("BKAB"),
        QStringLiteral("TPD"), QStringLiteral("TPB"),  QStringLiteral("DE"),   QStringLiteral("DI"),
        QStringLiteral("RTM")};
    // A Windows layout ("\" on this computer) creates no folder, so the
    // codes that ensure a folder cannot make one wherever the input points.
    HostEnvironment env;
    env.programFolder = program;
    env.appData = appData;
    env.clientSeparator = QStringLiteral("\\");
    for (const QString &code : codes) {
        // The property checked for each code: a failed result carries no path.
        const PathResult r = resolvePath(env, code);
        if (!r.ok() && !r.path.isEmpty())
            return QStringLiteral("code %1 gave a path and an error").arg(code);
    }
    // With the platform's separator, some of the codes that create no folder.
    env.clientSeparator = QStringLiteral("/");
    for (const QString &code : {QStringLiteral("D"), QStringLiteral("TD"), QStringLiteral("TB"),
                                QStringLiteral("EXE"), QStringLiteral("BA2"), QStringLiteral("XYZ")}) {
        const PathResult r = resolvePath(env, code);
        if (!r.ok() && !r.path.isEmpty())
            return QStringLiteral("code %1 gave a path and an error").arg(code);
    }
    // ZELT.INI was written into the program folder above, so the path returned must name an
    // existing file.
    const QString ini = zeltIniPath(env);
    if (!QFile::exists(ini))
        return QStringLiteral("the INI path names no file: ") + ini;
    return QString();
}

QString courtTables(const uint8_t *data, size_t size)
{
    const QByteArray input = bytesOf(data, size);
    const QString folder = freshFolder(QStringLiteral("tabdef"));
    // The same bytes under each table's name, in a letter case of their own.
    const QString names[CourtTables::TableCount] = {
        CourtTables::fileName(CourtTables::Sub), CourtTables::fileName(CourtTables::Fonte).toLower(),
        QStringLiteral("Vuvud_Codigo_Aplicacao_2014.xml")};
    // Any failed write ends this input as passing.
    for (const QString &name : names)
        if (!writeAll(folder + QLatin1Char('/') + name, input))
            return QString();

    CourtTables tables;
    QString error;
    // A failed load must explain itself. A load may also succeed for some tables only, which the
    // loop below allows by skipping the tables that has() rejects.
    const bool all = tables.loadAll(folder, &error);
    if (!all && error.isEmpty())
        return QStringLiteral("a damaged table gave no message");

    DataPacket packet;
    // DataPacket reads the same bytes on its own; every table that did load must match it in row
    // count and contain each of its rows.
    const bool readable = packet.loadFromData(input, nullptr);
    for (int t = 0; t < CourtTables::TableCount; ++t) {
        const auto table = CourtTables::Table(t);
        if (!tables.has(table))
            continue;
        if (!readable)
            return QStringLiteral("table %1 loaded from bytes the packet reader refuses").arg(t);
        if (tables.rowCount(table) != packet.rows.size())
            return QStringLiteral("table %1 has %2 rows, the packet %3")
                .arg(t)
                .arg(tables.rowCount(table))
                .arg(packet.rows.size());
        for (int r = 0; r < packet.rows.size(); ++r) {
            // Sub rows are looked up by ELEMENTO and SUB, Fonte rows by CODIGO, and every other
            // table by CODIGO through containsAplicacao.
            const bool found =
                table == CourtTables::Sub
                    ? tables.containsSub(packet.value(r, QStringLiteral("ELEMENTO")).toString(),
                                         packet.value(r, QStringLiteral("SUB")).toString())
                    : table == CourtTables::Fonte
                          ? tables.containsFonte(packet.value(r, QStringLiteral("CODIGO")).toString())
                          : tables.containsAplicacao(packet.value(r, QStringLiteral("CODIGO")).toString());
            if (!found)
                return QStringLiteral("row %1 of table %2 is not found").arg(r).arg(t);
        }
    }
    return QString();
}

namespace {

// Is clean what cleaning keeps of text, in order?
bool isSubsequence(const QString &clean, const QString &text)
{
    // Greedy scan: each character of clean is matched at the next equal character of text. For
    // clean ac and text abc, a matches at 0, b is skipped and c matches at 2, giving true. For ca,
    // c matches at 2 and no a follows, giving false.
    qsizetype j = 0;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        while (j < text.size() && text.at(j) != clean.at(i))
            ++j;
        if (j == text.size())
            return false;
        ++j;
    }
    return true;
}

QString checkCleaning(const QString &text)
{
    // Cleaning must give carriable text, change nothing when repeated, leave already carriable
    // text exactly as it was, and only drop characters.
    const QString clean = xmlCarriableText(text);
    if (!isXmlCarriable(clean))
        return QStringLiteral("cleaned text is not carriable");
    if (xmlCarriableText(clean) != clean)
        return QStringLiteral("cleaning twice changes the text");
    if (isXmlCarriable(text) != (clean == text))
        return QStringLiteral("isXmlCarriable disagrees with the cleaning");
    if (!isSubsequence(clean, text))
        return QStringLiteral("cleaning added or reordered characters");

    // The text rule of the SAGRES text elements: what it gives is carriable,
    // holds no control character and is what the read-back accepts.
    const QString court = sagresText(text);
    if (!isXmlCarriable(court))
        return QStringLiteral("text rule leaves what XML cannot carry");
    // 0x20 is the first non-control ASCII code, so this also refuses tab, CR and LF.
    for (const QChar c : court)
        if (c.unicode() < 0x20)
            return QStringLiteral("text rule leaves a control character");
    if (!isSagresText(court))
        return QStringLiteral("text rule refuses its own text");
    // The limit is the first character's code modulo 64, so 0 to 63: a first character U+0041
    // gives 1, and empty text gives 0.
    const int limit = text.isEmpty() ? 0 : int(text.at(0).unicode() % 64);
    if (!isSagresText(sagresText(text, limit)) || sagresText(text, limit).size() > limit)
        return QStringLiteral("text rule cut to a length is refused or too long");

    // The file writer takes any host text, and the file reads back whole.
    QByteArray buffer;
    {
        // The same text goes into the header, an attribute and three elements. commit's result is
        // not checked; the read-back below is the test.
        SagresXmlWriter writer;
        PrestacaoContas header;
        header.nomeUnidGestora = text;
        writer.beginBuffer(&buffer, SagresFileFrame::cadastrosAuxiliares(), header);
        writer.startElement(QStringLiteral("Item"));
        writer.attribute(QStringLiteral("nome"), text);
        writer.textElement(QStringLiteral("texto"), text);
        writer.textElement(QStringLiteral("limpo"), cleanText(text));
        writer.textElement(QStringLiteral("regra"), court);
        writer.endElement();
        QString error;
        writer.commit(&error);
    }
    QXmlStreamReader reader(buffer);
    QString readText, readAttribute, readRule;
    QString *into = nullptr;
    // into points at the string that collects the current element's characters. It is reset at
    // every start and end element, so only texto and regra are collected, and += joins text that
    // the reader delivers in several pieces.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Item"))
            readAttribute = reader.attributes().value(QStringLiteral("nome")).toString();
        if (reader.isStartElement())
            into = reader.name() == QLatin1String("texto") ? &readText
                   : reader.name() == QLatin1String("regra") ? &readRule
                                                             : nullptr;
        if (reader.isCharacters() && into)
            *into += reader.text();
        if (reader.isEndElement())
            into = nullptr;
    }
    if (reader.hasError())
        return QStringLiteral("the file written does not read: ") + reader.errorString();
    // Compared exactly: the text rule leaves no character below 0x20, so there is no line end to
    // normalise.
    if (readRule != court)
        return QStringLiteral("text under the text rule reads back otherwise");
    // The reader gives a line end as LF; an escaped CR would come back.
    QString expectedText = clean;
    // The expected text is the cleaned text, not the input. Both sides turn CRLF and a lone CR
    // into LF, so a\r\nb\rc becomes a\nb\nc.
    expectedText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString gotText = readText;
    gotText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (gotText != expectedText)
        return QStringLiteral("text element reads back otherwise");
    QString expectedAttribute = clean;
    QString gotAttribute = readAttribute;
    // XML attribute-value normalisation reads CR, LF and tab back as spaces. Both sides therefore
    // collapse CRLF to one character and then map those three to a space, so a\r\nb becomes a b.
    for (QString *s : {&expectedAttribute, &gotAttribute}) {
        s->replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (QChar &c : *s)
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
                c = QLatin1Char(' ');
    }
    if (gotAttribute != expectedAttribute)
        return QStringLiteral("attribute reads back otherwise");

    // The other text forms of the writers: no crash, no undefined behaviour.
    const int width = text.isEmpty() ? 0 : int(text.at(0).unicode() % 40);
    removeAccents(text);
    onlyDigits(text);
    removeLineBreaks(text);
    zeroPadLeft(text, width);
    codeForm(text, width);
    numberForm(text, width);
    amountForm(text, width);
    padRight(text, width);
    bool ok = false;
    decimalForm(text, width % 8, &ok);
    integerText(QVariant(text), &ok);
    numberText(QVariant(text), &ok);
    moneyText(QVariant(text));
    return QString();
}

} // namespace

QString xmlText(const uint8_t *data, size_t size)
{
    const QByteArray input = bytesOf(data, size);
    // Host text reaches the writers from the database as UTF-16; raw code
    // units give lone surrogates and every control too.
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        units[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));
    // The first problem found over the three decodings is returned.
    for (const QString &text : {units, QString::fromUtf8(input), QString::fromLatin1(input)}) {
        const QString problem = checkCleaning(text);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

// An unknown name gives nullptr, which the caller must test before calling.
Entry byName(const QString &name)
{
    if (name == QLatin1String("datapacket"))
        return dataPacket;
    if (name == QLatin1String("ini"))
        return iniAndPaths;
    if (name == QLatin1String("courttables"))
        return courtTables;
    if (name == QLatin1String("xmltext"))
        return xmlText;
    return nullptr;
}

} // namespace fuzzentry
