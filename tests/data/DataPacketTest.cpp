/*
 * Tests that DataPacket saves and loads its XML packet format: a full round trip over every column
 * type, the exact bytes written, files in several encodings and loose layouts, and the errors for
 * malformed input or unwritable values. Each test builds a packet through its public fields and
 * rows, then writes or parses it with save, load or loadFromData and compares the result field by
 * field. Tests that write files do so inside a TestDir. A failed load is expected to name the file
 * and the position and to leave the packet untouched.
 */
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/DataPacket.h"

namespace {

// Converts to std::string so gtest can print QStrings in failure messages.
std::string str(const QString &s)
{
    return s.toStdString();
}

// Builds a column description in one expression; width 0 and an empty subtype are the defaults,
// and the layout test expects them to produce no WIDTH or SUBTYPE attribute.
DataPacketField field(const QString &name, const QString &type, int width = 0, const QString &subtype = {})
{
    DataPacketField f;
    f.name = name;
    f.type = type;
    f.width = width;
    f.subtype = subtype;
    return f;
}

// Header of a packet with one text column DESCRICAO, as real packets are written: one line, no encoding.
QByteArray oneColumnPacket(const QByteArray &declaration, const QByteArray &value)
{
    // The value is spliced in raw, without escaping, so each case controls the exact bytes the
    // loader sees, including ones that are not UTF-8.
    return declaration
        + "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"DESCRICAO\" fieldtype=\"string\" "
          "WIDTH=\"256\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW DESCRICAO=\""
        + value + "\"/></ROWDATA></DATAPACKET>";
}

} // namespace

