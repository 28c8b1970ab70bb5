// The hive parser alone, in memory, with no file and no round trip, so that
// it reaches tens of millions of inputs in minutes: parsing never fails, a
// hive that parsed names only keys it has, and a lookup of every key and of
// the placement values the program reads agrees with the key list.
#include "FuzzSupport.h"

#include "platform/RegistryHive.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const RegistryHive hive = RegistryHive::Parse(bytes);
    const QStringList keys = hive.Keys();
    FUZZ_CHECK(hive.Parsed() || keys.isEmpty(), "a hive that did not parse has %d keys",
               int(keys.size()));
    for (const QString &key : keys) {
        FUZZ_CHECK(hive.HasKey(key), "listed key [%s] not found", Printable(key).constData());
        // Letters of ASCII in the other case: the same key (a letter whose
        // other case is of another length, such as "ß", is no such case).
        QString other = key;
        for (QChar &c : other) {
            if (c.unicode() < 128 && c.isLetter())
                c = c.isUpper() ? c.toLower() : c.toUpper();
        }
        FUZZ_CHECK(hive.HasKey(other), "key [%s] not found as [%s]", Printable(key).constData(),
                   Printable(other).constData());
    }
    static const QString unit = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1");
    if (const std::optional<RegistryHive::Value> top = hive.Find(unit, QStringLiteral("Top")))
        FUZZ_CHECK(hive.HasKey(unit), "a value of a key that is not there");
    return 0;
}
