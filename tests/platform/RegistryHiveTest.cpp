// The hive file model: lenient parsing, the kinds of value, and a store
// that keeps every line it does not understand.
#include "platform/RegistryHive.h"

#include "BytePattern.h"

#include <QTest>

namespace {

// The path begins with the root name, because the hive model is asked for full paths. It equals
// the section header HiveWith writes, so a body passed there is found under this key.
const QString kUnit1 = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1");

// Makes a hive with body as the content of one section. The body needs no line end of its own, and
// it may hold a section header, which then opens a further section.
QByteArray HiveWith(const QByteArray &body)
{
    return "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
           + body + "\n\n";
}

// A hive as another program may leave it: comments, a default value, strings
// with escapes, multi-line and typed hex values, a value deletion, a key
// deletion, another root, a line of no known form, and duplicate keys.
const QByteArray kForeignHive = "Windows Registry Editor Version 5.00\n"
                                "\n"
                                "; written by hand\n"
                                "\n"
                                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n"
                                "@=\"default \\\"quoted\\\"\"\n"
                                "\"Path\"=\"C:\\\\Games\\\\\"\n"
                                "\"Multi\"=hex(7):41,00,00,00,42,00,00,00,\\\n"
                                "  00,00\n"
                                "\"Blob\"=hex:01,02,\\\n"
                                "  03\n"
                                "\"Gone\"=-\n"
                                "\"Qword\"=hex(b):01,00,00,00,00,00,00,00\n"
                                "something else entirely\n"
                                "\n"
                                "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\n"
                                "\n"
                                "[HKEY_CURRENT_USER\\Software\\ZEM]\n"
                                "\"Top\"=dword:00000001\n"
                                "\n"
                                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
                                "\"Top\"=dword:00000010\n"
                                "\"Comment\"=\"keep me\"\n"
                                "\"Left\"=dword:00000020\n"
                                "\n";

} // namespace

// Each slot parses its own bytes and then checks the model in two ways: by looking values up, and
// by comparing the serialised text with what went in. No state passes between slots, so their
// order does not matter. A slot with a _data partner runs once for each row.
class TestRegistryHive : public QObject {
    Q_OBJECT
private slots:
    void valueKinds_data();
    void valueKinds();
    void unparseableCountsAsEmpty_data();
    void unparseableCountsAsEmpty();
    void windowsExportInUtf16IsRead();
    void foreignHiveRoundTripsUnchanged();
    void settingKeepsEverythingElse();
    void settingAddsValueKeyAndParents();
    void keysAndNamesAreCaseInsensitive();
    void lastOfDuplicateValuesCounts();
    void valueLeftOpenTakesInNoStoredLine_data();
    void valueLeftOpenTakesInNoStoredLine();
};

