/*
 * The constructor creates the zeroed shared record and starts listening, so a client can connect
 * as soon as it returns. An acceptor thread takes connections and gives each a reader thread,
 * which counts the newline-ended lines it receives and answers them. The counts, the descriptors
 * and the reader list are shared under one mutex. Readers need that mutex to count a line, so it
 * must not be held while joining them.
 */
#pragma once
// A stand-in for the pen-input companion: a Unix-domain socket answering "ok" to each call line and
// the shared record, both under names private to the test process.
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "framework/pen/GR_TabletLink.h"

class FakeCompanion {
public:
    explicit FakeCompanion(const std::string& tag, mode_t shmMode = 0644) {
        names.connection = "pen_test_" + std::to_string(::getpid()) + "_" + tag;
        names.sharedMemory = names.connection + "_mem";
        names.socketFolder = std::filesystem::temp_directory_path().string();
        shmName_ = "/" + names.sharedMemory;
        ::shm_unlink(shmName_.c_str());
        // The mode passed here is reduced by the process umask, so the requested mode is set with
        // fchmod afterwards. O_EXCL makes the call fail if the name still exists after the unlink.
        int fd = ::shm_open(shmName_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ::ftruncate(fd, sizeof(GRFX_TabletServerData));
        ::fchmod(fd, shmMode);
        record = static_cast<GRFX_TabletServerData*>(
            ::mmap(nullptr, sizeof(GRFX_TabletServerData), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        ::close(fd);
        std::memset(record, 0, sizeof(*record));
        Listen();
    }
    ~FakeCompanion() {
        Stop();
        ::munmap(record, sizeof(GRFX_TabletServerData));
        ::shm_unlink(shmName_.c_str());
    }
    int calls(const std::string& name) {
        std::lock_guard lock(mutex_);
        return counts_[name];
    }
    // Waits until every accepted connection is closed from the other end: every call line sent on it
    // is counted by then.
    void WaitForClientsToClose() {
        std::vector<std::thread> readers;
        {
            // The threads are moved out under the lock and joined without it, because Serve takes
            // the same mutex for each line.
            std::lock_guard lock(mutex_);
            readers.swap(readers_);
        }
        for (auto& t : readers)
            t.join();
    }
    // Closes every accepted connection, keeps listening.
    void DropClients() {
        // Shutdown ends a reader's blocked recv but leaves the descriptor open, so its number
        // cannot be reused while that thread still holds it; Stop closes it later.
        std::lock_guard lock(mutex_);
        for (int fd : clients_)
            ::shutdown(fd, SHUT_RDWR);
    }
    void Stop() {
        if (listenFd_ < 0)
            return;
        // Set before the shutdown, so that an acceptor woken from accept finds the flag and
        // returns.
        stopping_ = true;
        ::shutdown(listenFd_, SHUT_RDWR);
        DropClients();
        if (acceptor_.joinable())
            acceptor_.join();
        // With the acceptor joined, no new reader can be added while this loop runs.
        for (auto& t : readers_)
            t.join();
        readers_.clear();
        ::close(listenFd_);
        listenFd_ = -1;
        for (int fd : clients_)
            ::close(fd);
        clients_.clear();
        ::unlink(names.socketPath().c_str());
    }

    GraphicPenLinkNames names;
    GRFX_TabletServerData* record = nullptr;

private:
    void Listen() {
        std::string path = names.socketPath();
        ::unlink(path.c_str());
        listenFd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        ::listen(listenFd_, 4);
        acceptor_ = std::thread([this] {
            for (;;) {
                int fd = ::accept(listenFd_, nullptr, nullptr);
                if (fd < 0 || stopping_) {
                    if (fd >= 0)
                        ::close(fd);
                    return;
                }
                // Held over both insertions, so a descriptor and its reader appear together to the
                // other methods.
                std::lock_guard lock(mutex_);
                clients_.push_back(fd);
                readers_.emplace_back([this, fd] { Serve(fd); });
            }
        });
    }
    void Serve(int fd) {
        std::string line;
        char c;
        while (::recv(fd, &c, 1, 0) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                // Counted before the answer is sent, so a client that has received "ok" finds its
                // call in calls().
                ++counts_[line];
            }
            line.clear();
            ::send(fd, "ok\n", 3, MSG_NOSIGNAL);
        }
    }

    std::string shmName_;
    int listenFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> readers_;
    std::vector<int> clients_;
    std::mutex mutex_;
    std::map<std::string, int> counts_;
};

// An existing regular file to stand for the companion's executable.
inline std::string ExistingBundlePath() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}
