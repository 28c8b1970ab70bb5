// The windows in process, under the offscreen platform unless told another:
// one frame of the about box (ScrollTicked) against its 100 ms tick, one tab
// change in each editor (StoreSlot of the shown slot, ShowSlot of the new
// one, as a user's pick runs it) and ShowSlot alone; each also until the
// window has painted it and the event loop is idle again.
#include "BenchmarkMain.h"
#include "about/AboutBox.h"
#include "editor/CharacterEditor.h"
#include "editor/MechaEditor.h"
#include "ui_CharacterEditor.h"
#include "ui_MechaEditor.h"
#include "widgets/CreatedForm.h"
#include "widgets/MessageLayer.h"
#include "widgets/OpenDialog.h"
#include "widgets/TabControl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// ShowSlot is the frame's own step; the benchmark reaches it from a subclass.
template <class Editor>
class Reachable : public Editor {
public:
    using Editor::Editor;
    using EditorFrame::ShowSlot;
};

template <class Editor>
std::unique_ptr<CreatedForm<Reachable<Editor>>> OpenEditorWithSample()
{
    auto form = std::make_unique<CreatedForm<Reachable<Editor>>>();
    form->show();
    OpenDialog::Hook::QueueName(QStringLiteral(KORVANE_SAMPLE_SAVE));
    form->Definition()->loadButton->click();
    QApplication::processEvents();
    return form;
}

template <class Editor>
void TabChange(benchmark::State &state, bool untilPainted)
{
    auto form = OpenEditorWithSample<Editor>();
    TabControl *tabs = form->Definition()->slotTabs;
    if (!tabs->isVisible()) {
        state.SkipWithError("the sample save did not load");
        return;
    }
    int tab = tabs->CurrentIndex();
    for (auto _ : state) {
        tab = (tab + 1) % tabs->Count();
        tabs->SelectTab(tab);
        if (untilPainted)
            QApplication::processEvents();
    }
    if (form->ShownTab() != tab)
        state.SkipWithError("the tab change did not show the picked slot");
}

template <class Editor>
void ShowSlotAlone(benchmark::State &state, bool untilPainted)
{
    auto form = OpenEditorWithSample<Editor>();
    int slot = 0;
    for (auto _ : state) {
        slot = (slot + 1) % 32;
        form->ShowSlot(slot);
        if (untilPainted)
            QApplication::processEvents();
    }
}

void AboutFrame(benchmark::State &state, bool untilPainted)
{
    auto box = std::make_unique<CreatedForm<AboutBox>>();
    box->ScrollTimer()->stop(); // the ticks come from the benchmark alone
    box->show();
    QApplication::processEvents();
    for (auto _ : state) {
        box->ScrollTicked();
        if (untilPainted)
            QApplication::processEvents();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Windows store their placement on closing: never into the user's hive,
    // and no write reaches the user's history of saves.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    QApplication app(argc, argv);
    MessageHook::Install();
    OpenDialog::Hook::Install();

    const auto unit = benchmark::kMicrosecond;
    benchmark::RegisterBenchmark("about/frame", AboutFrame, false)->Unit(unit);
    benchmark::RegisterBenchmark("about/frame_painted", AboutFrame, true)->Unit(unit);
    benchmark::RegisterBenchmark("editor/CharacterEditor/tab_change", TabChange<CharacterEditor>, false)
        ->Unit(unit);
    benchmark::RegisterBenchmark("editor/CharacterEditor/tab_change_painted", TabChange<CharacterEditor>,
                                 true)
        ->Unit(unit);
    benchmark::RegisterBenchmark("editor/CharacterEditor/ShowSlot", ShowSlotAlone<CharacterEditor>,
                                 false)
        ->Unit(unit);
    benchmark::RegisterBenchmark("editor/CharacterEditor/ShowSlot_painted",
                                 ShowSlotAlone<CharacterEditor>, true)
        ->Unit(unit);
    benchmark::RegisterBenchmark("editor/MechaEditor/tab_change", TabChange<MechaEditor>, false)
        ->Unit(unit);
    benchmark::RegisterBenchmark("editor/MechaEditor/tab_change_painted", TabChange<MechaEditor>, true)
        ->Unit(unit);
    benchmark::RegisterBenchmark("editor/MechaEditor/ShowSlot", ShowSlotAlone<MechaEditor>, false)
        ->Unit(unit);
    benchmark::RegisterBenchmark("editor/MechaEditor/ShowSlot_painted", ShowSlotAlone<MechaEditor>, true)
        ->Unit(unit);

    const int result = RunRegisteredBenchmarks(argc, argv);
    MessageHook::Remove();
    OpenDialog::Hook::Remove();
    return result;
}