// A row holds a raw value line, the name to look up, the expected kind, and the data for the field
// that belongs to that kind. Rows of kind Other carry no data, since valueKinds compares none for
// them.
void TestRegistryHive::valueKinds_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind"); // -1: no such value
    QTest::addColumn<QVariant>("data");

    using K = RegistryHive::Kind;
    // 0x12c is 256 + 2 * 16 + 12 = 300.
    QTest::newRow("dword") << QByteArray("\"Top\"=dword:0000012c") << "Top" << int(K::Dword)
                           << QVariant(300u);
    // Both the type word and the digits may be in upper case. The top bit is set, so the value has
    // to stay unsigned all the way.
    QTest::newRow("dword upper case")
        << QByteArray("\"Top\"=DWORD:FFFFFF85") << "Top" << int(K::Dword) << QVariant(0xFFFFFF85u);
    QTest::newRow("dword blanks around =")
        << QByteArray("\"Top\" = dword:00000001") << "Top" << int(K::Dword) << QVariant(1u);
    // Nine digits: 0x100000000 is one more than 32 bits hold. The value is still found, but as
    // Other, and is not cut down to 0.
    QTest::newRow("dword 2^32") << QByteArray("\"Top\"=dword:100000000") << "Top" << int(K::Other)
                                << QVariant();
    // Read as a plain number this would be 300, but with three digits in place of eight it does
    // not count as a dword.
    QTest::newRow("dword short") << QByteArray("\"Top\"=dword:12c") << "Top" << int(K::Other)
                                 << QVariant();
    // A sign and seven digits also make eight characters, so a check of the length alone would let
    // this through to a number conversion that accepts signs.
    QTest::newRow("dword signed") << QByteArray("\"Top\"=dword:-0000001") << "Top" << int(K::Other)
                                  << QVariant();
    QTest::newRow("dword not hex") << QByteArray("\"Top\"=dword:0000012g") << "Top" << int(K::Other)
                                   << QVariant();
    // The bytes are 300 in little-endian order, yet the typed hex form is not turned into a Dword.
    QTest::newRow("dword as hex(4)")
        << QByteArray("\"Top\"=hex(4):2c,01,00,00") << "Top" << int(K::Other) << QVariant();
    // The file holds a\"b\\c between the quotes. Each backslash stands for the character after it,
    // which leaves the five characters a"b\c.
    QTest::newRow("text") << QByteArray("\"Name\"=\"a\\\"b\\\\c\"") << "Name" << int(K::Sz)
                          << QVariant(QStringLiteral("a\"b\\c"));
    QTest::newRow("text utf-8") << QByteArray("\"Name\"=\"人物\"") << "Name" << int(K::Sz)
                                << QVariant(QStringLiteral("人物"));
    // Without the closing quote the value keeps its name but gets no text, so a caller can tell it
    // from a missing value.
    QTest::newRow("text unterminated")
        << QByteArray("\"Name\"=\"abc") << "Name" << int(K::Other) << QVariant();
    QTest::newRow("binary") << QByteArray("\"Top\"=hex:01,02") << "Top" << int(K::Binary)
                            << QVariant(QByteArray("\x01\x02"));
    // An empty list is a valid binary value of zero bytes, not a malformed one.
    QTest::newRow("binary empty") << QByteArray("\"Top\"=hex:") << "Top" << int(K::Binary)
                                  << QVariant(QByteArray());
    // A backslash at the line end continues the list, and the blanks that open the next line are
    // skipped. The three lines give one value of three bytes and are written back as three lines.
    QTest::newRow("binary continued") << QByteArray("\"Top\"=hex:01,\\\n  02,\\\n  ff") << "Top"
                                      << int(K::Binary) << QVariant(QByteArray("\x01\x02\xff"));
    // One bad entry spoils the whole list; the good first byte is not handed out as a partial
    // result.
    QTest::newRow("binary bad") << QByteArray("\"Top\"=hex:01,zz") << "Top" << int(K::Other)
                                << QVariant();
    QTest::newRow("escaped name") << QByteArray("\"a\\\"b\\\\\"=dword:00000002") << "a\"b\\"
                                  << int(K::Dword) << QVariant(2u);
    // The @ sign stands for the key's default value, which is found under the empty name.
    QTest::newRow("default value") << QByteArray("@=dword:00000003") << "" << int(K::Dword)
                                   << QVariant(3u);
    // A deletion line is found as a value of kind Other, so it differs from a name that does not
    // occur.
    QTest::newRow("deletion") << QByteArray("\"Top\"=-") << "Top" << int(K::Other) << QVariant();
    // With the closing quote missing the line names no value at all, and the lookup must come back
    // empty.
    QTest::newRow("name unterminated")
        << QByteArray("\"Top=dword:00000001") << "Top" << -1 << QVariant();
    // HiveWith adds the line feed, so the line ends in CR LF. The CR must not count as part of the
    // digits.
    QTest::newRow("crlf line") << QByteArray("\"Top\"=dword:00000004\r") << "Top" << int(K::Dword)
                               << QVariant(4u);
}

