// The list as the game ships it (data/enkka.dat, built in): the head of every site's list, and the
// list each posted game is replayed on.
#pragma once

#include <string_view>

namespace list_server {

std::string_view seed_list();

}  // namespace list_server
