#pragma once
// The hand-over of a file from a second start to the running instance, over a
// local socket that only the same user can reach.
// Linux: a socket file in the private folder of the single-instance lock.
// Windows: a named pipe whose name holds the user's SID and session.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class InstanceHandOver : public QObject {
    Q_OBJECT
public:
    explicit InstanceHandOver(QObject *parent = nullptr);
    ~InstanceHandOver() override;

    // Starts taking files from later starts; false when no private place for
    // the socket could be used (the program then runs without it). Only the
    // instance that holds the single-instance guard listens. On Windows a
    // pipe that cannot be made, or whose name another program holds, is
    // said in a message with the system's reason.
    bool Listen();
    bool Listening() const;
    // Where this instance listens.
    QString ServerName() const;

    // The second start's side: hands the absolute path of a file to the
    // running instance and waits at most timeoutMs, in all, for its answer.
    // True when the running instance has taken the file.
    static bool Send(const QString &path, int timeoutMs = 5000);

    // Every name a running instance may listen under, in the order a
    // second start tries them.
    static QStringList ServerNames();

    // The bytes of one request, as a second start sends them.
    static QByteArray Request(const QString &path);

    // The test seam of a second start's check of the running instance: while
    // installed, the instance must run as the user named here (a user id on
    // Linux, a security identifier on Windows) instead of this process's own,
    // so that a suite sees a server of another user refused where it cannot
    // make another user.
    class ServerUserHook {
    public:
        static void Install(const QString &user);
        static void Remove();
        // The user installed, or empty for this process's own.
        static QString User();
    };

signals:
    // A file handed over, an absolute path; the sender has been answered.
    void FileHandedOver(const QString &path);

private:
    // Listens on the system's own kind of local socket; a child of this object.
    class Listener;

    // What one connection has said so far, as the running instance hears it.
    struct Conversation {
        QByteArray request;
        QString answered;
    };
    // What a connection does after the bytes it sent: wait for more, answer
    // kTaken, drop it unanswered, or close it, handing the file over or not.
    enum class Step { Wait, Answer, Drop, Close, HandOver };
    static Step hear(Conversation &conversation, const QByteArray &bytes);

    // The instance's answer, and the second start's word that it heard it.
    static constexpr char kTaken = 'K';
    static constexpr char kHeard = 'C';
    // A connection that says nothing is dropped after this long.
    static constexpr int kQuietMs = 5000;

    Listener *listener_ = nullptr;
};
