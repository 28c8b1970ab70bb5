// The registry accessor on the real registry: written under
// HKEY_CURRENT_USER as REG_DWORD, read from there, else from the user's
// VirtualStore, else from HKEY_LOCAL_MACHINE's 32-bit view, each key whole
// from the first place that has it.
#include "platform/Exception.h"
#include "platform/Registry.h"

#include <QTest>

#include <windows.h>

namespace {

// The same path serves under both roots. The VirtualStore copy repeats it below MACHINE, and its
// different letter case does not matter, as registry key names are case-insensitive.
constexpr wchar_t kKey[] = L"SOFTWARE\\ZEM\\KORVAN_E\\UNIT2";
constexpr wchar_t kVirtualStore[] =
    L"Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT2";

// One spot a key can lie in. The view is a KEY_WOW64 flag that gets or-ed into the access mask on
// create and open but is passed on its own to the delete; 0 leaves the process's default view.
struct Place {
    HKEY root;
    const wchar_t *path;
    REGSAM view;
};

const Place kUser{HKEY_CURRENT_USER, kKey, 0};
const Place kStore{HKEY_CURRENT_USER, kVirtualStore, 0};
// Without the flag a 64-bit process would reach the 64-bit SOFTWARE branch instead. Creating keys
// here normally needs administrator rights.
const Place kMachine32{HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY};

// The result is ignored on purpose, since deleting a key that does not exist fails and that is the
// usual case before a test.
void RemoveKey(const Place &place)
{
    ::RegDeleteKeyExW(place.root, place.path, place.view, 0);
}

void SetDword(const Place &place, const wchar_t *name, DWORD value)
{
    HKEY key = nullptr;
    // Creates missing parent keys too, and opens an existing key without clearing it, so
    // successive calls gather several values in one key.
    QCOMPARE(::RegCreateKeyExW(place.root, place.path, 0, nullptr, 0, KEY_SET_VALUE | place.view,
                               nullptr, &key, nullptr),
             ERROR_SUCCESS);
    QCOMPARE(::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value),
                              sizeof value),
             ERROR_SUCCESS);
    ::RegCloseKey(key);
}

void SetText(const Place &place, const wchar_t *name, const wchar_t *text)
{
    HKEY key = nullptr;
    QCOMPARE(::RegCreateKeyExW(place.root, place.path, 0, nullptr, 0, KEY_SET_VALUE | place.view,
                               nullptr, &key, nullptr),
             ERROR_SUCCESS);
    // The byte count includes the terminating null: L"300" gives (3 + 1) * 2 = 8 bytes.
    QCOMPARE(::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text),
                              DWORD((wcslen(text) + 1) * sizeof(wchar_t))),
             ERROR_SUCCESS);
    ::RegCloseKey(key);
}

// A value as the registry holds it: its type and, for a dword, its value.
QPair<DWORD, DWORD> ValueAt(const Place &place, const wchar_t *name)
{
    HKEY key = nullptr;
    // A missing key gives the same answer as a missing value, so a test can check for absence
    // without knowing whether the key was made.
    if (::RegOpenKeyExW(place.root, place.path, 0, KEY_QUERY_VALUE | place.view, &key) != ERROR_SUCCESS)
        return {REG_NONE, 0};
    DWORD type = REG_NONE;
    DWORD value = 0;
    // In and out: the call reads the buffer's capacity from it, so it must be set before the
    // query.
    DWORD size = sizeof value;
    const LONG status =
        ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size);
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS ? qMakePair(type, value) : qMakePair(DWORD(REG_NONE), DWORD(0));
}

// The four values of a placement at a place.
void StorePlacement(const Place &place, DWORD top, DWORD left, DWORD width, DWORD height)
{
    SetDword(place, L"Top", top);
    SetDword(place, L"Left", left);
    SetDword(place, L"Width", width);
    SetDword(place, L"Height", height);
}

// Returns the message of the Exception the step throws, or a null string when it throws none, so
// comparing with an expected text also fails if nothing was thrown. Other exception types pass
// through.
QString FailureOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