// Looks the value up by name, compares the one field its kind fills, and finally compares the
// whole hive text with the input.
void TestRegistryHive::valueKinds()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QVariant, data);

    const RegistryHive hive = RegistryHive::Parse(HiveWith(line));
    QVERIFY(hive.Parsed());
    const std::optional<RegistryHive::Value> value = hive.Find(kUnit1, name);
    // The marker for "no such value" has to be handled first, as there is nothing to dereference
    // below.
    if (kind < 0) {
        QVERIFY(!value);
        return;
    }
    // QVERIFY leaves the slot when it fails, so the lines below run with a value present.
    QVERIFY(value);
    QCOMPARE(int(value->kind), kind);
    QCOMPARE(value->name, name);
    // The kind was compared with the row's just above, so switching on the parsed kind also picks
    // the type the row's data was stored as.
    switch (value->kind) {
    case RegistryHive::Kind::Dword: QCOMPARE(value->dword, data.toUInt()); break;
    case RegistryHive::Kind::Sz: QCOMPARE(value->text, data.toString()); break;
    case RegistryHive::Kind::Binary: QCOMPARE(value->bytes, data.toByteArray()); break;
    case RegistryHive::Kind::Other: break;
    }
    // Whatever its kind, a value line goes back as it was read.
    QCOMPARE(hive.Serialise(), HiveWith(line).replace('\r', ""));
}

// The flag says whether the bytes count as a hive at all. Rows with true hold odd content behind a
// good header: such content does not condemn the file.
void TestRegistryHive::unparseableCountsAsEmpty_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("parsed");

    const QByteArray binary = Pattern(4096, 7919);
    // Apart from the zero byte this hive is valid and holds "Top", so a parser that let the byte
    // pass would be caught by the lookup.
    QByteArray nul = HiveWith("\"Top\"=dword:00000001");
    // The hive ends in the digit 1 and two line feeds, so three from the end puts the zero byte
    // inside the number, just before that last digit.
    nul.insert(nul.size() - 3, '\0');

    QTest::newRow("empty") << QByteArray() << false;
    // The section line is well formed, but the first line is not the header, and that alone
    // rejects the file.
    QTest::newRow("garbage text") << QByteArray("this is no hive\n[HKEY_LOCAL_MACHINE\\X]\n") << false;
    QTest::newRow("binary") << binary << false;
    QTest::newRow("nul inside") << nul << false;
    QTest::newRow("invalid utf-8") << HiveWith("\"Name\"=\"\xff\xfe\x80\"") << false;
    // ED B0 80 follows the three-byte pattern of UTF-8 but gives U+DC00, a surrogate, which UTF-8
    // does not allow.
    QTest::newRow("surrogate in utf-8") << HiveWith("\"Name\"=\"\xed\xb0\x80\"") << false;
    // 0xDFDF is a low surrogate with no high one before it. QString stores UTF-16 units unchecked,
    // so it can carry this into the bytes.
    const QString loneSurrogate =
        QStringLiteral("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\A") + QChar(0xDFDF)
        + QStringLiteral("]\n");
    // The mark FF FE announces little-endian units, the order utf16() gives on a little-endian
    // machine. Each unit takes two bytes, hence size() * 2.
    QTest::newRow("lone surrogate in utf-16")
        << QByteArray("\xFF\xFE")
               + QByteArray(reinterpret_cast<const char *>(loneSurrogate.utf16()),
                            loneSurrogate.size() * 2)
        << false;
    QTest::newRow("only header") << QByteArray("Windows Registry Editor Version 5.00") << true;
    // One line of 4194304 brackets that never closes. The size limit has to stay above this for
    // the row to hold.
    QTest::newRow("huge line") << QByteArray("Windows Registry Editor Version 5.00\n\n")
                                      + QByteArray(4 * 1024 * 1024, '[')
                               << true;
    // Each x becomes four bytes, a zero entry with a comma, a backslash and a line feed. That
    // makes 200000 continued lines, where copying the joined text at each line would take time
    // quadratic in their number.
    QTest::newRow("huge continued value")
        << HiveWith("\"X\"=hex:" + QByteArray(200000, 'x').replace("x", "0,\\\n")) << true;
    // The comment line alone is as long as the limit, so the header puts the file over it. Nothing
    // else is wrong with this input.
    QTest::newRow("too large") << QByteArray("Windows Registry Editor Version 5.00\n\n")
                                      + QByteArray(RegistryHive::kMaxFileSize, ';')
                               << false;
}

