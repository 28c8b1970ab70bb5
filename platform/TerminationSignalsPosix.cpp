// SIGTERM and SIGHUP to the GUI thread through a pipe: the handler only
// writes the signal's number into it, and a socket notifier reads it there.
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};

constexpr int kCaught[] = {SIGTERM, SIGHUP};

void OnSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe holds enough of them already.
    (void)!::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

struct sigaction before[std::size(kCaught)];

// A signal ignored when the program started (nohup) stays ignored.
void CatchSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kCaught); ++i) {
        ::sigaction(kCaught[i], nullptr, &before[i]);
        if (before[i].sa_handler != SIG_IGN)
            ::sigaction(kCaught[i], &action, nullptr);
    }
}

void RestoreSignals()
{
    for (size_t i = 0; i < std::size(kCaught); ++i)
        ::sigaction(kCaught[i], &before[i], nullptr);
}

} // namespace

// The read end's notifier; dropping it puts the signals back as they were.
struct TerminationSignals::System {
    std::unique_ptr<QSocketNotifier> notifier;

    ~System()
    {
        RestoreSignals();
        notifier.reset();
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        pipeEnds[0] = pipeEnds[1] = -1;
    }
};

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (pipeEnds[0] < 0)
            pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    system_ = std::make_unique<System>();
    system_->notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(system_->notifier.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char bytes[16];
        ssize_t got;
        while ((got = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0) {
            for (ssize_t i = 0; i < got; ++i)
                emit Received(bytes[i]);
        }
    });
    CatchSignals();
}

TerminationSignals::~TerminationSignals() = default;
