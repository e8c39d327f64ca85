// Runs a fuzz target without libFuzzer, for compilers that have none (the sanitizer build of the
// test suite): every file of the given corpus folders, then a fixed number of inputs made from them
// by seeded random mutations, so that a run is repeatable. When a sanitizer stops the process, the
// input it was given is written to the artifact file named by -artifact=.
//   fuzz_<name> [-runs=N] [-seed=S] [-artifact=FILE] FOLDER_OR_FILE...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <sanitizer/common_interface_defs.h>

// Present only when a sanitizer runtime is linked; a plain build replays without the artifact file.
#pragma weak __sanitizer_set_death_callback

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                                                     std::size_t max_size, unsigned int seed);

namespace {

using Bytes = std::vector<std::uint8_t>;

std::mt19937_64 g_random;
const std::vector<Bytes>* g_seeds = nullptr;
// The input being run and where to keep it should the process be stopped.
const Bytes* g_current = nullptr;
std::string g_artifact;

std::size_t below(std::size_t n) {
    return n == 0 ? 0 : static_cast<std::size_t>(g_random() % n);
}

// Tokens that reach the branches of text readers sooner than random bytes do.
const char* const kTokens[] = {"{",  "}",  "[",     "]",      "\"",  ",",   ":",          "null", "true",
                               "-1", "0",  "1e309", "-1e309", "NaN", "1.5", "\\u0000",    "\n",   " ",
                               "v ", "f ", "vt ",   "vn ",    "/",   "#",   "4294967296", "-0"};
const std::uint8_t kInteresting[] = {0x00, 0x01, 0x7f, 0x80, 0xfe, 0xff};

// One mutation of data, kept within max_size bytes.
void mutateOnce(Bytes& data, std::size_t max_size) {
    switch (below(9)) {
    case 0: // flip a bit
        if (!data.empty())
            data[below(data.size())] ^= std::uint8_t(1u << below(8));
        break;
    case 1: // an interesting byte
        if (!data.empty())
            data[below(data.size())] = kInteresting[below(std::size(kInteresting))];
        break;
    case 2: // a random byte inserted
        if (data.size() < max_size)
            data.insert(data.begin() + static_cast<std::ptrdiff_t>(below(data.size() + 1)),
                        std::uint8_t(g_random()));
        break;
    case 3: { // a range erased
        if (data.empty())
            break;
        const std::size_t at = below(data.size());
        const std::size_t n = 1 + below(std::min<std::size_t>(data.size() - at, 64));
        data.erase(data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
        break;
    }
    case 4: { // a range repeated
        if (data.empty())
            break;
        const std::size_t at = below(data.size());
        const std::size_t n = std::min(1 + below(std::min<std::size_t>(data.size() - at, 64)),
                                       max_size - std::min(max_size, data.size()));
        const Bytes chunk(data.begin() + static_cast<std::ptrdiff_t>(at),
                          data.begin() + static_cast<std::ptrdiff_t>(at + n));
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(below(data.size() + 1)), chunk.begin(),
                    chunk.end());
        break;
    }
    case 5: // cut short
        data.resize(below(data.size() + 1));
        break;
    case 6: { // a token inserted
        const char* token = kTokens[below(std::size(kTokens))];
        const std::size_t n = std::strlen(token);
        if (data.size() + n <= max_size)
            data.insert(data.begin() + static_cast<std::ptrdiff_t>(below(data.size() + 1)), token, token + n);
        break;
    }
    case 7: { // a piece of another seed spliced in
        if (g_seeds == nullptr || g_seeds->empty())
            break;
        const Bytes& other = (*g_seeds)[below(g_seeds->size())];
        if (other.empty())
            break;
        const std::size_t from = below(other.size());
        const std::size_t n =
            std::min(1 + below(other.size() - from), max_size - std::min(max_size, data.size()));
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(below(data.size() + 1)),
                    other.begin() + static_cast<std::ptrdiff_t>(from),
                    other.begin() + static_cast<std::ptrdiff_t>(from + n));
        break;
    }
    default: { // a digit changed, in texts
        std::vector<std::size_t> digits;
        for (std::size_t i = 0; i < data.size(); ++i)
            if (data[i] >= '0' && data[i] <= '9')
                digits.push_back(i);
        if (!digits.empty())
            data[digits[below(digits.size())]] = std::uint8_t('0' + below(10));
        break;
    }
    }
    if (data.size() > max_size)
        data.resize(max_size);
}

