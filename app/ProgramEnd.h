#pragma once
// The end of the program asked from outside its windows: SIGTERM, SIGHUP and
// the desktop's session end. With unwritten edits the open editor asks its
// question first (one already on the screen, ファイル読み込み's say, serves the
// request too); "はい", or a second request while it asks, ends the program.
// Ending stores every open window's placement, as closing it would, and
// leaves every event loop; the exit code stays 0.
#include <QObject>

class OpenRequests;

class ProgramEnd : public QObject {
    Q_OBJECT
public:
    explicit ProgramEnd(QObject *parent = nullptr);

    // What a signal asks: the question when there is something to lose, then
    // the end, or nothing when the answer is No. Returns at once; the
    // question comes from the event loop.
    void Request();

    // What the session's end asks (commitDataRequest): true when the program
    // ends, false when the user chose to keep it (the session is then asked
    // to stop ending). interactionAllowed: the session lets us ask.
    bool SessionEnding(bool interactionAllowed);

    // Ends now: placements stored, every loop left.
    void EndNow();

    bool Ended() const { return ended_; }
    // Told to stop acting on handed-over files once the end has come.
    void SetOpenRequests(OpenRequests *requests) { requests_ = requests; }

private:
    void askThenEnd();
    // False when the user keeps the program running.
    bool mayEnd();

    OpenRequests *requests_ = nullptr;
    bool asking_ = false;
    bool ended_ = false;
};