// Fills one row per sample text plus a final all-null row, saves, reloads into a fresh packet, and
// checks every field attribute and every value for equal type and value, so a lossy conversion in
// either direction fails here.
TEST(DataPacket, RoundTripOfEveryTypeWithNullsAndAwkwardText)
{
    DataPacket p;
    p.fields = {
        field("TXT", "string", 300),   field("FIX", "fixed", 1),     field("WIDE", "string.uni", 40),
        field("N2", "i2"),             field("N4", "i4"),            field("N8", "i8"),
        field("VALOR", "r8", 0, "Money"), field("BCD", "fixed", 15), field("FMT", "fixedFMT", 20),
        field("DIA", "date"),          field("MOMENTO", "dateTime"), field("HORA", "time"),
        field("ATIVO", "boolean"),     field("OBS", "bin.hex", 0, "Text"), field("IMG", "bin.hex", 0, "Binary"),
    };
    p.fields[0].required = true;
    p.fields[7].decimals = 2; // a "fixed" column with decimals is a number
    // FMT gets four decimals with hasDecimals set; after reload only decimals is compared, not
    // hasDecimals.
    p.fields[8].decimals = 4;
    p.fields[8].hasDecimals = true;

    // The texts cover non-ASCII letters, XML special characters, CR, LF, tab and runs of spaces, a
    // 300-character value at the TXT width with escapable characters in the middle, a character
    // outside the BMP, and the empty string.
    const QList<QString> texts = {
        QString::fromUtf8("Ação, pão, ÇÃO, é, ü, € e “aspas curvas”"),
        QStringLiteral("\"aspas\" e 'apóstrofo' & <tag> >"),
        QStringLiteral("linha1\r\nlinha2\nlinha3\r\ttab  dois espaços "),
        QString(300, QLatin1Char('x')).replace(150, 3, QString::fromUtf8("çã&")),
        QString::fromUtf8("emoji \U0001F600 fim"),
        QString(), // empty text is not null
    };
    for (const QString &t : texts) {
        // appendRow returns the new row's index, which also drives the alternating value in ATIVO.
        const int r = p.appendRow();
        // The values sit at the edges of each type: the lowest i2, the highest i4, an i8 beyond
        // what a double holds exactly, a sum with no exact binary form, a UTC timestamp with
        // milliseconds, and binary holding a zero byte, so any text conversion that loses
        // precision shows up.
        p.rows[r] = {t,
                     QStringLiteral("E"),
                     t,
                     -32768,
                     2147483647,
                     qint64(-9007199254740993LL),
                     0.1 + 0.2,
                     1234567890123.45,
                     -0.0001,
                     QDate(2014, 2, 28),
                     QDateTime(QDate(2014, 10, 19), QTime(0, 0, 1, 7), Qt::UTC),
                     QTime(23, 59, 58, 999),
                     r % 2 == 0,
                     t,
                     QByteArray("\x00\x01\xFF bin", 7)};
    }
    // Its cells must come back as invalid QVariants, which the comparison loop checks separately
    // from typed values.
    p.appendRow(); // every value null

    TestDir dir;
    const QString path = dir.file("LOG_ERROS.XML");
    QString error;
    // The streamed error is printed only on failure, giving the reason from save.
    ASSERT_TRUE(p.save(path, &error)) << str(error);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The raw file is checked as well: the declaration, and quotes, ampersand and angle brackets
    // escaped while the apostrophe stays literal.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>"));
    // CR and LF must be character references, because an XML parser normalises literal line breaks
    // in attribute values to spaces on reload.
    EXPECT_TRUE(bytes.contains("linha1&#13;&#10;linha2&#10;"));
    EXPECT_TRUE(bytes.contains("&quot;aspas&quot; e 'apóstrofo' &amp; &lt;tag&gt;"));

    DataPacket q;
    ASSERT_TRUE(q.load(path, &error)) << str(error);
    ASSERT_EQ(q.fields.size(), p.fields.size());
    for (int i = 0; i < p.fields.size(); ++i) {
        SCOPED_TRACE(str(p.fields[i].name));
        EXPECT_EQ(q.fields[i].name, p.fields[i].name);
        EXPECT_EQ(q.fields[i].type, p.fields[i].type);
        EXPECT_EQ(q.fields[i].width, p.fields[i].width);
        EXPECT_EQ(q.fields[i].subtype, p.fields[i].subtype);
        EXPECT_EQ(q.fields[i].required, p.fields[i].required);
        EXPECT_EQ(q.fields[i].decimals, p.fields[i].decimals);
    }
    ASSERT_EQ(q.rows.size(), p.rows.size());
    for (int r = 0; r < p.rows.size(); ++r) {
        for (int i = 0; i < p.fields.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "row " << r << " field " << str(p.fields[i].name));
            const QVariant &expected = p.rows[r][i];
            const QVariant &actual = q.rows[r][i];
            // A null written out must stay null; for it a type comparison means nothing, hence the
            // early continue.
            if (!expected.isValid()) {
                EXPECT_FALSE(actual.isValid());
                continue;
            }
            // Each value comes back with the type it was given.
            EXPECT_EQ(actual.metaType(), expected.metaType()) << actual.typeName() << " vs " << expected.typeName();
            // Equal value and equal metaType together mean, for example, that the i8 value must
            // come back as qint64, not as an int or a double.
            EXPECT_EQ(actual, expected) << str(actual.toString()) << " vs " << str(expected.toString());
        }
    }
    // value looks columns up by name regardless of case, so "txt" finds TXT; row 3 holds the
    // 300-character text, whose length must survive escaping.
    EXPECT_EQ(q.value(3, "txt").toString().size(), 300);
    // Comparing with == rather than a tolerance checks that the r8 writer emits enough digits to
    // reproduce the exact double.
    EXPECT_EQ(q.value(0, "valor").toDouble(), 0.1 + 0.2); // exact, not just close
    // Row 5 holds the empty QString: it must reload as a valid empty string, distinct from the
    // null row after it.
    EXPECT_TRUE(q.value(5, "TXT").toString().isEmpty());
    EXPECT_TRUE(q.value(5, "TXT").isValid());
}

