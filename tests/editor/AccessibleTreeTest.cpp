// Every node a screen reader stops on has a name, read through Qt's
// accessibility layer, which the Linux bridge and Windows' UI Automation and
// MSAA all read: the whole tree of both editors (empty, loaded, the type list
// open), the about box, the help window, the list of earlier versions and a
// message box of every kind. A node that can take the focus, carries a text
// or is anything but a bare container must have a name.
#include "EditorDriver.h"
#include "ModalPoller.h"

#include "about/AboutBox.h"
#include "editor/VersionList.h"
#include "widgets/CreatedForm.h"
#include "widgets/HelpWindow.h"
#include "widgets/MessageLayer.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

// Roles that only hold other nodes; a screen reader passes through them.
bool BareContainer(QAccessible::Role role)
{
    // Scroll bars and separators are let through like the containers. The role alone decides here;
    // the caller still asks for a name when such a node can take the focus or carries a text.
    switch (role) {
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::ScrollBar:
    case QAccessible::Separator: return true;
    default: return false;
    }
}

// The whole text of a node, or an empty string for a node without a text interface, which then
// counts as carrying none.
QString CarriedText(QAccessibleInterface *node)
{
    QAccessibleTextInterface *text = node->textInterface();
    return text != nullptr ? text->text(0, text->characterCount()) : QString();
}

// The path of every unnamed node under node that a reader stops on.
void CollectUnnamed(QAccessibleInterface *node, const QString &path, QStringList &unnamed, int &walked)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        // A hidden node is left out together with everything below it and is not counted as
        // walked. Whatever a test means to check must therefore be on screen first.
        if (child == nullptr || child->state().invisible)
            continue;
        ++walked;
        // One step of the path is the role in hexadecimal and, if there is an object behind the
        // node, its object name. A push button is told as " > 2b " and its name, so a failure can
        // be traced to the widget.
        const QString here =
            path + QStringLiteral(" > ") + QString::number(int(child->role()), 16)
            + (child->object() != nullptr ? QLatin1Char(' ') + child->object()->objectName()
                                          : QString());
        // One of the three is enough. A grouping that can take the focus needs a name although its
        // role is a bare container's.
        const bool stoppedOn =
            child->state().focusable || !CarriedText(child).isEmpty() || !BareContainer(child->role());
        if (stoppedOn && child->text(QAccessible::Name).isEmpty())
            unnamed.append(here);
        // The walk goes on below an unnamed node too, so one run reports them all and not just the
        // topmost.
        CollectUnnamed(child, here, unnamed, walked);
    }
}

// Collects what is unnamed in a whole window. The root is checked here because CollectUnnamed
// looks only at the children of the node it is given. A walk of fewer than two nodes is itself
// reported, since an empty tree would otherwise pass as fully named.
QStringList UnnamedIn(QWidget *window)
{
    QStringList unnamed;
    int walked = 0;
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
    if (root->text(QAccessible::Name).isEmpty())
        unnamed.append(QStringLiteral("the window"));
    CollectUnnamed(root, window->objectName(), unnamed, walked);
    if (walked < 2)
        unnamed.append(QStringLiteral("(nothing to walk)"));
    return unnamed;
}

} // namespace

// Fails with the paths of the unnamed nodes.
#define VERIFY_ALL_NAMED(unnamed)                                                                       \
    do {                                                                                                \
        const QStringList found = (unnamed);                                                            \
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));                        \
    } while (false)

