// Standard error taken aside while an effect runs, so that its reports become the command's warnings
// or its one-line error. What must not be lost is passed on to the real standard error at once:
// sanitizer reports go there directly, and a crash (a fatal signal, std::terminate's abort) first
// copies what was taken so far there. Nothing is taken when the file cannot be made.
#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace quorvale_cli {

class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = file_ ? dup(STDERR_FILENO) : -1;
        if (saved_ < 0 || dup2(fileno(file_), STDERR_FILENO) < 0) {
            restore();
            return;
        }
        active().file = fileno(file_);
        active().saved = saved_;
        if (__sanitizer_set_report_fd != nullptr)
            __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<long>(saved_)));
        struct sigaction action {};
        action.sa_sigaction = &onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
        for (int i = 0; i < kSignals; ++i)
            sigaction(kFatal[i], &action, &previous()[i]);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Gives standard error back and returns the lines written meanwhile.
    std::vector<std::string> stop() {
        restore();
        std::vector<std::string> lines;
        if (!file_)
            return lines;
        std::rewind(file_);
        std::string line;
        for (int c; (c = std::fgetc(file_)) != EOF;) {
            if (c != '\n') {
                line += char(c);
            } else if (!line.empty()) {
                lines.push_back(line);
                line.clear();
            }
        }
        if (!line.empty())
            lines.push_back(line);
        std::fclose(file_);
        file_ = nullptr;
        return lines;
    }

private:
    static constexpr int kSignals = 6;
    static constexpr int kFatal[kSignals] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

    struct Active {
        volatile int file = -1;
        volatile int saved = -1;
    };
    static Active& active() {
        static Active a;
        return a;
    }
    static struct sigaction* previous() {
        static struct sigaction actions[kSignals];
        return actions;
    }

    // Async-signal-safe: copies what was taken to the real standard error, gives it back and lets the
    // handler that was there before (the default, or a sanitizer's) take the signal.
    static void onFatalSignal(int signal, siginfo_t* info, void*) {
        const int file = active().file, saved = active().saved;
        if (file >= 0 && saved >= 0) {
            char buffer[4096];
            off_t at = 0;
            for (ssize_t n; (n = pread(file, buffer, sizeof buffer, at)) > 0; at += n)
                if (write(saved, buffer, size_t(n)) < 0)
                    break;
            dup2(saved, STDERR_FILENO);
        }
        for (int i = 0; i < kSignals; ++i)
            if (kFatal[i] == signal)
                sigaction(signal, &previous()[i], nullptr);
        // A fault returns to the instruction, which faults again under the previous handler; a sent
        // or raised signal is raised again.
        if (info == nullptr || info->si_code <= 0)
            raise(signal);
    }

    void restore() {
        if (saved_ >= 0) {
            for (int i = 0; i < kSignals; ++i)
                sigaction(kFatal[i], &previous()[i], nullptr);
            active().file = -1;
            active().saved = -1;
            if (__sanitizer_set_report_fd != nullptr)
                __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<long>(STDERR_FILENO)));
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
    }
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

} // namespace quorvale_cli