// The layout written, byte for byte: one FIELD per column with its type
// tokens, one ROW per row whose attributes carry the values, nulls left out.
TEST(DataPacket, WritesThePacketLayout)
{
    DataPacket p;
    p.fields = {field("SEQ", "i4"),
                field("TIPO", "string", 60),
                field("VALOR", "r8", 0, "Money"),
                field("BCD", "fixed", 15),
                field("DIA", "date"),
                field("MOMENTO", "dateTime"),
                field("ATIVO", "boolean"),
                field("OBS", "bin.hex", 0, "Text"),
                field("IMG", "bin.hex", 0, "Binary")};
    p.fields[0].required = true;
    p.fields[3].decimals = 2;
    // The second row is shorter than the field list and mixes nulls with an empty string, a
    // negative r8 and false; the expected output shows nulls and cells past the row's end omitted,
    // while the empty string is still written.
    p.rows = {{7, QString::fromUtf8("Ação & <tag> \"x\" 'y'"), 1234.5, 10, QDate(2014, 3, 31),
               QDateTime(QDate(2014, 10, 19), QTime(8, 5, 1, 7), Qt::UTC), true,
               QStringLiteral("linha1\r\nlinha2\ttab"), QByteArray("\x00\xFF", 2)},
              {QVariant(), QStringLiteral(""), -0.25, QVariant(), QVariant(), QVariant(), false}};
    // FIELD attributes follow the order shown; BCD's integer 10 is written as "10.00" from its two
    // decimals, DIA as digits without separators, MOMENTO with T and the milliseconds after the
    // seconds, and booleans in capitals.
    const QByteArray expected = "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                                "<DATAPACKET Version=\"2.0\">\n"
                                "<METADATA>\n"
                                "<FIELDS>\n"
                                "<FIELD attrname=\"SEQ\" fieldtype=\"i4\" required=\"true\"/>\n"
                                "<FIELD attrname=\"TIPO\" fieldtype=\"string\" WIDTH=\"60\"/>\n"
                                "<FIELD attrname=\"VALOR\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>\n"
                                "<FIELD attrname=\"BCD\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"15\"/>\n"
                                "<FIELD attrname=\"DIA\" fieldtype=\"date\"/>\n"
                                "<FIELD attrname=\"MOMENTO\" fieldtype=\"dateTime\"/>\n"
                                "<FIELD attrname=\"ATIVO\" fieldtype=\"boolean\"/>\n"
                                "<FIELD attrname=\"OBS\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>\n"
                                "<FIELD attrname=\"IMG\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>\n"
                                "</FIELDS>\n"
                                "</METADATA>\n"
                                "<ROWDATA>\n"
                                "<ROW SEQ=\"7\" TIPO=\"A\xC3\xA7\xC3\xA3o &amp; &lt;tag&gt; &quot;x&quot; 'y'\" VALOR=\"1234.5\" "
                                "BCD=\"10.00\" DIA=\"20140331\" MOMENTO=\"20141019T08:05:01007\" ATIVO=\"TRUE\" "
                                "OBS=\"linha1&#13;&#10;linha2&#9;tab\" IMG=\"AP8=\"/>\n"
                                "<ROW TIPO=\"\" VALOR=\"-0.25\" ATIVO=\"FALSE\"/>\n"
                                "</ROWDATA>\n"
                                "</DATAPACKET>\n";
    TestDir dir;
    QString error;
    ASSERT_TRUE(p.save(dir.file("LOG_ERROS.XML"), &error)) << str(error);
    QFile f(dir.file("LOG_ERROS.XML"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing as std::string makes gtest print both whole files on a mismatch.
    EXPECT_EQ(f.readAll().toStdString(), expected.toStdString());
}

// Each case carries the same text in one encoding, with or without a declaration or BOM, and every
// one must decode to the same QString, so undeclared files are expected to be recognised from
// their bytes.
TEST(DataPacket, ReadsEncodingsOfRealFiles)
{
    const QString expected = QString::fromUtf8("Aplicação € “Ã”");
    // The ISO-8859-1 case reuses these bytes and still expects the same text, which contains the
    // euro sign, so that declaration must be read with the windows-1252 table.
    const QByteArray cp1252 = "Aplica\xE7\xE3o \x80 \x93\xC3\x94";
    const QByteArray utf8 = expected.toUtf8();
    // Trailing spaces after the declaration are part of the tolerated layout.
    const QByteArray plainDecl = "<?xml version=\"1.0\" standalone=\"yes\"?>  ";
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"windows-1252 without declaration", oneColumnPacket(plainDecl, cp1252)},
        {"windows-1252 without any xml declaration", oneColumnPacket("", cp1252)},
        {"utf-8 declared", oneColumnPacket("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n", utf8)},
        {"utf-8 undeclared", oneColumnPacket(plainDecl, utf8)},
        {"utf-8 with BOM", "\xEF\xBB\xBF" + oneColumnPacket(plainDecl, utf8)},
        {"windows-1252 declared", oneColumnPacket("<?xml version='1.0' encoding='windows-1252'?>", cp1252)},
        {"iso-8859-1 declared", oneColumnPacket("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n", cp1252)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataPacket p;
        QString error;
        ASSERT_TRUE(p.loadFromData(c.bytes, &error, "VUVUD_FONTE_RECURSO_2014.XML")) << str(error);
        ASSERT_EQ(p.rows.size(), 1);
        EXPECT_EQ(p.value(0, "DESCRICAO").toString(), expected);
    }
}

// Real files vary attribute order, use CRLF and indentation, and add unknown attributes, PARAM
// children, PARAMS, INDEXDEFS, row states, unknown columns, non-empty ROW elements and foreign
// elements; the loader must skip all of these and keep the declared columns.
TEST(DataPacket, ToleratesLayoutOfRealFiles)
{
    const QByteArray bytes =
        "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
        "<DATAPACKET Version=\"2.0\">\r\n"
        "  <METADATA>\r\n"
        "    <FIELDS>\r\n"
        "      <FIELD WIDTH=\"25\" fieldtype=\"fixed\" attrname=\"CODIGO\" fieldname=\"Código\" "
        "readonly=\"true\"/>\r\n"
        "      <FIELD fieldtype=\"string\" attrname=\"DESCRICAO\" required=\"true\">"
        "<PARAM Name=\"x\" Value=\"1\"/></FIELD>\r\n"
        "      <FIELD attrname=\"SEQ\" fieldtype=\"i4\" Extra=\"?\"/>\r\n"
        "    </FIELDS>\r\n"
        "    <PARAMS CHANGE_LOG=\"1 0 4\" LCID=\"1046\"/>\r\n"
        "    <INDEXDEFS/>\r\n"
        "  </METADATA>\r\n"
        "  <ROWDATA>\r\n"
        "    <ROW RowState=\"4\" DESCRICAO=\"Recursos ordin\xE1rios\" CODIGO=\"001\" Desconhecido=\"z\"/>\r\n"
        "    <ROW CODIGO=\"002\"></ROW>\r\n"
        "    <OUTRO/>\r\n"
        "  </ROWDATA>\r\n"
        "</DATAPACKET>\r\n";
    DataPacket p;
    QString error;
    ASSERT_TRUE(p.loadFromData(bytes, &error)) << str(error);
    ASSERT_EQ(p.fields.size(), 3);
    EXPECT_EQ(p.fields[0].name, "CODIGO");
    EXPECT_EQ(p.fields[0].type, "fixed");
    EXPECT_EQ(p.fields[0].width, 25);
    // A FIELD without WIDTH reads as width 0.
    EXPECT_EQ(p.fields[1].width, 0);
    EXPECT_TRUE(p.fields[1].required);
    EXPECT_FALSE(p.fields[0].required);
    EXPECT_EQ(p.fieldIndex("descricao"), 1);
    // RowState is a ROW attribute, not a column, so it must not become one.
    EXPECT_EQ(p.fieldIndex("RowState"), -1);
    ASSERT_EQ(p.rows.size(), 2);
    EXPECT_EQ(p.value(0, "codigo"), QVariant(QStringLiteral("001")));
    EXPECT_EQ(p.value(0, "Descricao").toString(), QString::fromUtf8("Recursos ordinários"));
    // A column absent from a ROW, and below a row index past the end, both give an invalid
    // QVariant rather than failing.
    EXPECT_FALSE(p.value(0, "SEQ").isValid());
    EXPECT_FALSE(p.value(1, "DESCRICAO").isValid());
    EXPECT_FALSE(p.value(7, "CODIGO").isValid());

    const QByteArray empty = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
                             "<FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA>"
                             "<ROWDATA/></DATAPACKET>";
    // Loading again replaces fields and rows: after the three-column load, an empty ROWDATA leaves
    // one field and no rows.
    ASSERT_TRUE(p.loadFromData(empty, &error)) << str(error);
    EXPECT_EQ(p.fields.size(), 1);
    EXPECT_TRUE(p.rows.isEmpty());
}

// Each case is written to a file and loaded; the error must start with the path and the position
// in Portuguese ("linha N,") and contain the case's detail, and the preloaded contents must
// survive.
TEST(DataPacket, MalformedInputGivesFileAndPlace)
{
    // Anything appended to head starts on the line after its last row, which is the position most
    // cases expect.
    const QByteArray head = "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                            "<DATAPACKET Version=\"2.0\">\n"
                            "<METADATA><FIELDS>\n"
                            "<FIELD attrname=\"SEQ\" fieldtype=\"i4\"/>\n"
                            "<FIELD attrname=\"DIA\" fieldtype=\"date\"/>\n"
                            "</FIELDS></METADATA>\n"
                            "<ROWDATA>\n"
                            "<ROW SEQ=\"1\" DIA=\"20140131\"/>\n"; // line 8
    const QByteArray tail = "</ROWDATA>\n</DATAPACKET>\n";
    // A value error names the value, the field with its type, and the row counted from 1, so the
    // appended ROW is registro 2; an unknown encoding is reported by its name in lower case.
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *place;
        const char *detail;
    } cases[] = {
        {"empty file", "", "linha 1,", "arquivo vazio"},
        {"truncated", head + "<ROW SEQ=\"2\" DI", "linha 9,", ""},
        {"missing end tags", head, "linha 9,", ""},
        {"wrong root", "<?xml version=\"1.0\"?>\n<TABELA><ROW/></TABELA>", "linha 2,", "DATAPACKET"},
        {"not xml", "isto não é xml", "linha 1,", ""},
        {"bad integer", head + "<ROW SEQ=\"abc\" DIA=\"20140131\"/>\n" + tail, "linha 9,",
         "\"abc\" inválido para o campo SEQ (i4) no registro 2"},
        {"bad date", head + "\n<ROW SEQ=\"3\" DIA=\"20141340\"/>\n" + tail, "linha 10,",
         "campo DIA (date) no registro 2"},
        {"field without name",
         "<DATAPACKET><METADATA><FIELDS>\n<FIELD fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>", "linha 2,",
         "attrname"},
        {"no metadata", "<DATAPACKET>\n<ROWDATA/>\n</DATAPACKET>", "linha 2,", "METADATA"},
        {"mismatched tags", head + "</ROW>\n" + tail, "linha 9,", ""},
        {"declared utf-8, other bytes", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAPACKET a=\"\xE7\"/>",
         "linha 2, coluna 16", "UTF-8"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"EBCDIC-X\"?><DATAPACKET/>", "linha 1,", "ebcdic-x"},
    };
    TestDir dir;
    const QString path = dir.file("LOG_ERROS.XML");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The inner block closes the file so load reads the full content.
            f.write(c.bytes);
        }
        DataPacket p;
        // Preloaded content that every failed load must leave in place.
        p.fields = {field("KEEP", "string", 5)};
        p.rows = {{QStringLiteral("kept")}};
        QString error;
        EXPECT_FALSE(p.load(path, &error));
        EXPECT_TRUE(error.startsWith(path + ": " + c.place)) << str(error);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.detail))) << str(error);
        // A failed load leaves the packet as it was.
        ASSERT_EQ(p.fields.size(), 1);
        EXPECT_EQ(p.value(0, "KEEP").toString(), "kept");
    }

    DataPacket p;
    QString error;
    // A file that does not exist must also fail, with its name in the error.
    EXPECT_FALSE(p.load(dir.file("FALTA.XML"), &error));
    EXPECT_TRUE(error.contains("FALTA.XML")) << str(error);
}