void keepInput() {
    if (g_current == nullptr || g_artifact.empty())
        return;
    if (std::FILE* f = std::fopen(g_artifact.c_str(), "wb")) {
        if (!g_current->empty())
            std::fwrite(g_current->data(), 1, g_current->size(), f);
        std::fclose(f);
        std::fprintf(stderr, "replay: the input that stopped the run is kept in %s\n", g_artifact.c_str());
    }
}

bool readFile(const std::filesystem::path& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void runOne(const Bytes& input) {
    g_current = &input;
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
    g_current = nullptr;
}

} // namespace

// The mutation libFuzzer offers custom mutators, here from the replay's own generator.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size) {
    Bytes bytes(data, data + size);
    mutateOnce(bytes, max_size);
    std::copy(bytes.begin(), bytes.end(), data);
    return bytes.size();
}

int main(int argc, char** argv) {
    long runs = 1000;
    unsigned long long seed = 1;
    std::vector<std::filesystem::path> folders; // or files
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        char* end = nullptr;
        if (arg.rfind("-runs=", 0) == 0) {
            runs = std::strtol(arg.c_str() + 6, &end, 10);
            if (*end != '\0' || runs < 0) {
                std::fprintf(stderr, "replay: bad run count: %s\n", arg.c_str());
                return 2;
            }
        } else if (arg.rfind("-seed=", 0) == 0) {
            seed = std::strtoull(arg.c_str() + 6, &end, 10);
            if (*end != '\0') {
                std::fprintf(stderr, "replay: bad seed: %s\n", arg.c_str());
                return 2;
            }
        } else if (arg.rfind("-artifact=", 0) == 0) {
            g_artifact = arg.substr(10);
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "replay: unknown option %s\n", arg.c_str());
            return 2;
        } else {
            folders.emplace_back(arg);
        }
    }
    std::vector<Bytes> seeds;
    for (const auto& folder : folders) {
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_regular_file(folder, ec))
            files.push_back(folder);
        else
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        if (ec) {
            std::fprintf(stderr, "replay: cannot read %s: %s\n", folder.c_str(), ec.message().c_str());
            return 2;
        }
        std::sort(files.begin(), files.end()); // the same order on every machine
        for (const auto& file : files) {
            Bytes bytes;
            if (!readFile(file, bytes)) {
                std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
                return 2;
            }
            seeds.push_back(std::move(bytes));
        }
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "replay: no seed inputs\n");
        return 2;
    }
    g_seeds = &seeds;
    g_random.seed(seed);
    if (&__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback(keepInput);
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);

    std::size_t largest = 0;
    for (const Bytes& s : seeds) {
        largest = std::max(largest, s.size());
        runOne(s);
    }
    const std::size_t max_size = std::max<std::size_t>(4096, 2 * largest);
    Bytes input;
    for (long i = 0; i < runs; ++i) {
        input = seeds[below(seeds.size())];
        if (LLVMFuzzerCustomMutator != nullptr) {
            const std::size_t size = input.size();
            input.resize(max_size);
            const std::size_t out =
                LLVMFuzzerCustomMutator(input.data(), size, max_size, static_cast<unsigned>(g_random()));
            input.resize(std::min(out, max_size));
        } else {
            const std::size_t n = 1 + below(4);
            for (std::size_t k = 0; k < n; ++k)
                mutateOnce(input, max_size);
        }
        runOne(input);
    }
    std::printf("replay: %zu seeds and %ld mutated inputs ran\n", seeds.size(), runs);
    return 0;
}
