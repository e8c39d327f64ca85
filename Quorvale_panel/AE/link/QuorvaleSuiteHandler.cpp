/*
 * Acquires the companion suite on construction and releases it on destruction, so the suite
 * pointer is good for just as long as the handler lives.
 */
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"

#include "framework/memory/GR_Exception.h"

QuorvaleSuiteHandler::QuorvaleSuiteHandler(const SPBasicSuite* basic) : basic_(basic) {
    const void* suite = nullptr;
    if (basic_ == nullptr || basic_->AcquireSuite == nullptr ||
        basic_->AcquireSuite(kQuorvaleSuite, kQuorvaleSuiteVersion1, &suite) != kSPNoError ||
        suite == nullptr) {
        throw GR_EXCEPTION(GR_EXCEPTION_MISSING_COMPANION_SUITE);
    }
    suite_ = static_cast<QRV_QuorvaleSuite1*>(const_cast<void*>(suite));
}

QuorvaleSuiteHandler::~QuorvaleSuiteHandler() {
    // basic_ is borrowed and must outlive the handler, since the release goes through it.
    if (suite_ != nullptr && basic_->ReleaseSuite != nullptr) {
        basic_->ReleaseSuite(kQuorvaleSuite, kQuorvaleSuiteVersion1);
    }
}
