#pragma once
// A help file in the help layer's own format, which stands in for a WinHelp
// file: UTF-8 text (a byte-order mark and CR LF line ends allowed) whose first
// line is "KORVANE HELP 1"; a line "@<number>" begins the topic shown for that
// help context; a line beginning with "#" is a note that is never shown; a
// "{name}" in a topic is a live fact filled in when the topic is shown.
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class HelpFile {
public:
    // The file's topics; nothing when it is missing, unreadable, larger than
    // kMaximumSize, not UTF-8 or not in the format.
    static std::optional<HelpFile> Read(const QString &path);
    static std::optional<HelpFile> Parse(const QByteArray &bytes);
    // A larger file is not a help file but a mistake; it is never read whole.
    static constexpr qint64 kMaximumSize = 1024 * 1024;

    // The topic of that context, without the blank lines that end it; the
    // first topic when no topic has it.
    QString Topic(int context) const;
    QList<int> Contexts() const;

    // The text with every "{name}" of facts replaced by its value; a name
    // that facts lacks stays as it is.
    static QString Filled(QString text, const QMap<QString, QString> &facts);

private:
    // Only Parse makes one, and never without a topic.
    HelpFile() = default;

    struct Page {
        int context = 0;
        QString text;
    };
    QList<Page> topics_;
};