// Checks that rejected bytes look like an empty hive from every side used here: no value, no key,
// an empty key list, and a store that starts afresh.
void TestRegistryHive::unparseableCountsAsEmpty()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, parsed);

    RegistryHive hive = RegistryHive::Parse(bytes);
    QCOMPARE(hive.Parsed(), parsed);
    QVERIFY(!hive.Find(kUnit1, QStringLiteral("Top")));
    if (!parsed) {
        QVERIFY(!hive.HasKey(kUnit1));
        QVERIFY(hive.Keys().isEmpty());
        // Storing over it gives a clean hive.
        hive.SetDword(kUnit1, QStringLiteral("Top"), 1);
        // The exact text shows that no old byte survives and that the header is made anew. The
        // parents come before the key, each as a section of its own, while the root gets none.
        QCOMPARE(hive.Serialise(), QByteArray("Windows Registry Editor Version 5.00\n\n"
                                              "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n"
                                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM]\n\n"
                                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E]\n\n"
                                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
                                              "\"Top\"=dword:00000001\n\n"));
    }
}

void TestRegistryHive::windowsExportInUtf16IsRead()
{
    const QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\r\n"
                                        "\"Top\"=dword:00000064\r\n\"Name\"=\"機体\"\r\n\r\n");
    // Only the mark is built from a C string. The text after it needs an explicit length, because
    // ASCII characters in UTF-16 contain zero bytes.
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);

    const RegistryHive hive = RegistryHive::Parse(bytes);
    QVERIFY(hive.Parsed());
    QCOMPARE(hive.Find(kUnit1, QStringLiteral("Top"))->dword, 100u);
    QCOMPARE(hive.Find(kUnit1, QStringLiteral("Name"))->text, QStringLiteral("機体"));
    // Written back as UTF-8 with LF lines.
    QCOMPARE(hive.Serialise(), QString(text).remove(u'\r').toUtf8());
}

void TestRegistryHive::foreignHiveRoundTripsUnchanged()
{
    const RegistryHive hive = RegistryHive::Parse(kForeignHive);
    QVERIFY(hive.Parsed());
    // Comparing the whole text covers the lines no lookup can reach, such as the comment, the key
    // deletion and the line of no known form.
    QCOMPARE(hive.Serialise(), kForeignHive);

    const QString other = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other");
    QCOMPARE(hive.Find(other, QString())->text, QStringLiteral("default \"quoted\""));
    QCOMPARE(hive.Find(other, QStringLiteral("Path"))->text, QStringLiteral("C:\\Games\\"));
    QCOMPARE(hive.Find(other, QStringLiteral("Blob"))->bytes, QByteArray("\x01\x02\x03"));
    // A typed hex value is kept as Other, and its bytes are not decoded into text.
    QCOMPARE(hive.Find(other, QStringLiteral("Multi"))->kind, RegistryHive::Kind::Other);
    // UNIT1 has a "Top" as well, with 0x10, so the 1 shows that keys under different roots are
    // kept apart.
    QCOMPARE(hive.Find(QStringLiteral("HKEY_CURRENT_USER\\Software\\ZEM"), QStringLiteral("Top"))->dword,
             1u);
}

void TestRegistryHive::settingKeepsEverythingElse()
{
    RegistryHive hive = RegistryHive::Parse(kForeignHive);
    // Negative numbers are stored as their 32-bit pattern: 4294967296 - 123 is 0xffffff85.
    hive.SetDword(kUnit1, QStringLiteral("Left"), quint32(-123));
    hive.SetDword(kUnit1, QStringLiteral("Width"), 162);

    QByteArray expected = kForeignHive;
    // "Left" changes in place, and the new "Width" goes after the last value of its section, ahead
    // of the blank line. 162 is 0xa2.
    expected.replace("\"Left\"=dword:00000020\n", "\"Left\"=dword:ffffff85\n\"Width\"=dword:000000a2\n");
    QCOMPARE(hive.Serialise(), expected);
    // What is written reads back the same.
    const RegistryHive reread = RegistryHive::Parse(hive.Serialise());
    QCOMPARE(qint32(reread.Find(kUnit1, QStringLiteral("Left"))->dword), -123);
    QCOMPARE(reread.Find(kUnit1, QStringLiteral("Top"))->dword, 16u);
}

