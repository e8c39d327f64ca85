#pragma once

#include "host/include/Quorvale_Suite.h"
#include "host/include/SPBasic.h"

// Holds the companion suite "AEGP Quorvale Suite 1" for one use. Construction throws GR_EXCEPTION 2
// when the suite cannot be had; the destructor gives it back.
class QuorvaleSuiteHandler {
public:
    explicit QuorvaleSuiteHandler(const SPBasicSuite* basic);
    ~QuorvaleSuiteHandler();

    QuorvaleSuiteHandler(const QuorvaleSuiteHandler&) = delete;
    QuorvaleSuiteHandler& operator=(const QuorvaleSuiteHandler&) = delete;

    QRV_QuorvaleSuite1* Suite() const noexcept { return suite_; }
    QRV_QuorvaleSuite1* operator->() const noexcept { return suite_; }

private:
    const SPBasicSuite* basic_;
    QRV_QuorvaleSuite1* suite_ = nullptr;
};
