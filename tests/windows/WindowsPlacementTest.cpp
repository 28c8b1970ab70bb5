// Placements on Windows are GetWindowRect's pixels: what a close stores is
// the window's outer rectangle as the system reports it, and a restore puts
// the window exactly there, at the scaling the suite runs at (96 or 144 dpi,
// set in the prefix by check_placements.sh). Runs on Qt's windows platform.
#include "about/AboutBox.h"
#include "app/SelectionWindow.h"
#include "editor/CharacterEditor.h"
#include "editor/MechaEditor.h"
#include "platform/ProgramIdentity.h"
#include "widgets/CreatedForm.h"

#include "TestSupport.h"

#include <QTest>

#include <functional>
#include <memory>

#include <windows.h>

namespace {

struct Kind {
    std::wstring unit;
    std::function<std::unique_ptr<FormBase>()> make;
    QSize designedAt96; // the outer size; for the about box its client's
    bool dialog;
};

Kind KindNamed(const QString &name)
{
    if (name == u"selection")
        return {L"UNIT1", [] { return std::make_unique<CreatedForm<SelectionWindow>>(); },
                QSize(162, 201), false};
    if (name == u"character")
        return {L"UNIT2", [] { return std::make_unique<CreatedForm<CharacterEditor>>(); },
                QSize(340, 502), false};
    if (name == u"mecha")
        return {L"UNIT3", [] { return std::make_unique<CreatedForm<MechaEditor>>(); }, QSize(329, 500),
                false};
    return {L"Aboutman", [] { return std::make_unique<CreatedForm<AboutBox>>(); }, QSize(344, 302),
            true};
}

HWND HandleOf(const QWidget &window)
{
    return reinterpret_cast<HWND>(window.winId());
}

QRect WindowRect(const QWidget &window)
{
    RECT rect;
    if (!::GetWindowRect(HandleOf(window), &rect))
        return QRect();
    return QRect(QPoint(rect.left, rect.top), QSize(rect.right - rect.left, rect.bottom - rect.top));
}

// The designed outer size at the window's scaling: the designed client times
// the scale, plus the frame the system draws there.
QSize DesignedAt(const QWidget &window, const Kind &kind)
{
    const HWND handle = HandleOf(window);
    const UINT dpi = ::GetDpiForWindow(handle);
    const auto style = DWORD(::GetWindowLongPtrW(handle, GWL_STYLE));
    const auto extended = DWORD(::GetWindowLongPtrW(handle, GWL_EXSTYLE));
    const auto frameAt = [&](UINT at) {
        RECT rect{0, 0, 0, 0};
        ::AdjustWindowRectExForDpi(&rect, style, FALSE, extended, at);
        return QSize(rect.right - rect.left, rect.bottom - rect.top);
    };
    const QSize client = kind.dialog ? kind.designedAt96 : kind.designedAt96 - frameAt(96);
    const qreal scale = qreal(dpi) / 96;
    return QSize(qRound(client.width() * scale), qRound(client.height() * scale)) + frameAt(dpi);
}

std::wstring KeyOf(const Kind &kind)
{
    return ProgramIdentity::PlacementKey(QString::fromStdWString(kind.unit)).toStdWString();
}

void Forget(const Kind &kind)
{
    ::RegDeleteKeyW(HKEY_CURRENT_USER, KeyOf(kind).c_str());
}

void Store(const Kind &kind, const QRect &placement)
{
    HKEY key = nullptr;
    QCOMPARE(::RegCreateKeyExW(HKEY_CURRENT_USER, KeyOf(kind).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                               nullptr, &key, nullptr),
             ERROR_SUCCESS);
    const std::pair<const wchar_t *, int> values[] = {{L"Top", placement.top()},
                                                      {L"Left", placement.left()},
                                                      {L"Width", placement.width()},
                                                      {L"Height", placement.height()}};
    for (const auto &[name, value] : values) {
        const DWORD dword = DWORD(value);
        ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&dword), sizeof dword);
    }
    ::RegCloseKey(key);
}