void TestRegistryHive::settingAddsValueKeyAndParents()
{
    RegistryHive hive = RegistryHive::Parse(kForeignHive);
    const QString unit2 = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT2\\Deeper");
    // SOFTWARE, ZEM and KORVAN_E exist through UNIT1; only the two new keys are added.
    QVERIFY(hive.HasKey(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM")));
    // KORVAN is a prefix of KORVAN_E as text but not as a path part, so looking for parents must
    // stop at backslashes.
    QVERIFY(!hive.HasKey(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN")));
    hive.CreateKey(unit2);
    hive.SetDword(unit2, QStringLiteral("Top"), 0x12c);

    // New sections go to the end, parent first, and the text before them stays as it was.
    QCOMPARE(hive.Serialise(), kForeignHive
                                   + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT2]\n\n"
                                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT2\\Deeper]\n"
                                     "\"Top\"=dword:0000012c\n\n");
}

void TestRegistryHive::keysAndNamesAreCaseInsensitive()
{
    RegistryHive hive = RegistryHive::Parse(
        "Windows Registry Editor Version 5.00\n\n[hkey_local_machine\\software\\zem\\korvan_e\\unit1]\n"
        "\"top\"=dword:00000001\n\n");
    QVERIFY(hive.HasKey(kUnit1));
    QCOMPARE(hive.Find(kUnit1, QStringLiteral("TOP"))->dword, 1u);
    hive.SetDword(kUnit1, QStringLiteral("Top"), 2);
    // A case-sensitive search would have added a second section here. The count also shows that
    // Keys lists the sections present and not the parents they imply.
    QCOMPARE(hive.Keys().size(), 1);
    // The name keeps the spelling it has in the file, although the call wrote it as "Top".
    QVERIFY(hive.Serialise().contains("\"top\"=dword:00000002\n"));
}

void TestRegistryHive::lastOfDuplicateValuesCounts()
{
    // "Top" stands here three times: as 1, as text, and as 3 in a second section of the same key.
    RegistryHive hive = RegistryHive::Parse(
        HiveWith("\"Top\"=dword:00000001\n\"Top\"=\"text\"\n\n"
                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n\"Top\"=dword:00000003"));
    QCOMPARE(hive.Find(kUnit1, QStringLiteral("Top"))->dword, 3u);
    // The store has to reach the occurrence that counts. Changing the first one would leave the
    // lookup at 3.
    hive.SetDword(kUnit1, QStringLiteral("Top"), 4);
    QCOMPARE(hive.Find(kUnit1, QStringLiteral("Top"))->dword, 4u);
    QCOMPARE(RegistryHive::Parse(hive.Serialise()).Find(kUnit1, QStringLiteral("Top"))->dword, 4u);
}

// In each row "Blob" ends in a continuation that nothing completes, so a line stored directly
// after it could be read as part of the hex list.
void TestRegistryHive::valueLeftOpenTakesInNoStoredLine_data()
{
    QTest::addColumn<QByteArray>("hive");
    const QByteArray head = "Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n";
    QTest::newRow("at the end of the file") << head + "\"Blob\"=hex:01,\\";
    QTest::newRow("before a blank line") << head + "\"Blob\"=hex:01,\\\n\n\"Top\"=dword:00000001\n";
    // Dropping just the last backslash would leave another one that still joins the next line.
    QTest::newRow("two backslashes") << head + "\"Blob\"=hex:01,\\\\";
}

void TestRegistryHive::valueLeftOpenTakesInNoStoredLine()
{
    QFETCH(QByteArray, hive);
    RegistryHive parsed = RegistryHive::Parse(hive);
    parsed.SetDword(kUnit1, QStringLiteral("Width"), 5);
    const QByteArray stored = parsed.Serialise();
    const RegistryHive reread = RegistryHive::Parse(stored);
    QCOMPARE(reread.Find(kUnit1, QStringLiteral("Width"))->dword, 5u);
    // A second pass changes nothing, so the way the open value was closed is stable.
    QCOMPARE(reread.Serialise(), stored);
}

// No GUI application object is made, so no display is needed. The moc output is included below
// because the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(TestRegistryHive)
#include "RegistryHiveTest.moc"
