#pragma once
// A save file in a temporary folder, built from a known filler with chosen
// field values, and the hooks an editor test needs: message layer, open
// dialog and help layer, all scripted, so that no test waits on a window.
#include "FixtureImage.h"
#include "TestSupport.h"
#include "platform/PathForm.h"
#include "widgets/HelpLayer.h"
#include "widgets/OpenDialog.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

class SaveFixture {
public:
    explicit SaveFixture(const QByteArray &bytes, const QString &name = QStringLiteral("save1.fts"))
        : original(bytes)
    {
        // In the form the program shows and Windows users give: "\" there.
        path = ShownPath(dir.filePath(name));
        WriteWholeFile(path, bytes);
    }
    QString BackUp() const
    {
        QString stem = path;
        stem.chop(path.size() - path.lastIndexOf(QLatin1Char('.')));
        return stem + QStringLiteral(".BAK");
    }
    QByteArray OnDisk() const { return ReadWholeFile(path); }

    QTemporaryDir dir;
    QString path;
    QByteArray original;
};

class ScopedEditorHooks {
public:
    ScopedEditorHooks()
    {
        MessageHook::Install(FailOnUnexpectedQuestion);
        OpenDialog::Hook::Install();
        HelpLayer::Hook::Install();
    }
    ~ScopedEditorHooks()
    {
        HelpLayer::Hook::Remove();
        OpenDialog::Hook::Remove();
        MessageHook::Remove();
    }
    ScopedEditorHooks(const ScopedEditorHooks &) = delete;
    ScopedEditorHooks &operator=(const ScopedEditorHooks &) = delete;
};