class TestAccessibleTree : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Set before the first editor is made, so that the program's data goes to a temporary
        // folder. The member keeps that folder until the test object is destroyed.
        data_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", data_->path().toLocal8Bit());
    }

    void editorsAreNamedThroughout_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("listOpen");
        QTest::newRow("characters, empty") << false << false << false;
        QTest::newRow("characters, loaded") << false << true << false;
        QTest::newRow("mecha, empty") << true << false << false;
        QTest::newRow("mecha, loaded") << true << true << false;
        // The type list belongs to the mecha editor, so this is the one row that opens it.
        QTest::newRow("mecha, the type list open") << true << true << true;
    }
    void editorsAreNamedThroughout()
    {
        QFETCH(bool, mecha);
        QFETCH(bool, loaded);
        QFETCH(bool, listOpen);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        EditorDriver editor(mecha);
        QVERIFY(editor.ShowActive(loaded ? save.path : QString()));
        if (listOpen) {
            editor.type->showPopup();
            // The popup has to be visible before the walk, which would skip its nodes otherwise.
            QTRY_VERIFY(editor.type->view()->isVisible());
        }
        QCOMPARE(UnnamedIn(&editor.Form()), QStringList{});
        if (listOpen)
            editor.type->hidePopup();
    }

    void aboutBoxIsNamed()
    {
        CreatedForm<AboutBox> about(nullptr);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        VERIFY_ALL_NAMED(UnnamedIn(&about));
    }

    void helpWindowIsNamed()
    {
        HelpWindow *help = HelpWindow::ShowGuide(nullptr, QStringLiteral("/nowhere/korvane.HLP"),
                                                 QStringLiteral("説明の一行目\n二行目"));
        QVERIFY(QTest::qWaitForWindowExposed(help));
        VERIFY_ALL_NAMED(UnnamedIn(help));
        delete help;
    }

    void versionListIsNamed()
    {
        // One intact and one damaged row, so that both forms a row can take are walked.
        const QList<VersionListRow> rows{
            {QStringLiteral("b.fts"), QStringLiteral("2026/12/20 22:05:01"),
             QStringLiteral("28,672 バイト"), QStringLiteral("人物 主人公"), false},
            {QStringLiteral("a.fts"), QStringLiteral("2026/12/19 10:00:00"),
             QStringLiteral("28,672 バイト"),
             QStringLiteral("壊れています（保存したときの内容と違います）"), true},
        };
        VersionList list(nullptr, QStringLiteral("/games/save1.fts"), rows);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        VERIFY_ALL_NAMED(UnnamedIn(&list));
    }

    void messageBoxesAreNamed_data()
    {
        QTest::addColumn<int>("kind"); // 0 box with flags, 1 plain, 2 error report
        QTest::addColumn<unsigned>("flags");
        QTest::newRow("information") << 0 << unsigned(MessageFlag::IconInformation);
        QTest::newRow("warning") << 0 << unsigned(MessageFlag::IconWarning);
        QTest::newRow("question") << 0
                                  << unsigned(MessageFlag::YesNo | MessageFlag::IconQuestion
                                              | MessageFlag::DefaultButton2);
        QTest::newRow("no icon") << 0 << unsigned(MessageFlag::Ok);
        QTest::newRow("plain message") << 1 << unsigned(MessageFlag::Ok);
        QTest::newRow("error report") << 2 << unsigned(MessageFlag::IconError);
    }
    void messageBoxesAreNamed()
    {
        QFETCH(int, kind);
        QFETCH(unsigned, flags);
        // Stands until the poller replaces it. If no box ever appears, this entry makes the final
        // check fail instead of letting an empty list pass.
        QStringList unnamed{QStringLiteral("(no box seen)")};
        ModalPoller reader([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (box == nullptr || !box->isVisible())
                return;
            // Stopped before the walk and the key, so that the same box is not handled a second
            // time while it closes.
            reader.Stop();
            unnamed = UnnamedIn(box);
            // The call that shows the box returns only once the box is closed, so the reader has
            // to close it.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        // Started before the box is shown, because the calls below block in the box's own event
        // loop and only a timer still runs there.
        reader.Start();
        const QString text = QStringLiteral("以前の版はまだありません。");
        if (kind == 0)
            ShowMessageBox(text, QStringLiteral("KORVANE ～since 2047～"), flags);
        else if (kind == 1)
            ShowMessage(text);
        else
            ShowException(text);
        VERIFY_ALL_NAMED(unnamed);
    }

private:
    std::unique_ptr<QTemporaryDir> data_;
};

QTEST_MAIN(TestAccessibleTree)
#include "AccessibleTreeTest.moc"
