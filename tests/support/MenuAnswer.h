#pragma once
// Answers the next pop-up menu the application opens while a test waits in
// its loop: the answer gets the open menu once, and the polling stops.
#include "ModalPoller.h"

#include <QApplication>
#include <QMenu>

#include <functional>
#include <utility>

class MenuAnswer {
public:
    explicit MenuAnswer(std::function<void(QMenu *)> answer)
        : answer_(std::move(answer)), poller_([this](QWidget *) { look(); }, 5)
    {
        poller_.Start();
    }
    MenuAnswer(const MenuAnswer &) = delete;
    MenuAnswer &operator=(const MenuAnswer &) = delete;

private:
    void look()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        poller_.Stop();
        answer_(menu);
    }

    std::function<void(QMenu *)> answer_;
    ModalPoller poller_;
};
