// OBJ text through both readers: the mapped reader (the file mapped, then decoded; also decoded
// straight from the fuzzer's buffer, which ends exactly at the input) and the stream reader, whose
// refusals are std::runtime_error. Whatever the mapped reader gave is then built into meshes and
// smoothed, as model loading does.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_support.h"
#include "models/mesh/smooth_mesh.h"
#include "models/obj/obj_model.h"
#include "models/obj/obj_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz_support::ScratchFile file(".obj");
    const char* text = reinterpret_cast<const char*>(data);

    obj_reader::read_report report;
    obj_reader::object obj = obj_reader::decode_obj(text, text + size, &report);

    if (file.Write(data, size)) {
        try {
            (void)obj_reader::read_obj(file.path());
        } catch (const std::runtime_error&) {
            // A file that cannot be mapped.
        }
    }

    std::istringstream stream(std::string(text, size));
    try {
        (void)obj_reader::read_obj(stream);
    } catch (const std::runtime_error&) {
        // A line too long, or a failed read.
    }

    obj_reader::model model(obj, false);
    for (const auto& mesh : model.meshes)
        (void)model_utils::smooth_mesh(*mesh, 0.5f, 0.001f);
    return 0;
}
