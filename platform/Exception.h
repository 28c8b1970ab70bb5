#pragma once
// The one base of every failure the program raises on purpose. Event handlers
// run inside the guard of MessageLayer.h, which turns an escaped Exception into the
// default error report; nothing of this kind ever crosses the Qt event loop.
#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString &Message() const noexcept { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};