// Places are filled and inspected with direct system calls, so the accessor is checked against the
// registry itself and not only against its own reading.
class TestWindowsRegistry : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and every data row, so no row sees the key left
    // by the row before it.
    void init()
    {
        for (const Place &place : {kUser, kStore, kMachine32})
            RemoveKey(place);
    }

    void aStoreLandsUnderTheCurrentUserAsDwords()
    {
        Registry registry;
        QVERIFY(registry.OpenKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT2"), true));
        registry.WriteIntegers({{QStringLiteral("Top"), 120},
                                {QStringLiteral("Left"), -8},
                                {QStringLiteral("Width"), 632},
                                {QStringLiteral("Height"), 453}});
        registry.CloseKey();
        QCOMPARE(ValueAt(kUser, L"Top"), qMakePair(DWORD(REG_DWORD), DWORD(120)));
        // A negative coordinate is kept as its 32-bit two's complement, -8 as 0xFFFFFFF8, and must
        // come back as -8 from ReadInteger below.
        QCOMPARE(ValueAt(kUser, L"Left"), qMakePair(DWORD(REG_DWORD), DWORD(-8)));
        QCOMPARE(ValueAt(kUser, L"Height"), qMakePair(DWORD(REG_DWORD), DWORD(453)));
        QCOMPARE(ValueAt(kMachine32, L"Top").first, DWORD(REG_NONE));

        QVERIFY(registry.OpenKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT2"), false));
        QCOMPARE(registry.ReadInteger(QStringLiteral("Left")), -8);
        QCOMPARE(registry.ReadInteger(QStringLiteral("Width")), 632);
    }

    void aKeyFoundOnlyElsewhereIsRead_data()
    {
        QTest::addColumn<int>("where");
        QTest::newRow("the user's VirtualStore") << 1;
        QTest::newRow("HKEY_LOCAL_MACHINE's 32-bit view") << 2;
    }
    void aKeyFoundOnlyElsewhereIsRead()
    {
        QFETCH(int, where);
        const Place &place = where == 1 ? kStore : kMachine32;
        StorePlacement(place, 10, 20, 300, 400);
        Registry registry;
        // Holds only while no UNIT1 key exists in any of the places; init clears UNIT2 alone.
        QVERIFY(!registry.OpenKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT1"), false));
        QVERIFY(registry.OpenKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT2"), false));
        QCOMPARE(registry.ReadInteger(QStringLiteral("Top")), 10);
        QCOMPARE(registry.ReadInteger(QStringLiteral("Height")), 400);
        // Opening it to write makes nothing under the user yet; the store does.
        QVERIFY(registry.OpenKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT2"), true));
        // Absence here shows that the key is created by the first write, not by opening for
        // writing.
        QCOMPARE(ValueAt(kUser, L"Top").first, DWORD(REG_NONE));
        registry.WriteInteger(QStringLiteral("Top"), 77);
        QCOMPARE(ValueAt(kUser, L"Top"), qMakePair(DWORD(REG_DWORD), DWORD(77)));
        // The place the key was read from keeps its old 10; a write goes to the user's key only.
        QCOMPARE(ValueAt(place, L"Top"), qMakePair(DWORD(REG_DWORD), DWORD(10)));
    }

    void eachKeyIsReadWholeFromTheFirstPlace()
    {
        // All eight numbers differ, so a value tells its place: a Width of 3 would be the
        // machine's, 7 is the VirtualStore's.
        StorePlacement(kMachine32, 1, 2, 3, 4);
        StorePlacement(kStore, 5, 6, 7, 8);
        Registry registry;
        QVERIFY(registry.OpenKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT2"), false));
        QCOMPARE(registry.ReadInteger(QStringLiteral("Width")), 7);
        // A key under the user with one value hides the others' values.
        SetDword(kUser, L"Top", 99);
        // The key was not reopened after the user's value appeared, so an open accessor must
        // notice a better place at read time.
        QCOMPARE(registry.ReadInteger(QStringLiteral("Top")), 99);
        // Width still exists as 7 in the VirtualStore, but there is no fallback value by value
        // once the user's key exists.
        QCOMPARE(FailureOf([&] { registry.ReadInteger(QStringLiteral("Width")); }),
                 QStringLiteral("'Width' の取得に失敗しました"));
    }

    void readFailuresAreTheOldTexts()
    {
        SetText(kUser, L"Top", L"300");
        Registry registry;
        QVERIFY(registry.OpenKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT2"), false));
        // A value of the wrong type and a missing one must give different texts; "300" is not
        // converted to a number.
        QCOMPARE(FailureOf([&] { registry.ReadInteger(QStringLiteral("Top")); }),
                 QStringLiteral("'Top' のデータ型が不正です"));
        QCOMPARE(FailureOf([&] { registry.ReadInteger(QStringLiteral("Left")); }),
                 QStringLiteral("'Left' の取得に失敗しました"));
        registry.CloseKey();
        QCOMPARE(FailureOf([&] { registry.WriteInteger(QStringLiteral("Top"), 1); }),
                 QStringLiteral("'Top' の設定に失敗しました"));
        // The literal holds two backslashes in a row, an empty key name in the path, which is
        // refused even when opening to write.
        QVERIFY(!registry.OpenKey(QStringLiteral("SOFTWARE\\\\ZEM"), true));
    }

    // The values go one after the other: a refused one ends the store there,
    // names itself, and leaves the earlier ones stored.
    void aRefusedValueEndsTheStoreAndNamesItself_data()
    {
        QTest::addColumn<int>("refused"); // which of the four, 0 being Top
        QTest::newRow("Top") << 0;
        QTest::newRow("Left") << 1;
        QTest::newRow("Width") << 2;
        QTest::newRow("Height") << 3;
    }
    void aRefusedValueEndsTheStoreAndNamesItself()
    {
        QFETCH(int, refused);
        // The order matters: it is the order of writing, and it must match the names array used
        // for the check below.
        QList<QPair<QString, qint32>> values{{QStringLiteral("Top"), 11},
                                             {QStringLiteral("Left"), 22},
                                             {QStringLiteral("Width"), 333},
                                             {QStringLiteral("Height"), 444}};
        // A control character in a name is refused, as the system refuses a
        // value it cannot keep.
        const QString name = values[refused].first;
        // The plain name was copied first, because the expected message is built from it with the
        // line feed added.
        values[refused].first += u'\n';
        Registry registry;
        QVERIFY(registry.OpenKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT2"), true));
        QCOMPARE(FailureOf([&] { registry.WriteIntegers(values); }),
                 QStringLiteral("'%1\n' の設定に失敗しました").arg(name));
        registry.CloseKey();
        const wchar_t *names[] = {L"Top", L"Left", L"Width", L"Height"};
        // With refused = 2, Top and Left read back as 11 and 22, while Width and Height must be
        // absent. With refused = 0 all four are.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(ValueAt(kUser, names[i]), i < refused
                                                   ? qMakePair(DWORD(REG_DWORD), DWORD(values[i].second))
                                                   : qMakePair(DWORD(REG_NONE), DWORD(0)));
    }
};

QTEST_GUILESS_MAIN(TestWindowsRegistry)
#include "WindowsRegistryTest.moc"
