// The catalog's files, read.
#include "catalog_files.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <variant>

namespace catalog {

std::string file_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

const std::string& shipped_list() {
    static const std::string list = file_text(PALLEROKAMU_LIST);
    return list;
}

console::GameRecord parsed(const std::string& text) {
    auto result = console::parse_record(text);
    if (const auto* error = std::get_if<console::RecordError>(&result)) {
        ADD_FAILURE() << error->message();
        return {};
    }
    return std::get<console::GameRecord>(result);
}

console::GameRecord catalog_record(const std::string& name) {
    return parsed(file_text(folder / (name + ".record")));
}

}  // namespace catalog
