#include "Quorvale_effect/AE/main/SmartRenderJob.h"

#include "plugin_shell/SmartRenderCopy.h"

SmartRenderJob::SmartRenderJob(PF_InData* in_data, PF_OutData* out_data, PF_SmartRenderExtra* extra)
    : in_data_(in_data), out_data_(out_data), extra_(extra) {}

void SmartRenderJob::Run() {
    err_ = CopyInputToOutput(in_data_, extra_);
}
