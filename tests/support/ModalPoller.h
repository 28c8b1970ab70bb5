#pragma once
// Looks for the application's modal window while a test waits in its loop.
// The timer is an object that lives for the whole test: a std::function
// re-armed by singleShot and captured by reference would dangle.
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

class ModalPoller {
public:
    // Calls onTick with the active modal window, or null, every interval once started.
    explicit ModalPoller(std::function<void(QWidget *)> onTick, int intervalMs = 10)
        : onTick_(std::move(onTick))
    {
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { onTick_(QApplication::activeModalWidget()); });
    }
    ModalPoller(const ModalPoller &) = delete;
    ModalPoller &operator=(const ModalPoller &) = delete;

    void Start() { timer_.start(); }
    void Stop() { timer_.stop(); }

private:
    std::function<void(QWidget *)> onTick_;
    QTimer timer_;
};