// The four values as stored, in placement order; an empty rectangle when one is missing.
QRect Stored(const Kind &kind)
{
    int values[4] = {};
    const wchar_t *names[] = {L"Top", L"Left", L"Width", L"Height"};
    for (int i = 0; i < 4; ++i) {
        DWORD value = 0;
        DWORD size = sizeof value;
        DWORD type = REG_NONE;
        if (::RegGetValueW(HKEY_CURRENT_USER, KeyOf(kind).c_str(), names[i], RRF_RT_REG_DWORD, &type,
                           &value, &size)
            != ERROR_SUCCESS)
            return QRect();
        values[i] = int(value);
    }
    return QRect(values[1], values[0], values[2], values[3]);
}

QRect WorkArea()
{
    RECT rect;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rect, 0);
    return QRect(QPoint(rect.left, rect.top), QSize(rect.right - rect.left, rect.bottom - rect.top));
}

} // namespace

class TestWindowsPlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
        // The scaling the prefix was given is the one the suite runs at.
        const QByteArray asked = qgetenv("KORVANE_DPI");
        if (!asked.isEmpty())
            QCOMPARE(int(::GetDpiForSystem()), asked.toInt());
        qInfo("system dpi %u, work area %d,%d %dx%d", ::GetDpiForSystem(), WorkArea().x(),
              WorkArea().y(), WorkArea().width(), WorkArea().height());
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"selection", "character", "mecha", "about"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // No placement: the window opens at its designed size at this scaling,
    // centred; the close stores GetWindowRect's rectangle.
    void aFirstOpeningIsDesignedAndItsCloseStoresTheWindowRect_data() { kinds_data(); }
    void aFirstOpeningIsDesignedAndItsCloseStoresTheWindowRect()
    {
        QFETCH(QString, kind);
        const Kind window = KindNamed(kind);
        Forget(window);
        ScopedMessageHook hook;
        const std::unique_ptr<FormBase> form = window.make();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QRect shown = WindowRect(*form);
        qInfo("%s opens at %d,%d %dx%d", qPrintable(kind), shown.x(), shown.y(), shown.width(),
              shown.height());
        QCOMPARE(shown.size(), DesignedAt(*form, window));
        RECT screen;
        ::GetWindowRect(::GetDesktopWindow(), &screen);
        QCOMPARE(shown.topLeft(), QPoint(std::max(0L, (screen.right - shown.width()) / 2),
                                         std::max(0L, (screen.bottom - shown.height()) / 2)));
        QVERIFY(form->close());
        QCOMPARE(Stored(window), shown);
        QVERIFY(MessageHook::Shown().isEmpty());
    }

    // A stored placement comes back at the very pixels stored, never scaled;
    // moved and closed, the window stores where it then was.
    void aRestoreIsExactlyTheStoredRectangle_data() { kinds_data(); }
    void aRestoreIsExactlyTheStoredRectangle()
    {
        QFETCH(QString, kind);
        const Kind window = KindNamed(kind);
        ScopedMessageHook hook;
        const QRect area = WorkArea();
        const QRect placement(area.left() + 50, area.top() + 100, 603, 757);
        Store(window, placement);
        QRect moved;
        {
            const std::unique_ptr<FormBase> form = window.make();
            QCOMPARE(form->Position(), WindowPosition::Designed);
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QCOMPARE(WindowRect(*form), placement);
            QCOMPARE(form->PlacementRect(), placement);
            QVERIFY(::IsWindowVisible(HandleOf(*form)));
            // Moved and resized by the system, as a user's drag is.
            moved = placement.translated(31, 17);
            moved.setSize(QSize(611, 769));
            ::SetWindowPos(HandleOf(*form), nullptr, moved.left(), moved.top(), moved.width(),
                           moved.height(), SWP_NOZORDER | SWP_NOACTIVATE);
            QTRY_COMPARE(WindowRect(*form), moved);
            QVERIFY(form->close());
        }
        QCOMPARE(Stored(window), moved);
        // Opened again, it comes back there.
        const std::unique_ptr<FormBase> again = window.make();
        again->show();
        QVERIFY(QTest::qWaitForWindowExposed(again.get()));
        QCOMPARE(WindowRect(*again), moved);
        QVERIFY(again->close());
        QVERIFY(MessageHook::Shown().isEmpty());
    }

    // Maximised, the maximised rectangle is stored; minimised, the one the
    // window has when restored. The state itself is not kept.
    void aMaximisedOrMinimisedWindowStoresItsRectangle_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("maximised") << SW_MAXIMIZE;
        QTest::newRow("minimised") << SW_MINIMIZE;
    }
    void aMaximisedOrMinimisedWindowStoresItsRectangle()
    {
        QFETCH(int, command);
        const Kind window = KindNamed(QStringLiteral("selection"));
        ScopedMessageHook hook;
        const QRect normal(WorkArea().topLeft() + QPoint(70, 90), QSize(301, 403));
        Store(window, normal);
        QRect expected = normal;
        {
            const std::unique_ptr<FormBase> form = window.make();
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QCOMPARE(WindowRect(*form), normal);
            ::ShowWindow(HandleOf(*form), command);
            if (command == SW_MAXIMIZE) {
                QTRY_VERIFY(::IsZoomed(HandleOf(*form)));
                QTRY_VERIFY(WindowRect(*form) != normal);
                expected = WindowRect(*form);
            } else {
                QTRY_VERIFY(::IsIconic(HandleOf(*form)));
            }
            QCOMPARE(form->PlacementRect(), expected);
            QVERIFY(form->close());
        }
        QCOMPARE(Stored(window), expected);
        if (command == SW_MINIMIZE) {
            const std::unique_ptr<FormBase> again = window.make();
            again->show();
            QVERIFY(QTest::qWaitForWindowExposed(again.get()));
            QVERIFY(!::IsIconic(HandleOf(*again)));
            QCOMPARE(WindowRect(*again), normal);
            QVERIFY(again->close());
        }
        QVERIFY(MessageHook::Shown().isEmpty());
    }

    // Sizes in which the controls do not fit: the designed size at this
    // scaling in that dimension, and a visible window.
    void storedSizesTheControlsDoNotFitInBecomeDesigned_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        for (const char *kind : {"selection", "character", "mecha", "about"}) {
            QTest::addRow("%s, 0 x 0", kind) << QString::fromLatin1(kind) << QSize(0, 0);
            QTest::addRow("%s, 10 x 10", kind) << QString::fromLatin1(kind) << QSize(10, 10);
            QTest::addRow("%s, 5 x 201", kind) << QString::fromLatin1(kind) << QSize(5, 201);
        }
    }
    void storedSizesTheControlsDoNotFitInBecomeDesigned()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        const Kind window = KindNamed(kind);
        ScopedMessageHook hook;
        const QRect area = WorkArea();
        const QPoint at = area.topLeft() + QPoint(30, 40);
        Store(window, QRect(at, size));
        const std::unique_ptr<FormBase> form = window.make();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QSize designed = DesignedAt(*form, window);
        // 201 px hold the selection window's controls at 96 dpi only.
        const bool heightHolds = size.height() >= designed.height();
        QCOMPARE(WindowRect(*form),
                 QRect(at, QSize(designed.width(), heightHolds ? size.height() : designed.height())));
        QVERIFY(::IsWindowVisible(HandleOf(*form)));
        QVERIFY(form->close());
        QVERIFY(MessageHook::Shown().isEmpty());
    }
};

QTEST_MAIN(TestWindowsPlacement)
#include "WindowsPlacementTest.moc"
