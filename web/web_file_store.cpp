// The append's hand-over to the page's storage; a refusal is the runtime error of a failed file
// operation, as a full disk is on the terminal.
#include "web/web_file_store.hpp"

#include <string>

#include "console/text_file.hpp"
#include "web/page_bridge.hpp"

namespace web {

namespace {
void succeed_or_throw(int code) {
    if (code != 0) {
        throw console::FileError{code};
    }
}
}  // namespace

void WebFileStore::append_opening(std::string_view name) {
    succeed_or_throw(page::append_opening((folder_ / name).c_str()));
}

void WebFileStore::append_closed(std::string_view name) {
    succeed_or_throw(page::append_closed((folder_ / name).c_str()));
}

}  // namespace web