// Save checks every value against its column type before writing; on failure it must report the
// field and row, toXml must be empty, and no file may be created.
TEST(DataPacket, RefusesToWriteWhatCannotBeReadBack)
{
    struct Case {
        const char *name;
        DataPacketField field;
        QVariant value;
        const char *detail;
    } cases[] = {
        {"text in integer", field("SEQ", "i4"), QStringLiteral("abc"), "campo SEQ (i4) no registro 1"},
        {"fraction in integer", field("SEQ", "i4"), 1.5, "SEQ"},
        {"text in date", field("DIA", "date"), QStringLiteral("ontem"), "DIA"},
        {"bad field name", field("DUAS PALAVRAS", "string", 10), QStringLiteral("x"), "DUAS PALAVRAS"},
    };
    TestDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataPacket p;
        p.fields = {c.field};
        p.rows = {{c.value}};
        QString error;
        EXPECT_FALSE(p.save(dir.file("T.XML"), &error));
        EXPECT_TRUE(error.contains(c.detail)) << str(error);
        EXPECT_TRUE(p.toXml().isEmpty());
        EXPECT_FALSE(QFile::exists(dir.file("T.XML")));
    }

    // Host text XML cannot carry never stops a packet: it is left out.
    DataPacket text;
    text.fields = {field("OBS", "string", 10)};
    // Control characters and NUL are not allowed in XML 1.0 text; after reload only "az!" is
    // expected, so they are dropped instead of failing the save.
    text.rows = {{QStringLiteral("a\x01z") + QChar(0) + QStringLiteral("\x0B!")}};
    QString textError;
    ASSERT_TRUE(text.save(dir.file("OBS.XML"), &textError)) << str(textError);
    DataPacket textBack;
    ASSERT_TRUE(textBack.load(dir.file("OBS.XML"), &textError)) << str(textError);
    EXPECT_EQ(textBack.value(0, "OBS").toString(), "az!");

    DataPacket ok;
    ok.fields = {field("A", "i4")};
    ok.rows = {{QStringLiteral(" 42")}}; // text holding a number is accepted
    QString error;
    // A folder that does not exist makes save fail, and the error names the file.
    EXPECT_FALSE(ok.save(dir.file("nao/existe/T.XML"), &error));
    EXPECT_TRUE(error.contains("T.XML")) << str(error);
    ASSERT_TRUE(ok.save(dir.file("T.XML"), &error)) << str(error);
    DataPacket back;
    ASSERT_TRUE(back.load(dir.file("T.XML"), &error)) << str(error);
    // The text " 42" comes back as the integer 42, so an i4 column accepts and converts numeric
    // text on write.
    EXPECT_EQ(back.value(0, "A"), QVariant(42));
}
