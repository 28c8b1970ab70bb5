#pragma once
// One run of korvane-cli: the streams it speaks to, its messages (each
// beginning "korvane-cli: "), the file layer's texts in the locale's
// language, and the checks a save passes before it is shown or written.
#include "cli/Commands.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class SaveImage;

class CliSession {
public:
    explicit CliSession(const Commands::Streams &streams) : streams_(streams) {}

    const Commands::Streams &Streams() const { return streams_; }
    bool Japanese() const { return streams_.japanese; }

    // The result, on standard output. A failed write of it is kept and
    // decides the exit code at the end.
    void Out(const QString &text);
    void OutJson(const QJsonObject &object);
    // The end of a run: the code, or Exit::kFile with a message when
    // standard output could not be written.
    int Finish(int code);

    // One message line on standard error, after "korvane-cli: ".
    void Message(const QString &line);
    // A usage error with the pointer to the help; Exit::kUsage.
    int UsageError(const QString &message, const QString &command = QString());
    // Values found wrong before anything was written; Exit::kUsage.
    int Refuse(const QStringList &problems);

    // A file named on the command line, in the one form of paths that the
    // work uses (absolute; on Windows as the system makes it full). The
    // name as given is kept for the reports.
    QString Enter(const QString &given);
    // What the reports call the file at path: the name the user gave it,
    // with the system's separators ("\" on Windows).
    QString Shown(const QString &path) const;

    // Loads the save at path for reading it: a failure gets its message; a
    // file shorter than a save gets a warning.
    bool LoadForReading(SaveImage &image, const QString &path);
    // Loads the save at path for a write. Without force, a file that is
    // not a regular one is refused with its message.
    bool LoadForWriting(SaveImage &image, const QString &path, bool force);
    // Without force, refuses (with its message) a file shorter than needed,
    // the end of the fields a command would write.
    bool HoldsFields(const QString &path, qint64 size, qint64 needed, bool force);

    // The text of a failed read of the save at path: the image's own text
    // in Japanese, else English with the reason the load carried from the
    // call that failed.
    QString ReadFailure(const SaveImage &image, const QString &path) const;
    // The text of a failed write of image: the image's own text in
    // Japanese, else English with the system's reason that the write
    // carried from the call that failed.
    QString WriteFailure(const SaveImage &image) const;
    // The history's own text of why its place cannot be used (the
    // program's Japanese one), in English outside a Japanese locale.
    QString HistoryProblem(const QString &problem) const;
    // The system's reason for an error number ("Permission denied").
    static QString Reason(int systemError);

    // One past the last byte of every field: a save holds at least this.
    static int SaveLength();

private:
    const Commands::Streams &streams_;
    bool outFailed_ = false;
    QString outError_;
    QHash<QString, QString> given_;
};
