#include "models/prepare/model_sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

void list_sequence_files(const std::string& path, const std::string& extension,
                         std::vector<std::string>& files) {
    if (!ends_with(path, extension)) {
        return;
    }

    // Folder, name, and the prefix before the stem's trailing digits.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() < extension.size()) {
        return;
    }
    const std::string stem = name.substr(0, name.size() - extension.size());
    std::size_t prefix_length = stem.size();
    while (prefix_length > 0 && is_digit(stem[prefix_length - 1])) {
        --prefix_length;
    }
    const std::string prefix = stem.substr(0, prefix_length);

    // Members: same length, same prefix and extension, digits between.
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? "/" : folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() != name.size() || entry.compare(0, prefix.size(), prefix) != 0 ||
            !ends_with(entry, extension)) {
            continue;
        }
        const bool digits =
            std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                        entry.end() - static_cast<std::ptrdiff_t>(extension.size()), is_digit);
        if (digits) {
            files.push_back(folder + "/" + entry);
        }
    }
}

std::string model_file_for_time(double time, double frame_rate, const model_file_settings& settings,
                                std::string* first_member) {
    if (first_member != nullptr)
        first_member->clear();
    std::error_code error;
    const std::string path =
        std::filesystem::exists(settings.path, error) ? settings.path : settings.absolute_path;
    if (!settings.sequence) {
        return path;
    }

    std::vector<std::string> files;
    list_sequence_files(path, ".obj", files);
    std::sort(files.begin(), files.end());

    // The frame at the time, plus the offset; never below the first member.
    const auto whole = [](double value) -> std::int64_t {
        if (!std::isfinite(value)) {
            return 0;
        }
        return static_cast<std::int64_t>(std::clamp(value, -1e15, 1e15));
    };
    std::int64_t index = whole(time * frame_rate + 0.25 / frame_rate);
    index += whole(settings.frame_offset);
    index = std::max<std::int64_t>(index, 0);

    if (files.empty()) {
        return path;
    }
    const auto count = static_cast<std::int64_t>(files.size());
    if (settings.loop) {
        index %= count;
    }
    index = std::min(index, count - 1);
    if (first_member != nullptr && index >= 1)
        *first_member = files.front();
    return files[static_cast<std::size_t>(index)];
}
