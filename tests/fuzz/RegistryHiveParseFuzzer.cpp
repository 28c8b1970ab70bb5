// The hive parser alone, in memory, with no file and no round trip, so that
// it reaches tens of millions of inputs in minutes: parsing never fails, a
// hive that parsed names only keys it has, and a lookup of every key and of
// the placement values the program reads agrees with the key list.
#include "FuzzSupport.h"

#include "platform/RegistryHive.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const RegistryHive hive = RegistryHive::Parse(bytes);
    const QStringList keys = hive.Keys();
    FUZZ_CHECK(hive.Parsed() || keys.isEmpty(), "a hive that did not parse has %d keys", int(keys.size()));
    for (const QString &key : keys) {
        FUZZ_CHECK(hive.HasKey(key), "listed key [%s] not found", Printable(key).constData());
        FUZZ_CHECK(hive.HasKey(key.toLower()) && hive.HasKey(key.toUpper()),
                   "key [%s] found in one case only", Printable(key).constData());
    }
    static const QString unit = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1");
    if (const std::optional<RegistryHive::Value> top = hive.Find(unit, QStringLiteral("Top")))
        FUZZ_CHECK(hive.HasKey(unit), "a value of a key that is not there");
    return 0;
}
